/*
 * Record registers: windowed drawing of long lists. A list places only the items near the visible part of the
 * page (the viewport and a margin on each side); two spacers stand for the items above and below, so the
 * page scrolls over the whole list and every item is drawn as it comes near the viewport, in the same scroll
 * event. Works for table bodies (one item a line) and for card grids (one grid line holds `cols` items).
 * Lines differ in height, so the spacers are estimates (a measured mean pitch); when the drawn lines move, the
 * top spacer is set so that the lines drawn before and after stay exactly where they were, and the page never
 * has to scroll itself (which would break off a smooth scroll under way).
 * Shared state: listWindows (one entry per list container). Wrapped names: none.
 * Defines placeWindowedRows, placeWindowedCards and the page's scroll and resize listeners.
 */

/** How far beyond each edge of the viewport items are drawn, in pixels. */
const LIST_WINDOW_MARGIN_PX = 600;
/** Items drawn in a list that is not displayed (no geometry to go by): about one screenful. */
const LIST_WINDOW_HIDDEN_ITEMS = 40;
/** First guesses of a line's height (table row, card grid line) until one is measured. */
const LIST_WINDOW_PITCH = { rows: 36, cards: 200 };

/** The windowed lists by container element: what they hold and which lines are drawn now. */
const listWindows = new Map();

/**
 * Draws a table body's rows windowed. `items` is the list in display order, `rowHtml(item)` one row's markup,
 * `columns` the table's column count (for the spacers), `emptyHtml` what an empty list shows.
 */
function placeWindowedRows(body, items, rowHtml, columns, emptyHtml) {
  placeWindowed(body, { kind: 'rows', items, itemHtml: rowHtml, columns, emptyHtml, onDrawn: null });
}

/**
 * Draws a card grid windowed; as placeWindowedRows, a grid line of cards standing for a row (a container that
 * is no grid holds one card a line). `onDrawn(element, item)`, when given, runs for each card placed, at each
 * drawing, for what must be bound to the element itself.
 */
function placeWindowedCards(grid, items, cardHtml, emptyHtml, onDrawn) {
  placeWindowed(grid, { kind: 'cards', items, itemHtml: cardHtml, columns: 0, emptyHtml, onDrawn: onDrawn || null });
}

function placeWindowed(el, list) {
  const previous = listWindows.get(el);
  const state = Object.assign({
    el,
    pitch: previous && previous.kind === list.kind ? previous.pitch : LIST_WINDOW_PITCH[list.kind],
    cols: previous && previous.kind === list.kind ? previous.cols : 1,
    first: 0,
    last: 0,
    firstChild: null,
  }, list);
  delete el.dataset.windowShift;
  if (state.items.length === 0) {
    listWindows.delete(el);
    el.innerHTML = state.emptyHtml;
    return;
  }
  listWindows.set(el, state);
  const from = previous && stillDrawn(previous) && isDisplayed(el) ? previous : null;
  const [first, last] = wantedLines(from, state);
  drawLines(state, first, last, from ? linePosition(from, first) : first * state.pitch);
  // Spacers above the drawn lines must match the measure; one below the list only sets how far it scrolls.
  const cols = state.cols;
  if (measureWindow(state) && (state.first > 0 || state.cols !== cols)) redrawFromEstimate(state);
}

/** Draws the list again with the spacers computed from its (newly measured) pitch and column count. */
function redrawFromEstimate(state) {
  const [first, last] = wantedLines(null, state);
  drawLines(state, first, last, first * state.pitch);
}

function lineCount(state) {
  return Math.ceil(state.items.length / state.cols);
}

function isDisplayed(el) {
  return el.isConnected && el.getClientRects().length > 0;
}

/** Whether the list's drawing is still what its container holds (a skeleton may have replaced it). */
function stillDrawn(state) {
  return state.firstChild !== null && state.el.firstElementChild === state.firstChild;
}

function gridRowGap(state) {
  return state.kind === 'cards' ? parseFloat(getComputedStyle(state.el).rowGap) || 0 : 0;
}

/** The element of the first item of a drawn line. */
function lineElement(state, line) {
  return state.el.children[(line - state.first) * state.cols + (state.topSpacer ? 1 : 0)];
}

/**
 * The top of a line, in pixels from the top of the container: measured when the line is drawn, estimated with
 * the pitch from the nearest drawn line otherwise.
 */
function linePosition(state, line) {
  const origin = state.el.getBoundingClientRect().top;
  if (state.last <= state.first) return line * state.pitch;
  if (line >= state.first && line < state.last) return lineElement(state, line).getBoundingClientRect().top - origin;
  if (line < state.first) return lineElement(state, state.first).getBoundingClientRect().top - origin - (state.first - line) * state.pitch;
  return drawnBottom(state) - origin + (line - state.last) * state.pitch;
}

/** The viewport position just past the last drawn line (its gap included, in a grid). */
function drawnBottom(state) {
  if (state.bottomSpacer) return state.bottomSpacer.getBoundingClientRect().top;
  return state.el.getBoundingClientRect().bottom + gridRowGap(state);
}

/** The line (fractional) at a position y from the top of the container, exact over the drawn lines. */
function lineAt(state, y) {
  if (state.last <= state.first) return y / state.pitch;
  const origin = state.el.getBoundingClientRect().top;
  const top = lineElement(state, state.first).getBoundingClientRect().top - origin;
  if (y < top) return state.first - (top - y) / state.pitch;
  const bottom = drawnBottom(state) - origin;
  if (y >= bottom) return state.last + (y - bottom) / state.pitch;
  for (let line = state.first + 1; line < state.last; line++) {
    const next = lineElement(state, line).getBoundingClientRect().top - origin;
    if (y < next) return line - 1;
  }
  return state.last - 1;
}

