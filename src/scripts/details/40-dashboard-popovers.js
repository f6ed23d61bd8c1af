/*
 * Dashboard: the popovers of the indicator tiles, of the three chart cards and of the alert items, with the
 * actions leading to the pages where each matter is handled. Every figure is computed from DB at the click.
 * Shared state: none; reads DB and dashAlertRecords (the record each alert item was drawn for).
 * Uses fmPopShow, goPage, openTimeline, and the dashboard's isOpenLit, isRunningCtr, dayWithin, dashDays,
 * activityMonths, countByMonth, countWhere.
 */

/** Popover rows: red/green and warn/green by whether the value is above 0. */
function redGreen(n) {
  return n > 0 ? 'c-red' : 'c-green';
}

function warnGreen(n) {
  return n > 0 ? 'c-warn' : 'c-green';
}

function sumOf(records, field, test = () => true) {
  return records.reduce((sum, r) => (test(r) ? sum + num(r[field]) : sum), 0);
}

function euros(n) {
  return fmtNum(n) + ' €';
}

/** Distinct values of a field with their counts, most frequent first; equal counts keep their first-seen order. */
function countsByValue(records, field) {
  const counts = new Map();
  records.forEach((r) => counts.set(r[field], (counts.get(r[field]) || 0) + 1));
  return [...counts.entries()].map(([value, count], seen) => ({ value, count, seen }))
    .sort((a, b) => b.count - a.count || a.seen - b.seen);
}

/** The most frequent value, a blank and its count in parentheses; "—" with no record. */
function mostFrequent(records, field) {
  const top = countsByValue(records, field)[0];
  return top ? esc(top.value ?? '') + ' (' + top.count + ')' : POP_EMPTY;
}

/** A popover action switching to a page. */
function toPage(label, page) {
  return { label, fn: () => goPage(page) };
}

/* ---- Indicator tiles ---- */

function contractsTilePopover(anchor) {
  const running = DB.ctr.filter(isRunningCtr);
  const expired = countWhere(DB.ctr, (c) => c.stat === 'Expiré');
  const drafts = countWhere(DB.ctr, (c) => c.stat === 'Brouillon');
  const in7 = countWhere(running, (c) => dayWithin(c.fin, 0, 7));
  const in30 = countWhere(running, (c) => dayWithin(c.fin, 0, 30));
  fmPopShow(anchor, 'Contrats', [
    { l: 'En cours', v: running.length, c: 'c-blue' },
    { l: 'Expirés', v: expired, c: redGreen(expired) },
    { l: 'Brouillons', v: drafts, c: drafts > 0 ? 'c-warn' : '' },
    { l: 'Résiliés', v: countWhere(DB.ctr, (c) => c.stat === 'Résilié') },
    { l: 'Éch. dans 7 jours', v: in7, c: redGreen(in7) },
    { l: 'Éch. dans 30 jours', v: in30, c: warnGreen(in30) },
    { l: 'Total', v: DB.ctr.length, c: 'c-gold' },
    { l: 'Type principal', v: mostFrequent(DB.ctr, 'type') },
  ], [toPage('Tous les contrats', 'contrats')]);
}

function disputesTilePopover(anchor) {
  const critical = countWhere(DB.lit, (l) => l.niv === 'Critique');
  const high = countWhere(DB.lit, (l) => l.niv === 'Eleve');
  const won = countWhere(DB.lit, (l) => l.stat === 'Cloture - gagne');
  const risk = sumOf(DB.lit, 'risque');
  fmPopShow(anchor, 'Litiges', [
    { l: 'Actifs / En appel', v: countWhere(DB.lit, isOpenLit), c: 'c-red' },
    { l: 'Niveau critique', v: critical, c: redGreen(critical) },
    { l: 'Niveau élevé', v: high, c: warnGreen(high) },
    { l: 'Niveau moyen', v: countWhere(DB.lit, (l) => l.niv === 'Modere') },
    { l: 'Niveau faible', v: countWhere(DB.lit, (l) => l.niv === 'Faible'), c: 'c-green' },
    { l: 'Gagnés', v: won, c: 'c-green' },
    { l: 'Taux de succès', v: DB.lit.length ? roundHalfUp((won / DB.lit.length) * 100) + '%' : POP_EMPTY, c: 'c-gold' },
    { l: 'Risque financier', v: euros(risk), c: redGreen(risk) },
  ], [toPage('Tous les litiges', 'litiges')]);
}

