// Shared fixture of the search, palette, journal and quick-note tests: one browser and one probed copy of the
// built page per test file, a profile holding a seeded database, and recorders of what the page did. The
// probe sits at the end of the page's main closure: it records every page switch, dispute opening, editor
// close and new-record button press, and reaches a few private names; the product page exposes none of this.
import { before, after } from 'node:test';
import { rm } from 'node:fs/promises';
import { buildPageCopy, launchBrowser, openPage, readStorage } from './harness.mjs';

export const NOW = '2026-03-10T10:00:00+01:00'; // a Tuesday morning in Paris
export const TIMEZONE = 'Europe/Paris';

const PROBE = `
window.__calls = { goPage: [], openTimeline: [], closeEvModal: 0, newButtons: [] };
goPage = (function (previous) {
  return function (name) { window.__calls.goPage.push(name); return previous.apply(this, arguments); };
})(goPage);
openTimeline = (function (previous) {
  return function (i) { window.__calls.openTimeline.push(DB.lit[i] ? DB.lit[i].ref : null); return previous.apply(this, arguments); };
})(openTimeline);
closeEvModal = (function (previous) {
  return function () { window.__calls.closeEvModal += 1; return previous.apply(this, arguments); };
})(closeEvModal);
document.addEventListener('click', (e) => {
  if (e.target instanceof Element && /^btn-new-/.test(e.target.id)) window.__calls.newButtons.push(e.target.id);
}, true);
window.__finding = {
  db: () => JSON.parse(JSON.stringify(DB)),
  change: (fn) => { fn(DB); },
  score: (record, q) => score(record, q),
  toast: (message, type) => toast(message, type),
  qvLog: (type, title, desc) => _qvLog(type, title, desc),
  persist: () => persist(),
  deactivate: () => { _pfActive = null; },
  popover: () => fmPopShow(document.getElementById('sidebar'), 'Test', [{ l: 'a', v: 'b' }]),
  popoverOpen: () => _fmPop !== null,
};
`;

/** Records every toast as it is shown, so a slow machine cannot hide one before the test looks. */
function recordToasts() {
  window.__toastsShown = [];
  document.addEventListener('DOMContentLoaded', () => {
    const t = document.getElementById('toast');
    if (!t) return; // the storage-seeding page
    new MutationObserver(() => {
      if (t.classList.contains('show')) window.__toastsShown.push({ text: t.textContent, err: t.classList.contains('err') });
    }).observe(t, { attributes: true, attributeFilter: ['class'], childList: true, characterData: true, subtree: true });
  });
}

/** A database with the four arrays, filled from the parts given. */
export function makeDb(parts = {}) {
  return { soc: [], ctr: [], lit: [], cons: [], ...parts };
}

export function storageFor(db, profiles = [{ id: 'p1', name: 'Test', role: '', color: '#c9a84c', pin: '' }]) {
  return {
    'qv-profiles': JSON.stringify(profiles),
    'qv-last-pf': profiles[0].id,
    [`qvp-${profiles[0].id}-data`]: JSON.stringify(db),
  };
}

/**
 * Registers the file's before/after hooks and returns open(db, options): the probed page on profile p1 holding
 * `db`, at a fixed moment, once the profile is active and its first drawing has run (with waitForDashboard
 * false, once the page has loaded: for a start on the profile screen).
 */
export function useFindingPage() {
  let browser;
  let pageDir;
  before(async () => {
    browser = await launchBrowser();
    pageDir = await buildPageCopy({ insideClosure: PROBE, prefix: 'tarnivo-finding-' });
  });
  after(async () => {
    await browser.closeAll();
    await rm(pageDir, { recursive: true, force: true });
  });
  return {
    async open(db, { storage, initScript, waitForDashboard = true, ...options } = {}) {
      const page = await openPage(browser, {
        pageDir, storage: storage || storageFor(db), timezone: TIMEZONE, now: NOW,
        initScript: initScript ? `(${recordToasts})(); (${initScript})();` : recordToasts, ...options,
      });
      await page.waitForFunction(() => document.readyState === 'complete' && window.__finding);
      // The activation draws the dashboard 50 ms after it; the test starts from that settled page.
      if (waitForDashboard) await page.waitForFunction(() => document.getElementById('dash-kpis') && document.getElementById('dash-kpis').children.length > 0);
      await page.evaluate(() => { window.__calls.goPage.length = 0; });
      return page;
    },
  };
}

export const calls = (page) => page.evaluate(() => window.__calls);
export const toastsShown = (page) => page.evaluate(() => window.__toastsShown);
export const memoryDb = (page) => page.evaluate(() => window.__finding.db());
export const hasClass = (page, id, cls) => page.evaluate(([i, c]) => document.getElementById(i).classList.contains(c), [id, cls]);

/** The database stored for profile p1. */
export async function storedDb(page) {
  return JSON.parse((await readStorage(page))['qvp-p1-data']);
}

/** Makes sure the keyboard's next key goes to the document, not to a field. */
export async function focusNothing(page) {
  await page.evaluate(() => { if (document.activeElement) document.activeElement.blur(); });
}
