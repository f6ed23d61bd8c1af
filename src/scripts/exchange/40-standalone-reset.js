/*
 * Data exchange: the standalone HTML copy (the application's document as drawn, without the toast, dialogs,
 * popovers and overlays open at that moment, whose two preload lines carry the current database and counters,
 * so that it opens in a browser with that data) and the full reset of the active profile's data after two
 * confirmations.
 * Shared state: DB, CNT (read by the copy; replaced by the reset).
 * Wrapped names: none.
 */

/** The inline script element holding the page's main closure, where the preload lines are. */
const MAIN_SCRIPT = document.currentScript;

// The two preload lines begin with these texts (see the store's database file). Each is sought from the start of
// the main script on, so that the same text drawn into the page earlier (a record's notes) is never taken for it.
const PRELOAD_DB_START = 'var _PRELOAD_DB  = ';
const PRELOAD_CNT_START = 'var _PRELOAD_CNT = ';

/** JSON of a value without blanks, in which no "<" can close the script or open a comment. */
function scriptSafeJson(value) {
  return JSON.stringify(value).replace(/</g, '\\u003c');
}

/**
 * What is shown only for a moment or until it is dismissed, and must not come back each time the copy opens:
 * [selector, what is done to each match in the copy]. The open page, the drawn lists and the preferences stay.
 */
const COPY_TRANSIENT_STATE = [
  ['#toast', (el) => { el.className = ''; el.textContent = ''; delete el.dataset.untilClicked; }],
  ['.modal-bg.open, #sb-overlay.open, #note-panel.open', (el) => el.classList.remove('open')],
  ['#cmd-overlay.show, #kb-help-overlay.show, #graph-tooltip.show, .ai-copied.show',
    (el) => el.classList.remove('show')],
  ['.tl-h-tooltip.visible', (el) => el.classList.remove('visible')],
  ['#sidebar.mobile-open', (el) => el.classList.remove('mobile-open')],
  ['.fm-popover, .detail-modal-bg, #pj-viewer-overlay', (el) => el.remove()],
  ['#rapport-overlay', (el) => { el.style.display = 'none'; }],
  ['body', (el) => { el.classList.remove('rapport-open'); el.style.overflow = ''; }],
];

/** Clears, in a copy of the document's root, the transient state listed above. */
function clearTransientState(root) {
  for (const [selector, clear] of COPY_TRANSIENT_STATE) root.querySelectorAll(selector).forEach(clear);
}

/**
 * The document's markup, without its transient state, and the offset at which the main script's element starts
 * in it. A comment with a random text is put before the script just for the time the document is copied, so
 * that its place is known whatever the drawn records hold; the running page itself is left as it is.
 */
function markupWithMainScriptOffset() {
  for (let attempt = 0; attempt < 5; attempt++) {
    const token = 'qv-main-script-' + Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(36)).join('');
    const marker = document.createComment(token);
    MAIN_SCRIPT.parentNode.insertBefore(marker, MAIN_SCRIPT);
    let root;
    try {
      root = document.documentElement.cloneNode(true);
    } finally {
      marker.remove();
    }
    clearTransientState(root);
    const html = root.outerHTML;
    const markerText = '<!--' + token + '-->';
    const at = html.indexOf(markerText);
    if (at >= 0 && html.indexOf(markerText, at + 1) < 0) {
      return { html: html.slice(0, at) + html.slice(at + markerText.length), scriptOffset: at };
    }
  }
  throw new Error('the main script could not be located in the document');
}

/** The start and end (before its line feed) of the line beginning with `start`, sought from `from` on. */
function lineAfter(html, start, from) {
  const at = html.indexOf('\n' + start, from);
  if (at < 0) throw new Error('preload line not found: ' + start.trim());
  const end = html.indexOf('\n', at + 1);
  return { start: at + 1, end: end < 0 ? html.length : end };
}

/** The standalone copy's text: the document type, then the markup with the two preload lines rewritten. */
function standaloneCopyText() {
  const { html, scriptOffset } = markupWithMainScriptOffset();
  const dbLine = lineAfter(html, PRELOAD_DB_START, scriptOffset);
  const cntLine = lineAfter(html, PRELOAD_CNT_START, dbLine.end);
  return '<!DOCTYPE html>\n'
    + html.slice(0, dbLine.start) + PRELOAD_DB_START + scriptSafeJson(DB) + ';'
    + html.slice(dbLine.end, cntLine.start) + PRELOAD_CNT_START + scriptSafeJson(CNT) + ';'
    + html.slice(cntLine.end);
}

function exportStandaloneHtml() {
  exchangeDownload(standaloneCopyText(), 'qv-' + exportDayStamp() + '-autonome.html', 'text/html;charset=utf-8');
  toast('HTML autonome généré !');
}

/** The dashboard's and the four registers' renderers as bound now (layers included), in the reset's order. */
function resetRenderers() {
  return [
    typeof renderDash === 'function' ? renderDash : null,
    typeof renderSoc === 'function' ? renderSoc : null,
    typeof renderCtr === 'function' ? renderCtr : null,
    typeof renderLit === 'function' ? renderLit : null,
    typeof renderCons === 'function' ? renderCons : null,
  ];
}

function resetAllData() {
  if (!window.confirm('Reinitialiser TOUTES les donnees ? Cette action est irreversible.')) return;
  if (!window.confirm('Confirmez-vous la reinitialisation complete ?')) return;
  const db = { soc: [], ctr: [], lit: [], cons: [] };
  if (!exchangeSwapDatabase(db, { s: 1, c: 1, l: 1, k: 1 })) return;
  for (const render of resetRenderers()) {
    try {
      if (render) render();
    } catch (err) {
      console.error('reset redraw:', err);
    }
  }
  toast('Donnees reinitialisees', 'err');
  goPage('dashboard');
}

function wireStandaloneAndReset() {
  const copy = document.getElementById('btn-export-html');
  const reset = document.getElementById('btn-reset-all');
  if (copy) copy.addEventListener('click', exportStandaloneHtml);
  if (reset) reset.addEventListener('click', resetAllData);
}

wireStandaloneAndReset();
