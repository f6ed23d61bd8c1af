/*
 * Figures: the statistics page (page-stats). renderStats rebuilds every container from DB at each call: four
 * ring charts (contract statuses, dispute levels, outcomes, contract types), the fees budget with its largest
 * items, and the financial risk of the disputes not closed (figures, proportional gauge, bars).
 * Shared state: reads DB. Uses num, fmtNum, fmtEuros, roundHalfUp, esc, figText, DASH_CTR_TYPES, DASH_CTR_COLORS.
 * Registered with goPage under "stats" by its name, renderStats.
 */

const STAT_STATUS_COLORS = ['#48bb78', '#63b3ed', '#a0aec0', '#fc8181', '#f6ad55'];
const STAT_LEVELS = ['Faible', 'Modere', 'Eleve', 'Critique'];
const STAT_LEVEL_COLORS = ['#48bb78', '#f6ad55', '#fc8181', '#e53e3e'];
const STAT_OUTCOME_LABELS = ['Gagne', 'Perdu', 'En cours', 'Transaction'];
const STAT_OUTCOME_COLORS = ['#48bb78', '#fc8181', '#63b3ed', '#f6ad55'];
const STAT_CLOSED = ['Cloture - gagne', 'Cloture - perdu'];
const BUDGET_SHOWN = 5;
const RISK_SHOWN = 6;
const DONUT_RADIUS = 35;
const DONUT_CIRCUMFERENCE = 2 * Math.PI * DONUT_RADIUS;

/** Ring chart with its legend; colours are reused from the start when there are fewer than values. */
function renderDonut(id, labels, values, colors) {
  const el = document.getElementById(id);
  if (!el) return;
  const total = values.reduce((sum, v) => sum + v, 0);
  if (total === 0) {
    el.innerHTML = '<div class="donut-empty">Aucune donnee</div>';
    return;
  }
  let drawn = 0;
  const rings = [];
  const legend = [];
  values.forEach((value, i) => {
    if (value === 0) return;
    const color = colors[i % colors.length];
    const dash = (value / total) * DONUT_CIRCUMFERENCE;
    rings.push(`<circle class="donut-seg" cx="45" cy="45" r="${DONUT_RADIUS}" fill="none" stroke="${color}" stroke-width="14"`
      + ` stroke-dasharray="${dash} ${DONUT_CIRCUMFERENCE - dash}" stroke-dashoffset="${-drawn}" transform="rotate(-90 45 45)"/>`);
    legend.push(`<div class="donut-leg"><i style="background:${color}"></i>${esc(labels[i])} (${value})</div>`);
    drawn += dash;
  });
  el.innerHTML = '<div class="donut-wrap"><svg class="donut" width="90" height="90" viewBox="0 0 90 90">'
    + rings.join('') + `<text x="45" y="49" text-anchor="middle" class="donut-total">${total}</text></svg>`
    + `<div class="donut-legend">${legend.join('')}</div></div>`;
}

/** Counts the records of `items` by the text of `field`, in the order each text first occurs. */
function statCountDistinct(items, field) {
  const counts = new Map();
  items.forEach((r) => {
    const key = r[field] === null || r[field] === undefined ? '' : String(r[field]);
    counts.set(key, (counts.get(key) || 0) + 1);
  });
  return counts;
}

function statCountEach(items, field, keys) {
  return keys.map((key) => items.reduce((n, r) => (r[field] === key ? n + 1 : n), 0));
}

function renderOutcomes() {
  const [won, lost, settled] = statCountEach(DB.lit, 'stat', ['Cloture - gagne', 'Cloture - perdu', 'Transactionnel']);
  const running = DB.lit.length - won - lost - settled;
  renderDonut('st-lit-result', STAT_OUTCOME_LABELS, [won, lost, running, settled], STAT_OUTCOME_COLORS);
}

/** One bar row of the statistics page, in the dashboard's bar-chart shape, with nothing inside the fill. */
function statBarRow(label, widthPercent, color, amount, extraClass) {
  return `<div class="bar-row ${extraClass}"><div class="bar-lbl" title="${esc(label)}">${esc(label)}</div>`
    + `<div class="bar-track"><div class="bar-fill" style="width:${widthPercent}%;background:${color}"></div></div>`
    + `<div class="bar-n">${fmtEuros(amount)}</div></div>`;
}

