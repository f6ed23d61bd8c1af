/*
 * Dispute file: the frieze, the horizontal timeline of the open dispute's events (renderTL), with its zoom,
 * drag to scroll, tooltip, legend and the filter bar above it.
 * Shared state: tlFilter (filter text and type), window._tlZoom (range in days, 0 for all), tlDrag (the
 * drag in progress). Base functions wrapped by later layers: renderTL; tlDecorateNode, called for every node
 * at every drawing of the nodes (the first one and each zoom step), is where a layer adds to a node.
 */

const TL_TYPE_COLORS = {
  'Audience': '#f6ad55',
  'Jugement': '#c9a84c',
  'Assignation': '#fc8181',
  'Mise en demeure': '#f687b3',
  'Appel': '#b794f4',
  'Expertise': '#63b3ed',
  'Transaction': '#48bb78',
  'Conciliation': '#38b2ac',
  'Mediation': '#4fd1c5',
  'Correspondance': '#90cdf4',
  'Email': '#76e4f7',
  'Courrier': '#90cdf4',
  'Huissier': '#fbd38d',
  'Signification': '#fbd38d',
  'Refere': '#fc8181',
  'Provision': '#68d391',
  'Autre': '#a0aec0',
};
const TL_OTHER_COLOR = '#a0aec0';

const STEM_H = 64;
const MIN_SPACING = 160;
const PAD_X = 100;
const TL_SPAN_WIDENING = 0.08;
const TL_MIN_PX_PER_DAY = 3;
const TL_MIN_WIDTH = 900;
const TL_ZOOM_STEP = 0.35;
const TL_ZOOM_MIN = 0.4;
const TL_ZOOM_MAX = 4;
const DAY_MS = 86400000;
const TL_BADGE_DESC_MAX = 40;
const TL_TIP_DESC_MAX = 250;
// Least distance between the centres of two year labels: a four-digit label at .82rem bold and a clear gap.
const TL_YEAR_LABEL_SPACING = 52;

let tlFilter = { q: '', type: '' };
window._tlZoom = 0;
let tlDrag = null;

function tlColor(type) {
  return Object.prototype.hasOwnProperty.call(TL_TYPE_COLORS, type) ? TL_TYPE_COLORS[type] : TL_OTHER_COLOR;
}

/** The time of a stored date as the web view reads it (midnight UTC), or null for an undated event. */
function tlTime(date) {
  if (!date) return null;
  const t = Date.parse(date);
  return Number.isFinite(t) ? t : null;
}

function cut(text, max) {
  const s = String(text);
  return s.length > max ? s.slice(0, max) + '…' : s;
}

/** Whether an event passes the filter bar: type, text (type, description, date, document) and range. */
function tlPassesFilter(ev) {
  if (tlFilter.type && ev.type !== tlFilter.type) return false;
  if (tlFilter.q) {
    const text = [ev.type, ev.desc, ev.date, ev.doc].filter((v) => v).join(' ').toLowerCase();
    if (!text.includes(tlFilter.q)) return false;
  }
  const range = window._tlZoom;
  if (range > 0) {
    const days = daysFromToday(ev.date);
    if (days === null || Math.abs(days) > range) return false;
  }
  return true;
}

/** Dated events by date, then the undated ones; ties keep their order in `events`. */
function tlOrderedEvents(events) {
  const items = storedRecords(events).map(({ record: ev, pos }) => ({ ev, pos, t: tlTime(ev.date) }));
  const dated = items.filter((it) => it.t !== null).sort((a, b) => a.t - b.t);
  return dated.concat(items.filter((it) => it.t === null));
}

/** The span, the scale and the width at zoom 1 of an ordered list of events. */
function tlGeometry(items, nowMs) {
  const dated = items.filter((it) => it.t !== null);
  let minDate = dated.length ? dated[0].t : nowMs;
  let maxDate = dated.length >= 2 ? dated[dated.length - 1].t : minDate + 365 * DAY_MS;
  const span = maxDate - minDate || 365 * DAY_MS;
  minDate -= span * TL_SPAN_WIDENING;
  maxDate += span * TL_SPAN_WIDENING;
  const totalMs = Math.max(1, maxDate - minDate);
  const totalDays = totalMs / DAY_MS;
  const n = items.length;
  const pxPerDay = Math.max(TL_MIN_PX_PER_DAY, MIN_SPACING / Math.max(1, totalDays / Math.max(1, n - 1)));
  const baseWidth = Math.max(totalDays * pxPerDay + 2 * PAD_X, n * MIN_SPACING + 2 * PAD_X, TL_MIN_WIDTH);
  return { minDate, maxDate, totalMs, baseWidth, proportional: dated.length >= 2 };
}

/** x of a time on a surface of that width. */
function tlTimeX(t, geo, width) {
  const f = Math.min(1, Math.max(0, (t - geo.minDate) / geo.totalMs));
  return PAD_X + f * (width - 2 * PAD_X);
}

