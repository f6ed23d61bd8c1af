// The relation graph's force layout in its every-pair form, written straight from the layout's definition:
// 80 passes of repulsion over every pair i < j, attraction along each link, then bounds. Runs in the page
// (page.evaluate) or in Node, on nodes {id, type, r, x, y} and links {from, to}; moves the nodes in place.
// The page's own layout finds the pairs within reach through a grid; both must give the same positions.
export function everyPairLayout(nodes, edges, W, H) {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  for (let pass = 0; pass < 80; pass++) {
    for (let i = 0; i < nodes.length; i++) {
      for (let j = i + 1; j < nodes.length; j++) {
        const a = nodes[i];
        const b = nodes[j];
        const dx = b.x - a.x;
        const dy = b.y - a.y;
        const d = Math.sqrt(dx * dx + dy * dy) || 1;
        const reach = 3 * (a.r + b.r);
        if (d < reach) {
          const f = 0.05 * (reach - d);
          b.x += f * dx / d;
          b.y += f * dy / d;
          a.x -= f * dx / d;
          a.y -= f * dy / d;
        }
      }
    }
    for (const e of edges) {
      const a = byId.get(e.from);
      const b = byId.get(e.to);
      if (!a || !b) continue;
      const dx = b.x - a.x;
      const dy = b.y - a.y;
      const d = Math.sqrt(dx * dx + dy * dy) || 1;
      const length = a.type === 'soc' || b.type === 'soc' ? 100 : 70;
      if (d > length) {
        const f = 0.003 * (d - length);
        a.x += f * dx / d;
        a.y += f * dy / d;
        b.x -= f * dx / d;
        b.y -= f * dy / d;
      }
    }
    for (const n of nodes) {
      n.x = Math.max(n.r + 10, Math.min(W - n.r - 10, n.x));
      n.y = Math.max(n.r + 10, Math.min(H - n.r - 10, n.y));
    }
  }
}