/** The running contract with the nearest end on or after today (the first of equals), or null. */
function nextRunningEnd(running) {
  let best = null;
  let bestDays = Infinity;
  running.forEach((c) => {
    const d = dashDays(c.fin);
    if (d !== null && d >= 0 && d < bestDays) {
      best = c;
      bestDays = d;
    }
  });
  return best;
}

function deadlinesTilePopover(anchor) {
  const running = DB.ctr.filter(isRunningCtr);
  const in7 = countWhere(running, (c) => dayWithin(c.fin, 0, 7));
  const in15 = countWhere(running, (c) => dayWithin(c.fin, 8, 15));
  const in30 = countWhere(running, (c) => dayWithin(c.fin, 16, 30));
  const next = nextRunningEnd(running);
  const title = next ? String(next.titre ?? '') : '';
  fmPopShow(anchor, POP_ICONS.clock + ' Échéances à venir', [
    { l: 'Dans 7 jours', v: in7, c: redGreen(in7) },
    { l: 'Dans 15 jours', v: in15, c: warnGreen(in15) },
    { l: 'Dans 30 jours', v: in30, c: warnGreen(in30) },
    { l: 'Total à venir', v: in7 + in15 + in30, c: 'c-gold' },
    { l: 'Prochain contrat', v: next ? esc(title.length > 26 ? title.slice(0, 26) + '…' : title) : '— aucun' },
    { l: 'Date échéance', v: next ? esc(fmtDate(next.fin)) : POP_EMPTY, c: next ? 'c-red' : '' },
  ], [toPage('Calendrier', 'calendrier'), toPage('Contrats', 'contrats')]);
}

function riskTilePopover(anchor) {
  const total = sumOf(DB.lit, 'risque');
  const critical = sumOf(DB.lit, 'risque', (l) => l.niv === 'Critique');
  const high = sumOf(DB.lit, 'risque', (l) => l.niv === 'Eleve');
  const open = countWhere(DB.lit, isOpenLit);
  fmPopShow(anchor, POP_ICONS.money + ' Risque financier', [
    { l: 'Risque total', v: euros(total), c: 'c-red' },
    { l: 'dont Critique', v: euros(critical), c: redGreen(critical) },
    { l: 'dont Élevé', v: euros(high), c: warnGreen(high) },
    { l: 'dont Moyen', v: euros(sumOf(DB.lit, 'risque', (l) => l.niv === 'Modere')) },
    { l: 'Litiges actifs', v: open, c: 'c-blue' },
    { l: 'Risque moyen/litige', v: open ? euros(roundHalfUp(total / open)) : POP_EMPTY, c: 'c-gold' },
  ], [toPage('Litiges', 'litiges'), toPage(POP_ICONS.chart + ' Statistiques', 'stats')]);
}

function companiesTilePopover(anchor) {
  fmPopShow(anchor, 'Sociétés', [
    { l: 'Total entités', v: DB.soc.length, c: 'c-blue' },
    { l: 'Forme principale', v: mostFrequent(DB.soc, 'forme') },
  ], [toPage('Voir sociétés', 'societes')]);
}

function criticalTilePopover(anchor) {
  const critical = DB.lit.filter(isCriticalOpenLit);
  const risk = sumOf(critical, 'risque');
  fmPopShow(anchor, 'Litiges critiques', [
    { l: 'Litiges critiques actifs', v: critical.length, c: redGreen(critical.length) },
    { l: 'Risque cumulé', v: euros(risk), c: redGreen(risk) },
  ], [toPage('Voir litiges', 'litiges')]);
}

