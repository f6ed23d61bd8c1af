// Shared fixture of the dispute page tests: one profile without PIN holding a seeded database, a fixed clock
// and time zone, and small readers of what the page stored and drew.
import { openPage, readStorage } from './harness.mjs';

export const NOW = '2026-03-10T10:00:00+01:00'; // a Tuesday morning in Paris
export const TODAY = '2026-03-10';
export const TIMEZONE = 'Europe/Paris';

/** A dispute record with the members the dispute form writes; `extra` overrides or adds members. */
export function dispute(n, extra = {}) {
  return {
    ref: 'LIT-' + String(n).padStart(4, '0'), obj: 'Objet ' + n, adv: 'Adversaire ' + n, jur: '', rg: '',
    risque: '', honoraires: '', niv: 'Modere', date: '', date_dec: '', type_presc: '', stat: 'Actif', ctr: '',
    avocat: '', avocat_contact: '', tags: [], notes: '', events: [], ...extra,
  };
}

export function storageWith(lit) {
  const db = { soc: [], ctr: [], lit, cons: [] };
  return {
    'qv-profiles': JSON.stringify([{ id: 'p1', name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': 'p1',
    'qvp-p1-data': JSON.stringify(db),
    'qvp-p1-cnt': JSON.stringify({ s: 1, c: 1, l: lit.length + 1, k: 1 }),
  };
}

/** Opens the application on a database holding these disputes, with the fixed clock. */
export async function openWith(browser, lit, options = {}) {
  const page = await openPage(browser, {
    storage: storageWith(lit), timezone: TIMEZONE, now: NOW, initScript: recordToasts, ...options,
  });
  // The profile is activated when the document has been parsed; its data are loaded once DB holds our disputes.
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

/** Opens the dispute page of the dispute at that position, through the window name the page exposes. */
export async function openDispute(page, index) {
  await page.evaluate((i) => window._openTimeline(i), index);
}

/** The database as stored in local storage. */
export async function storedDb(page) {
  const storage = await readStorage(page);
  return JSON.parse(storage['qvp-p1-data']);
}

/**
 * Records every toast as it is shown, so a test on a slow machine still sees a toast whose 3 s had run out by the
 * time the test looked.
 */
function recordToasts() {
  window.__toastsShown = [];
  document.addEventListener('DOMContentLoaded', () => {
    const t = document.getElementById('toast');
    if (!t) return; // the blank page that seeds the storage
    new MutationObserver(() => {
      if (t.classList.contains('show')) window.__toastsShown.push({ text: t.textContent, err: t.classList.contains('err') });
    }).observe(t, { attributes: true, attributeFilter: ['class'] });
  });
}

/** The text and type of the last toast shown; `shown` is false when none has been shown yet. */
export async function toastShown(page) {
  return page.evaluate(() => {
    const last = window.__toastsShown.at(-1);
    if (last) return { ...last, shown: true };
    const t = document.getElementById('toast');
    return { text: t.textContent, err: t.classList.contains('err'), shown: false };
  });
}

/** Runs a click on an element whatever the page showing (for controls of a page that is not displayed). */
export async function clickById(page, id) {
  await page.evaluate((elId) => document.getElementById(elId).click(), id);
}
