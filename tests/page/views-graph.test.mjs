import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { generateDatabase } from '../../bench/page/generate-data.mjs';
import { everyPairLayout } from './views-graph-pairs.mjs';
import { MARKUP, soc, ctr, lit, emptyDb, openViews, showPage, buildViewsTestPage, removeTestPage } from './views-fixtures.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildViewsTestPage();
});
after(async () => {
  await browser.closeAll();
  await removeTestPage(pageDir);
});

const LONG_REF = 'CTR-0001-REFERENCE-LONGUE';

/** Shared references, names matched by name or reference, a name differing only by case, and no match at all. */
function smallDb() {
  return emptyDb({
    soc: [soc(1, { nom: 'Alpha Holding Internationale' }), soc(2, { nom: 'Beta' })],
    ctr: [
      ctr(1, { ref: LONG_REF, soc: 'SOC-1', titre: 'Alpha' }),
      ctr(2, { soc: 'Beta' }),
      ctr(3, { ref: LONG_REF, soc: 'Inconnue' }),
    ],
    lit: [
      lit(1, { adv: 'Alpha Holding Internationale', ctr: LONG_REF, niv: 'Eleve' }),
      lit(2, { adv: 'beta', ctr: 'CTR-0002' }),
      lit(3),
    ],
  });
}

async function openGraph(db, options = {}) {
  const page = await openViews(browser, db, { pageDir, ...options });
  await showPage(page, 'graphe', () => document.querySelectorAll('#graph-svg .g-node').length > 0);
  return page;
}

function readDrawing(page) {
  return page.evaluate(() => ({
    stats: document.getElementById('graph-stats').textContent,
    nodes: [...document.querySelectorAll('.g-node')].map((g) => [g.dataset.id, g.dataset.type, g.querySelector('.g-label').textContent,
      g.querySelector('.g-letter').textContent, g.querySelector('.g-circle').getAttribute('r')]),
    edges: [...document.querySelectorAll('.g-edge')].map((e) => e.dataset.from + '>' + e.dataset.to),
  }));
}

/** Opacity of every node and link, and the ring of every disc. */
function readDimming(page) {
  return page.evaluate(() => ({
    nodes: Object.fromEntries([...document.querySelectorAll('.g-node')].map((g) => [g.dataset.id, g.style.opacity || '1'])),
    rings: [...document.querySelectorAll('.g-node')].filter((g) => g.querySelector('.g-circle').getAttribute('stroke') === '#fff').map((g) => g.dataset.id),
    edges: Object.fromEntries([...document.querySelectorAll('.g-edge')].map((e) => [e.dataset.from + '>' + e.dataset.to, e.style.opacity || '1'])),
  }));
}

/** The centre of a node on the screen. */
async function nodeCentre(page, id) {
  return page.evaluate((nodeId) => {
    const r = document.querySelector(`.g-node[data-id="${nodeId}"] .g-circle`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, id);
}

test('nodes and links as defined, labels cut, counts, hover with neighbours and the detail window', async () => {
  const page = await openGraph(smallDb());
  assert.deepEqual(await readDrawing(page), {
    stats: '8 nœuds · 6 liens',
    nodes: [
      ['s0', 'soc', 'Alpha Holding Intern', 'B', '22'], ['s1', 'soc', 'Beta', 'B', '22'],
      ['c0', 'ctr', 'CTR-0001-REF', 'C', '11'], ['c1', 'ctr', 'CTR-0002', 'C', '11'], ['c2', 'ctr', 'CTR-0001-REF', 'C', '11'],
      ['l0', 'lit', 'LIT-0001', 'L', '13'], ['l1', 'lit', 'LIT-0002', 'L', '13'], ['l2', 'lit', 'LIT-0003', 'L', '13'],
    ],
    edges: ['s0>c0', 'c0>l0', 's1>c1', 'c1>l1', 'c2>l0', 's0>l0'],
  });

  const centre = await nodeCentre(page, 'l0');
  await page.mouse.move(centre.x, centre.y);
  const hovered = await page.evaluate(() => ({
    title: document.getElementById('gtt-title').textContent,
    body: [...document.getElementById('gtt-body').children].map((d) => d.textContent),
    shown: getComputedStyle(document.getElementById('graph-tooltip')).display !== 'none',
    r: document.querySelector('.g-node[data-id="l0"] .g-circle').getAttribute('r'),
    stroke: document.querySelector('.g-edge[data-from="s0"][data-to="l0"]').getAttribute('stroke'),
  }));
  assert.deepEqual(hovered, { title: 'Objet 1 (LIT-0001)', body: ['Adversaire: Alpha Holding Internationale', 'Niveau: Eleve', 'Statut: Actif'],
    shown: true, r: '16', stroke: '#fc8181' });
  const dim = await readDimming(page);
  assert.deepEqual(dim.nodes, { s0: '1', s1: '0.15', c0: '1', c1: '0.15', c2: '1', l0: '1', l1: '0.15', l2: '0.15' });
  assert.deepEqual(dim.edges, { 's0>c0': '0.05', 'c0>l0': '1', 's1>c1': '0.05', 'c1>l1': '0.05', 'c2>l0': '1', 's0>l0': '1' });

  await page.mouse.dblclick(centre.x, centre.y);
  assert.deepEqual(await page.evaluate(() => window.__detailCalls), [['lit', 0]]);

  await page.mouse.move(5, 5);
  const left = await readDimming(page);
  assert.ok(Object.values(left.nodes).every((o) => o === '1') && Object.values(left.edges).every((o) => o === '1'));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('graph-tooltip')).display), 'none');
  assert.deepEqual(page.errors, []);
});

