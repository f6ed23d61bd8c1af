/*
 * Dashboard: the configurable indicator tiles — their definitions, the visible set and order kept in local
 * storage outside any profile, hiding a tile, reordering by drag and drop — and the tiles layer of renderDash,
 * which draws the tiles before running the layers below it.
 * Shared state: kpiVis, kpiOrd (also read and changed by the settings page); reads DB.
 * Wraps renderDash; calls attachKpiListeners when it exists.
 */

function countWhere(records, test) {
  return records.reduce((n, r) => (test(r) ? n + 1 : n), 0);
}

function sumRounded(records, field) {
  return roundHalfUp(records.reduce((sum, r) => sum + num(r[field]), 0));
}

function fmtEuros(value) {
  return `${fmtNum(value)} €`;
}

const KPI_DEFS = [
  { id: 'ca', lbl: 'Contrats actifs', cls: 'b', fn: () => countWhere(DB.ctr, isRunningCtr), sub: () => `${DB.ctr.length} total` },
  { id: 'la', lbl: 'Litiges ouverts', cls: 'r', fn: () => countWhere(DB.lit, isOpenLit), sub: () => `${DB.lit.length} total` },
  { id: 'e30', lbl: 'Échéances 30j', cls: 'o', fn: () => countWhere(DB.ctr, (c) => dayWithin(c.fin, 0, 30)), sub: 'À renouveler' },
  { id: 'rt', lbl: 'Risque total (€)', cls: 'g', fn: () => sumRounded(DB.lit, 'risque'), sub: 'Litiges', fmt: fmtEuros, small: true },
  { id: 'soc', lbl: 'Sociétés', cls: 'b', fn: () => DB.soc.length, sub: 'Entités' },
  { id: 'crit', lbl: 'Litiges critiques', cls: 'r', fn: () => countWhere(DB.lit, isCriticalOpenLit), sub: 'Urgents' },
  { id: 'cons', lbl: 'Consultations', cls: 'o', fn: () => DB.cons.length, sub: 'Total' },
  { id: 'hon', lbl: 'Honoraires (€)', cls: 'g', fn: () => sumRounded(DB.lit, 'honoraires'), sub: 'Engagés', fmt: fmtEuros, small: true },
];

const KPI_VIS_DEFAULT = ['ca', 'la', 'e30', 'rt'];
const KPI_ORD_DEFAULT = KPI_DEFS.map((def) => def.id);

/** A stored list of tile ids; a missing, empty or unreadable value gives a copy of the default. */
function loadKpiList(key, fallback) {
  const raw = localStorage.getItem(key);
  if (raw) {
    try {
      const list = JSON.parse(raw);
      if (Array.isArray(list)) return list;
    } catch (err) {
      // An unreadable value falls back to the default; the next change writes a valid one.
    }
  }
  return fallback.slice();
}

let kpiVis = loadKpiList('qv-kpi-vis', KPI_VIS_DEFAULT);
let kpiOrd = loadKpiList('qv-kpi-ord', KPI_ORD_DEFAULT);
let kpiDragId = null;

function saveKpi() {
  localStorage.setItem('qv-kpi-vis', JSON.stringify(kpiVis));
  localStorage.setItem('qv-kpi-ord', JSON.stringify(kpiOrd));
}

function kpiTile(def) {
  const value = def.fn();
  const shown = def.fmt ? def.fmt(value) : value;
  const sub = typeof def.sub === 'function' ? def.sub() : def.sub;
  const id = esc(def.id);
  return `<div class="kpi ${def.cls}" draggable="true" data-kid="${id}">`
    + `<button type="button" class="kpi-hide" data-khide="${id}" title="Masquer ce widget">`
    + `${dashIcon('cross')}</button>`
    + `<div class="kpi-lbl">${esc(def.lbl)}</div>`
    + `<div class="kpi-val${def.small ? ' small' : ''}">${esc(shown)}</div>`
    + `<div class="kpi-sub">${esc(sub)}</div></div>`;
}

function renderKpis() {
  const grid = document.getElementById('dash-kpis');
  if (!grid) return;
  grid.innerHTML = kpiOrd
    .filter((id) => kpiVis.includes(id))
    .map((id) => KPI_DEFS.find((def) => def.id === id))
    .filter(Boolean)
    .map(kpiTile)
    .join('');
  grid.querySelectorAll('.kpi[data-kid]').forEach(bindKpiTile);
}

function bindKpiTile(tile) {
  tile.addEventListener('dragstart', onKpiDragStart);
  tile.addEventListener('dragover', onKpiDragOver);
  tile.addEventListener('dragleave', onKpiDragLeave);
  tile.addEventListener('drop', onKpiDrop);
  tile.addEventListener('dragend', onKpiDragEnd);
  const hide = tile.querySelector('.kpi-hide');
  if (hide) hide.addEventListener('click', onKpiHide);
}

function onKpiHide(event) {
  event.stopPropagation();
  const id = event.currentTarget.dataset.khide;
  kpiVis = kpiVis.filter((v) => v !== id);
  saveKpi();
  renderDash();
}

function onKpiDragStart(event) {
  const tile = event.currentTarget;
  kpiDragId = tile.dataset.kid;
  tile.classList.add('dragging-kpi');
  if (event.dataTransfer) {
    event.dataTransfer.effectAllowed = 'move';
    event.dataTransfer.setData('text/plain', kpiDragId);
  }
}

function onKpiDragOver(event) {
  event.preventDefault();
  event.currentTarget.classList.add('drag-over-kpi');
}

function onKpiDragLeave(event) {
  event.currentTarget.classList.remove('drag-over-kpi');
}

/** The order with `dragged` moved to the index that `target` had before the move. */
function kpiMovedOrder(order, dragged, target) {
  const to = order.indexOf(target);
  const next = order.filter((id) => id !== dragged);
  next.splice(to, 0, dragged);
  return next;
}

function onKpiDrop(event) {
  event.preventDefault();
  const tile = event.currentTarget;
  tile.classList.remove('drag-over-kpi');
  const dragged = kpiDragId;
  const target = tile.dataset.kid;
  kpiDragId = null;
  if (!dragged || dragged === target || !kpiOrd.includes(dragged) || !kpiOrd.includes(target)) return;
  kpiOrd = kpiMovedOrder(kpiOrd, dragged, target);
  saveKpi();
  renderDash();
}

function onKpiDragEnd(event) {
  event.currentTarget.classList.remove('dragging-kpi');
  kpiDragId = null;
  document.querySelectorAll('#dash-kpis .drag-over-kpi').forEach((t) => t.classList.remove('drag-over-kpi'));
}

renderDash = (function (previous) {
  return function () {
    renderKpis();
    previous.apply(this, arguments);
    if (typeof attachKpiListeners === 'function') attachKpiListeners();
  };
})(renderDash);
