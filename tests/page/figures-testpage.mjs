// Test copy of the page for the figures tests (synthesis, statistics, report, print sheet). A hook at the end
// of the page's closure reaches the live database and a few functions by name, and records the calls the
// figures make into subsystems that may not have landed (the detail window, the attachment list). Every
// page of these tests replaces window.print with a recorder. The product page is left untouched.
import { buildPageCopy, openPage } from './harness.mjs';
import { seedStorage, settle } from './dashboard-fixtures.mjs';

function declares(script, name) {
  return new RegExp(`\\bfunction\\s+${name}\\s*\\(`).test(script);
}

/** A recorder of calls to `name` that keeps the page's own function when it has one. */
function recorder(closure, name, log) {
  if (declares(closure, name)) {
    return `${name} = (function (previous) { return function (...a) { window.${log}.push(a); return previous(...a); }; })(${name});`;
  }
  return `function ${name}(...a) { window.${log}.push(a); }`;
}

function figuresHook(closure) {
  return `
window.__detailCalls = [];
window.__pjCalls = [];
${recorder(closure, 'showDetailModal', '__detailCalls')}
${recorder(closure, 'renderPjList', '__pjCalls')}
window.__fig = {
  db: () => DB,
  goPage: (name) => goPage(name),
  renderDash: () => renderDash(),
  renderStats: () => renderStats(),
  openRapport: () => openRapport(),
  closeRapport: () => closeRapport(),
  layOutSheetForPaper: () => layOutSheetForPaper(),
};
`;
}

export function buildFiguresTestPage() {
  return buildPageCopy({ insideClosure: figuresHook, prefix: 'tarnivo-figures-' });
}

/** Replaces window.print with a recorder of what the page held when a print was asked for. */
function recordPrints() {
  window.__prints = [];
  window.print = () => {
    window.__prints.push({
      printDate: document.getElementById('print-date')?.textContent ?? null,
      report: document.body.classList.contains('rapport-open'),
      title: document.title,
    });
  };
}

/**
 * Opens the test copy on a one-profile store holding `db`, in the zone's time zone and clock, and waits until
 * the profile's activation has drawn the dashboard.
 */
export async function openFigures(browser, pageDir, { db, zone, viewport }) {
  const page = await openPage(browser, {
    pageDir, storage: seedStorage(db), timezone: zone.timezone, now: zone.now, viewport, initScript: recordPrints,
  });
  await page.waitForFunction(() => document.getElementById('sbp-name')?.textContent === 'Test');
  await settle(page, 200);
  return page;
}

/** Expected text written with plain spaces between digit groups, as the page writes it (narrow no-break space). */
export function fr(text) {
  return text.replace(/(\d) (?=\d{3}(?!\d))/g, '$1\u202f');
}