test('starting points: orbits about the centre without a company, about the company matched by reference', async () => {
  const page = await openViews(browser, emptyDb(), { pageDir });
  const start = (db) => page.evaluate((data) => window.__views.buildGraphModel(data, 800, 500).nodes.map((n) => [n.id, n.x, n.y]), db);
  const near = (a, b) => Math.abs(a - b) < 1e-9;
  // No company: contract i orbits (cx + 120 cos a, cy + 120 sin a) at 0.15 m; dispute i (cx + 180 cos a, ...) at 0.2 m.
  const lonely = await start(emptyDb({ ctr: [ctr(1, { soc: 'X' }), ctr(2, { soc: 'X' })], lit: [lit(1, { adv: 'Y' })] }));
  const m = 500;
  const expectLonely = [
    ['c0', 0 * Math.PI + 0.5 * 0, 120, 0.15 * m, 0.8], ['c1', (1 / 2) * 2 * Math.PI + 0.5 * 1, 120, 0.15 * m, 0.8],
    ['l0', Math.PI + 0.3 * 0, 180, 0.2 * m, 0.7],
  ].map(([id, a, far, d, squash]) => [id, 400 + far * Math.cos(a) + d * Math.cos(a), 250 + far * Math.sin(a) + squash * d * Math.sin(a)]);
  lonely.forEach(([id, x, y], i) => assert.ok(id === expectLonely[i][0] && near(x, expectLonely[i][1]) && near(y, expectLonely[i][2]), id));

  // Two contracts whose soc is the second company's reference orbit it at angles 0.5 p and π + 0.5 p, 65 away.
  const owned = await start(emptyDb({ soc: [soc(1), soc(2)], ctr: [ctr(1, { soc: 'SOC-2' }), ctr(2, { soc: 'SOC-2' })] }));
  const [s1x, s1y] = [400 + 0.3 * m * Math.cos(Math.PI / 2), 250 + 0.3 * m * Math.sin(Math.PI / 2)];
  [0.5, Math.PI + 0.5].forEach((a, k) => {
    const [, x, y] = owned[2 + k];
    assert.ok(near(x, s1x + 65 * Math.cos(a)) && near(y, s1y + 0.8 * 65 * Math.sin(a)), 'c' + k);
  });
});