/**
 * The lines [first, last) to draw for the viewport: `from` is the state whose drawing is on the page now (null
 * when there is none to go by), `to` the list about to be drawn.
 */
function wantedLines(from, to) {
  const lines = lineCount(to);
  if (!isDisplayed(to.el)) return [0, Math.min(lines, Math.ceil(LIST_WINDOW_HIDDEN_ITEMS / to.cols))];
  const geometry = from || Object.assign({}, to, { first: 0, last: 0 });
  const origin = to.el.getBoundingClientRect().top;
  const top = lineAt(geometry, -LIST_WINDOW_MARGIN_PX - origin);
  const bottom = lineAt(geometry, window.innerHeight + LIST_WINDOW_MARGIN_PX - origin);
  const first = Math.min(Math.max(0, Math.floor(top)), Math.max(0, lines - 1));
  const last = Math.min(lines, Math.max(first + 1, Math.ceil(bottom)));
  return [first, last];
}

function spacerHtml(state, height) {
  const px = Math.max(0, Math.round(height));
  if (state.kind === 'rows') {
    return '<tr class="list-spacer" aria-hidden="true"><td colspan="' + state.columns + '" style="height:' + px + 'px"></td></tr>';
  }
  return '<div class="list-spacer" aria-hidden="true" style="height:' + px + 'px"></div>';
}

function setSpacerHeight(state, spacer, height) {
  const px = Math.max(0, Math.round(height)) + 'px';
  if (state.kind === 'rows') spacer.firstElementChild.style.height = px;
  else spacer.style.height = px;
}

/**
 * Places lines [first, last) with the spacers standing for the others; `top` is where the first of them goes,
 * in pixels from the top of the container (0 when it is the list's first line).
 */
function drawLines(state, first, last, top) {
  const lines = lineCount(state);
  const gap = gridRowGap(state);
  let html = '';
  // A spacer in a grid takes a line of its own, followed by a gap.
  if (first > 0) html += spacerHtml(state, top - gap);
  const end = Math.min(state.items.length, last * state.cols);
  for (let k = first * state.cols; k < end; k++) html += state.itemHtml(state.items[k]);
  if (last < lines) html += spacerHtml(state, (lines - last) * state.pitch - gap);
  state.el.innerHTML = html;
  state.first = first;
  state.last = last;
  state.topSpacer = first > 0 ? state.el.firstElementChild : null;
  state.bottomSpacer = last < lines ? state.el.lastElementChild : null;
  state.firstChild = state.el.firstElementChild;
  if (state.onDrawn) {
    const offset = state.topSpacer ? 1 : 0;
    for (let k = first * state.cols; k < end; k++) state.onDrawn(state.el.children[k - first * state.cols + offset], state.items[k]);
  }
}

/**
 * Reads the drawn lines' mean pitch (and a grid's real column count); true when either changed, so the
 * spacers were drawn from a guess.
 */
function measureWindow(state) {
  if (!isDisplayed(state.el) || state.last <= state.first) return false;
  let changed = false;
  if (state.kind === 'cards') {
    const tracks = getComputedStyle(state.el).gridTemplateColumns.split(' ').filter(Boolean).length;
    if (tracks > 0 && tracks !== state.cols) {
      state.cols = tracks;
      changed = true;
    }
  }
  const top = lineElement(state, state.first).getBoundingClientRect().top;
  const pitch = (drawnBottom(state) - top) / (state.last - state.first);
  if (pitch > 1 && Math.abs(pitch - state.pitch) > 0.5) {
    state.pitch = pitch;
    changed = true;
  }
  return changed;
}

/**
 * Moves the drawn lines of a displayed list when they no longer cover the viewport and half the margin on a
 * side that has more lines. A line drawn before and after keeps its place: the top spacer absorbs the
 * difference between the estimated and the real height of the lines that came in above it.
 */
function followViewport(state) {
  if (!isDisplayed(state.el) || !stillDrawn(state) || state.last <= state.first) return;
  const lines = lineCount(state);
  const top = lineElement(state, state.first).getBoundingClientRect().top;
  const bottom = drawnBottom(state);
  const needAbove = state.first > 0 && top > -LIST_WINDOW_MARGIN_PX / 2;
  const needBelow = state.last < lines && bottom < window.innerHeight + LIST_WINDOW_MARGIN_PX / 2;
  if (!needAbove && !needBelow) return;
  const [first, last] = wantedLines(state, state);
  const kept = Math.max(first, state.first);
  const keptBefore = kept < Math.min(last, state.last) ? linePosition(state, kept) : null;
  const newTop = linePosition(state, first);
  // Rows moving under a resizable table's header are no new content to measure column widths for.
  state.el.dataset.windowShift = '1';
  drawLines(state, first, last, newTop);
  if (keptBefore === null) return;
  const drift = linePosition(state, kept) - keptBefore;
  if (Math.abs(drift) < 1) return;
  const spacerHeight = state.topSpacer ? newTop - gridRowGap(state) - drift : 0;
  if (state.topSpacer && spacerHeight >= 0) setSpacerHeight(state, state.topSpacer, spacerHeight);
  else {
    // No room above for the lines that came in (the estimate was short): the page moves with them, once.
    window.scrollBy({ top: drift, behavior: 'instant' });
  }
}

function followAllLists() {
  for (const [el, state] of listWindows) {
    if (!el.isConnected) listWindows.delete(el);
    else followViewport(state);
  }
}

window.addEventListener('scroll', followAllLists, { passive: true });
window.addEventListener('resize', () => {
  for (const state of listWindows.values()) {
    if (!stillDrawn(state)) continue;
    if (measureWindow(state)) redrawFromEstimate(state);
    else followViewport(state);
  }
});
