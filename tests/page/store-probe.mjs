// A copy of the built page with a probe inside its main closure, for tests that must compare what the page
// holds in memory (DB, CNT, the activity log) with what it stored. The product page itself exposes none of this.
import { mkdtemp, readFile, writeFile, copyFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { PAGE_DIR } from './harness.mjs';

const PROBE = `window.__storeProbe = {
  db: () => JSON.parse(JSON.stringify(DB)),
  cnt: () => JSON.parse(JSON.stringify(CNT)),
  act: () => JSON.parse(JSON.stringify(_actLog)),
  active: () => _pfActive,
  persist: () => persist(),
  change: (fn) => { fn(DB, CNT); },
};
`;

/** Writes the probed copy of index.html (and the bridge beside it) into a fresh folder and returns the folder. */
export async function probedPageDir() {
  const html = await readFile(path.join(PAGE_DIR, 'index.html'), 'utf8');
  const scriptEnd = html.indexOf('</script>');
  const globals = html.indexOf('/* ~~ global/');
  const limit = globals !== -1 && globals < scriptEnd ? globals : scriptEnd;
  const closureEnd = html.lastIndexOf('})();\n', limit);
  if (closureEnd === -1) throw new Error('main closure not found');
  const dir = await mkdtemp(path.join(tmpdir(), 'tarnivo-store-'));
  await writeFile(path.join(dir, 'index.html'), html.slice(0, closureEnd) + PROBE + html.slice(closureEnd));
  await copyFile(path.join(PAGE_DIR, 'host-bridge.js'), path.join(dir, 'host-bridge.js'));
  return dir;
}
