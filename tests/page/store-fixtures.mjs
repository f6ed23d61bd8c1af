// Fixtures shared by the store tests: one browser and one probed copy of the built page per test file, a
// profile builder, and a filter for the store's own keys. The probe sits inside the page's main closure, for
// tests that must compare what the page holds in memory (DB, CNT, the activity log) with what it stored; the
// product page itself exposes none of this.
import { before, after } from 'node:test';
import { rm } from 'node:fs/promises';
import { buildPageCopy, launchBrowser, openPage, readStorage } from './harness.mjs';

const PROBE = `window.__storeProbe = {
  db: () => JSON.parse(JSON.stringify(DB)),
  cnt: () => JSON.parse(JSON.stringify(CNT)),
  act: () => JSON.parse(JSON.stringify(_actLog)),
  active: () => _pfActive,
  persist: () => persist(),
  change: (fn) => { fn(DB, CNT); },
};
`;

/**
 * Registers the test file's before/after hooks: one browser and one probed page copy for the whole file.
 * Returns { openProbed(options), pageDir() }: openProbed opens the probed copy with openPage's options.
 */
export function useProbedPage() {
  let browser;
  let pageDir;
  before(async () => {
    browser = await launchBrowser();
    pageDir = await buildPageCopy({ insideClosure: PROBE, prefix: 'tarnivo-store-' });
  });
  after(async () => {
    await browser.closeAll();
    await rm(pageDir, { recursive: true, force: true });
  });
  return {
    openProbed: (options = {}) => openPage(browser, { pageDir, ...options }),
    pageDir: () => pageDir,
  };
}

export const EMPTY_DB = '{"soc":[],"ctr":[],"lit":[],"cons":[]}';

/** A stored profile without PIN; `extra` overrides or adds members. */
export const profile = (id, name, extra = {}) => ({ id, name, role: '', color: '#2E7D52', pin: '', ...extra });

/** The keys this store owns; preference keys of other parts are left out of comparisons. */
export const isStoreKey = (k) => k === 'qv-profiles' || k === 'qv-last-pf' || k.startsWith('qvp-') || k === 'qv1' || k.startsWith('qv1-');

/** The page's local storage restricted to the store's own keys. */
export async function storeKeys(page) {
  return Object.fromEntries(Object.entries(await readStorage(page)).filter(([k]) => isStoreKey(k)));
}
