/*
 * Page shell, at global scope: column resizing of the register tables (tables of class tbl-resizable).
 * Each header cell but the last gets a handle; dragging it moves the border between that column and the next.
 * Widths live only in the header cells' inline styles; every initialisation measures them afresh.
 * Reaches nothing of the main closure.
 */

const COL_MIN_WIDTH = 40;
const COL_INIT_AFTER_PARSE_MS = 400;
const COL_INIT_AFTER_CHANGE_MS = 50;
const COL_INIT_AFTER_NAV_MS = 300;

/** Rebuilds the handles and fixes the measured widths of every resizable table in the document. */
function initColResize() {
  document.querySelectorAll('table.tbl-resizable').forEach(initResizableTable);
}

function initResizableTable(table) {
  table.querySelectorAll('.col-resize').forEach((handle) => handle.remove());
  const headers = Array.from(table.querySelectorAll('thead th'));
  if (headers.length === 0) return;
  table.style.tableLayout = 'auto';
  const widths = headers.map((th) => th.offsetWidth);
  // Each width is rounded on its own, so in WebKit they can add up to a pixel or two more than the table;
  // the last column gives those pixels back, or the table's frame would scroll sideways over nothing.
  const excess = widths.reduce((sum, w) => sum + w, 0) - Math.floor(table.getBoundingClientRect().width);
  if (excess > 0) widths[widths.length - 1] = Math.max(COL_MIN_WIDTH, widths[widths.length - 1] - excess);
  table.style.tableLayout = 'fixed';
  headers.forEach((th, i) => { th.style.width = widths[i] + 'px'; });
  headers.slice(0, -1).forEach((th) => {
    const handle = document.createElement('div');
    handle.className = 'col-resize';
    handle.addEventListener('mousedown', (e) => startColDrag(e, handle, th, e.pageX, false));
    handle.addEventListener('touchstart', (e) => startColDrag(e, handle, th, e.touches[0].pageX, true), { passive: false });
    // A click that ends on the handle itself must not reach the header cell (which would sort the column).
    handle.addEventListener('click', (e) => e.stopPropagation());
    th.appendChild(handle);
  });
}

/** Follows the pointer from x0 until release, resizing th and its right neighbour. */
function startColDrag(e, handle, th, x0, touch) {
  e.preventDefault();
  e.stopPropagation();
  const next = th.nextElementSibling;
  const w1 = th.offsetWidth;
  const w2 = next ? next.offsetWidth : 0;
  const body = document.body;
  const previousCursor = body.style.cursor;
  handle.classList.add('active');
  body.style.cursor = 'col-resize';
  body.style.userSelect = 'none';

  const moveType = touch ? 'touchmove' : 'mousemove';
  const endType = touch ? 'touchend' : 'mouseup';
  const onMove = (ev) => {
    const x = touch ? ev.touches[0].pageX : ev.pageX;
    const dx = x - x0;
    th.style.width = Math.max(COL_MIN_WIDTH, w1 + dx) + 'px';
    if (next) next.style.width = Math.max(COL_MIN_WIDTH, w2 - dx) + 'px';
  };
  const onEnd = () => {
    handle.classList.remove('active');
    body.style.cursor = previousCursor;
    body.style.userSelect = '';
    document.removeEventListener(moveType, onMove);
    document.removeEventListener(endType, onEnd);
    if (!touch) swallowNextClick();
  };
  document.addEventListener(moveType, onMove, touch ? { passive: true } : undefined);
  document.addEventListener(endType, onEnd);
}

/**
 * A release inside the same header cell makes the browser send that cell a click, which would sort the column:
 * the click that follows a drag is stopped before it reaches anything.
 */
function swallowNextClick() {
  const stop = (ev) => ev.stopPropagation();
  window.addEventListener('click', stop, { capture: true, once: true });
  setTimeout(() => window.removeEventListener('click', stop, { capture: true }), 0);
}

/**
 * Every batch of changes below a resizable table's body schedules its own initialisation, except the rows a
 * long list draws as it scrolls (the body then carries data-window-shift): the content is the same list, and
 * measuring again would undo the widths the user has dragged.
 */
function watchResizableBodies() {
  document.querySelectorAll('table.tbl-resizable tbody').forEach((tbody) => {
    new MutationObserver(() => {
      if (tbody.dataset.windowShift !== '1') setTimeout(initColResize, COL_INIT_AFTER_CHANGE_MS);
    }).observe(tbody, { childList: true, subtree: true });
  });
}

document.addEventListener('DOMContentLoaded', () => {
  setTimeout(initColResize, COL_INIT_AFTER_PARSE_MS);
  watchResizableBodies();
});

document.addEventListener('click', (e) => {
  if (e.target instanceof Element && e.target.closest('.nav-item')) setTimeout(initColResize, COL_INIT_AFTER_NAV_MS);
});
