/*
 * Relation graph page: draws the laid-out nodes and links in SVG, and handles zoom about the pointer, pan, node
 * drag, hover with neighbours, text and type dimming, and the double-click that opens a record's detail window.
 * Shared state: gNodes, gEdges (the last drawing's nodes and links), graphView (zoom, pan, drag and pan state,
 * the drawn elements); reads DB.
 * Wrapped names: none. Page renderer: renderGraph.
 */

const GRAPH_DRAW_DELAY_MS = 200;
const GRAPH_DEFAULT_W = 800;
const GRAPH_DEFAULT_H = 500;
const GRAPH_ZOOM_STEP = 0.1;
const GRAPH_ZOOM_MIN = 0.2;
const GRAPH_ZOOM_MAX = 5;
const GRAPH_DRAG_MARGIN = 5;
const GRAPH_EDGE_STROKE = 'rgba(160,174,192,.25)';
const GRAPH_EDGE_WIDTH = '1.5';

let gNodes = [];
let gEdges = [];
const graphView = {
  z: 1, px: 0, py: 0, W: GRAPH_DEFAULT_W, H: GRAPH_DEFAULT_H,
  drag: null, pan: null, hovered: null,
  nodeEls: [], nodeAt: new WeakMap(), edgeEls: [], edgeEnds: [], edgesOf: [],
};

/** Draws the graph 200 ms later, once the page is laid out and the area has its size. */
function renderGraph() {
  setTimeout(buildGraph, GRAPH_DRAW_DELAY_MS);
}

/** Builds the nodes, links and layout from DB, draws them, writes the counts and resets the view. */
function buildGraph() {
  const wrap = document.getElementById('graph-wrap');
  const svg = document.getElementById('graph-svg');
  if (!wrap || !svg) return;
  const W = wrap.clientWidth || GRAPH_DEFAULT_W;
  const H = wrap.clientHeight || GRAPH_DEFAULT_H;
  const model = buildGraphModel(DB, W, H);
  layoutGraph(model.nodes, model.edges, W, H);
  gNodes = model.nodes;
  gEdges = model.edges;
  Object.assign(graphView, { W, H, drag: null, pan: null, hovered: null });
  drawGraph(svg);
  const stats = document.getElementById('graph-stats');
  if (stats) stats.textContent = gNodes.length + ' nœuds · ' + gEdges.length + ' liens';
  setGraphZoom(1, 0, 0);
  hideGraphTooltip();
}

function drawGraph(svg) {
  const { W, H } = graphView;
  svg.setAttribute('viewBox', '0 0 ' + W + ' ' + H);
  const at = new Map(gNodes.map((n, i) => [n.id, i]));
  const ends = gEdges.map((e) => [at.get(e.from), at.get(e.to)]);
  const drawn = ends.map((pair) => pair[0] !== undefined && pair[1] !== undefined);
  let html = '<g id="graph-main-g">';
  ends.forEach(([a, b], k) => {
    if (!drawn[k]) return;
    html += '<line class="g-edge" data-from="' + esc(gEdges[k].from) + '" data-to="' + esc(gEdges[k].to) + '" x1="' +
      gNodes[a].x + '" y1="' + gNodes[a].y + '" x2="' + gNodes[b].x + '" y2="' + gNodes[b].y + '" stroke="' +
      GRAPH_EDGE_STROKE + '" stroke-width="' + GRAPH_EDGE_WIDTH + '"/>';
  });
  gNodes.forEach((n) => { html += graphNodeHtml(n); });
  svg.innerHTML = html + '</g>';

  graphView.nodeAt = new WeakMap();
  graphView.nodeEls = [...svg.querySelectorAll('.g-node')].map((g, i) => {
    graphView.nodeAt.set(g, i);
    return { g, disc: g.querySelector('.g-circle') };
  });
  const lines = [...svg.querySelectorAll('.g-edge')];
  graphView.edgeEls = [];
  graphView.edgeEnds = [];
  graphView.edgesOf = gNodes.map(() => []);
  let line = 0;
  ends.forEach(([a, b], k) => {
    if (!drawn[k]) return;
    const e = graphView.edgeEls.length;
    graphView.edgeEls.push(lines[line++]);
    graphView.edgeEnds.push([a, b]);
    graphView.edgesOf[a].push(e);
    if (b !== a) graphView.edgesOf[b].push(e);
  });
}