test('dimming by text and by type, zoom about the pointer, pan, node drag against the edge, reset', async () => {
  const page = await openGraph(smallDb());
  await page.fill('#graph-search', 'lit-0002');
  let dim = await readDimming(page);
  assert.deepEqual(dim.nodes, { s0: '0.1', s1: '0.1', c0: '0.1', c1: '0.1', c2: '0.1', l0: '0.1', l1: '1', l2: '0.1' });
  assert.deepEqual(dim.rings, ['l1']);
  assert.deepEqual(dim.edges, { 's0>c0': '0.03', 'c0>l0': '0.03', 's1>c1': '0.03', 'c1>l1': '0.6', 'c2>l0': '0.03', 's0>l0': '0.03' });
  await page.fill('#graph-search', 'alpha'); // the company's name, and the contract's title in its full label
  assert.deepEqual((await readDimming(page)).rings, ['s0', 'c0']);

  await page.selectOption('#graph-filter-type', 'ctr');
  dim = await readDimming(page);
  assert.deepEqual(dim.nodes, { s0: '0.1', s1: '0.1', c0: '1', c1: '1', c2: '1', l0: '0.1', l1: '0.1', l2: '0.1' });
  assert.deepEqual(dim.edges, { 's0>c0': '0.5', 'c0>l0': '0.5', 's1>c1': '0.5', 'c1>l1': '0.5', 'c2>l0': '0.5', 's0>l0': '0.03' });

  const box = await page.evaluate(() => {
    const r = document.getElementById('graph-svg').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const at = { x: Math.round(box.left + 300), y: Math.round(box.top + 200) }; // wheel events carry whole pixels
  // The graph point drawn under a screen point, as the browser renders the group (view box, pan and zoom).
  const graphPoint = () => page.evaluate(({ x, y }) => {
    const group = document.getElementById('graph-main-g');
    const p = new DOMPoint(x, y).matrixTransform(group.getScreenCTM().inverse());
    return [p.x, p.y];
  }, at);
  const before0 = await graphPoint();
  await page.mouse.move(at.x, at.y);
  for (let i = 0; i < 45; i++) await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => document.getElementById('graph-zoom-lbl').textContent === '500%');
  const after0 = await graphPoint();
  assert.ok(Math.abs(after0[0] - before0[0]) < 1e-3 && Math.abs(after0[1] - before0[1]) < 1e-3, 'the point under the pointer stays: ' + before0 + ' / ' + after0);
  for (let i = 0; i < 60; i++) await page.mouse.wheel(0, 100);
  await page.waitForFunction(() => document.getElementById('graph-zoom-lbl').textContent === '20%');

  // Pan from the background.
  const pan0 = await page.evaluate(() => [window.__views.graph().view.px, window.__views.graph().view.py]);
  await page.mouse.move(box.left + 5, box.top + 5);
  await page.mouse.down();
  await page.mouse.move(box.left + 45, box.top + 25);
  await page.mouse.up();
  const pan1 = await page.evaluate(() => [window.__views.graph().view.px, window.__views.graph().view.py]);
  assert.deepEqual([pan1[0] - pan0[0], pan1[1] - pan0[1]].map((v) => Math.round(v * 1e6) / 1e6), [40, 20]);

  await page.click('#graph-reset-zoom');
  const reset = await page.evaluate(() => ({
    label: document.getElementById('graph-zoom-lbl').textContent,
    transform: document.getElementById('graph-main-g').getAttribute('transform'),
    search: document.getElementById('graph-search').value, type: document.getElementById('graph-filter-type').value,
  }));
  assert.deepEqual(reset, { label: '100%', transform: null, search: '', type: '' });
  dim = await readDimming(page);
  assert.ok(Object.values(dim.nodes).every((o) => o === '1') && Object.values(dim.edges).every((o) => o === '1'));
  assert.deepEqual(dim.rings, []);
  await page.mouse.move(at.x, at.y);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => document.getElementById('graph-zoom-lbl').textContent === '110%');
  await page.click('#graph-reset-zoom');

  // Dragging a node against the right edge keeps it 5 px plus its radius inside.
  const c = await nodeCentre(page, 'c1');
  await page.mouse.move(c.x, c.y);
  await page.mouse.down();
  await page.mouse.move(box.left + box.width - 1, c.y, { steps: 4 });
  await page.mouse.up();
  const dragged = await page.evaluate(() => {
    const { nodes, view } = window.__views.graph();
    const n = nodes.find((x) => x.id === 'c1');
    const line = document.querySelector('.g-edge[data-from="s1"][data-to="c1"]');
    return { x: n.x, W: view.W, lineX: Number(line.getAttribute('x2')) };
  });
  assert.deepEqual([dragged.x, dragged.lineX], [dragged.W - 11 - 5, dragged.W - 11 - 5]);

  // Showing the page again draws afresh at 100 %.
  await page.mouse.move(at.x, at.y);
  await page.mouse.wheel(0, -100);
  await showPage(page, 'dashboard');
  await showPage(page, 'graphe', () => document.getElementById('graph-zoom-lbl').textContent === '100%'
    && window.__views.graph().view.z === 1);
  assert.deepEqual(page.errors, []);
});

