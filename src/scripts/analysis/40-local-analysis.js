/*
 * Dispute analysis: the local analysis of one dispute — score and band, legal grounds (FONDEMENTS), missing
 * procedural steps, points of attention and the recommendation. A pure computation on one dispute and the
 * present moment; runAnalyse (50-analysis-panel.js) shows and stores its result.
 * Shared state: none. Uses num, roundHalfUp (shell).
 */

const ANALYSIS_LEVEL_POINTS = { Faible: 10, Modere: 25, Eleve: 45, Critique: 65 };
const ANALYSIS_HIGH_LEVELS = ['Eleve', 'Critique'];

const ANALYSIS_RECO_BASE = {
  high: 'Dossier a risque eleve. Priorite absolue : constituer le dossier de preuves complet, identifier les voies de recours disponibles et verifier imperatibvement les delais de prescription.',
  medium: 'Risque modere. Surveiller les echeances procedurales, documenter toutes les etapes et maintenir un dialogue regulier avec le conseil juridique.',
  low: 'Risque contenu. Maintenir le suivi regulier des etapes, conserver les documents a jour et anticiper les echeances contractuelles.',
};

/** The text the local analysis scans: obj, notes and adv, joined by blanks, in lower case (accents kept). */
function analysisScanText(l) {
  return [anText(l.obj), anText(l.notes), anText(l.adv)].join(' ').toLowerCase();
}

/** Whole days since a stored day, rounded to the nearest (halves upward); 0 without a readable day. */
function analysisDaysSinceRounded(text) {
  const days = anDaysSinceUtcDay(text);
  return days === null ? 0 : roundHalfUp(days);
}

function analysisBand(score) {
  if (score >= 70) return { key: 'high', color: '#fc8181', label: 'Risque eleve' };
  if (score >= 40) return { key: 'medium', color: '#f6ad55', label: 'Risque modere' };
  return { key: 'low', color: '#48bb78', label: 'Risque faible' };
}

/** The facts every rule of the analysis reads, gathered once. */
function analysisFacts(l) {
  const events = anEvents(l);
  return {
    l,
    events,
    text: analysisScanText(l),
    amount: num(l.risque),
    age: analysisDaysSinceRounded(l.date),
    noLawyer: anText(l.avocat) === '',
    highLevel: ANALYSIS_HIGH_LEVELS.includes(l.niv),
    hasType: (type) => events.some((e) => e.type === type),
  };
}

function analysisScore(f) {
  let score = anOwnValue(ANALYSIS_LEVEL_POINTS, f.l.niv, 0);
  if (f.amount > 500000) score += 20;
  else if (f.amount > 100000) score += 13;
  else if (f.amount > 10000) score += 7;
  if (f.l.stat === 'Actif') score += 5;
  if (f.l.stat === 'En appel') score += 8;
  if (f.noLawyer) score += 5;
  if (f.events.length === 0) score += 5;
  if (f.age > 365) score += 7;
  else if (f.age > 180) score += 4;
  return Math.min(score, 100);
}

function analysisGrounds(text) {
  return FONDEMENTS.filter((group) => group.keys.some((key) => anHasWord(text, key)));
}

function analysisMissingSteps(f) {
  const missing = [];
  if (!f.hasType('Mise en demeure')) missing.push('Mise en demeure non enregistree');
  if (!f.hasType('Assignation') && f.l.stat !== 'Transactionnel') missing.push('Assignation non enregistree');
  if (!f.hasType('Jugement') && (f.l.stat === 'Cloture - gagne' || f.l.stat === 'Cloture - perdu')) {
    missing.push('Jugement definitif non enregistre');
  }
  return missing;
}

/** Days since the latest dated event (rounded to the nearest), or null when no event carries a date. */
function analysisDaysSinceLatestStep(events) {
  const starts = events.map((e) => anUtcDayStart(e.date)).filter((ms) => ms !== null);
  if (!starts.length) return null;
  return roundHalfUp((Date.now() - Math.max(...starts)) / AN_MS_PER_DAY);
}

function analysisAttentionPoints(f) {
  const points = [];
  const add = (kind, text) => points.push({ kind, text });
  if (f.noLawyer && f.highLevel) add('danger', 'Aucun avocat renseigne pour un litige de niveau ' + f.l.niv);
  if (f.amount > 50000 && f.events.length === 0) {
    add('danger', 'Risque financier important sans aucune etape de procedure enregistree');
  }
  if (anText(f.l.honoraires) === '' && f.amount > 10000) add('warn', 'Honoraires non saisis — suivi budgetaire incomplet');
  if (f.age > 365) add('warn', 'Litige ouvert depuis plus d un an — verifier l etat de la procedure');
  const lastStep = analysisDaysSinceLatestStep(f.events);
  if (lastStep !== null && lastStep > 90) {
    add('warn', 'Derniere etape il y a ' + lastStep + ' jours — verifier si procedure toujours active');
  }
  if (anText(f.l.rg) === '') add('info', 'Numero RG non renseigne');
  if (f.events.length > 0 && !f.events.some((e) => Array.isArray(e.docs) && e.docs.length > 0)) {
    add('info', 'Aucun document lie aux etapes de procedure');
  }
  if (!points.length) add('ok', 'Aucun point de vigilance detecte — dossier bien renseigne');
  return points;
}

function analysisRecommendation(f, band, grounds) {
  const details = [];
  if (f.noLawyer && f.highLevel) details.push('mandater un avocat specialise en urgence');
  if (f.age > 365) details.push('verifier la prescription (art. 2224 C.civ : 5 ans civil ; L.110-4 C.com : 5 ans commercial)');
  if (f.events.length === 0) details.push('enregistrer les premieres etapes procedurales (mise en demeure, assignation)');
  if (anText(f.l.rg) === '' && (f.l.stat === 'Actif' || f.l.stat === 'En appel')) {
    details.push('renseigner le numero RG pour un suivi judiciaire precis');
  }
  if (grounds.length) details.push('consolider les fondements : ' + grounds.slice(0, 2).map((g) => g.label).join(', '));
  const base = ANALYSIS_RECO_BASE[band.key];
  return details.length ? base + ' Actions recommandees : ' + details.join(' ; ') + '.' : base;
}

/** The local time stamp of a result: "dd/mm/yyyy a hh:mm". */
function analysisStamp(date) {
  const p = (n) => String(n).padStart(2, '0');
  return `${p(date.getDate())}/${p(date.getMonth() + 1)}/${date.getFullYear()} a ${p(date.getHours())}:${p(date.getMinutes())}`;
}

/** The whole analysis of one dispute, as the panel shows it. */
function analyseDispute(l) {
  const f = analysisFacts(l);
  const score = analysisScore(f);
  const band = analysisBand(score);
  const grounds = analysisGrounds(f.text);
  return {
    score,
    band,
    age: f.age,
    grounds,
    missing: analysisMissingSteps(f),
    points: analysisAttentionPoints(f),
    reco: analysisRecommendation(f, band, grounds),
    ts: analysisStamp(new Date()),
  };
}
