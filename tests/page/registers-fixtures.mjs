// Fixtures of the register tests: a page opened on one active profile holding a given database.
import { openPage, readStorage } from './harness.mjs';

export const PROFILE = 'p1';
export const DATA_KEY = `qvp-${PROFILE}-data`;
export const CNT_KEY = `qvp-${PROFILE}-cnt`;
export const PINS_KEY = `qvp-${PROFILE}-pins`;

/** A database with the four arrays, filled from the parts given. */
export function makeDb(parts = {}) {
  return { soc: [], ctr: [], lit: [], cons: [], ...parts };
}

/**
 * Opens the page on profile p1 (no PIN) holding `db` and `cnt`, and waits until the profile's activation has
 * drawn the four registers.
 */
export async function openRegisters(browser, db, { cnt = { s: 1, c: 1, l: 1, k: 1 }, pins, ...options } = {}) {
  const storage = {
    'qv-profiles': JSON.stringify([{ id: PROFILE, name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': PROFILE,
    [DATA_KEY]: JSON.stringify(db),
    [CNT_KEY]: JSON.stringify(cnt),
  };
  if (pins) storage[PINS_KEY] = JSON.stringify(pins);
  const page = await openPage(browser, { storage, ...options });
  await page.waitForFunction(() => ['list-soc', 'list-ctr', 'list-lit', 'list-cons']
    .every((id) => document.getElementById(id).children.length > 0));
  return page;
}

/** Switches to a register page through its sidebar item and waits for its renderer to replace the skeleton. */
export async function showPage(page, name) {
  await page.click(`.nav-item[data-page="${name}"]`);
  const body = { societes: 'list-soc', contrats: 'list-ctr', litiges: 'list-lit', consultations: 'list-cons' }[name];
  await page.waitForFunction((id) => {
    const el = document.getElementById(id);
    return el.children.length > 0 && !el.querySelector('.skel-row');
  }, body);
}

/** The stored database and counters of the profile. */
export async function stored(page) {
  const items = await readStorage(page);
  return { db: JSON.parse(items[DATA_KEY]), cnt: JSON.parse(items[CNT_KEY]), pins: JSON.parse(items[PINS_KEY] || '[]') };
}

/** The texts of one column of a list body (1-based column). */
export function columnTexts(page, tbodyId, column) {
  return page.$$eval(`#${tbodyId} tr`, (rows, col) => rows.map((r) => (r.cells[col - 1] ? r.cells[col - 1].textContent.trim() : '')), column);
}

/** The data-i positions of the rows of a list body. */
export function rowPositions(page, tbodyId) {
  return page.$$eval(`#${tbodyId} tr[data-i]`, (rows) => rows.map((r) => Number(r.dataset.i)));
}
