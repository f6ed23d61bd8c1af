// Benchmark of the real window: the executable under Xvfb with the generated data set in its storage, beside
// the same page steps in headless Chromium in the same run.
//
//   TARNIVO_BUILD_DIR=build node bench/page/real-window.mjs [--seed 42] [--starts 3] [--reps 7] [--json] [--verbose]
//
// WebKitGTK gives no trace, so every page step is timed inside the page: performance.now() around the step and
// a double requestAnimationFrame after it, so that the time runs until the frame showing its result is drawn.
//   start     from the program's launch (this process's clock) to the dashboard drawn: the page builds the
//             dashboard in its DOMContentLoaded handler (the profile's activation), so "drawn" is the first
//             paint after that handler, or the handler's end where the engine reports no paint timing;
//             "document origin →" is the same from the document's time origin, the figure compared with Chromium;
//   switch    a click on the sidebar's "Litiges" item until the dispute rows are drawn (the first switch after
//             a start, then switches back and forth from the dashboard);
//   keystroke the dispute search going from "m" to "ma" (the field's value and the input event a key sends);
//   save      a dispute's form saved with a changed note: in the page, the click on "Enregistrer" until drawn;
//             in the real window also until ~/.local/share/com.tarnivo.app/profiles/<id>/database.json holds
//             the note (read from this process, so it includes the inspector's round trip, a few ms);
//   memory    the resident memory (RSS) of the program and of its WebKit child processes, once started, once
//             the steps have run, and then after a full garbage collection of the page's script heap (through
//             the inspector), which tells garbage not yet collected from memory the page still holds.
// Each figure is a median; the ratio is real window / Chromium. "script" is the part of a step that runs before
// the click or input event returns (the page's handlers), "style+layout" the forced layout that follows it; the
// rest is painting and the wait for the frames ("two frames with nothing changed" shows that wait alone).
// No target: the figures show what costs most.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { startDisplay, makeHome, launch, waitFor, sleep, childProcesses } from '../../tests/e2e/xvfb.mjs';
import { launchInspected, connectToPage, inspectedHome, freePort, PAGE_URL } from '../../tests/e2e/webkit-remote-console.mjs';
import { launchBrowser } from '../../tests/page/harness.mjs';
import { generateDatabase, profileStorage } from './generate-data.mjs';
import { openPageWithData, median, option, flag, hostInternalsScript } from './page-bench.mjs';

const SEED = Number(option('seed', 42));
const STARTS = Number(option('starts', 3));
const REPS = Number(option('reps', 7));
const PROFILE = 'p1';
const ITEM_SLICE = 100000;
const progress = (what) => { if (flag('verbose')) console.error(`[${new Date().toISOString().slice(11, 19)}] ${what}`); };

/** In Chromium: a host channel that answers at once, so that each save pays the page's side of its mirror. */
function chromiumChannel() {
  window.webkit = { messageHandlers: { tarnivoHost: { postMessage: () => Promise.resolve('null') } } };
}

/**
 * Runs in the page (its source is evaluated in both engines): the timed steps, on window.__rw. Each resolves
 * with the milliseconds from just before the step to the second animation frame after it.
 */