function consultationsTilePopover(anchor) {
  const pending = countWhere(DB.cons, (k) => k.stat !== 'Clôturé');
  fmPopShow(anchor, 'Consultations', [
    { l: 'Total', v: DB.cons.length, c: 'c-blue' },
    { l: 'En cours', v: pending, c: warnGreen(pending) },
  ], [toPage('Voir consultations', 'consultations')]);
}

function feesTilePopover(anchor) {
  const fees = sumOf(DB.lit, 'honoraires');
  fmPopShow(anchor, 'Honoraires engagés', [
    { l: 'Total honoraires', v: euros(fees), c: 'c-gold' },
    { l: 'Moyenne/litige', v: euros(DB.lit.length ? roundHalfUp(fees / DB.lit.length) : 0) },
    { l: 'Litiges', v: DB.lit.length },
  ], [toPage('Voir litiges', 'litiges'), toPage('Voir statistiques', 'stats')]);
}

const TILE_POPOVERS = {
  ca: contractsTilePopover,
  la: disputesTilePopover,
  e30: deadlinesTilePopover,
  rt: riskTilePopover,
  soc: companiesTilePopover,
  crit: criticalTilePopover,
  cons: consultationsTilePopover,
  hon: feesTilePopover,
};

/** Binds the click of each tile not yet bound: a click outside its hide button opens the tile's popover. */
function attachKpiListeners() {
  document.querySelectorAll('#dash-kpis [data-kid]').forEach((tile) => {
    if (tile.dataset.kpiListenerAttached === '1') return;
    tile.dataset.kpiListenerAttached = '1';
    tile.style.cursor = 'pointer';
    tile.addEventListener('click', (e) => {
      if (e.target instanceof Element && e.target.closest('.kpi-hide')) return;
      e.stopPropagation();
      const show = Object.hasOwn(TILE_POPOVERS, tile.dataset.kid) ? TILE_POPOVERS[tile.dataset.kid] : null;
      if (show) show(tile);
    });
  });
}

/* ---- Chart cards ---- */

/** One row per distinct contract type, most frequent first ("—" for an empty type). */
function contractTypeRows() {
  return countsByValue(DB.ctr, 'type').map(({ value, count }) => ({ l: value ? esc(value) : POP_EMPTY, v: count, c: 'c-blue' }));
}

function contractTypesChartPopover(anchor) {
  const rows = contractTypeRows();
  if (!rows.length) rows.push({ l: 'Aucun contrat', v: POP_EMPTY });
  rows.push({ l: 'Total', v: DB.ctr.length, c: 'c-gold' });
  fmPopShow(anchor, 'Contrats par type', rows, [toPage(POP_ICONS.chart + ' Statistiques complètes', 'stats')]);
}

const LEVEL_ROWS = [
  ['Critique', 'Critique', 'c-red'],
  ['Eleve', 'Élevé', 'c-warn'],
  ['Modere', 'Moyen', ''],
  ['Faible', 'Faible', 'c-green'],
];

function disputeLevelsChartPopover(anchor) {
  const rows = LEVEL_ROWS.map(([niv, label, tone]) => {
    const n = countWhere(DB.lit, (l) => l.niv === niv);
    return { l: label, v: n, c: n > 0 ? tone : '' };
  });
  rows.push({ l: 'Total litiges', v: DB.lit.length, c: 'c-gold' });
  rows.push({ l: 'Actifs / En appel', v: countWhere(DB.lit, isOpenLit), c: 'c-red' });
  fmPopShow(anchor, 'Litiges par niveau', rows, [
    toPage('Voir litiges', 'litiges'),
    toPage(POP_ICONS.chart + ' Statistiques', 'stats'),
  ]);
}

const MONTH_SHORT_FR = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];

