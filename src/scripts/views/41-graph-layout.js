/*
 * Relation graph: the force layout (80 passes of repulsion, attraction along links and bounds) that spreads the
 * nodes before they are drawn.
 * Shared state: none (works on the nodes it is given). Wrapped names: none.
 *
 * Repulsion only acts between two nodes closer than three times the sum of their radii, and every push is applied
 * at once, in pair order (for each i, every j > i ascending). Rather than testing every pair, the nodes sit in
 * grids of square cells (one grid per node radius) that follow every move; for node i, the later nodes within its
 * reach plus a small margin are found in the cells around it and marked in a bit set, which gives them back in
 * ascending order. The nodes after i do not move before their own pair with i, so a node left unmarked cannot
 * come within reach unless i itself travels further than the margin; when it does, the marking is done again from
 * where i stands. The pushes that act are therefore exactly those of the every-pair walk, in the same order and
 * with the same arithmetic: the positions are the same to the last bit.
 */

const GRAPH_LAYOUT_PASSES = 80;
const GRAPH_REACH_FACTOR = 3;
const GRAPH_PUSH = 0.05;
const GRAPH_PULL = 0.003;
const GRAPH_LINK_LENGTH = 70;
const GRAPH_COMPANY_LINK_LENGTH = 100;
const GRAPH_BOUNDS_MARGIN = 10;
// How far node i may travel during its own walk before its neighbours are marked again (px); the marking is
// redone a hair sooner, so rounding can never let a pair slip by.
const GRAPH_NEAR_MARGIN = 24;
const GRAPH_CELL = 64;
const GRAPH_MAX_CELLS_PER_SIDE = 4096;

/** Runs the 80 passes on the nodes' x and y (W × H area); links whose end is missing are skipped. */
function layoutGraph(nodes, edges, W, H) {
  const st = graphLayoutState(nodes, edges, W, H);
  for (let pass = 0; pass < GRAPH_LAYOUT_PASSES; pass++) {
    repelNearNodes(st);
    pullLinkedNodes(st);
    holdNodesInside(st, W, H);
  }
  nodes.forEach((node, i) => {
    node.x = st.xs[i];
    node.y = st.ys[i];
  });
}

/** Positions, radii, links (as triples: the two node positions and the link's length) and the grid of cells. */
function graphLayoutState(nodes, edges, W, H) {
  const count = nodes.length;
  const xs = new Float64Array(count);
  const ys = new Float64Array(count);
  const rs = new Float64Array(count);
  const at = new Map();
  nodes.forEach((node, i) => {
    xs[i] = node.x;
    ys[i] = node.y;
    rs[i] = node.r;
    at.set(node.id, i);
  });
  const links = [];
  edges.forEach((e) => {
    const a = at.get(e.from);
    const b = at.get(e.to);
    if (a === undefined || b === undefined) return;
    const length = nodes[a].type === 'soc' || nodes[b].type === 'soc' ? GRAPH_COMPANY_LINK_LENGTH : GRAPH_LINK_LENGTH;
    links.push(a, b, length);
  });
  const st = {
    count, xs, ys, rs, links: Float64Array.from(links),
    marks: new Int32Array((count >> 5) + 1),
  };
  placeInGrid(st, W, H);
  return st;
}

/**
 * Pushes i and j apart when closer than their reach; returns whether they moved. The every-pair walk and the
 * grid walk share this one computation (the squared test only spares the square root of pairs out of reach).
 */
function repelPair(xs, ys, rs, i, j) {
  const dx = xs[j] - xs[i];
  const dy = ys[j] - ys[i];
  const reach = GRAPH_REACH_FACTOR * (rs[i] + rs[j]);
  if (dx * dx + dy * dy >= reach * reach) return false;
  const d = Math.sqrt(dx * dx + dy * dy) || 1;
  if (d >= reach) return false;
  const f = GRAPH_PUSH * (reach - d);
  const mx = f * dx / d;
  const my = f * dy / d;
  xs[j] += mx;
  ys[j] += my;
  xs[i] -= mx;
  ys[i] -= my;
  return true;
}

/** The repulsion step: every pair i < j within reach, in pair order. */
function repelNearNodes(st) {
  const { xs, ys, rs, count, marks } = st;
  for (let n = 0; n < count; n++) moveInGrid(st, n); // the other steps moved the nodes
  const limit = GRAPH_NEAR_MARGIN - 1e-3;
  for (let i = 0; i < count; i++) {
    let from = i + 1;
    while (from < count) {
      const sx = xs[i];
      const sy = ys[i];
      const lastWord = markLaterNodesNear(st, i, from);
      let restartAt = -1;
      for (let w = from >> 5; w <= lastWord; w++) {
        let bits = marks[w];
        marks[w] = 0;
        while (bits !== 0 && restartAt < 0) {
          const low = bits & -bits;
          bits ^= low;
          const j = (w << 5) | (31 - Math.clz32(low));
          if (!repelPair(xs, ys, rs, i, j)) continue;
          moveInGrid(st, i);
          moveInGrid(st, j);
          const mx = xs[i] - sx;
          const my = ys[i] - sy;
          if (mx * mx + my * my > limit * limit) restartAt = j + 1;
        }
      }
      if (restartAt < 0) break;
      from = restartAt;
    }
  }
}

/**
 * Marks the nodes j >= from within reach plus the margin of node i; returns the last word of marks touched.
 * Each grid (one per node radius) is searched over the rows within the distance that radius calls for, and in
 * each row over the columns that the circle of that distance crosses.
 */
