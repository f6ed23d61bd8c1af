// Fixtures shared by the dashboard tests: a one-profile store seeded with a database, fixed clocks near
// local midnight in two time zones, and calendar-day arithmetic done on dates alone.
import { openPage, settle } from './harness.mjs';

// Each clock reads the local day given by `today`, while the UTC day is another one: a count of days that
// went through UTC would be off by one. Each zone also changes its daylight-saving time within 30 days.
export const ZONES = [
  { timezone: 'Europe/Paris', now: '2025-03-15T00:30:00+01:00', today: '2025-03-15' },
  { timezone: 'America/New_York', now: '2025-10-20T22:30:00-04:00', today: '2025-10-20' },
];

/** The stored date `days` calendar days after the stored date `iso`. */
export function addDays(iso, days) {
  const [y, m, d] = iso.split('-').map(Number);
  return new Date(Date.UTC(y, m - 1, d + days)).toISOString().slice(0, 10);
}

/** Stored date of the first day of the month `back` months before the month of `iso`. */
export function monthStart(iso, back) {
  const [y, m] = iso.split('-').map(Number);
  return new Date(Date.UTC(y, m - 1 - back, 1)).toISOString().slice(0, 10);
}

export function emptyDb() {
  return { soc: [], ctr: [], lit: [], cons: [] };
}

export function ctr(fields) {
  return { ref: '', titre: '', type: '', partie: '', soc: '', debut: '', fin: '', val: '', stat: 'En cours', tags: [], notes: '', ...fields };
}

export function lit(fields) {
  return {
    ref: '', obj: '', adv: '', jur: '', rg: '', risque: '', honoraires: '', niv: 'Faible', date: '', date_dec: '',
    type_presc: '', stat: 'Actif', ctr: '', avocat: '', avocat_contact: '', tags: [], aud: '', notes: '',
    events: [], hist: [], checklist: [], ...fields,
  };
}

/** Local storage holding one profile without PIN whose data is `db`, plus `extra` keys. */
export function seedStorage(db, extra = {}) {
  return {
    'qv-profiles': JSON.stringify([{ id: 'p1', name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': 'p1',
    'qvp-p1-data': JSON.stringify(db),
    'qvp-p1-cnt': JSON.stringify({ s: 1, c: 1, l: 1, k: 1 }),
    ...extra,
  };
}

export { settle };

/**
 * Opens the page on a seeded store and waits until the profile is active and its activation has drawn the
 * dashboard (50 ms later), after the second start-up pass.
 */
export async function openDashboard(browser, { db = emptyDb(), zone = ZONES[0], extra = {}, viewport } = {}) {
  const page = await openPage(browser, { storage: seedStorage(db, extra), timezone: zone.timezone, now: zone.now, viewport });
  await page.waitForFunction(() => document.getElementById('sbp-name')?.textContent === 'Test');
  await settle(page, 200);
  return page;
}