function activityChartPopover(anchor) {
  const months = activityMonths();
  const ctr = countByMonth(DB.ctr, 'debut', months);
  const lit = countByMonth(DB.lit, 'date', months);
  const rows = [{ l: '12 derniers mois', v: DB.ctr.length + ' contrats, ' + DB.lit.length + ' litiges', c: 'c-gold' }];
  months.forEach((m, i) => {
    if (ctr[i] === 0 && lit[i] === 0) return;
    rows.push({
      l: MONTH_SHORT_FR[m.month] + ' ' + String(m.year % 100).padStart(2, '0'),
      v: 'Contrats: ' + ctr[i] + ' | Litiges: ' + lit[i],
    });
  });
  if (rows.length === 1) rows.push({ l: 'Aucune activité récente', v: POP_EMPTY });
  fmPopShow(anchor, 'Activité 12 mois', rows, [toPage(POP_ICONS.chart + ' Statistiques complètes', 'stats')]);
}

const CHART_POPOVERS = [contractTypesChartPopover, disputeLevelsChartPopover, activityChartPopover];

/* ---- Alerts ---- */

function disputeAlertPopover(anchor, l) {
  fmPopShow(anchor, POP_ICONS.ring + ' Litige critique', [
    { l: 'Référence', v: esc(l.ref), c: 'c-gold' },
    { l: 'Objet', v: esc(l.obj) },
    { l: 'Adversaire', v: esc(l.adv) },
    { l: 'Juridiction', v: popText(l.jur) },
    { l: 'Niveau', v: esc(l.niv), c: 'c-red' },
    { l: 'Risque', v: esc(l.risque ?? '') + ' €', c: 'c-red' },
    { l: 'Audience', v: l.aud ? esc(fmtDate(l.aud)) : POP_EMPTY },
  ], [{
    label: POP_ICONS.folder + ' Ouvrir le dossier',
    fn: () => {
      goPage('litiges');
      withRecordAt('lit', l, (i) => openTimeline(i));
    },
  }]);
}

function contractAlertPopover(anchor, c) {
  const d = c.fin ? dashDays(c.fin) : null;
  fmPopShow(anchor, POP_ICONS.clock + ' Échéance contrat', [
    { l: 'Référence', v: esc(c.ref), c: 'c-gold' },
    { l: 'Titre', v: esc(c.titre) },
    { l: 'Type', v: popText(c.type) },
    { l: 'Partie', v: popText(c.partie) },
    { l: 'Fin', v: c.fin ? esc(fmtDate(c.fin)) : POP_EMPTY, c: 'c-red' },
    { l: 'Jours restants', v: d === null ? POP_EMPTY : d + ' j', c: d !== null && d <= 7 ? 'c-red' : 'c-warn' },
    { l: 'Statut', v: esc(c.stat) },
  ], [toPage('Voir le contrat', 'contrats')]);
}

/**
 * A click on an alert opens the popover of the record that alert was drawn for, as long as that record is
 * still in the database.
 */
function onDashAlertClick(e) {
  const item = e.target instanceof Element ? e.target.closest('[data-alert-i]') : null;
  if (!item) return;
  e.stopPropagation();
  const entry = dashAlertRecords[Number(item.dataset.alertI)];
  if (!entry || !DB[entry.kind].includes(entry.record)) return;
  if (entry.kind === 'lit') disputeAlertPopover(item, entry.record);
  else contractAlertPopover(item, entry.record);
}

/** Binds, once, the three chart cards (by position) and the alert list. */
function attachDashStep2() {
  document.querySelectorAll('#page-dashboard .chart-card').forEach((card, position) => {
    const show = CHART_POPOVERS[position];
    if (!show || card.dataset.popBound) return;
    card.dataset.popBound = '1';
    card.addEventListener('click', (e) => {
      e.stopPropagation();
      show(card);
    });
  });
  const alerts = document.getElementById('dash-alerts');
  if (alerts && !alerts.dataset.popBound) {
    alerts.dataset.popBound = '1';
    alerts.addEventListener('click', onDashAlertClick);
  }
}

attachDashStep2();