/** The items of `records` whose amount reads as more than 0, largest first (equal amounts keep DB order). */
function statLargestFirst(records, field, accept) {
  return records
    .filter((r) => (!accept || accept(r)) && num(r[field]) > 0)
    .map((r) => ({ r, amount: num(r[field]) }))
    .sort((a, b) => b.amount - a.amount);
}

function renderBudget() {
  const total = DB.lit.reduce((sum, l) => sum + num(l.honoraires), 0);
  const totalEl = document.getElementById('st-budget-total');
  if (totalEl) totalEl.textContent = `${fmtNum(total)} EUR`;
  const list = document.getElementById('st-budget-list');
  if (!list) return;
  const items = statLargestFirst(DB.lit, 'honoraires');
  list.innerHTML = items.length
    ? items.slice(0, BUDGET_SHOWN).map(({ r, amount }) => statBarRow(r.ref, total > 0 ? roundHalfUp((amount / total) * 100) : 0,
      'var(--gold)', amount, 'budget-row')).join('')
    : '<div class="stat-none">Aucun honoraire saisi</div>';
}

function riskLevelColor(niv) {
  if (niv === 'Critique') return '#e53e3e';
  if (niv === 'Eleve') return '#fc8181';
  if (niv === 'Modere') return '#f6ad55';
  return '#48bb78';
}

/** The disputes not closed whose risk reads as more than 0, largest first, with their total and largest. */
function riskList() {
  const items = statLargestFirst(DB.lit, 'risque', (l) => !STAT_CLOSED.includes(l.stat));
  const total = items.reduce((sum, it) => sum + it.amount, 0);
  return { items, total, largest: items.length ? items[0].amount : 1 };
}

/** Segment label: the reference when the segment is wide enough, a middle dot when narrow, else nothing. */
function gaugeLabel(ref, width) {
  if (width >= 8) return esc(ref);
  if (width >= 4) return '·';
  return '';
}

function gaugeSegment({ r, amount }, total) {
  const width = Number(((amount / total) * 100).toFixed(2));
  const tip = `${r.ref ?? ''} — ${fmtNum(amount)}\u00a0EUR (${roundHalfUp(width)}%) | Niveau: ${r.niv ?? ''}`;
  return `<div class="risk-gauge-seg" style="width:${width}%;background:${riskLevelColor(r.niv)}" title="${esc(tip)}">`
    + `${gaugeLabel(r.ref ?? '', width)}</div>`;
}

function renderRiskBlock() {
  const { items, total, largest } = riskList();
  const shown = items.slice(0, RISK_SHOWN);
  figText('st-risque-total', items.length ? `${fmtNum(total)} EUR` : '—');
  figText('st-risque-count', String(items.length));
  figText('st-risque-max-ref', items.length ? String(items[0].r.ref ?? '') : '—');
  const track = document.getElementById('st-risque-gauge-track');
  if (track) {
    track.innerHTML = items.length
      ? shown.map((it) => gaugeSegment(it, total)).join('')
      : '<div class="risk-gauge-empty"></div>';
  }
  const list = document.getElementById('st-risque-list');
  if (list) {
    list.innerHTML = items.length
      ? shown.map(({ r, amount }) => statBarRow(r.ref, roundHalfUp((amount / largest) * 100), riskLevelColor(r.niv),
        amount, 'risk-row')).join('')
      : '<div class="stat-none risk-none">Aucun litige actif avec montant de risque saisi</div>';
  }
}

function renderStats() {
  const statuses = statCountDistinct(DB.ctr, 'stat');
  renderDonut('st-ctr-statut', [...statuses.keys()], [...statuses.values()], STAT_STATUS_COLORS);
  renderDonut('st-lit-niv', STAT_LEVELS, statCountEach(DB.lit, 'niv', STAT_LEVELS), STAT_LEVEL_COLORS);
  renderOutcomes();
  renderDonut('st-ctr-type', DASH_CTR_TYPES, statCountEach(DB.ctr, 'type', DASH_CTR_TYPES), DASH_CTR_COLORS);
  renderBudget();
  renderRiskBlock();
}
