/*
 * Dispute analysis: the analysis panel of the dispute page (container #analyse-panel) — its head with the
 * three buttons, the invitation line, runAnalyse and the drawing of a result. A result is stored in the
 * analysed dispute as lastAnalyse {score, ts, reco} and shown only while that dispute is the open one.
 * Shared state: reads the open dispute (currentLit, findLitAgain); writes lastAnalyse of DB.lit records.
 * Uses persist, toast, esc, pfDataKey. The hand-off buttons' handlers are in 70-ai-handoff.js.
 */

const ANALYSIS_DELAY_MS = 400;

const ANALYSIS_ICONS = {
  warn: '<svg class="an-ico" viewBox="0 0 24 24" aria-hidden="true"><path d="M12 3 2 21h20zM12 10v5M12 18v.5"/></svg>',
  ok: '<svg class="an-ico" viewBox="0 0 24 24" aria-hidden="true"><path d="M4 12.5 9.5 18 20 6"/></svg>',
  danger: '<svg class="an-ico" viewBox="0 0 24 24" aria-hidden="true"><circle cx="12" cy="12" r="8"/></svg>',
  info: '<span class="an-ico-text" aria-hidden="true">ℹ️</span>',
  bolt: '<svg class="an-ico" viewBox="0 0 24 24" aria-hidden="true"><path d="M13 2 4 14h7l-1 8 9-12h-7z"/></svg>',
  copilot: '<svg class="an-ico" viewBox="0 0 24 24" aria-hidden="true"><path d="M12 3l2.2 5.8L20 11l-5.8 2.2L12 19l-2.2-5.8L4 11l5.8-2.2z"/></svg>',
};

const ANALYSIS_PANEL_MARKUP = `
<div class="analyse-head">
  <span class="analyse-title">Analyse du dossier</span>
  <div class="analyse-actions">
    <button class="btn btn-g btn-sm" id="btn-run-analyse" type="button">Analyser le dossier</button>
    <button class="btn btn-sm pplx-btn" id="btn-pplx" type="button">${ANALYSIS_ICONS.bolt}Perplexity</button>
    <button class="btn btn-sm copilot-btn" id="btn-copilot" type="button">${ANALYSIS_ICONS.copilot}Copilot</button>
  </div>
</div>
<div class="analyse-body" id="analyse-body"></div>`;

const ANALYSIS_INVITATION =
  '<p class="analyse-invite">Cliquez sur "Analyser le dossier" pour obtenir une analyse automatique de ce litige.</p>';

function analysisBody() {
  return document.getElementById('analyse-body');
}

/** Puts the panel body back to its resting invitation line. */
function resetAnalysisBody() {
  const body = analysisBody();
  if (body) body.innerHTML = ANALYSIS_INVITATION;
}

/** The score ring: the band-coloured arc over a grey circle, the score and "/100" inside. */
function scoreRingMarkup(score, color) {
  const circumference = 2 * Math.PI * 40;
  const arc = (score / 100) * circumference;
  return `<svg class="score-ring" width="100" height="100" viewBox="0 0 100 100" aria-hidden="true">`
    + `<circle cx="50" cy="50" r="40" fill="none" stroke="var(--border)" stroke-width="10"/>`
    + `<circle class="score-arc" cx="50" cy="50" r="40" fill="none" stroke="${color}" stroke-width="10"`
    + ` stroke-dasharray="${arc.toFixed(2)} ${(circumference - arc).toFixed(2)}" stroke-dashoffset="${(-circumference / 4).toFixed(2)}"/>`
    + `<text x="50" y="46" text-anchor="middle" font-size="18" font-weight="900" fill="${color}">${score}</text>`
    + `<text x="50" y="60" text-anchor="middle" font-size="8" fill="var(--text2)">/100</text></svg>`;
}

function analysisItem(kind, text, icon) {
  return `<div class="analyse-item ${kind}">${icon}<span>${esc(text)}</span></div>`;
}

function analysisSection(heading, inner) {
  return `<div class="analyse-section"><h4>${heading}</h4>${inner}</div>`;
}

function groundsSection(grounds) {
  if (!grounds.length) {
    return analysisSection('Fondements juridiques',
      '<p class="analyse-none">Aucun fondement detecte automatiquement — enrichissez l objet et les notes du litige.</p>');
  }
  const groups = grounds.map((g) => `<div class="fondement-group"><div class="fondement-label">${esc(g.label)}</div>`
    + g.refs.map((ref) => `<span class="fondement-tag">${esc(ref)}</span>`).join('') + '</div>').join('');
  return analysisSection('Fondements juridiques detectes', groups);
}

/** The markup of one analysis result. */
function analysisResultMarkup(r) {
  const ageLine = r.age > 0 ? 'Ouvert il y a ' + r.age + ' jours' : 'Ouvert il y a date inconnue';
  const parts = [
    `<div class="score-ring-wrap">${scoreRingMarkup(r.score, r.band.color)}<div>`
      + `<div class="score-lbl">Score de risque</div>`
      + `<div class="score-val" style="color:${r.band.color}">${esc(r.band.label)}</div>`
      + `<div class="score-age">${esc(ageLine)}</div></div></div>`,
    groundsSection(r.grounds),
  ];
  if (r.missing.length) {
    parts.push(analysisSection('Etapes de procedure non enregistrees',
      r.missing.map((step) => analysisItem('warn', step, ANALYSIS_ICONS.warn)).join('')));
  }
  parts.push(analysisSection('Points de vigilance',
    r.points.map((p) => analysisItem(p.kind, p.text, ANALYSIS_ICONS[p.kind])).join('')));
  parts.push(analysisSection('Recommandation', analysisItem('info', r.reco, ANALYSIS_ICONS.info)));
  parts.push(`<div class="analyse-ts">Analyse generee le ${esc(r.ts)}</div>`);
  return parts.join('');
}

/** Analyses the open dispute: "Analyse en cours..." at once, the result 400 ms later. */
function runAnalyse() {
  const l = currentLit();
  if (!l) return;
  const db = DB;
  const profileKey = pfDataKey('qv1');
  const body = analysisBody();
  if (body) body.innerHTML = '<p class="analyse-wait">Analyse en cours...</p>';
  setTimeout(() => finishAnalyse(l, db, profileKey), ANALYSIS_DELAY_MS);
}

/** Shows (when still open) and stores the analysis of the remembered dispute, wherever it now stands. */
function finishAnalyse(rec, db, profileKey) {
  const found = findLitAgain(rec, db, profileKey);
  // The dispute has left the database (deleted, or another profile is active): there is nowhere to store.
  if (!found) return;
  const l = found.lit;
  const result = analyseDispute(l);
  if (currentLit() === l) {
    const body = analysisBody();
    if (body) body.innerHTML = analysisResultMarkup(result);
  }
  l.lastAnalyse = { score: result.score, ts: result.ts, reco: result.reco };
  if (persist() === false) return;
  toast('Analyse terminee — score : ' + result.score + '/100');
}

/** Fills the empty container of the dispute page with the panel, once, at start-up. */
function buildAnalysisPanel() {
  const panel = document.getElementById('analyse-panel');
  if (!panel) return;
  panel.classList.add('analyse-wrap');
  panel.innerHTML = ANALYSIS_PANEL_MARKUP;
  resetAnalysisBody();
  document.getElementById('btn-run-analyse').addEventListener('click', () => runAnalyse());
}

buildAnalysisPanel();