function installSteps() {
  const drawn = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const timed = async (act) => {
    const t0 = performance.now();
    act();
    const script = performance.now() - t0;
    document.body.offsetHeight; // eslint-disable-line no-unused-expressions
    const layout = performance.now() - t0 - script;
    await drawn();
    return { ms: performance.now() - t0, script, layout };
  };
  const rows = () => document.querySelectorAll('#list-lit tr[data-i]').length;
  window.__rw = {
    /** The start as the page saw it: the document's origin (epoch ms) and, from it, the dashboard drawn. */
    start() {
      const nav = performance.getEntriesByType('navigation')[0];
      const paints = performance.getEntriesByType('paint');
      const built = nav.domContentLoadedEventEnd;
      const paintAfter = paints.map((p) => p.startTime).filter((t) => t >= built).sort((a, b) => a - b)[0];
      return {
        origin: performance.timeOrigin, built, drawn: paintAfter ?? built, painted: paintAfter !== undefined,
        load: nav.loadEventEnd, dashTiles: document.getElementById('dash-kpis').children.length,
      };
    },
    /** A change of one small fixed square's colour: what repainting a few pixels costs. */
    smallRepaint() {
      let square = document.getElementById('rw-square');
      if (!square) {
        square = document.createElement('div');
        square.id = 'rw-square';
        square.style.cssText = 'position:fixed;right:0;bottom:0;width:8px;height:8px;z-index:99999;background:#000';
        document.body.appendChild(square);
      }
      return timed(() => { square.style.background = square.style.background === 'rgb(0, 0, 0)' ? '#fff' : '#000'; });
    },
    /** Takes away the effects that are costly to paint without a graphics card (a diagnosis, not the product). */
    plainPaint() {
      const style = document.createElement('style');
      style.textContent = '*, *::before, *::after { box-shadow: none !important; text-shadow: none !important;'
        + ' filter: none !important; backdrop-filter: none !important; -webkit-backdrop-filter: none !important;'
        + ' transition: none !important; animation: none !important; }';
      document.head.appendChild(style);
      return true;
    },
    /** Two frames with nothing changed: what a frame costs the engine on its own. */
    idleFrames: () => timed(() => {}),
    async switchTo(page) {
      const t0 = performance.now();
      const time = await timed(() => document.querySelector(`.nav-item[data-page="${page}"]`).click());
      // The dispute list may fill its window of rows in a later frame: wait for them, then for their frame.
      if (page === 'litiges' && rows() === 0) {
        while (rows() === 0 && performance.now() - t0 < 10000) await drawn();
        time.ms = performance.now() - t0;
      }
      return { ...time, rows: rows() };
    },
    async type(text) {
      const input = document.getElementById('search-lit');
      const time = await timed(() => {
        input.value = text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
      return { ...time, rows: rows() };
    },
    /**
     * The parts of a save's write, on the stored database text: parsing and writing it back as JSON, the
     * local-storage write of the same key (the host's mirror is posted inside it), the call's arguments written
     * as JSON for reference (the mirror no longer does it: a long text travels as it stands), and the host's
     * answer to save_database (awaited; Chromium's channel answers at once).
     */
    async saveParts(key) {
      const text = localStorage.getItem(key);
      const clock = (act) => { const t0 = performance.now(); act(); return performance.now() - t0; };
      let db;
      const parse = clock(() => { db = JSON.parse(text); });
      let written;
      const stringify = clock(() => { written = JSON.stringify(db); });
      const setItem = clock(() => localStorage.setItem(key, written));
      const message = clock(() => JSON.stringify({ profileId: key.split('-')[1], dataJson: written }));
      const t0 = performance.now();
      await window.__HOST_INTERNALS__.invoke('save_database', { profileId: key.split('-')[1], dataJson: written });
      return { parse, stringify, setItem, message, hostAnswer: performance.now() - t0 };
    },
    /** Opens the first dispute's form, writes the note, then times the save. */
    async save(note) {
      document.querySelector('#list-lit [data-act="edit-lit"]').click();
      await drawn();
      document.getElementById('l-notes').value = note;
      const time = await timed(() => document.getElementById('btn-lit-save').click());
      return { ...time, closed: !document.getElementById('m-lit').classList.contains('open') };
    },
  };
}

const evalSteps = `(${installSteps.toString()})(), true`;

/**
 * The page steps, through `run(expression)` that evaluates in the page. `onSaved(note, askedAt)` is awaited after
 * each save and may give the time from askedAt until the note is on disk (the real window waits there for database.json).
 */
async function pageSteps(run, onSaved = async () => null) {
  await run(evalSteps);
  const out = { firstSwitch: null, switches: [], keys: [], saves: [], fileSaves: [] };
  const first = await run('__rw.switchTo("litiges")');
  out.firstSwitch = first;
  for (let i = 0; i < REPS; i++) {
    await run('__rw.switchTo("dashboard")');
    out.switches.push(await run('__rw.switchTo("litiges")'));
  }
  for (let i = 0; i < REPS; i++) {
    await run('__rw.type("m")');
    const key = await run('__rw.type("ma")');
    out.keys.push(key);
  }
  await run('__rw.type("")');
  for (let i = 0; i < REPS; i++) {
    const note = `Note du banc d'essai ${Date.now()}-${i}`;
    const askedAt = performance.now();
    const saved = await run(`__rw.save(${JSON.stringify(note)})`);
    out.saves.push(saved);
    const file = await onSaved(note, askedAt);
    if (file !== null) out.fileSaves.push(file);
  }
  out.idle = [];
  for (let i = 0; i < REPS; i++) out.idle.push(await run('__rw.idleFrames()'));
  out.small = [];
  for (let i = 0; i < REPS; i++) out.small.push(await run('__rw.smallRepaint()'));
  await run('__rw.plainPaint()');
  out.plainKeys = [];
  for (let i = 0; i < REPS; i++) {
    await run('__rw.type("m")');
    out.plainKeys.push(await run('__rw.type("ma")'));
  }
  await run('__rw.type("")');
  out.parts = [];
  for (let i = 0; i < REPS; i++) out.parts.push(await run(`__rw.saveParts('qvp-${PROFILE}-data')`));
  return out;
}

/** Resident memory in MB of a process and, recursively, of its children: {total, parts: [{name, mb}]}. */
async function residentMemory(pid, name = 'tarnivo') {
  const parts = [];
  const visit = async (id, label) => {
    const status = await readFile(`/proc/${id}/status`, 'utf8').catch(() => '');
    const kb = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
    parts.push({ name: label, mb: kb / 1024 });
    for (const child of await childProcesses(id)) await visit(child.pid, child.name);
  };
  await visit(pid, name);
  return { total: parts.reduce((sum, p) => sum + p.mb, 0), parts };
}

/** Fills a fresh home's storage through the real page (the host mirrors the data to database.json). */
async function seedHome(display, home, storage) {
  const { app, page } = await launchInspected({ display, home });
  try {
    await waitFor('the page', () => page.evaluate("document.readyState === 'complete'"));
    // The inspector does not carry a message of megabytes: each item goes over in slices, then is stored.
    for (const [key, value] of Object.entries(storage)) {
      await page.evaluate('(window.__item = "", true)');
      for (let at = 0; at < value.length; at += ITEM_SLICE) {
        await page.evaluate(`(window.__item += ${JSON.stringify(value.slice(at, at + ITEM_SLICE))}, true)`);
      }
      await page.evaluate(`(localStorage.setItem(${JSON.stringify(key)}, window.__item), true)`);
    }
    await waitFor('the stored data', () => page.evaluate(
      `(localStorage.getItem('qvp-${PROFILE}-data') || '').length === ${storage[`qvp-${PROFILE}-data`].length}`));
    // Local storage reaches its file shortly after the write; give it time before the program ends.
    await sleep(1500);
  } finally {
    page.close();
    await app.stop();
  }
}

async function realWindow(display, storage) {
  const home = await makeHome();
  const mirror = path.join(home.dir, '.local/share/com.tarnivo.app/profiles', PROFILE, 'database.json');
  const results = { starts: [], steps: null, memoryStarted: [], memoryAfter: null, memoryCollected: null };
  try {
    progress('seeding the storage');
    await seedHome(display, home, storage);
    for (let s = 0; s < STARTS; s++) {
      progress(`real window: start ${s + 1}`);
      const port = await freePort();
      const spawnedAt = Date.now();
      const app = launch({ display, home: inspectedHome(home, port) });
      let page;
      try {
        page = await connectToPage(port, PAGE_URL);
        await waitFor('the dashboard', () => page.evaluate(
          "document.readyState === 'complete' && document.getElementById('dash-kpis').children.length > 0"), { timeout: 120000 });
        await page.evaluate(evalSteps);
        const start = await page.evaluate('__rw.start()');
        results.starts.push({ ...start, total: start.origin + start.drawn - spawnedAt, launchToOrigin: start.origin - spawnedAt });
        await sleep(2500); // the start-up timers
        results.memoryStarted.push(await residentMemory(app.child.pid));
        if (s === 0) {
          progress('real window: steps');
          const run = (expression) => page.evaluate(expression);
          results.steps = await pageSteps(run, async (note, askedAt) => {
            await waitFor('database.json holding the note', async () => (await readFile(mirror, 'utf8')).includes(JSON.stringify(note).slice(1, -1)),
              { timeout: 30000, interval: 5 });
            return performance.now() - askedAt;
          });
          results.memoryAfter = await residentMemory(app.child.pid);
          // What of that growth is garbage the page no longer holds: the same after a full collection.
          await page.collectGarbage();
          await sleep(2000);
          results.memoryCollected = await residentMemory(app.child.pid);
        }
      } finally {
        page?.close();
        await app.stop();
      }
    }
  } finally {
    await home.remove();
  }
  return results;
}

async function chromium(db, cnt) {
  const browser = await launchBrowser();
  const results = { starts: [], steps: null };
  try {
    const initScript = `(${chromiumChannel.toString()})();\n${await hostInternalsScript()}`;
    const page = await openPageWithData(browser, db, cnt, { initScript });
    for (let s = 0; s < STARTS; s++) {
      progress(`chromium: start ${s + 1}`);
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => document.getElementById('dash-kpis').children.length > 0, null, { timeout: 120000 });
      await page.evaluate(evalSteps);
      results.starts.push(await page.evaluate('__rw.start()'));
      await page.waitForTimeout(2500);
      if (s === 0) results.steps = await pageSteps((expression) => page.evaluate(expression));
    }
  } finally {
    await browser.closeAll();
  }
  return results;
}

function report(real, chrome, chars) {
  const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : '—');
  const fmt = (v) => (v === null ? '—' : v.toFixed(1));
  const row = (what, r, c, [rScript, cScript, rLayout, cLayout] = [null, null, null, null]) => ({
    what, 'real ms': fmt(r), 'chromium ms': fmt(c), 'real / chromium': c === null ? '—' : ratio(r, c),
    'real script ms': fmt(rScript), 'chromium script ms': fmt(cScript),
    'real style+layout ms': fmt(rLayout), 'chromium style+layout ms': fmt(cLayout),
  });
  const rs = real.steps;
  const cs = chrome.steps;
  const med = (list, key) => median(list.map((t) => t[key]));
  const step = (what, r, c) => row(what, med(r, 'ms'), med(c, 'ms'),
    [med(r, 'script'), med(c, 'script'), med(r, 'layout'), med(c, 'layout')]);
  const lines = [
    row('start: launch → dashboard drawn', median(real.starts.map((s) => s.total)), null),
    row('start: launch → document origin', median(real.starts.map((s) => s.launchToOrigin)), null),
    row('start: document origin → dashboard drawn', median(real.starts.map((s) => s.drawn)), median(chrome.starts.map((s) => s.drawn))),
    row('start: document origin → load event end', median(real.starts.map((s) => s.load)), median(chrome.starts.map((s) => s.load))),
    step(`switch to disputes, first (${rs.firstSwitch.rows} rows drawn)`, [rs.firstSwitch], [cs.firstSwitch]),
    step('switch to disputes, again', rs.switches, cs.switches),
    step(`keystroke "m" → "ma" (${rs.keys[0].rows} rows drawn)`, rs.keys, cs.keys),
    step('save: click → drawn', rs.saves, cs.saves),
    step('two frames with nothing changed', rs.idle, cs.idle),
    step('an 8-pixel square recoloured', rs.small, cs.small),
    step('keystroke, without shadows, filters, blurs, transitions', rs.plainKeys, cs.plainKeys),
    row('save: click → database.json holds it', median(rs.fileSaves), null),
    ...[['parse', 'JSON.parse of the stored text'], ['stringify', 'JSON.stringify of DB'],
      ['setItem', 'localStorage.setItem of it (mirror started)'], ['message', 'the arguments as JSON (reference, not sent)'],
      ['hostAnswer', 'save_database until the host answers']]
      .map(([key, what]) => row(`save part: ${what}`, med(rs.parts, key), med(cs.parts, key))),
  ];
  const memory = (m) => m.parts.map((p) => `${p.name} ${p.mb.toFixed(0)}`).join(', ') + ` = ${m.total.toFixed(0)} MB`;
  const painted = real.starts.every((s) => s.painted) ? 'first paint' : 'DOMContentLoaded end (no paint timing)';
  if (flag('json')) {
    console.log(JSON.stringify({ chars, lines, memoryStarted: real.memoryStarted, memoryAfter: real.memoryAfter,
      memoryCollected: real.memoryCollected, real, chrome }, null, 2));
    return;
  }
  console.log(`database text: ${chars} characters; ${STARTS} starts, ${REPS} repetitions of each step; medians`);
  console.log(`"drawn" at start: real window ${painted}`);
  console.table(lines);
  console.log(`RSS after start (median of ${real.memoryStarted.length}): ${median(real.memoryStarted.map((m) => m.total)).toFixed(0)} MB — ${memory(real.memoryStarted[0])}`);
  console.log(`RSS after the steps: ${memory(real.memoryAfter)}`);
  console.log(`RSS after the steps and a full garbage collection of the page: ${memory(real.memoryCollected)}`);
}

async function main() {
  const generated = generateDatabase(SEED);
  // WebKit counts every character of a text twice against the storage quota (5,242,880 units) as soon as one of
  // them is outside Latin-1: the data set's en dashes would make its 3 million characters 6 million units, over
  // the quota. Both engines get the same Latin-1 text.
  const db = JSON.parse(JSON.stringify(generated.db).replace(/[^\u0000-\u00ff]/g, '-'));
  const { cnt } = generated;
  const storage = profileStorage(db, cnt, PROFILE);
  const display = await startDisplay();
  let real;
  try {
    real = await realWindow(display, storage);
  } finally {
    await display.stop();
  }
  const chrome = await chromium(db, cnt);
  report(real, chrome, storage[`qvp-${PROFILE}-data`].length);
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
