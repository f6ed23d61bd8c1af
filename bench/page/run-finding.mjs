// Benchmark of the global search and the command palette on a department's realistic volume.
//
//   TARNIVO_BUILD_DIR=build node bench/page/run-finding.mjs [--seed 42] [--reps 15]
//
// A real key press (the second letter of a two-letter text) in the search field of the search page and in the
// palette's field, up to the end of the layout of the redrawn results. "ma" is broad (most records match), "ze"
// narrow. Each figure is the median over the repetitions of the task's thread CPU time (wall time in brackets),
// read from a Chromium trace (see page-bench.mjs). Reference target: a keystroke under 50 ms, as for the lists.
import { launchBrowser } from '../../tests/page/harness.mjs';
import { openPageWithData, median, traceTasks, armKeystroke, cpuCalibration, option } from './page-bench.mjs';
import { generateDatabase } from './generate-data.mjs';

const SEED = Number(option('seed', 42));
const REPS = Number(option('reps', 15));
const KEYSTROKE_TARGET_MS = 50;
const TEXTS = ['ma', 'ze'];

async function keystrokes(page, field, text, key) {
  for (let i = 0; i < REPS; i++) {
    await page.fill(`#${field}`, text.slice(0, -1));
    await armKeystroke(page, `${key}:${i}`, field);
    await page.press(`#${field}`, text.slice(-1));
  }
}

async function main() {
  const { db, cnt } = generateDatabase(SEED);
  const browser = await launchBrowser();
  const page = await openPageWithData(browser, db, cnt);
  const calibration = (await page.evaluate(cpuCalibration)).ms;
  const times = await traceTasks(browser, page, async () => {
    await page.evaluate(() => document.querySelector('.nav-item[data-page="recherche"]').click());
    await page.waitForSelector('#search-global', { state: 'visible' });
    for (const text of TEXTS) await keystrokes(page, 'search-global', text, `search:${text}`);
    await page.keyboard.press('Control+k');
    await page.waitForSelector('#cmd-input', { state: 'visible' });
    for (const text of TEXTS) await keystrokes(page, 'cmd-input', text, `palette:${text}`);
  });
  const counts = await page.evaluate(() => document.querySelectorAll('#search-out .srch-row').length);
  await browser.closeAll();
  let missed = false;
  const lines = [];
  for (const field of ['search', 'palette']) {
    for (const text of TEXTS) {
      const picked = Object.entries(times).filter(([label]) => label.startsWith(`${field}:${text}:`)).map(([, t]) => t);
      const cpu = median(picked.map((t) => t.cpu));
      const wall = median(picked.map((t) => t.wall));
      if (cpu >= KEYSTROKE_TARGET_MS) missed = true;
      lines.push({ field, text: `"${text}"`, 'keystroke ms': `${cpu.toFixed(1)} (${wall.toFixed(0)})`, n: picked.length });
    }
  }
  console.table(lines);
  console.log(`Records: ${db.soc.length} companies, ${db.ctr.length} contracts, ${db.lit.length} disputes, ${db.cons.length} consultations; `
    + `rows drawn for the last search: ${counts}. A 1e7-step loop takes ${calibration.toFixed(0)} ms here (~10 on an idle core).`);
  process.exitCode = missed ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