function tlNodeX(item, place, geo, width, zoom) {
  if (item.t !== null && geo.proportional) return tlTimeX(item.t, geo, width);
  return PAD_X + place * MIN_SPACING * zoom;
}

/**
 * Centres of the year labels for marks at these x, left to right: each on its mark, unless it would come
 * closer than TL_YEAR_LABEL_SPACING to the next label, in which case it moves left of it. Only the first year
 * can be that close: its 1 January lies before the span and its mark is held at the left margin, while the
 * next year may begin a few days later.
 */
function tlYearLabelCentres(markXs) {
  const centres = markXs.slice();
  for (let i = centres.length - 2; i >= 0; i--) {
    centres[i] = Math.min(centres[i], centres[i + 1] - TL_YEAR_LABEL_SPACING);
  }
  return centres;
}

function tlYearMarks(geo, width) {
  if (!geo.proportional) return '';
  const first = new Date(geo.minDate).getFullYear();
  const last = new Date(geo.maxDate).getFullYear();
  const years = [];
  for (let year = first; year <= last; year++) years.push(year);
  const markXs = years.map((year) => tlTimeX(new Date(year, 0, 1).getTime(), geo, width));
  const labelXs = tlYearLabelCentres(markXs);
  return years.map((year, i) => `<div class="tl-h-year-tick" style="left:${markXs[i]}px"></div>`
    + `<div class="tl-h-year-lbl" style="left:${labelXs[i]}px">${year}</div>`).join('');
}

function tlBadge(ev, c) {
  const date = ev.date ? String(ev.date).split('-').reverse().join('/') : '—';
  const desc = ev.desc ? `<div class="tl-h-badge-desc">${esc(cut(ev.desc, TL_BADGE_DESC_MAX))}</div>` : '';
  return `<div class="tl-h-badge" style="border-color:${c}aa">`
    + `<div class="tl-h-badge-type" style="color:${c}">${esc(ev.type)}</div>`
    + `<div class="tl-h-badge-sep" style="background:${c}"></div>`
    + `<div class="tl-h-badge-date">${esc(date)}</div>${desc}</div>`;
}

function tlNodeMarkup(ev, above) {
  const c = tlColor(ev.type);
  const badge = tlBadge(ev, c);
  const stem = `<div class="tl-h-stem" style="height:${STEM_H}px;background:linear-gradient(${above ? '180deg' : '0deg'},${c}11,${c}bb)"></div>`;
  const dot = `<div class="tl-h-dot" style="background:${c}"></div>`;
  return above ? badge + stem + dot : dot + stem + badge;
}

function tlTooltipMarkup(ev) {
  const c = tlColor(ev.type);
  const desc = ev.desc ? `<div class="tl-h-tt-row tl-h-tt-desc">${esc(cut(ev.desc, TL_TIP_DESC_MAX))}</div>` : '';
  return `<div class="tl-h-tt-title" style="color:${c}">${esc(ev.type)}</div>`
    + `<div class="tl-h-tt-row">${ev.date ? esc(ev.date) : 'N/A'}</div>${desc}`;
}

function tlPlaceTooltip(tip, e) {
  let left = e.clientX + 16;
  if (left + 295 > window.innerWidth) left = e.clientX - 300;
  tip.style.left = left + 'px';
  tip.style.top = (e.clientY - 10) + 'px';
}

/** Where a later layer adds to a node; called at every drawing of the nodes, zoom steps included. */
function tlDecorateNode(node, ev, evIdx) {}

function tlOpenEvent(evIdx) {
  if (!currentLit()) return;
  editEvHandler(currentLitIdx, evIdx);
}

function tlWireNode(node, item, tip) {
  node.addEventListener('mouseenter', (e) => {
    tip.innerHTML = tlTooltipMarkup(item.ev);
    tip.classList.add('visible');
    tlPlaceTooltip(tip, e);
  });
  node.addEventListener('mousemove', (e) => tlPlaceTooltip(tip, e));
  node.addEventListener('mouseleave', () => tip.classList.remove('visible'));
  node.addEventListener('click', () => {
    tip.classList.remove('visible');
    tlOpenEvent(item.pos);
  });
}

/** Draws the year marks and the nodes on the surface at that zoom, replacing those drawn before. */
function tlDrawNodes(surface, items, geo, zoom, tip) {
  surface.querySelectorAll('.tl-h-year-tick, .tl-h-year-lbl, .tl-h-node').forEach((el) => el.remove());
  const width = geo.baseWidth * zoom;
  surface.style.width = width + 'px';
  surface.insertAdjacentHTML('beforeend', tlYearMarks(geo, width));
  items.forEach((item, place) => {
    const above = place % 2 === 0;
    const node = document.createElement('div');
    node.className = 'tl-h-node ' + (above ? 'above' : 'below');
    node.style.left = tlNodeX(item, place, geo, width, zoom) + 'px';
    node.dataset.evI = String(item.pos);
    node.innerHTML = tlNodeMarkup(item.ev, above);
    tlWireNode(node, item, tip);
    surface.appendChild(node);
    tlDecorateNode(node, item.ev, item.pos);
  });
}