function graphNodeHtml(n) {
  const kind = GRAPH_KINDS[n.type];
  const isCompany = n.type === 'soc';
  const stroke = isCompany ? ' stroke="rgba(255,255,255,.3)" stroke-width="2"' : '';
  return '<g class="g-node" data-id="' + esc(n.id) + '" data-type="' + n.type + '" transform="translate(' + n.x + ',' +
    n.y + ')"><circle class="g-halo" r="' + (n.r + 6) + '" fill="' + kind.halo + '"/><circle class="g-circle" r="' +
    n.r + '" fill="' + kind.color + '"' + stroke + '/><text class="g-letter" y="1" font-size="' + (isCompany ? 12 : 9) +
    '">' + kind.letter + '</text><text class="g-label" y="' + (n.r + 14) + '" font-size="' + (isCompany ? 11 : 9) +
    '" font-weight="' + (isCompany ? 'bold' : 'normal') + '">' + esc(n.label) + '</text></g>';
}

/** The normal stroke of a node's disc. */
function graphDiscStroke(el, n) {
  if (n.type === 'soc') {
    el.disc.setAttribute('stroke', 'rgba(255,255,255,.3)');
    el.disc.setAttribute('stroke-width', '2');
  } else {
    el.disc.removeAttribute('stroke');
    el.disc.removeAttribute('stroke-width');
  }
}

function setGraphZoom(z, px, py) {
  Object.assign(graphView, { z, px, py });
  const group = document.getElementById('graph-main-g');
  if (group) {
    if (z === 1 && px === 0 && py === 0) group.removeAttribute('transform');
    else group.setAttribute('transform', 'translate(' + px + ',' + py + ') scale(' + z + ')');
  }
  const label = document.getElementById('graph-zoom-lbl');
  if (label) label.textContent = Math.round(z * 100) + '%';
}

/** The node index under an event's target, or -1. */
function graphNodeAt(target) {
  const g = target && target.closest ? target.closest('.g-node') : null;
  const i = g ? graphView.nodeAt.get(g) : undefined;
  return i === undefined ? -1 : i;
}

/** The pointer's position in the SVG's own units (px of the area at zoom 1, before pan and zoom). */
function graphPointer(e) {
  const svg = document.getElementById('graph-svg');
  const toSvg = svg.getScreenCTM();
  if (!toSvg) return { mx: 0, my: 0 };
  const p = new DOMPoint(e.clientX, e.clientY).matrixTransform(toSvg.inverse());
  return { mx: p.x, my: p.y };
}

function moveGraphNode(i, x, y) {
  const n = gNodes[i];
  n.x = x;
  n.y = y;
  graphView.nodeEls[i].g.setAttribute('transform', 'translate(' + x + ',' + y + ')');
  graphView.edgesOf[i].forEach((e) => {
    const [a, b] = graphView.edgeEnds[e];
    const line = graphView.edgeEls[e];
    if (a === i) { line.setAttribute('x1', x); line.setAttribute('y1', y); }
    if (b === i) { line.setAttribute('x2', x); line.setAttribute('y2', y); }
  });
}

function hoverGraphNode(i, e) {
  graphView.hovered = i;
  const n = gNodes[i];
  const kind = GRAPH_KINDS[n.type];
  const el = graphView.nodeEls[i];
  el.g.classList.add('hover');
  el.disc.setAttribute('r', n.r + 3);
  showGraphTooltip(n, e);
  const near = new Set([i]);
  const mine = new Set(graphView.edgesOf[i]);
  mine.forEach((k) => graphView.edgeEnds[k].forEach((end) => near.add(end)));
  graphView.nodeEls.forEach((other, k) => { other.g.style.opacity = near.has(k) ? '1' : '0.15'; });
  graphView.edgeEls.forEach((line, k) => {
    if (mine.has(k)) {
      line.style.opacity = '1';
      line.setAttribute('stroke', kind.color);
      line.setAttribute('stroke-width', '2.5');
    } else {
      line.style.opacity = '0.05';
    }
  });
}