function markLaterNodesNear(st, i, from) {
  const { xs, ys, rs, marks, cells } = st;
  const { cols, rows, minX, minY, next } = cells;
  const xi = xs[i];
  const yi = ys[i];
  const ri = rs[i];
  let lastWord = -1;
  for (let g = 0; g < cells.radii.length; g++) {
    const head = cells.heads[g];
    const around = GRAPH_REACH_FACTOR * (ri + cells.radii[g]) + GRAPH_NEAR_MARGIN;
    const r0 = cellRow(cells, yi - around);
    const r1 = cellRow(cells, yi + around);
    for (let r = r0; r <= r1; r++) {
      // Distance from i to the row's band (edge rows also hold the nodes beyond the grid).
      const top = r === 0 ? -Infinity : minY + r * GRAPH_CELL;
      const bottom = r === rows - 1 ? Infinity : minY + (r + 1) * GRAPH_CELL;
      const gap = yi < top ? top - yi : yi > bottom ? yi - bottom : 0;
      if (gap >= around) continue;
      const half = Math.sqrt(around * around - gap * gap);
      const c1 = cellColumn(cells, xi + half);
      for (let c = cellColumn(cells, xi - half); c <= c1; c++) {
        // Each cell lists its nodes in descending order, so the walk stops at the first node before `from`.
        for (let j = head[r * cols + c]; j >= from; j = next[j]) {
          const dx = xs[j] - xi;
          const dy = ys[j] - yi;
          const reach = GRAPH_REACH_FACTOR * (ri + rs[j]) + GRAPH_NEAR_MARGIN;
          if (dx * dx + dy * dy >= reach * reach) continue;
          const w = j >> 5;
          marks[w] |= 1 << (j & 31);
          if (w > lastWord) lastWord = w;
        }
      }
    }
  }
  return lastWord;
}

/**
 * The grids: one per node radius, with cells of GRAPH_CELL px over the area and the nodes' starting points, each
 * cell a doubly linked list of its nodes in descending order. A node outside the grid counts in the nearest edge
 * cell, which keeps every search complete.
 */
function placeInGrid(st, W, H) {
  const { count, xs, ys, rs } = st;
  let minX = 0;
  let minY = 0;
  let maxX = W;
  let maxY = H;
  for (let n = 0; n < count; n++) {
    minX = Math.min(minX, xs[n]);
    minY = Math.min(minY, ys[n]);
    maxX = Math.max(maxX, xs[n]);
    maxY = Math.max(maxY, ys[n]);
  }
  const cols = Math.min(GRAPH_MAX_CELLS_PER_SIDE, Math.floor((maxX - minX) / GRAPH_CELL) + 1);
  const rows = Math.min(GRAPH_MAX_CELLS_PER_SIDE, Math.floor((maxY - minY) / GRAPH_CELL) + 1);
  const radii = [...new Set(rs)].sort((a, b) => a - b);
  const gridOf = Int32Array.from(rs, (r) => radii.indexOf(r));
  st.cells = {
    minX, minY, cols, rows, radii, gridOf, heads: radii.map(() => new Int32Array(cols * rows).fill(-1)),
    next: new Int32Array(count).fill(-1), prev: new Int32Array(count).fill(-1), of: new Int32Array(count).fill(-1),
  };
  for (let n = 0; n < count; n++) moveInGrid(st, n);
}

function cellColumn(cells, x) {
  const c = Math.floor((x - cells.minX) / GRAPH_CELL);
  return c < 0 ? 0 : c >= cells.cols ? cells.cols - 1 : c;
}

function cellRow(cells, y) {
  const r = Math.floor((y - cells.minY) / GRAPH_CELL);
  return r < 0 ? 0 : r >= cells.rows ? cells.rows - 1 : r;
}

/** Files node n in the cell of its present position, in its place in descending order (nothing when unmoved). */
function moveInGrid(st, n) {
  const cells = st.cells;
  const cell = cellRow(cells, st.ys[n]) * cells.cols + cellColumn(cells, st.xs[n]);
  const old = cells.of[n];
  if (cell === old) return;
  const { next, prev } = cells;
  const head = cells.heads[cells.gridOf[n]];
  if (old >= 0) {
    if (prev[n] >= 0) next[prev[n]] = next[n];
    else head[old] = next[n];
    if (next[n] >= 0) prev[next[n]] = prev[n];
  }
  let before = -1;
  let after = head[cell];
  while (after > n) {
    before = after;
    after = next[after];
  }
  prev[n] = before;
  next[n] = after;
  if (before >= 0) next[before] = n;
  else head[cell] = n;
  if (after >= 0) prev[after] = n;
  cells.of[n] = cell;
}

/** The attraction step: each link longer than its length pulls both ends towards each other, in link order. */
function pullLinkedNodes(st) {
  const { xs, ys, links } = st;
  for (let e = 0; e < links.length; e += 3) {
    const a = links[e];
    const b = links[e + 1];
    const length = links[e + 2];
    const dx = xs[b] - xs[a];
    const dy = ys[b] - ys[a];
    const d = Math.sqrt(dx * dx + dy * dy) || 1;
    if (d <= length) continue;
    const f = GRAPH_PULL * (d - length);
    const mx = f * dx / d;
    const my = f * dy / d;
    xs[a] += mx;
    ys[a] += my;
    xs[b] -= mx;
    ys[b] -= my;
  }
}

/** The bounds step: every node held 10 px plus its radius inside the area. */
function holdNodesInside(st, W, H) {
  const { xs, ys, rs } = st;
  for (let n = 0; n < st.count; n++) {
    const r = rs[n];
    xs[n] = Math.max(r + GRAPH_BOUNDS_MARGIN, Math.min(W - r - GRAPH_BOUNDS_MARGIN, xs[n]));
    ys[n] = Math.max(r + GRAPH_BOUNDS_MARGIN, Math.min(H - r - GRAPH_BOUNDS_MARGIN, ys[n]));
  }
}