test('a press on the background pans with any button; over a node only the middle button or Shift pans', async () => {
  const page = await openGraph(smallDb());
  const box = await page.evaluate(() => {
    const r = document.getElementById('graph-svg').getBoundingClientRect();
    return { left: r.left, top: r.top };
  });
  // Each pan moves the drawing, so the node's centre is read again for every press.
  const background = async () => ({ x: box.left + 5, y: box.top + 5 });
  const node = () => nodeCentre(page, 'c1');
  const cases = [
    { where: 'background', at: background, button: 'left', pans: true },
    { where: 'background', at: background, button: 'right', pans: true },
    { where: 'background', at: background, button: 'middle', pans: true },
    { where: 'background with Shift', at: background, button: 'right', shift: true, pans: true },
    { where: 'node', at: node, button: 'middle', pans: true },
    { where: 'node with Shift', at: node, button: 'left', shift: true, pans: true },
    { where: 'node', at: node, button: 'right', pans: false },
  ];
  const state = () => page.evaluate(() => {
    const { nodes, view } = window.__views.graph();
    const n = nodes.find((x) => x.id === 'c1');
    return { pan: [view.px, view.py], node: [n.x, n.y] };
  });
  for (const c of cases) {
    const what = `${c.button} button on the ${c.where}`;
    const before = await state();
    const at = await c.at();
    await page.mouse.move(at.x, at.y);
    if (c.shift) await page.keyboard.down('Shift');
    await page.mouse.down({ button: c.button });
    await page.mouse.move(at.x + 30, at.y + 10, { steps: 2 });
    await page.mouse.up({ button: c.button });
    if (c.shift) await page.keyboard.up('Shift');
    const after = await state();
    const moved = after.pan.map((v, i) => Math.round((v - before.pan[i]) * 1e6) / 1e6);
    assert.deepEqual(moved, c.pans ? [30, 10] : [0, 0], what);
    assert.deepEqual(after.node, before.node, what + ': the node stays');
  }
  assert.deepEqual(page.errors, []);
});

test('record texts holding markup are shown as text in labels and in the tooltip', async () => {
  const page = await openGraph(emptyDb({ soc: [soc(1, { nom: MARKUP, forme: MARKUP })], lit: [lit(1, { ref: MARKUP, obj: MARKUP })] }));
  const labels = await page.evaluate(() => [...document.querySelectorAll('.g-label')].map((l) => l.textContent));
  assert.deepEqual(labels, [MARKUP.slice(0, 20), MARKUP]);
  const centre = await nodeCentre(page, 's0');
  await page.mouse.move(centre.x, centre.y);
  const tip = await page.evaluate(() => [document.getElementById('gtt-title').textContent, document.getElementById('gtt-body').textContent]);
  assert.deepEqual(tip, [MARKUP, 'Forme: ' + MARKUP + 'Pays: FranceSIREN: –']);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#page-graphe img, #page-graphe b').length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test('the layout through the grid gives the every-pair layout\'s positions to the last bit', async () => {
  const page = await openViews(browser, emptyDb(), { pageDir });
  const cases = [
    ['generated data set', generateDatabase(42).db, 1100, 690],
    ['crowded small area', generateDatabase(3, { soc: 20, ctr: 80, lit: 150, cons: 0 }).db, 260, 180],
    ['an area of no size', generateDatabase(5, { soc: 5, ctr: 12, lit: 30, cons: 0 }).db, 0, 0],
  ];
  for (const [name, db, W, H] of cases) {
    const result = await page.evaluate(({ data, w, h, reference }) => {
      const everyPair = new Function(`return (${reference})`)();
      const grid = window.__views.buildGraphModel(data, w, h);
      const pairs = window.__views.buildGraphModel(data, w, h);
      window.__views.layoutGraph(grid.nodes, grid.edges, w, h);
      everyPair(pairs.nodes, pairs.edges, w, h);
      const bits = (v) => new BigUint64Array(new Float64Array([v]).buffer)[0].toString(16);
      const differ = grid.nodes.filter((n, i) => bits(n.x) !== bits(pairs.nodes[i].x) || bits(n.y) !== bits(pairs.nodes[i].y));
      const start = window.__views.buildGraphModel(data, w, h).nodes;
      const moved = grid.nodes.some((n, i) => n.x !== start[i].x || n.y !== start[i].y);
      return { count: grid.nodes.length, differ: differ.map((n) => n.id).slice(0, 5), moved };
    }, { data: db, w: W, h: H, reference: everyPairLayout.toString() });
    assert.deepEqual(result.differ, [], name);
    assert.ok(result.count > 0 && result.moved, name);
  }
});
