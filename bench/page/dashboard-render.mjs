// Benchmark of the dashboard's renderDash (every layer) on a department's realistic volume.
//
//   TARNIVO_BUILD_DIR=build node bench/page/dashboard-render.mjs [--seed 42] [--reps 25] [--json]
//
// In headless Chromium, first with the alerts body folded (as the dashboard opens), then unfolded so that
// everything drawn is laid out:
//   render    one call of renderDash (the outermost layer, as every caller reaches it), layout included;
//   browser   the time the browser needs to place the very same markup in the same containers, layout included
//             (the markup each container holds after the call is assigned back to it);
//   ratio     render / browser.
// Targets: ratio ≤ 1.5 and render < 100 ms. Exit status 1 when a target is missed.
//
// renderDash lives inside the page's closure; the benchmark serves a copy of the built page in which one
// line at the end of the closure hands it to the window. Nothing else in the page differs.
import { rm } from 'node:fs/promises';
import { buildPageCopy, launchBrowser } from '../../tests/page/harness.mjs';
import { openPageWithData, option, flag } from './page-bench.mjs';
import { generateDatabase } from './generate-data.mjs';

const SEED = Number(option('seed', 42));
const REPS = Number(option('reps', 25));
const TARGETS = { ratio: 1.5, renderMs: 100 };

// Every container that renderDash fills, in the order the layers draw them.
const CONTAINERS = ['dash-kpis', 'dash-alerts', 'dash-urgences', 'smart-banner-items', 'alerts-count', 'chart-c',
  'chart-l', 'dash-ech', 'dash-lit', 'chart-activity', 'dash-finance', 'dash-pending-checks'];

/** Writes a copy of the built page whose closure also puts renderDash on the window. */
function instrumentedPageDir() {
  return buildPageCopy({ insideClosure: 'window.__benchRenderDash = () => renderDash();', prefix: 'tarnivo-bench-dash-' });
}

/** Runs in the page: medians of renderDash and of placing its markup, both with layout. */
function measureInPage({ containers, reps }) {
  const mid = (values) => {
    const s = [...values].sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
  };
  const page = document.getElementById('page-dashboard');
  const elements = containers.map((id) => document.getElementById(id)).filter(Boolean);
  const layout = () => page.getBoundingClientRect().height + document.body.offsetHeight;
  const render = () => {
    window.__benchRenderDash();
    layout();
  };
  render();
  render();
  const own = [];
  const place = [];
  for (let i = 0; i < reps; i++) {
    let t0 = performance.now();
    render();
    own.push(performance.now() - t0);
    const markup = elements.map((el) => el.innerHTML);
    t0 = performance.now();
    elements.forEach((el, k) => { el.innerHTML = markup[k]; });
    layout();
    place.push(performance.now() - t0);
  }
  return {
    render: mid(own),
    browser: mid(place),
    elements: page.querySelectorAll('*').length,
    missing: containers.filter((id) => !document.getElementById(id)),
  };
}

async function main() {
  const { db, cnt } = generateDatabase(SEED);
  const pageDir = await instrumentedPageDir();
  const browser = await launchBrowser();
  try {
    const page = await openPageWithData(browser, db, cnt, { pageDir });
    const results = [];
    for (const alerts of ['folded', 'unfolded']) {
      if (alerts === 'unfolded') await page.click('#alerts-toggle');
      const result = await page.evaluate(measureInPage, { containers: CONTAINERS, reps: REPS });
      results.push({ alerts, contracts: db.ctr.length, disputes: db.lit.length, ...result });
    }
    if (page.errors.length) throw page.errors[0];
    report(results);
  } finally {
    await browser.closeAll();
    await rm(pageDir, { recursive: true, force: true });
  }
}

function report(results) {
  let missed = false;
  const lines = results.map((r) => {
    const ratio = r.render / r.browser;
    const fails = [];
    if (ratio > TARGETS.ratio) fails.push('ratio');
    if (r.render >= TARGETS.renderMs) fails.push('render');
    if (fails.length) missed = true;
    const line = {
      alerts: r.alerts, contracts: r.contracts, disputes: r.disputes, 'dashboard elements': r.elements,
      'render ms': r.render.toFixed(1), 'browser ms': r.browser.toFixed(1), ratio: ratio.toFixed(2),
      targets: fails.length ? `missed: ${fails.join(', ')}` : 'met',
    };
    if (r.missing.length) line['containers not in the page'] = r.missing.join(', ');
    return line;
  });
  if (flag('json')) console.log(JSON.stringify(lines, null, 2));
  else console.table(lines);
  process.exitCode = missed ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