function tlLegend(items) {
  const types = [];
  for (const { ev } of items) if (!types.includes(ev.type)) types.push(ev.type);
  return types.map((type) => `<span class="tl-legend-item"><span class="tl-legend-dot" style="background:${tlColor(type)}"></span>${esc(type)}</span>`).join('');
}

function tlControlsMarkup(count) {
  return '<button class="tl-frise-btn" id="tl-zoom-out" type="button" data-tl-zoom="out" title="Zoom -">－</button>'
    + '<button class="tl-frise-btn" id="tl-zoom-in" type="button" data-tl-zoom="in" title="Zoom +">＋</button>'
    + '<button class="tl-frise-btn" id="tl-zoom-reset" type="button" data-tl-zoom="reset" title="Reset">↺</button>'
    + `<span class="tl-caption">${count} evt${count > 1 ? 's' : ''} · glisser pour scroller</span>`;
}

/** Draws the frieze of the open dispute. */
function renderTL() {
  const l = currentLit();
  if (!l) return;
  const items = tlOrderedEvents(l.events).filter((it) => tlPassesFilter(it.ev));
  const oldTip = document.getElementById('tl-h-tooltip');
  if (oldTip) oldTip.remove();
  const wrap = document.getElementById('tl-wrap');
  wrap.innerHTML = '';
  if (!items.length) {
    wrap.innerHTML = '<div class="tl-empty">Aucun evenement</div>';
    return;
  }
  const tile = document.createElement('div');
  tile.className = 'tl-tile';
  tile.innerHTML = `<div class="tl-controls">${tlControlsMarkup(items.length)}</div>`
    + '<div class="tl-horiz-outer" id="tl-horiz-outer"><div class="tl-horiz-inner"><div class="tl-h-axis"></div></div></div>'
    + `<div class="tl-legend">${tlLegend(items)}</div>`;
  const controls = tile.querySelector('.tl-controls');
  const tip = document.createElement('div');
  tip.className = 'tl-h-tooltip';
  tip.id = 'tl-h-tooltip';
  document.body.appendChild(tip);
  wrap.appendChild(tile);

  const outer = tile.querySelector('.tl-horiz-outer');
  const surface = tile.querySelector('.tl-horiz-inner');
  const geo = tlGeometry(items, Date.now());
  let zoom = 1;
  tlDrawNodes(surface, items, geo, zoom, tip);

  controls.addEventListener('click', (e) => {
    const btn = e.target.closest('[data-tl-zoom]');
    if (!btn) return;
    const action = btn.dataset.tlZoom;
    if (action === 'in') zoom = Math.min(zoom + TL_ZOOM_STEP, TL_ZOOM_MAX);
    else if (action === 'out') zoom = Math.max(zoom - TL_ZOOM_STEP, TL_ZOOM_MIN);
    else zoom = 1;
    tlDrawNodes(surface, items, geo, zoom, tip);
    if (action === 'reset') outer.scrollLeft = 0;
  });
  outer.addEventListener('mousedown', (e) => {
    // A press that starts a drag starts no text selection (years, types and dates would stay highlighted).
    e.preventDefault();
    tlDrag = { outer, x: e.pageX, scroll: outer.scrollLeft };
    outer.classList.add('dragging');
  });
  outer.addEventListener('mousemove', (e) => {
    if (!tlDrag || tlDrag.outer !== outer) return;
    e.preventDefault();
    outer.scrollLeft = tlDrag.scroll - (e.pageX - tlDrag.x);
  });
}

// One release listener for every drawing: a drag ends wherever the button is released.
window.addEventListener('mouseup', () => {
  if (!tlDrag) return;
  tlDrag.outer.classList.remove('dragging');
  tlDrag = null;
});

document.getElementById('tl-search-input').addEventListener('input', (e) => {
  tlFilter.q = e.target.value.toLowerCase();
  renderTL();
});
document.getElementById('tl-search-type').addEventListener('change', (e) => {
  tlFilter.type = e.target.value;
  renderTL();
});
document.addEventListener('click', (e) => {
  const btn = e.target.closest('.tl-zoom-btn');
  if (!btn) return;
  document.querySelectorAll('.tl-zoom-btn').forEach((b) => b.classList.remove('active'));
  btn.classList.add('active');
  window._tlZoom = parseInt(btn.dataset.zoom, 10) || 0;
  renderTL();
});
document.getElementById('btn-tl-print').addEventListener('click', () => {
  if (typeof printFiche === 'function') printFiche();
});
