// Benchmark of the register lists (renderLit, renderCtr) on a department's realistic volume.
//
//   TARNIVO_BUILD_DIR=build node bench/page/run-registers.mjs [--seed 42] [--reps 15] [--json]
//
// For each list and each search (none, and a two-letter one) it measures, in headless Chromium:
//   redraw    the list's own redraw through the UI (an input event on its search field), layout included;
//   browser   the time the browser needs to place the very same markup in the same containers, layout included
//             (the produced markup is assigned back to the table body, and to the card grid when shown);
//   ratio     redraw / browser;
//   keystroke a real key press in the search field up to the end of the layout of the redrawn list.
// Targets: ratio ≤ 1.5, redraw < 100 ms, keystroke < 50 ms. Exit status 1 when a target is missed.
import { launchBrowser } from '../../tests/page/harness.mjs';
import { openPageWithData, median, measureInPage } from './page-bench.mjs';
import { generateDatabase } from './generate-data.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 ? args[at + 1] : fallback;
};
const SEED = Number(option('seed', 42));
const REPS = Number(option('reps', 15));
const TARGETS = { ratio: 1.5, redrawMs: 100, keystrokeMs: 50 };

const LISTS = [
  { name: 'renderLit', page: 'litiges', search: 'search-lit', body: 'list-lit', cards: 'lit-crd-wrap' },
  { name: 'renderCtr', page: 'contrats', search: 'search-ctr', body: 'list-ctr', cards: 'ctr-crd-wrap' },
];
// Two-letter searches as typed at the start of a word: "ma" is broad (marque, matériel, Martin, mars...: 1,387
// of the 2,000 disputes), "ze" narrow (ZEPHIR: 73 disputes). The keystroke measured is the second letter.
const SEARCHES = ['', 'ma', 'ze'];

async function keystrokeTimes(page, list, search) {
  const times = [];
  for (let i = 0; i < REPS; i++) {
    await page.fill(`#${list.search}`, search.slice(0, -1));
    const armed = page.evaluate((id) => new Promise((resolve) => {
      const input = document.getElementById(id);
      let start = 0;
      const onKey = () => { start = performance.now(); };
      const onInput = () => {
        document.body.offsetHeight; // eslint-disable-line no-unused-expressions
        resolve(performance.now() - start);
        input.removeEventListener('keydown', onKey, true);
        input.removeEventListener('input', onInput);
      };
      input.addEventListener('keydown', onKey, true);
      input.addEventListener('input', onInput);
    }), list.search);
    await page.waitForTimeout(20);
    await page.press(`#${list.search}`, search.slice(-1));
    times.push(await armed);
  }
  return median(times);
}

async function main() {
  const { db, cnt } = generateDatabase(SEED);
  const browser = await launchBrowser();
  const page = await openPageWithData(browser, db, cnt);
  const rows = [];
  for (const list of LISTS) {
    await page.click(`.nav-item[data-page="${list.page}"]`);
    await page.waitForFunction((id) => {
      const el = document.getElementById(id);
      return el.children.length > 4 && !el.querySelector('.skel-row');
    }, list.body);
    for (const search of SEARCHES) {
      const result = await page.evaluate(measureInPage, { ...list, text: search, reps: REPS });
      const keystroke = search ? await keystrokeTimes(page, list, search) : null;
      rows.push({ list: list.name, search, ...result, keystroke });
    }
    await page.fill(`#${list.search}`, '');
  }
  await browser.closeAll();
  report(rows);
}

function report(rows) {
  let missed = false;
  const lines = [];
  for (const r of rows) {
    const ratio = r.redraw / r.browser;
    const fails = [];
    if (ratio > TARGETS.ratio) fails.push('ratio');
    if (r.redraw >= TARGETS.redrawMs) fails.push('redraw');
    if (r.keystroke !== null && r.keystroke >= TARGETS.keystrokeMs) fails.push('keystroke');
    if (fails.length) missed = true;
    lines.push({
      list: r.list, search: r.search ? `"${r.search}"` : 'none', rows: r.rows,
      'redraw ms': r.redraw.toFixed(1), 'browser ms': r.browser.toFixed(1), ratio: ratio.toFixed(2),
      'keystroke ms': r.keystroke === null ? '–' : r.keystroke.toFixed(1), targets: fails.length ? `missed: ${fails.join(', ')}` : 'met',
    });
  }
  if (args.includes('--json')) console.log(JSON.stringify(lines, null, 2));
  else console.table(lines);
  process.exitCode = missed ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
