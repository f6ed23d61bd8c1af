// Benchmark of a save in the real window, on a database whose records hold characters beyond Latin-1 (the
// generated data set's dashes, plus journal entries with their icons and texts holding "’" and "€").
//
//   TARNIVO_BUILD_DIR=build node bench/page/real-window-save.mjs [--seed 42] [--reps 9] [--scale 1.5] [--json]
//
// The executable runs under Xvfb; the data set is generated inside its page (the inspector's channel does not
// carry megabytes) and stored under the profile's key, and the page is reloaded on it. Timed in the page:
//   save   window._qvLog(): one journal entry appended, then persist() with every layer (the stored text with
//          its escapes, the counters, the host mirror posted, the activity log);
//   bare   JSON.stringify of the same database, and one setItem under the profile's key (so with the host
//          mirror, which costs the same in both) of a one-byte text of the same length (the database's JSON with
//          "-" for each character beyond Latin-1: WebKit counts the unescaped text two bytes a character, and it
//          would not fit): the least a save of that database can cost.
// The machine's load moves single figures a lot: the fastest of each is printed beside the medians.
// Target: save ≤ 1.2 × bare (exit status 1 when missed). Also reported: the stored text's length, whether it
// holds a character beyond Latin-1, and whether twice its length would pass the quota (then only a one-byte
// string could have been stored).
import { waitFor } from '../../tests/e2e/xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow } from '../../tests/e2e/webkit-remote-console.mjs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { median, option, flag } from './page-bench.mjs';

const SEED = Number(option('seed', 42));
const REPS = Number(option('reps', 9));
const SCALE = Number(option('scale', 1.5));
const TARGET_RATIO = 1.2;
const QUOTA = 5 * 1024 * 1024;

async function main() {
  const window = await startInspectedWindow();
  try {
    const { page } = window;
    const profile = await waitFor('the first profile', () => page.evaluate('localStorage.getItem("qv-last-pf")'));
    const generator = (await readFile(path.join(import.meta.dirname, 'generate-data.mjs'), 'utf8')).replace(/^export /gm, '');
    const volume = { soc: Math.round(300 * SCALE), ctr: Math.round(1000 * SCALE), lit: Math.round(2000 * SCALE), cons: Math.round(500 * SCALE) };
    await page.evaluate(`(() => {
      ${generator}
      const { db } = generateDatabase(${SEED}, ${JSON.stringify(volume)});
      db.lit[0].notes = 'L’audience est fixée ; provision de 1 200 €';
      // Escaped, and made a one-byte string by a round trip through UTF-8 bytes, as the page stores it.
      const escaped = JSON.stringify(db).replace(/[^\\u0000-\\u00ff]/g, (c) => '\\\\u' + (c.charCodeAt(0) + 0x10000).toString(16).slice(1));
      localStorage.setItem('qvp-${profile}-data', new TextDecoder().decode(new TextEncoder().encode(escaped)));
      window.__beforeReload = true;
      setTimeout(() => location.reload(), 300);
      return true;
    })()`);
    await waitFor('the page after the reload', () => page.evaluate(
      "!window.__beforeReload && document.readyState === 'complete' && window._qvLog !== undefined"), { timeout: 120000 });
    const result = await page.evaluate(`(() => {
      const key = 'qvp-${profile}-data';
      const clock = (act) => { const t0 = performance.now(); act(); return performance.now() - t0; };
      // The database as the page holds it (parsed from the stored text, as the profile's load parses it), and
      // a one-byte text of the same length for the bare write: the unescaped text would not fit in WebKit.
      const same = JSON.parse(localStorage.getItem(key));
      const filler = new TextDecoder().decode(new TextEncoder().encode(JSON.stringify(same).replace(/[^\\u0000-\\u00ff]/g, '-')));
      const save = [];
      const bare = [];
      // Warm-up, and journal entries with their icons in the database from here on.
      for (let i = 0; i < 3; i++) window._qvLog('edit', 'Modification', 'Statut mis a jour : Clôturé – gagné ' + i);
      for (let i = 0; i < ${REPS}; i++) {
        bare.push(clock(() => { JSON.stringify(same); localStorage.setItem(key, filler + i); }));
        save.push(clock(() => window._qvLog('edit', 'Modification', 'Statut mis a jour : Clôturé – gagné ’ € ' + i)));
      }
      const text = localStorage.getItem(key);
      const refused = /Espace de stockage plein/.test(document.getElementById('toast').textContent);
      return { save, bare, chars: text.length, wide: /[^\\u0000-\\u00ff]/.test(text), refused };
    })()`);
    report(result);
  } finally {
    await stopInspectedWindow(window);
  }
}

function report(r) {
  const save = median(r.save);
  const bare = median(r.bare);
  const ratio = save / bare;
  const lines = [
    { what: 'save: persist() with escapes, mirror and log', ms: save.toFixed(1) },
    { what: 'bare: stringify + one setItem (mirrored)', ms: bare.toFixed(1) },
    { what: 'fastest save / fastest bare', ms: (Math.min(...r.save) / Math.min(...r.bare)).toFixed(2) },
    { what: 'save / bare', ms: ratio.toFixed(2) },
  ];
  const missed = ratio > TARGET_RATIO || r.refused;
  if (flag('json')) console.log(JSON.stringify({ ...r, lines, missed }, null, 2));
  else {
    console.log(`stored database text: ${r.chars} characters (scale ${SCALE}); beyond Latin-1 in it: ${r.wide ? 'yes' : 'none'}; `
      + `two bytes a character would ${2 * r.chars > QUOTA ? 'not ' : ''}fit in the quota; a save refused: ${r.refused ? 'yes' : 'no'}`);
    console.table(lines);
    console.log(missed ? 'target missed' : 'target met');
  }
  process.exitCode = missed ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
