// Benchmark of the register lists (renderLit, renderCtr, renderSoc) on a department's realistic volume, in their
// table view and in their card view.
//
//   TARNIVO_BUILD_DIR=build node bench/page/run-registers.mjs [--seed 42] [--reps 15] [--json]
//
// For each list, each view and each search (none, a broad and a narrow two-letter one), in headless Chromium:
//   redraw    the list's own redraw through the UI (the input event of its search field), layout included;
//   browser   the browser alone placing the very same markup in the same containers, layout included
//             (the markup the redraw produced, assigned back to the table body and, when shown, the card grid);
//   ratio     redraw / browser (for reading only: the lists are drawn windowed, so both place only the rows
//             near the viewport, and the ratio shows the redraw's own work: filtering, measuring the pitch);
//   keystroke a real key press in the search field (the second letter) up to the end of the layout of the
//             redrawn list.
// Each figure is the median over the repetitions of the task's thread CPU time (see page-bench.mjs), with its
// wall time beside it; "matched" is the number of records the search lets through, "drawn" the rows or cards
// on the page. Targets: redraw ≤ 50 ms, keystroke ≤ 50 ms (exit status 1 when missed).
import { launchBrowser } from '../../tests/page/harness.mjs';
import {
  openPageWithData, median, traceTasks, installBenchOps, runTask, armKeystroke, cpuCalibration, option, flag,
} from './page-bench.mjs';
import { generateDatabase } from './generate-data.mjs';

const SEED = Number(option('seed', 42));
const REPS = Number(option('reps', 15));
const TARGETS = { redrawMs: 50, keystrokeMs: 50 };

const LISTS = [
  { name: 'renderLit', page: 'litiges', kind: 'lit', search: 'search-lit', body: 'list-lit', cards: 'lit-crd-wrap' },
  { name: 'renderCtr', page: 'contrats', kind: 'ctr', search: 'search-ctr', body: 'list-ctr', cards: 'ctr-crd-wrap' },
  { name: 'renderSoc', page: 'societes', kind: 'soc', search: 'search-soc', body: 'list-soc', cards: 'soc-crd-wrap' },
  // The prescription page lists the disputes not closed, each with its computed deadline.
  {
    name: 'renderPrescription', page: 'prescription', kind: 'presc', search: 'presc-search', body: 'presc-tbody',
    cards: 'presc-grid', row: 'tr[data-presc-i]', card: '.presc-card', records: (db) => db.lit.filter((l) => !/^Cloture/.test(l.stat)),
  },
].filter((list) => !process.argv.includes('--only') || process.argv.includes(list.name));
const VIEWS = ['tbl', 'crd'];
// Two-letter searches as typed at the start of a word: "ma" is broad (marque, matériel, Martin, mars...: 1,387
// of the 2,000 disputes), "ze" narrow (ZEPHIR: 73 disputes).
const SEARCHES = ['', 'ma', 'ze'];

async function showList(page, list) {
  await page.evaluate((name) => document.querySelector(`.nav-item[data-page="${name}"]`).click(), list.page);
  await page.waitForFunction(([id, row]) => {
    const el = document.getElementById(id);
    return el.querySelectorAll(row).length > 4 && !el.querySelector('.skel-row');
  }, [list.body, list.row || 'tr[data-i]']);
}

async function showView(page, list, view) {
  await page.click(`#${list.kind}-v-${view}`);
  if (view === 'crd') await page.waitForSelector(`#${list.cards} ${list.card || '.cv-card'}`);
}

/** How many records the page's search lets through (it reads each record's lower-cased JSON text). */
function matchedCount(db, list, search) {
  const records = list.records ? list.records(db) : db[list.kind];
  return records.filter((record) => JSON.stringify(record).toLowerCase().includes(search)).length;
}

function drawnCount(page, list, view) {
  return page.evaluate((selector) => document.querySelectorAll(selector).length,
    view === 'crd' ? `#${list.cards} ${list.card || '.cv-card'}` : `#${list.body} ${list.row || 'tr[data-i]'}`);
}

/** Runs every measured task of one list and search; the labels say what each one is. */
async function runScenario(page, list, search, key) {
  const ops = { search: list.search, body: list.body, cards: list.cards, text: search };
  await runTask(page, `${key}:warm`, 'redraw', ops);
  for (let i = 0; i < REPS; i++) {
    await runTask(page, `${key}:redraw:${i}`, 'redraw', ops);
    await runTask(page, `${key}:capture:${i}`, 'capture', ops);
    await runTask(page, `${key}:browser:${i}`, 'place', ops);
  }
  if (search) {
    for (let i = 0; i < REPS; i++) {
      await page.fill(`#${list.search}`, search.slice(0, -1));
      await armKeystroke(page, `${key}:keystroke:${i}`, list.search);
      await page.press(`#${list.search}`, search.slice(-1));
    }
  }
}

