// Fixtures of the data-exchange tests: one browser and one probed copy of the page per test file, a page opened
// on one active profile holding a given database, the data page's files given to its pickers and drop zones,
// downloads read back, and what the page holds in memory compared with what it stored.
import { before, after } from 'node:test';
import { readFile, rm } from 'node:fs/promises';
import { buildPageCopy, launchBrowser, openPage, readStorage } from './harness.mjs';

export const PROFILE = 'p1';
export const DATA_KEY = `qvp-${PROFILE}-data`;
export const CNT_KEY = `qvp-${PROFILE}-cnt`;
export const ACT_KEY = `qvp-${PROFILE}-act`;

// Inside the page's closure: memory as it stands, and a way to change it as a form would.
const PROBE = `window.__exchangeProbe = {
  memory: () => JSON.parse(JSON.stringify({ db: DB, cnt: CNT })),
  pending: () => (_pendingImport ? JSON.parse(JSON.stringify(_pendingImport)) : null),
  parseCSV: (text) => parseCSV(text),
  toCSV: (rows, headers) => toCSV(rows, headers),
  standalone: () => standaloneCopyText(),
  toast: (message, type, options) => toast(message, type, options),
  openDialog: (id) => openM(id),
  popover: () => fmPopShow(document.querySelector('.page.active h2') || document.body, 'Fiche', [{ l: 'Réf.', v: 'LIT-0001' }], []),
  prompts: () => ({ json: JSON_PROMPTS, csv: CSV_PROMPTS, xls: XLS_PROMPTS }),
  ranAt: Date.now(),
};
`;

/** A database with the four arrays, filled from the parts given. */
export function makeDb(parts = {}) {
  return { soc: [], ctr: [], lit: [], cons: [], ...parts };
}

/** Local storage of one active profile (no PIN) holding that database and those counters. */
export function profileStorage(db, cnt = { s: 1, c: 1, l: 1, k: 1 }) {
  return {
    'qv-profiles': JSON.stringify([{ id: PROFILE, name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': PROFILE,
    [DATA_KEY]: JSON.stringify(db),
    [CNT_KEY]: JSON.stringify(cnt),
  };
}

// Records every toast as it is shown (a slow machine could hide one before the test looks), and, while
// window.__refuse names a key suffix, makes writes of such keys throw as a full store does.
function pageHooks() {
  window.__toasts = [];
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (window.__refuse && String(key).endsWith(window.__refuse)) {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    return setItem.call(this, key, value);
  };
  document.addEventListener('DOMContentLoaded', () => {
    const t = document.getElementById('toast');
    if (!t) return;
    new MutationObserver(() => {
      if (t.classList.contains('show')) window.__toasts.push({ text: t.textContent, err: t.classList.contains('err') });
    }).observe(t, { attributes: true, attributeFilter: ['class'] });
  });
}

/**
 * Registers the file's before/after hooks. Returns { open(db, options), browser() }: open opens the probed page
 * on profile p1 holding `db` (options: cnt, and openPage's options; an initScript runs after the fixture's own)
 * once the profile has been activated.
 */
export function useExchangePage() {
  let browser;
  let pageDir;
  before(async () => {
    browser = await launchBrowser();
    pageDir = await buildPageCopy({ insideClosure: PROBE, prefix: 'tarnivo-exchange-' });
  });
  after(async () => {
    await browser.closeAll();
    await rm(pageDir, { recursive: true, force: true });
  });
  return {
    browser: () => browser,
    open: async (db = makeDb(), { cnt, storage, initScript, ...options } = {}) => {
      const hooks = initScript ? `(${pageHooks})();\n(${initScript})();` : pageHooks;
      const page = await openPage(browser, { pageDir, storage: storage || profileStorage(db, cnt), initScript: hooks, ...options });
      await page.waitForFunction(() => document.readyState === 'complete' && window.__exchangeProbe);
      await page.waitForFunction((n) => window.__exchangeProbe.memory().db.lit.length === n, db.lit.length);
      return page;
    },
  };
}

/** The stored database and counters of the profile (null where nothing is stored). */
export async function stored(page) {
  const items = await readStorage(page);
  const parse = (key) => (items[key] === undefined ? null : JSON.parse(items[key]));
  return { db: parse(DATA_KEY), cnt: parse(CNT_KEY) };
}

/** What the page holds in memory. */
export const memory = (page) => page.evaluate(() => window.__exchangeProbe.memory());

/** The last toast shown, {text, err}, or null. */
export const lastToast = (page) => page.evaluate(() => window.__toasts.at(-1) || null);

/** Waits until a toast with that text has been shown. */
export function waitForToast(page, text) {
  return page.waitForFunction((t) => window.__toasts.some((x) => x.text === t), text);
}

/** Gives a file (name and text or bytes) to a hidden file input of the page. */
export function pickFile(page, inputId, name, content) {
  const buffer = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
  return page.setInputFiles('#' + inputId, { name, mimeType: 'application/octet-stream', buffer });
}

/** Drops a file (name and text) on a drop zone of the page, as the web view delivers a dropped file. */
export function dropFile(page, zoneId, name, text) {
  return page.evaluate(({ zoneId, name, text }) => {
    const data = new DataTransfer();
    data.items.add(new File([text], name));
    document.getElementById(zoneId).dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, { zoneId, name, text });
}

/** Clicks a control of the data page (shown or not) and returns the download it starts: {name, bytes}. */
export async function downloadFrom(page, buttonId) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.evaluate((id) => document.getElementById(id).click(), buttonId),
  ]);
  return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
}

/** Clicks a control of the data page, shown or not. */
export function click(page, id) {
  return page.evaluate((elId) => document.getElementById(elId).click(), id);
}

/** The JSON import banner: whether it shows, and its text. */
export function banner(page) {
  return page.evaluate(() => ({
    shown: !document.getElementById('import-json-confirm').hidden,
    text: document.getElementById('import-json-summary').textContent,
  }));
}