function leaveGraphNode() {
  const i = graphView.hovered;
  if (i === null) return;
  graphView.hovered = null;
  const el = graphView.nodeEls[i];
  if (el) {
    el.g.classList.remove('hover');
    el.disc.setAttribute('r', gNodes[i].r);
  }
  hideGraphTooltip();
  graphView.nodeEls.forEach((other) => { other.g.style.opacity = '1'; });
  graphView.edgeEls.forEach((line) => {
    line.style.opacity = '1';
    line.setAttribute('stroke', GRAPH_EDGE_STROKE);
    line.setAttribute('stroke-width', GRAPH_EDGE_WIDTH);
  });
}

/** The tooltip's three lines for a node's record, as label/value texts. */
function graphTooltipLines(n) {
  const d = n.data || {};
  const text = (v) => (v === null || v === undefined ? '' : String(v));
  const orDash = (v) => text(v) || '–';
  if (n.type === 'soc') return ['Forme: ' + text(d.forme), 'Pays: ' + text(d.pays), 'SIREN: ' + orDash(d.siren)];
  if (n.type === 'ctr') return ['Type: ' + text(d.type), 'Partie: ' + orDash(d.partie), 'Statut: ' + text(d.stat)];
  return ['Adversaire: ' + orDash(d.adv), 'Niveau: ' + text(d.niv), 'Statut: ' + text(d.stat)];
}

function showGraphTooltip(n, e) {
  const tip = document.getElementById('graph-tooltip');
  if (!tip) return;
  document.getElementById('gtt-title').textContent = n.fullLabel;
  const body = document.getElementById('gtt-body');
  body.replaceChildren(...graphTooltipLines(n).map((line) => {
    const div = document.createElement('div');
    div.textContent = line;
    return div;
  }));
  tip.classList.add('show');
  placeGraphTooltip(e);
}

function placeGraphTooltip(e) {
  const tip = document.getElementById('graph-tooltip');
  const wrap = document.getElementById('graph-wrap');
  if (!tip || !wrap || !e) return;
  const rect = wrap.getBoundingClientRect();
  tip.style.left = (e.clientX - rect.left + 14) + 'px';
  tip.style.top = (e.clientY - rect.top - 10) + 'px';
}

function hideGraphTooltip() {
  const tip = document.getElementById('graph-tooltip');
  if (tip) tip.classList.remove('show');
}

/** Dims the nodes that do not match the search text (and their links); an empty text shows everything. */
function applyGraphSearch(value) {
  const q = String(value || '').toLowerCase();
  const match = gNodes.map((n) => !q || n.fullLabel.toLowerCase().includes(q) || n.label.toLowerCase().includes(q));
  graphView.nodeEls.forEach((el, i) => {
    el.g.style.opacity = match[i] ? '1' : '0.1';
    if (q && match[i]) {
      el.disc.setAttribute('stroke', '#fff');
      el.disc.setAttribute('stroke-width', '3');
    } else {
      graphDiscStroke(el, gNodes[i]);
    }
  });
  graphView.edgeEls.forEach((line, k) => {
    const [a, b] = graphView.edgeEnds[k];
    line.style.opacity = !q ? '1' : match[a] || match[b] ? '0.6' : '0.03';
  });
}

/** Dims the nodes of other types than the one chosen (and their links); no type shows everything. */
function applyGraphTypeFilter(type) {
  graphView.nodeEls.forEach((el, i) => { el.g.style.opacity = !type || gNodes[i].type === type ? '1' : '0.1'; });
  graphView.edgeEls.forEach((line, k) => {
    const [a, b] = graphView.edgeEnds[k];
    line.style.opacity = !type ? '1' : gNodes[a].type === type || gNodes[b].type === type ? '0.5' : '0.03';
  });
}

function resetGraphView() {
  setGraphZoom(1, 0, 0);
  const search = document.getElementById('graph-search');
  const filter = document.getElementById('graph-filter-type');
  if (search) search.value = '';
  if (filter) filter.value = '';
  applyGraphSearch('');
  applyGraphTypeFilter('');
}

