// Shared fixture of the calendar, kanban, 360° and graph tests: small record builders, a test copy of the page
// whose closure hands a few of its functions to the window, a fixed clock and time zone, and readers of what the
// page stored and showed.
import { rm } from 'node:fs/promises';
import { buildPageCopy, openPage, readStorage } from './harness.mjs';

export const NOW = '2026-03-10T10:00:00+01:00'; // a Tuesday morning in Paris
export const TODAY = '2026-03-10';
export const TIMEZONE = 'Europe/Paris';

// Markup a record text may hold; every page must show it as text.
export const MARKUP = '<img src=x onerror="window.__pwned=1"><b>gras</b>';

export const soc = (n, extra = {}) => ({
  ref: 'SOC-' + n, nom: 'Societe ' + n, forme: 'SAS', siren: '', pays: 'France', adresse: '', capital: '',
  stat: 'Active', tags: [], notes: '', ...extra,
});
export const ctr = (n, extra = {}) => ({
  ref: 'CTR-' + String(n).padStart(4, '0'), titre: 'Contrat ' + n, type: 'Fourniture', partie: '', soc: '',
  debut: '', fin: '', val: '', stat: 'En cours', notes: '', tags: [], ...extra,
});
export const lit = (n, extra = {}) => ({
  ref: 'LIT-' + String(n).padStart(4, '0'), obj: 'Objet ' + n, adv: '', jur: '', rg: '', risque: '', honoraires: '',
  niv: 'Modere', date: '', date_dec: '', type_presc: '', stat: 'Actif', ctr: '', avocat: '', avocat_contact: '',
  tags: [], notes: '', events: [], ...extra,
});
export const cons = (n, extra = {}) => ({
  ref: 'CONS-' + String(n).padStart(4, '0'), obj: 'Consultation ' + n, dem: '', pri: 'Normale', date: '', desc: '',
  stat: 'En attente', tags: [], ...extra,
});
export const ev = (date, type, extra = {}) => ({ date, type, desc: '', docs: [], doc: '', url: '', attachments: [], ...extra });

export function emptyDb(parts = {}) {
  return { soc: [], ctr: [], lit: [], cons: [], ...parts };
}

/** The calendar day `days` after a "YYYY-MM-DD" day. */
export function addDays(day, days) {
  const [y, m, d] = day.split('-').map(Number);
  const t = new Date(Date.UTC(y, m - 1, d + days));
  return t.toISOString().slice(0, 10);
}

export function storageWith(db) {
  return {
    'qv-profiles': JSON.stringify([{ id: 'p1', name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': 'p1',
    'qvp-p1-data': JSON.stringify(db),
    'qvp-p1-cnt': JSON.stringify({ s: db.soc.length + 1, c: db.ctr.length + 1, l: db.lit.length + 1, k: db.cons.length + 1 }),
  };
}

const EXPOSED = ['goPage', 'loadVue360', 'renderV360Sel', 'renderKanban', 'renderCal', 'buildGraphModel', 'layoutGraph',
  'buildGraph'];

/**
 * The test copy: window.__views reaches the functions above by name at call time, and the detail window's calls
 * are recorded in window.__detailCalls (the page's own window still opens; a stand-in where the page has none).
 */
export function buildViewsTestPage() {
  return buildPageCopy({
    prefix: 'tarnivo-views-',
    insideClosure: (closure) => {
      const detail = /\bfunction\s+showDetailModal\s*\(/.test(closure)
        ? 'showDetailModal = ((open) => (kind, index) => { window.__detailCalls.push([kind, index]); open(kind, index); })(showDetailModal);'
        : 'function showDetailModal(kind, index) { window.__detailCalls.push([kind, index]); }';
      return `${detail}
window.__detailCalls = [];
window.__views = { ${EXPOSED.map((n) => `${n}: (...a) => ${n}(...a)`).join(', ')},
  db: () => DB, calendarMonth: () => [calYear, calMonth], graph: () => ({ nodes: gNodes, edges: gEdges, view: graphView }) };`;
    },
  });
}

export function removeTestPage(dir) {
  return dir ? rm(dir, { recursive: true, force: true }) : undefined;
}

/** Opens the application on that database, with the fixed clock, and waits until the profile is active. */
export async function openViews(browser, db, options = {}) {
  const page = await openPage(browser, {
    storage: storageWith(db), timezone: TIMEZONE, now: NOW, initScript: recordPage, ...options,
  });
  await page.waitForFunction(() => document.readyState === 'complete' && document.getElementById('list-lit'));
  return page;
}

/** Shows a page through its sidebar item and waits until `ready` (a function run in the page) holds. */
export async function showPage(page, name, ready) {
  await page.evaluate((n) => document.querySelector(`.nav-item[data-page="${n}"]`).click(), name);
  if (ready) await page.waitForFunction(ready);
}

/**
 * Records every toast as it is shown and every write of the profile's data, so a test on a slow machine still
 * sees them after the fact.
 */
function recordPage() {
  window.__toastsShown = [];
  window.__dataWrites = 0;
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (key === 'qvp-p1-data') window.__dataWrites++;
    return setItem.call(this, key, value);
  };
  document.addEventListener('DOMContentLoaded', () => {
    const t = document.getElementById('toast');
    if (!t) return;
    new MutationObserver(() => {
      if (t.classList.contains('show')) window.__toastsShown.push(t.textContent);
    }).observe(t, { attributes: true, attributeFilter: ['class'] });
  });
}

export function toastsShown(page) {
  return page.evaluate(() => window.__toastsShown.slice());
}

export async function storedDb(page) {
  return JSON.parse((await readStorage(page))['qvp-p1-data']);
}

/** The open popover as {title, rows: [[label, value, tone]], actions: [text]}, or null. */
export function readPopover(page) {
  return page.evaluate(() => {
    const pop = document.querySelector('.fm-popover');
    if (!pop) return null;
    return {
      title: pop.querySelector('h4').textContent.trim(),
      rows: [...pop.querySelectorAll('.fm-pop-row')].map((r) => [
        r.querySelector('.fm-pop-lbl').textContent, r.querySelector('.fm-pop-val').textContent,
        [...r.querySelector('.fm-pop-val').classList].find((c) => c.startsWith('c-')) || null]),
      actions: [...pop.querySelectorAll('.fm-pop-btn')].map((b) => b.textContent.trim()),
    };
  });
}
