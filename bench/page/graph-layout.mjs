// Benchmark of the relation graph on a department's realistic volume (300 companies, 1,000 contracts, 2,000
// disputes: 3,300 nodes).
//
//   TARNIVO_BUILD_DIR=build node bench/page/graph-layout.mjs [--seed 42] [--reps 7] [--json]
//
// In headless Chromium, on the graph page (1400 × 900 window), each figure the median of the repetitions of the
// task's main-thread CPU time read from a Chromium trace (wall time beside it; see page-bench.mjs):
//   model       the nodes, links and starting points built from the database;
//   layout      the page's force layout (80 passes, repulsion found through the grid of cells);
//   every pair  the same 80 passes testing every pair of nodes (tests/page/views-graph-pairs.mjs);
//   drawing     the page's whole buildGraph: model, layout, the SVG and its layout by the browser.
// The layout's node positions are compared with the every-pair form's, bit for bit.
// Target: layout < 100 ms, and the same positions. Exit status 1 when missed.
//
// The graph's functions live inside the page's closure; the benchmark serves a copy of the built page in which
// one line at the end of the closure hands them to the window. Nothing else in the page differs.
import { rm } from 'node:fs/promises';
import { buildPageCopy, launchBrowser } from '../../tests/page/harness.mjs';
import { everyPairLayout } from '../../tests/page/views-graph-pairs.mjs';
import { openPageWithData, median, traceTasks, runTask, cpuCalibration, option, flag } from './page-bench.mjs';
import { generateDatabase } from './generate-data.mjs';

const SEED = Number(option('seed', 42));
const REPS = Number(option('reps', 7));
const TARGET_LAYOUT_MS = 100;

function instrumentedPageDir() {
  return buildPageCopy({
    prefix: 'tarnivo-bench-graph-',
    insideClosure: 'window.__benchGraph = { buildGraphModel, layoutGraph, buildGraph: () => buildGraph(), db: () => DB };',
  });
}

/**
 * Runs in the page: the graph's operations for runTask. Each model is built in a task of its own before the
 * layout that uses it, so the layout's task holds the layout alone.
 */
function installGraphOps(reference) {
  const everyPair = new Function(`return (${reference})`)();
  const graph = window.__benchGraph;
  const area = () => {
    const wrap = document.getElementById('graph-wrap');
    return [wrap.clientWidth || 800, wrap.clientHeight || 500];
  };
  const bits = (v) => new BigUint64Array(new Float64Array([v]).buffer)[0];
  window.__benchOps = {
    model() {
      const [W, H] = area();
      window.__benchModel = { ...graph.buildGraphModel(graph.db(), W, H), W, H };
      return window.__benchModel.nodes.length;
    },
    layout() {
      const m = window.__benchModel;
      graph.layoutGraph(m.nodes, m.edges, m.W, m.H);
      window.__benchGrid = m.nodes;
    },
    everyPair() {
      const m = window.__benchModel;
      everyPair(m.nodes, m.edges, m.W, m.H);
      window.__benchPairs = m.nodes;
    },
    compare() {
      const a = window.__benchGrid;
      const b = window.__benchPairs;
      return a.length === b.length && a.every((n, i) => bits(n.x) === bits(b[i].x) && bits(n.y) === bits(b[i].y));
    },
    draw() {
      graph.buildGraph();
      document.getElementById('graph-svg').getBoundingClientRect();
      return document.body.offsetHeight + document.querySelectorAll('#graph-svg .g-node').length;
    },
  };
}

function figures(times, kind) {
  const picked = Object.entries(times).filter(([label]) => label.startsWith(`${kind}:`)).map(([, t]) => t);
  return { cpu: median(picked.map((t) => t.cpu)), wall: median(picked.map((t) => t.wall)), n: picked.length };
}

async function main() {
  const { db, cnt } = generateDatabase(SEED);
  const pageDir = await instrumentedPageDir();
  const browser = await launchBrowser();
  try {
    const page = await openPageWithData(browser, db, cnt, { pageDir });
    await page.evaluate(() => document.querySelector('.nav-item[data-page="graphe"]').click());
    await page.waitForFunction(() => document.querySelectorAll('#graph-svg .g-node').length > 3000, null, { timeout: 600000 });
    await page.evaluate(installGraphOps, everyPairLayout.toString());
    const calibrations = [(await page.evaluate(cpuCalibration)).ms];
    let nodes = 0;
    const same = [];
    await runTask(page, 'warm:model', 'model');
    await runTask(page, 'warm:layout', 'layout');
    const times = await traceTasks(browser, page, async () => {
      for (let i = 0; i < REPS; i++) {
        nodes = await runTask(page, `model:${i}`, 'model');
        await runTask(page, `layout:${i}`, 'layout');
        await runTask(page, `prepare:${i}`, 'model');
        await runTask(page, `everyPair:${i}`, 'everyPair');
        same.push(await runTask(page, `compare:${i}`, 'compare'));
        await runTask(page, `draw:${i}`, 'draw');
      }
    });
    calibrations.push((await page.evaluate(cpuCalibration)).ms);
    const area = await page.evaluate(() => [window.__benchModel.W, window.__benchModel.H]);
    if (page.errors.length) throw page.errors[0];
    report({
      nodes, area, same: same.every(Boolean), calibrations,
      model: figures(times, 'model'), layout: figures(times, 'layout'), everyPair: figures(times, 'everyPair'), draw: figures(times, 'draw'),
    });
  } finally {
    await browser.closeAll();
    await rm(pageDir, { recursive: true, force: true });
  }
}

function report(r) {
  const ms = (f) => `${f.cpu.toFixed(1)} (${f.wall.toFixed(0)})`;
  const met = r.layout.cpu < TARGET_LAYOUT_MS && r.same;
  const lines = [
    { task: 'model', 'ms': ms(r.model) },
    { task: 'layout (grid)', 'ms': ms(r.layout) },
    { task: 'layout (every pair)', 'ms': ms(r.everyPair) },
    { task: 'drawing (buildGraph)', 'ms': ms(r.draw) },
  ];
  const note = `${r.nodes} nodes in a ${r.area[0]} × ${r.area[1]} area; ms: median thread CPU time of the task over `
    + `${r.layout.n} runs (wall time in brackets). Every-pair / grid: ${(r.everyPair.cpu / r.layout.cpu).toFixed(1)}×. `
    + `Same positions to the last bit: ${r.same ? 'yes' : 'NO'}. Target layout < ${TARGET_LAYOUT_MS} ms: `
    + `${met ? 'met' : 'missed'}. A 1e7-step loop takes ${r.calibrations.map((t) => t.toFixed(0)).join(' / ')} ms (~10 on an idle core).`;
  if (flag('json')) console.log(JSON.stringify({ note, lines }, null, 2));
  else {
    console.table(lines);
    console.log(note);
  }
  process.exitCode = met ? 0 : 1;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
