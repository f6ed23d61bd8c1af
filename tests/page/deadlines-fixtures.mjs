// Fixtures shared by the deadline tests (prescription rules and page, forecast page): a test copy of the page
// that hands the tests the deadline functions and records the detail windows asked for, a one-profile store
// seeded with a database, and clocks in two time zones.
import { openPage, buildPageCopy } from './harness.mjs';
import { ctr, lit, emptyDb, seedStorage, settle } from './dashboard-fixtures.mjs';

export { ctr, lit, emptyDb, settle };

// Each clock reads the local day 2026-03-10 while the UTC day is another one (9 March in Paris, 11 March in
// New York): a day count that went through UTC would be off by one.
export const ZONES = [
  { timezone: 'Europe/Paris', now: '2026-03-10T00:30:00+01:00', today: '2026-03-10' },
  { timezone: 'America/New_York', now: '2026-03-10T22:30:00-04:00', today: '2026-03-10' },
];

/** The stored date `days` calendar days after the stored date `iso`. */
export function addDays(iso, days) {
  const [y, m, d] = iso.split('-').map(Number);
  return new Date(Date.UTC(y, m - 1, d + days)).toISOString().slice(0, 10);
}

// The detail window belongs to another part of the application; the test copy stands in for it by recording
// each call, and exposes the deadline functions the tests call directly.
const HOOK = `
function showDetailModal(kind, index) { window.__detailCalls.push([kind, index]); }
window.__detailCalls = [];
window.__dl = { PRESC, detectType, getDateRef, calcPresc, prescDayIso,
  renderPrescription: () => renderPrescription(), renderForecast: () => renderForecast() };
`;

let pageDir = null;
async function testPageDir() {
  if (!pageDir) pageDir = await buildPageCopy({ insideClosure: HOOK, prefix: 'tarnivo-deadlines-' });
  return pageDir;
}

/**
 * Opens the test copy on a store holding `db`, in a zone's time zone and clock, and waits until the profile's
 * activation has drawn the dashboard.
 */
export async function openDeadlines(browser, { db = emptyDb(), zone = ZONES[0], now, viewport } = {}) {
  const page = await openPage(browser, {
    storage: seedStorage(db), timezone: zone.timezone, now: now || zone.now, viewport, pageDir: await testPageDir(),
  });
  await page.waitForFunction(() => document.getElementById('sbp-name')?.textContent === 'Test');
  await settle(page, 200);
  return page;
}

// What each page's renderer always draws, so a test can wait until the renderer has run.
const DRAWN = { prescription: '#presc-grid > *', previsionnel: '#ech-kpis .kpi' };

/** Shows a page through its sidebar item and waits until its renderer has drawn it. */
export async function showPage(page, name) {
  await page.click(`.nav-item[data-page="${name}"]`);
  await page.waitForSelector(`#page-${name}.active ${DRAWN[name]}`, { state: 'attached' });
}

/** The colour a design token resolves to, as computed colours are written. */
export function tokenColor(page, token) {
  return page.evaluate((t) => {
    const probe = document.createElement('span');
    probe.style.color = `var(${t})`;
    document.body.append(probe);
    const color = getComputedStyle(probe).color;
    probe.remove();
    return color;
  }, token);
}
