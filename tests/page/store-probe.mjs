// A copy of the built page with a probe inside its main closure, for tests that must compare what the page
// holds in memory (DB, CNT, the activity log) with what it stored. The product page itself exposes none of this.
import { buildPageCopy } from './harness.mjs';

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
export function probedPageDir() {
  return buildPageCopy({ insideClosure: PROBE, prefix: 'tarnivo-store-' });
}
