// Benchmark of opening the application and of a record save, on a department's realistic volume.
//
//   TARNIVO_BUILD_DIR=build node bench/page/run-start-save.mjs [--seed 42] [--reps 9] [--scale 1] [--json]
//
// In headless Chromium, with the host's own page-side script (the one the executable injects) standing on a
// channel that answers at once, so the mirror of each save costs the page what it costs in the real window:
//   start     a reload of the page with the data set, read from a trace: the main thread's CPU time from the
//             document's start to the dashboard drawn, from the load event to the dashboard drawn, and from
//             the start until the start-up timers have all run (2 s after the load event);
//   save      persist() with every layer (the host mirror and the activity log included), against the bare
//             cost of the same write: JSON.stringify(DB) and one localStorage.setItem that mirrors nothing.
//             The data set holds characters beyond Latin-1 (its dashes, about 1,500), which persist stores as
//             JSON escapes; "database text" is printed with how many of them it holds.
// Each save figure is the median thread CPU time of its task over the repetitions. Targets: dashboard drawn
// within 500 ms after the load event; save ≤ 1.2 × bare (exit status 1 when missed). --scale multiplies the
// record counts (4 gives a data set that may not fit in local storage: the run says so).
import { rm } from 'node:fs/promises';
import { buildPageCopy, launchBrowser } from '../../tests/page/harness.mjs';
import { openPageWithData, median, traceTasks, runTask, option, flag, hostInternalsScript } from './page-bench.mjs';
import { generateDatabase } from './generate-data.mjs';

const SEED = Number(option('seed', 42));
const REPS = Number(option('reps', 9));
const SCALE = Number(option('scale', 1));
const TARGETS = { startAfterLoadMs: 500, saveRatio: 1.2 };
const SETTLE_MS = 2000;

/** Runs first in every document: a channel answering at once, the bare setItem kept, marks of the start. */
function benchInit() {
  window.webkit = { messageHandlers: { tarnivoHost: { postMessage: () => Promise.resolve('null') } } };
  window.__benchRawSetItem = Storage.prototype.setItem;
  performance.mark('bench:doc-start');
  window.addEventListener('load', () => performance.mark('bench:load'));
}

// One line at the end of the closure: marks each dashboard drawing, hands persist, DB and the data key out.
const INSIDE_CLOSURE = `
renderDash = (function (previous) {
  return function () { const drawn = previous.apply(this, arguments); performance.mark('bench:dash'); return drawn; };
})(renderDash);
window.__benchSave = () => persist();
window.__benchBareSave = () => window.__benchRawSetItem.call(localStorage, pfDataKey('qv1'), JSON.stringify(DB));
`;

function installSaveOps() {
  window.__benchOps = { save: () => window.__benchSave(), bare: () => window.__benchBareSave() };
}

/** Main-thread CPU time of the tasks of a trace between two marks (the last of each name). */
function cpuBetween(trace, fromMark, toMark, extraMs = 0) {
  const events = trace.traceEvents;
  const mark = (name) => events.filter((e) => e.name === name && e.ph !== 'X').at(-1);
  const from = mark(fromMark);
  const to = mark(toMark);
  if (!from || !to) return null;
  const end = to.ts + extraMs * 1000;
  let cpu = 0;
  for (const e of events) {
    if (e.ph !== 'X' || e.name !== 'ThreadControllerImpl::RunTask' || e.pid !== from.pid || e.tid !== from.tid) continue;
    if (e.ts + e.dur < from.ts || e.ts > end) continue;
    cpu += (e.tdur ?? e.dur) / 1000;
  }
  return cpu;
}

