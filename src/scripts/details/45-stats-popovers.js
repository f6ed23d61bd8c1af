/*
 * Statistics page: the popovers of its six cards, by their position among the page's stat-card elements.
 * Every figure is computed from DB at the click.
 * Shared state: none. Uses fmPopShow, goPage and the dashboard popovers' helpers (countWhere, sumOf, euros,
 * countsByValue, contractTypeRows, LEVEL_ROWS, toPage).
 */

function contractStatusStatsPopover(anchor) {
  const tone = { 'En cours': 'c-blue', 'Expiré': 'c-red' };
  const rows = countsByValue(DB.ctr, 'stat').map(({ value, count }) => ({
    l: value ? esc(value) : POP_EMPTY, v: count, c: Object.hasOwn(tone, value) ? tone[value] : '',
  }));
  rows.push({ l: 'Total', v: DB.ctr.length, c: 'c-gold' });
  fmPopShow(anchor, 'Contrats par statut', rows, [toPage('Voir contrats', 'contrats')]);
}

function riskLevelStatsPopover(anchor) {
  const rows = LEVEL_ROWS.map(([niv, label, tone]) => {
    const n = countWhere(DB.lit, (l) => l.niv === niv);
    return { l: label + ' (' + n + ')', v: euros(sumOf(DB.lit, 'risque', (l) => l.niv === niv)), c: n > 0 ? tone : '' };
  });
  rows.push({ l: 'Risque total', v: euros(sumOf(DB.lit, 'risque')), c: 'c-red' });
  fmPopShow(anchor, 'Litiges par niveau', rows, [toPage('Voir litiges', 'litiges')]);
}

function outcomesStatsPopover(anchor) {
  const won = countWhere(DB.lit, (l) => l.stat === 'Cloture - gagne');
  const lost = countWhere(DB.lit, (l) => l.stat === 'Cloture - perdu');
  const settled = countWhere(DB.lit, (l) => l.stat === 'Transactionnel');
  const decided = won + lost + settled;
  fmPopShow(anchor, POP_ICONS.trophy + ' Résultats litiges', [
    { l: 'Gagnés', v: won, c: 'c-green' },
    { l: 'Perdus', v: lost, c: 'c-red' },
    { l: 'Transactionnels', v: settled, c: 'c-warn' },
    { l: 'En cours', v: DB.lit.length - decided, c: 'c-blue' },
    { l: 'Taux de succès', v: decided ? roundHalfUp((won / decided) * 100) + '%' : POP_EMPTY, c: 'c-gold' },
  ], [toPage('Voir litiges', 'litiges')]);
}

function contractTypesStatsPopover(anchor) {
  const rows = contractTypeRows();
  rows.push({ l: 'Total', v: DB.ctr.length, c: 'c-gold' });
  fmPopShow(anchor, 'Contrats par type', rows, [toPage('Voir contrats', 'contrats')]);
}

/** "ref — " and the first 18 characters of the subject. */
function shortDisputeLabel(l) {
  return esc(l.ref) + ' — ' + esc(String(l.obj ?? '').slice(0, 18));
}

/** The records sorted by a field read as a number, largest first; equal values keep their stored order. */
function largestFirst(records, field) {
  return records.map((r, at) => ({ r, n: num(r[field]), at })).sort((a, b) => b.n - a.n || a.at - b.at).map((x) => x.r);
}

function feesStatsPopover(anchor) {
  const paying = largestFirst(DB.lit.filter((l) => num(l.honoraires) > 0), 'honoraires');
  const rows = paying.slice(0, 6).map((l) => ({ l: shortDisputeLabel(l), v: euros(num(l.honoraires)), c: 'c-gold' }));
  if (!rows.length) rows.push({ l: 'Aucun honoraire enregistré', v: POP_EMPTY });
  rows.push({ l: 'Total', v: euros(sumOf(paying, 'honoraires')), c: 'c-gold' });
  fmPopShow(anchor, POP_ICONS.money + ' Budget juridique', rows, [toPage(POP_ICONS.chart + ' Toutes les stats', 'stats')]);
}

function topRisksStatsPopover(anchor) {
  const open = DB.lit.filter(isOpenLit);
  const rows = largestFirst(open, 'risque').slice(0, 4).map((l) => ({ l: shortDisputeLabel(l), v: euros(num(l.risque)), c: 'c-red' }));
  if (!rows.length) rows.push({ l: 'Aucun litige actif', v: POP_EMPTY, c: 'c-green' });
  rows.push({ l: 'Risque total', v: euros(sumOf(open, 'risque')), c: 'c-red' });
  fmPopShow(anchor, POP_ICONS.flame + ' Top risques', rows, [
    toPage('Voir litiges', 'litiges'),
    toPage(POP_ICONS.chart + ' Stats complètes', 'stats'),
  ]);
}

const STATS_POPOVERS = [
  contractStatusStatsPopover, riskLevelStatsPopover, outcomesStatsPopover,
  contractTypesStatsPopover, feesStatsPopover, topRisksStatsPopover,
];

/**
 * Binds, once, the clicks of the statistics cards. The listener is delegated on the page, so cards that the
 * page's renderer draws again keep their popover; a card's popover is chosen by its position.
 */
function attachStats() {
  const page = document.getElementById('page-stats');
  if (!page || page.dataset.popBound) return;
  page.dataset.popBound = '1';
  page.addEventListener('click', (e) => {
    const card = e.target instanceof Element ? e.target.closest('.stat-card') : null;
    if (!card || !page.contains(card)) return;
    const position = [...page.querySelectorAll('.stat-card')].indexOf(card);
    const show = STATS_POPOVERS[position];
    if (!show) return;
    e.stopPropagation();
    show(card);
  });
}

attachStats();
