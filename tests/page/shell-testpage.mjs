// Test copy of the assembled page for the page-shell tests. The shell's shared functions are private to the
// page's closure, so this copy appends, inside the closure, a hook that reaches them by name at call time
// (layers included), a recorder for the page renderers, and an extra dialog in the markup. The product page
// is left untouched; the copy lives in a temporary folder.
import { buildPageCopy } from './harness.mjs';

export const RENDERERS = {
  dashboard: 'renderDash', societes: 'renderSoc', contrats: 'renderCtr', litiges: 'renderLit',
  consultations: 'renderCons', kanban: 'renderKanban', calendrier: 'renderCal', previsionnel: 'renderForecast',
  prescription: 'renderPrescription', stats: 'renderStats', graphe: 'renderGraph', vue360: 'renderV360Sel',
  journal: 'renderJournal', settings: 'renderSettings',
};

const REGISTER_BODIES = { societes: 'list-soc', contrats: 'list-ctr', litiges: 'list-lit', consultations: 'list-cons' };

const SHARED = ['toast', 'openM', 'closeM', 'fmtDate', 'jxBadge', 'sb', 'rb', 'pb', 'emptyRow', 'skeletonTable',
  'fmPopShow', 'fmPopClose', 'goPage', 'applyHue', 'applyPalette'];

const TEST_DIALOG =
  '<div class="modal-bg" id="m-shell-test"><div class="modal"><h3>Test</h3><p id="m-shell-inside">Dedans</p></div></div>\n';

function declares(script, name) {
  return new RegExp(`\\bfunction\\s+${name}\\s*\\(|\\b(?:let|var|const)\\s+${name}\\b`).test(script);
}

/**
 * Builds the test copy once and returns its folder, for openPage(browser, { pageDir }).
 * In the page, window.__shell holds the shared functions; window.__shell.recordRenderers() rebinds every page
 * renderer to a recorder that pushes [page, performance.now()] to window.__renderCalls and, for the register
 * pages, writes one "rendered" row into the table body.
 */
export function buildShellTestPage() {
  return buildPageCopy({ insideClosure: shellHook, bodyMarkup: TEST_DIALOG, prefix: 'tarnivo-shell-' });
}

/** The hook put at the end of the closure; `closure` is the closure's own text. */
function shellHook(closure) {
  const stubs = Object.values(RENDERERS).filter((n) => !declares(closure, n)).map((n) => `function ${n}() {}`);
  const bindings = SHARED.map((n) => `${n}: (...a) => ${n}(...a)`).join(', ');
  const rebinds = Object.entries(RENDERERS)
    .map(([pageName, fn]) => `try { ${fn} = window.__renderRecorder(${JSON.stringify(pageName)}); } catch (e) { /* not assignable */ }`).join('\n');
  return `
${stubs.join('\n')}
window.__renderCalls = [];
window.__renderRecorder = (pageName) => function () {
  window.__renderCalls.push([pageName, performance.now()]);
  const tbody = document.getElementById(${JSON.stringify(REGISTER_BODIES)}[pageName]);
  if (tbody) tbody.innerHTML = '<tr class="rendered"><td>rendu</td></tr>';
};
window.__shell = { ${bindings}, recordRenderers: () => { ${rebinds} } };
`;
}

/** Parses "rgb(r, g, b)" / "rgba(r, g, b, a)" into [r, g, b]. */
export function rgbOf(css) {
  const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)/.exec(css);
  if (!m) throw new Error(`not an rgb colour: ${css}`);
  return [Number(m[1]), Number(m[2]), Number(m[3])];
}

/** #rrggbb into [r, g, b]. */
export function hexRgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** hsl(h, s%, l%) into [r, g, b], rounded as browsers do. */
export function hslRgb(h, s, l) {
  s /= 100;
  l /= 100;
  const k = (n) => (n + h / 30) % 12;
  const a = s * Math.min(l, 1 - l);
  const f = (n) => l - a * Math.max(-1, Math.min(k(n) - 3, Math.min(9 - k(n), 1)));
  return [f(0), f(8), f(4)].map((v) => Math.round(v * 255));
}

/** Asserts two colours are equal within 1 per channel. */
export function assertColour(assert, actual, expected, what) {
  const ok = actual.every((v, i) => Math.abs(v - expected[i]) <= 1);
  assert.ok(ok, `${what}: got rgb(${actual}) expected rgb(${expected})`);
}

/**
 * Stops the page's installed clock a second ahead of the page's own time (the start-up timers due by then
 * run); from there time moves only through page.clock.runFor.
 */
export async function stopClock(page) {
  // On a loaded machine the page's time can pass the chosen moment before the pause reaches it: take a new one.
  for (let attempt = 1; ; attempt += 1) {
    const now = await page.evaluate(() => Date.now());
    try {
      await page.clock.pauseAt(new Date(now + 1000));
      return;
    } catch (err) {
      if (attempt >= 5 || !/fast-forward to the past/.test(String(err))) throw err;
    }
  }
}