async function measureStart(browser, page) {
  await browser.startTracing(page, { categories: ['toplevel', 'blink.user_timing'] });
  let buffer;
  try {
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => performance.getEntriesByName('bench:dash').length > 0, null, { timeout: 180000 });
    await page.waitForTimeout(SETTLE_MS);
  } finally {
    buffer = await browser.stopTracing();
  }
  const trace = JSON.parse(buffer.toString());
  const firstDash = trace.traceEvents.filter((e) => e.name === 'bench:dash' && e.ph !== 'X')[0];
  if (firstDash) firstDash.name = 'bench:dash-first';
  const load = trace.traceEvents.filter((e) => e.name === 'bench:load' && e.ph !== 'X').at(-1);
  return {
    toDash: cpuBetween(trace, 'bench:doc-start', 'bench:dash-first'),
    loadToDash: load && firstDash && load.ts < firstDash.ts ? cpuBetween(trace, 'bench:load', 'bench:dash-first') : 0,
    settled: cpuBetween(trace, 'bench:doc-start', 'bench:load', SETTLE_MS),
  };
}

async function main() {
  const volume = { soc: 300 * SCALE, ctr: 1000 * SCALE, lit: 2000 * SCALE, cons: 500 * SCALE };
  const { db, cnt } = generateDatabase(SEED, volume);
  const pageDir = await buildPageCopy({ insideClosure: INSIDE_CLOSURE, prefix: 'tarnivo-bench-start-' });
  const browser = await launchBrowser();
  try {
    // The channel stand-in and the marks run before the host's script, which reads the channel once.
    const initScript = `(${benchInit.toString()})();\n${await hostInternalsScript()}`;
    const page = await openPageWithData(browser, db, cnt, { pageDir, initScript });
    const chars = JSON.stringify(db).length;
    const wideChars = (JSON.stringify(db).match(/[^\u0000-\u00ff]/g) || []).length;
    const starts = [];
    for (let i = 0; i < Math.max(3, Math.ceil(REPS / 3)); i++) starts.push(await measureStart(browser, page));
    await page.evaluate(installSaveOps);
    const times = await traceTasks(browser, page, async () => {
      for (let i = 0; i < REPS; i++) {
        await runTask(page, `bare:${i}`, 'bare');
        await runTask(page, `save:${i}`, 'save');
      }
    });
    const pick = (kind) => Object.entries(times).filter(([label]) => label.startsWith(kind + ':')).map(([, t]) => t);
    report({
      chars,
      wideChars,
      start: {
        toDash: median(starts.map((s) => s.toDash)),
        loadToDash: median(starts.map((s) => s.loadToDash)),
        settled: median(starts.map((s) => s.settled)),
      },
      save: { cpu: median(pick('save').map((t) => t.cpu)), wall: median(pick('save').map((t) => t.wall)) },
      bare: { cpu: median(pick('bare').map((t) => t.cpu)), wall: median(pick('bare').map((t) => t.wall)) },
    });
  } finally {
    await browser.closeAll();
    await rm(pageDir, { recursive: true, force: true });
  }
}

function report(r) {
  const ratio = r.save.cpu / r.bare.cpu;
  const missed = [];
  if (r.start.loadToDash > TARGETS.startAfterLoadMs) missed.push('start');
  if (ratio > TARGETS.saveRatio) missed.push('save');
  const lines = [
    { what: 'start: document start → dashboard drawn', 'cpu ms': r.start.toDash.toFixed(1) },
    { what: 'start: load event → dashboard drawn', 'cpu ms': r.start.loadToDash.toFixed(1) },
    { what: `start: document start → ${SETTLE_MS / 1000} s after load`, 'cpu ms': r.start.settled.toFixed(1) },
    { what: 'save: persist() with mirror and log', 'cpu ms': `${r.save.cpu.toFixed(1)} (${r.save.wall.toFixed(0)})` },
    { what: 'bare: stringify + one setItem', 'cpu ms': `${r.bare.cpu.toFixed(1)} (${r.bare.wall.toFixed(0)})` },
    { what: 'save / bare', 'cpu ms': ratio.toFixed(2) },
  ];
  if (flag('json')) console.log(JSON.stringify({ chars: r.chars, lines, missed }, null, 2));
  else {
    console.log(`database text: ${r.chars} characters (scale ${SCALE}), ${r.wideChars} of them beyond Latin-1`);
    console.table(lines);
    console.log(missed.length ? `targets missed: ${missed.join(', ')}` : 'targets met');
  }
  process.exitCode = missed.length ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