function zoomGraphAt(e) {
  e.preventDefault();
  const { z, px, py } = graphView;
  const next = Math.min(GRAPH_ZOOM_MAX, Math.max(GRAPH_ZOOM_MIN, e.deltaY > 0 ? z - GRAPH_ZOOM_STEP : z + GRAPH_ZOOM_STEP));
  const { mx, my } = graphPointer(e);
  setGraphZoom(next, mx - (mx - px) * next / z, my - (my - py) * next / z);
}

function startGraphPointer(e) {
  const svg = document.getElementById('graph-svg');
  const i = graphNodeAt(e.target);
  if (i >= 0 && e.button === 0 && !e.shiftKey) {
    const { mx, my } = graphPointer(e);
    const gx = (mx - graphView.px) / graphView.z;
    const gy = (my - graphView.py) / graphView.z;
    graphView.drag = { i, dx: gNodes[i].x - gx, dy: gNodes[i].y - gy };
    svg.classList.add('grabbing');
    hideGraphTooltip();
    e.preventDefault();
    return;
  }
  if (graphView.drag) return;
  // Any button pans from the background; over a node only Shift or the middle button does.
  if (i < 0 || e.button === 1 || e.shiftKey) {
    graphView.pan = { x: e.clientX, y: e.clientY, px: graphView.px, py: graphView.py };
    svg.classList.add('panning');
    e.preventDefault();
  }
}

function moveGraphPointer(e) {
  const { drag, pan } = graphView;
  if (drag) {
    const n = gNodes[drag.i];
    const { mx, my } = graphPointer(e);
    const x = (mx - graphView.px) / graphView.z + drag.dx;
    const y = (my - graphView.py) / graphView.z + drag.dy;
    const min = n.r + GRAPH_DRAG_MARGIN;
    moveGraphNode(drag.i, Math.max(min, Math.min(graphView.W - min, x)), Math.max(min, Math.min(graphView.H - min, y)));
    return;
  }
  if (pan) {
    setGraphZoom(graphView.z, e.clientX - pan.x + pan.px, e.clientY - pan.y + pan.py);
    return;
  }
  if (graphView.hovered !== null) placeGraphTooltip(e);
}

function endGraphPointer() {
  const svg = document.getElementById('graph-svg');
  graphView.drag = null;
  graphView.pan = null;
  if (svg) svg.classList.remove('grabbing', 'panning');
}

/** Binds the page's controls and the SVG's own listeners, once; node hover goes through the SVG. */
function attachGraphPage() {
  const svg = document.getElementById('graph-svg');
  const search = document.getElementById('graph-search');
  const filter = document.getElementById('graph-filter-type');
  const reset = document.getElementById('graph-reset-zoom');
  if (search) search.addEventListener('input', () => applyGraphSearch(search.value));
  if (filter) filter.addEventListener('change', () => applyGraphTypeFilter(filter.value));
  if (reset) reset.addEventListener('click', resetGraphView);
  if (!svg) return;
  svg.addEventListener('mouseover', (e) => {
    if (graphView.drag || graphView.pan) return;
    const i = graphNodeAt(e.target);
    if (i >= 0 && i !== graphView.hovered) {
      leaveGraphNode();
      hoverGraphNode(i, e);
    }
  });
  svg.addEventListener('mouseout', (e) => {
    if (graphView.drag || graphView.pan || graphView.hovered === null) return;
    const from = graphNodeAt(e.target);
    if (from === graphView.hovered && graphNodeAt(e.relatedTarget) !== from) leaveGraphNode();
  });
  svg.addEventListener('mousedown', startGraphPointer);
  svg.addEventListener('mousemove', moveGraphPointer);
  svg.addEventListener('mouseup', endGraphPointer);
  svg.addEventListener('mouseleave', endGraphPointer);
  svg.addEventListener('wheel', zoomGraphAt, { passive: false });
  svg.addEventListener('contextmenu', (e) => e.preventDefault());
  svg.addEventListener('dblclick', (e) => {
    const i = graphNodeAt(e.target);
    if (i < 0) return;
    const n = gNodes[i];
    if (typeof showDetailModal === 'function') showDetailModal(n.type, n.idx);
  });
}
