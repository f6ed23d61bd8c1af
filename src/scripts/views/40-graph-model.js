/*
 * Relation graph: the nodes and links built from DB, and where each node starts before the layout.
 * Shared state: none (reads DB). Wrapped names: none.
 */

const GRAPH_KINDS = {
  soc: { r: 22, color: '#63b3ed', halo: 'rgba(99,179,237,.12)', letter: 'B' },
  ctr: { r: 11, color: '#c9a84c', halo: 'rgba(201,168,76,.12)', letter: 'C' },
  lit: { r: 13, color: '#fc8181', halo: 'rgba(252,129,129,.12)', letter: 'L' },
};

/** Record text as a string; a missing member gives an empty text. */
function graphText(value) {
  return value === null || value === undefined ? '' : String(value);
}

/**
 * The nodes (companies, contracts, disputes, each in array order) and links of the database, every node at
 * its starting point in a W × H area.
 */
function buildGraphModel(db, W, H) {
  const socs = db.soc || [];
  const ctrs = db.ctr || [];
  const lits = db.lit || [];
  const nodes = [];
  socs.forEach((s, i) => nodes.push(graphNode('soc', 's' + i, i, s, graphText(s.nom).slice(0, 20), graphText(s.nom))));
  ctrs.forEach((c, i) => nodes.push(graphNode('ctr', 'c' + i, i, c, graphText(c.ref).slice(0, 12),
    graphText(c.titre) + ' (' + graphText(c.ref) + ')')));
  lits.forEach((l, i) => nodes.push(graphNode('lit', 'l' + i, i, l, graphText(l.ref),
    graphText(l.obj) + ' (' + graphText(l.ref) + ')')));

  const ctrParents = ctrs.map((c) => contractParentCompany(socs, c));
  const litParents = lits.map((l) => disputeParentCompany(socs, l));
  placeGraphNodes(nodes, socs.length, ctrs, lits, ctrParents, litParents, W, H);
  return { nodes, edges: graphEdges(ctrs, lits, ctrParents, litParents) };
}

function graphNode(type, id, idx, data, label, fullLabel) {
  return { id, type, idx, data, label, fullLabel, r: GRAPH_KINDS[type].r, x: 0, y: 0 };
}

/** Position of the first company whose name or reference equals the contract's `soc`, or -1. */
function contractParentCompany(socs, c) {
  const key = graphText(c.soc);
  if (!key) return -1;
  return socs.findIndex((s) => graphText(s.nom) === key || graphText(s.ref) === key);
}

/** Position of the first company whose name equals the dispute's adversary exactly, or -1. */
function disputeParentCompany(socs, l) {
  const key = graphText(l.adv);
  if (!key) return -1;
  return socs.findIndex((s) => graphText(s.nom) === key);
}

/** Links in order: per contract its company then its disputes (by reference), then per dispute its company. */
function graphEdges(ctrs, lits, ctrParents, litParents) {
  const litsByCtrRef = new Map();
  lits.forEach((l, i) => {
    const key = graphText(l.ctr);
    if (!key) return;
    if (!litsByCtrRef.has(key)) litsByCtrRef.set(key, []);
    litsByCtrRef.get(key).push(i);
  });
  const edges = [];
  ctrs.forEach((c, i) => {
    if (ctrParents[i] >= 0) edges.push({ from: 's' + ctrParents[i], to: 'c' + i });
    const ref = graphText(c.ref);
    (ref && litsByCtrRef.get(ref) || []).forEach((li) => edges.push({ from: 'c' + i, to: 'l' + li }));
  });
  lits.forEach((l, i) => {
    if (litParents[i] >= 0) edges.push({ from: 's' + litParents[i], to: 'l' + i });
  });
  return edges;
}

/** For each record, [k, n]: how many before it share its key text, and how many share it in all (at least 1). */
function rankWithinSameKey(records, member) {
  const totals = new Map();
  const seen = new Map();
  records.forEach((rec) => {
    const key = graphText(rec[member]);
    totals.set(key, (totals.get(key) || 0) + 1);
  });
  return records.map((rec) => {
    const key = graphText(rec[member]);
    const k = seen.get(key) || 0;
    seen.set(key, k + 1);
    return [k, Math.max(1, totals.get(key))];
  });
}

/**
 * Starting points: companies on a circle of 0.3 × min(W, H), the first at the top; contracts orbit their company
 * (or a point 120 from the centre), disputes their adversary's company (or a point 180 from the centre).
 */
function placeGraphNodes(nodes, socCount, ctrs, lits, ctrParents, litParents, W, H) {
  const cx = W / 2;
  const cy = H / 2;
  const m = Math.min(W, H);
  const n = socCount || 1;
  for (let i = 0; i < socCount; i++) {
    const a = (i / n) * 2 * Math.PI - Math.PI / 2;
    nodes[i].x = cx + 0.3 * m * Math.cos(a);
    nodes[i].y = cy + 0.3 * m * Math.sin(a);
  }
  const orbit = (node, parent, a, near, far, pull, squash) => {
    const ox = parent ? parent.x : cx + far * Math.cos(a);
    const oy = parent ? parent.y : cy + far * Math.sin(a);
    const d = parent ? near : pull * m;
    node.x = ox + d * Math.cos(a);
    node.y = oy + squash * d * Math.sin(a);
  };
  rankWithinSameKey(ctrs, 'soc').forEach(([k, count], i) => {
    const parent = ctrParents[i] >= 0 ? nodes[ctrParents[i]] : null;
    const p = parent ? ctrParents[i] : i;
    orbit(nodes[socCount + i], parent, (k / count) * 2 * Math.PI + 0.5 * p, 65, 120, 0.15, 0.8);
  });
  const litStart = socCount + ctrs.length;
  rankWithinSameKey(lits, 'adv').forEach(([k, count], i) => {
    const parent = litParents[i] >= 0 ? nodes[litParents[i]] : null;
    const p = parent ? litParents[i] : i;
    orbit(nodes[litStart + i], parent, (k / count) * 2 * Math.PI + Math.PI + 0.3 * p, 90, 180, 0.2, 0.7);
  });
}
