// Shared fixture of the analysis tests: disputes with every field empty unless a case sets it, a test copy of
// the page that reaches the pure computations by name, and readers of the analysis and radar panels.
// The clock is the dispute tests' one: 10/03/2026 10:00 in Paris, that is 09:00 UTC.
import { buildPageCopy } from './harness.mjs';
import { openWith } from './dispute-fixture.mjs';
import { stopClock } from './shell-testpage.mjs';

export { openDispute, storedDb, toastShown } from './dispute-fixture.mjs';

/** A dispute whose fields are all empty, with the members a case gives. */
export function blankLit(extra = {}) {
  return {
    ref: 'LIT-0001', obj: '', adv: '', jur: '', rg: '', risque: '', honoraires: '', niv: '', date: '', date_dec: '',
    type_presc: '', stat: '', ctr: '', avocat: '', avocat_contact: '', tags: [], notes: '', events: [], ...extra,
  };
}

/**
 * Opens the application on these disputes with the clock stopped a second after the fixed moment; time then
 * moves only by page.clock.runFor.
 */
export async function openFrozen(browser, lit, options = {}) {
  const page = await openWith(browser, lit, options);
  await stopClock(page);
  return page;
}

let probePageDir;

/** The test copy of the page: window.__analysis holds computeRiskAxes and analyseDispute. */
async function probePage() {
  probePageDir ??= await buildPageCopy({
    prefix: 'tarnivo-analysis-',
    insideClosure: 'window.__analysis = { computeRiskAxes: (l) => computeRiskAxes(l), analyseDispute: (l) => analyseDispute(l) };',
  });
  return probePageDir;
}

/** Opens the test copy of the page on these disputes (fixed clock unless options.now says otherwise). */
export async function openProbe(browser, lit, options = {}) {
  return openWith(browser, lit, { pageDir: await probePage(), ...options });
}

/** computeRiskAxes of each dispute, computed in the page. */
export function riskOf(page, lits) {
  return page.evaluate((list) => list.map((l) => window.__analysis.computeRiskAxes(l)), lits);
}

/**
 * What the analysis panel shows: the score, band and age line, and per section heading its items
 * ({kind, text}), the ground labels with their tags, and the time-stamp line.
 */
export function readAnalysis(page) {
  return page.evaluate(() => {
    const body = document.getElementById('analyse-body');
    const ring = body.querySelector('.score-ring-wrap');
    const sections = {};
    for (const section of body.querySelectorAll('.analyse-section')) {
      const heading = section.querySelector('h4').textContent;
      sections[heading] = [...section.querySelectorAll('.analyse-item')].map((item) => ({
        kind: [...item.classList].find((c) => c !== 'analyse-item'), text: item.lastElementChild.textContent,
      }));
    }
    return {
      text: body.textContent.trim(),
      score: ring ? ring.querySelector('svg text').textContent : null,
      band: ring ? ring.querySelector('.score-val').textContent : null,
      bandColor: ring ? ring.querySelector('.score-val').style.color : null,
      age: ring ? ring.querySelector('.score-age').textContent : null,
      grounds: [...body.querySelectorAll('.fondement-group')].map((g) => ({
        label: g.querySelector('.fondement-label').textContent,
        refs: [...g.querySelectorAll('.fondement-tag')].map((t) => t.textContent),
      })),
      noGrounds: body.querySelector('.analyse-none')?.textContent ?? null,
      sections,
      ts: body.querySelector('.analyse-ts')?.textContent ?? null,
    };
  });
}

/** Runs the analysis of the open dispute and lets its 400 ms pass. */
export async function analyse(page) {
  await page.evaluate(() => document.getElementById('btn-run-analyse').click());
  await page.clock.runFor(400);
}