function figures(times, key, kind) {
  const picked = Object.entries(times).filter(([label]) => label.startsWith(`${key}:${kind}:`)).map(([, t]) => t);
  if (picked.length === 0) return null;
  return { cpu: median(picked.map((t) => t.cpu)), wall: median(picked.map((t) => t.wall)), n: picked.length };
}

async function main() {
  const { db, cnt } = generateDatabase(SEED);
  const browser = await launchBrowser();
  const page = await openPageWithData(browser, db, cnt);
  await page.evaluate(installBenchOps);
  const calibrations = [(await page.evaluate(cpuCalibration)).ms];
  const scenarios = [];
  const times = await traceTasks(browser, page, async () => {
    for (const list of LISTS) {
      await showList(page, list);
      for (const view of VIEWS) {
        await showView(page, list, view);
        for (const search of SEARCHES) {
          const key = `${list.name}:${view}:${search || 'none'}`;
          await runScenario(page, list, search, key);
          scenarios.push({ list: list.name, view, search, key, matched: matchedCount(db, list, search), drawn: await drawnCount(page, list, view) });
        }
        await page.fill(`#${list.search}`, '');
      }
      await showView(page, list, 'tbl');
    }
    // The board: its redraw by its filter buttons (every dispute, the open ones), each column windowed.
    await page.evaluate(() => document.querySelector('.nav-item[data-page="kanban"]').click());
    await page.waitForSelector('#kanban-board .kanban-card');
    for (const filter of ['all', 'open']) {
      const key = `renderKanban:board:${filter}`;
      for (let i = 0; i < REPS; i++) await runTask(page, `${key}:redraw:${i}`, 'click', { id: `kbn-btn-${filter}`, body: 'kanban-board' });
      scenarios.push({
        list: 'renderKanban', view: 'board', search: filter, key, matched: filter === 'all' ? db.lit.length : db.lit.filter((l) => l.stat === 'Actif' || l.stat === 'En appel').length,
        drawn: await page.evaluate(() => document.querySelectorAll('#kanban-board .kanban-card').length),
      });
    }
    // Markup building is measured inside its own task, so the plain table string is part of its figure.
    for (const rows of [2000, 1000]) {
      for (let i = 0; i < REPS; i++) await runTask(page, `plain${rows}:browser:${i}`, 'plainTable', { rows, columns: 9 });
      await runTask(page, `plain${rows}:drop`, 'dropPlainTable', {});
    }
  });
  calibrations.push((await page.evaluate(cpuCalibration)).ms);
  await browser.closeAll();
  const plain = [2000, 1000].map((rows) => ({ rows, ...figures(times, `plain${rows}`, 'browser') }));
  report(scenarios.map((s) => ({
    ...s, redraw: figures(times, s.key, 'redraw'), browser: figures(times, s.key, 'browser'), keystroke: figures(times, s.key, 'keystroke'),
  })), calibrations, plain);
}

function report(rows, calibrations, plain) {
  let missed = false;
  const lines = [];
  const ms = (f) => (f ? `${f.cpu.toFixed(1)} (${f.wall.toFixed(0)})` : '–');
  for (const r of rows) {
    const ratio = r.browser ? r.redraw.cpu / r.browser.cpu : NaN;
    const fails = [];
    if (r.redraw.cpu > TARGETS.redrawMs) fails.push('redraw');
    if (r.keystroke && r.keystroke.cpu > TARGETS.keystrokeMs) fails.push('keystroke');
    if (fails.length) missed = true;
    lines.push({
      list: r.list, view: r.view, search: r.search ? `"${r.search}"` : 'none', matched: r.matched, drawn: r.drawn,
      'redraw ms': ms(r.redraw), 'browser ms': ms(r.browser), ratio: r.browser ? ratio.toFixed(2) : '–', 'keystroke ms': ms(r.keystroke),
      targets: fails.length ? `missed: ${fails.join(', ')}` : 'met',
    });
  }
  const note = 'ms: median thread CPU time of the task (wall time in brackets). Scale of this machine: '
    + `a plain unstyled 9-column text table takes ${plain.map((p) => `${ms(p)} ms for ${p.rows} rows`).join(', ')}`
    + ` (building its markup included); a 1e7-step loop takes ${calibrations.map((t) => t.toFixed(0)).join(' / ')} ms`
    + ' (~10 on an idle core).';
  if (flag('json')) console.log(JSON.stringify({ note, lines }, null, 2));
  else {
    console.table(lines);
    console.log(note);
  }
  process.exitCode = missed ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
