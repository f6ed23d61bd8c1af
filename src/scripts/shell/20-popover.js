/*
 * Page shell: the info popover anchored to a clicked element (title, label/value rows, action buttons).
 * Shared state: _fmPop (the open popover element or null).
 * Wrapped names: none.
 */

let _fmPop = null;
const POP_MARGIN = 12;
const POP_GAP = 8;
const POP_FALLBACK_W = 320;
const POP_FALLBACK_H = 260;
const POP_ARM_DELAY_MS = 50;
const POP_ROW_TONES = ['c-gold', 'c-green', 'c-red', 'c-blue', 'c-warn'];
const POP_CLOSE_ICON =
  '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" ' +
  'stroke-linecap="round"><path d="M18 6 6 18M6 6l12 12"/></svg>';

/**
 * Shows a popover for `anchor`. title, row labels and values and action labels are markup the caller has
 * escaped; rows are {l, v, c}; actions are {label, fn}, fn running after the popover has closed.
 */
function fmPopShow(anchor, title, rows, actions) {
  fmPopClose();
  const pop = document.createElement('div');
  pop.className = 'fm-popover';
  pop.innerHTML = popHeaderHtml(title) + popBodyHtml(rows || []);
  const list = (actions || []).filter((a) => a && typeof a.fn === 'function');
  if (list.length) pop.appendChild(popFooter(list));
  pop.querySelector('.fm-pop-x').addEventListener('click', () => fmPopClose());
  document.body.appendChild(pop);
  _fmPop = pop;
  placePopover(pop, anchor);
  setTimeout(() => document.addEventListener('click', fmPopOutsideClick, true), POP_ARM_DELAY_MS);
}

/** Closes the open popover, if any, and disarms its outside-click listener. */
function fmPopClose() {
  if (_fmPop) _fmPop.remove();
  _fmPop = null;
  document.removeEventListener('click', fmPopOutsideClick, true);
}

function fmPopOutsideClick(e) {
  if (_fmPop && !_fmPop.contains(e.target)) fmPopClose();
}

function popHeaderHtml(title) {
  return '<div class="fm-pop-header"><h4>' + (title || '') + '</h4>' +
    '<button type="button" class="fm-pop-x" title="Fermer" aria-label="Fermer">' + POP_CLOSE_ICON + '</button></div>';
}

function popBodyHtml(rows) {
  return '<div class="fm-pop-body">' + rows.map((row) => {
    const tone = POP_ROW_TONES.includes(row.c) ? ' ' + row.c : '';
    return '<div class="fm-pop-row"><span class="fm-pop-lbl">' + (row.l ?? '') + '</span>' +
      '<span class="fm-pop-val' + tone + '">' + (row.v ?? '') + '</span></div>';
  }).join('') + '</div>';
}

function popFooter(actions) {
  const footer = document.createElement('div');
  footer.className = 'fm-pop-footer';
  actions.forEach((action) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'fm-pop-btn';
    button.innerHTML = action.label || '';
    button.addEventListener('click', () => {
      fmPopClose();
      action.fn();
    });
    footer.appendChild(button);
  });
  return footer;
}

/** Below the anchor when it fits, else above, else centred vertically; always 12 px inside the window. */
function placePopover(pop, anchor) {
  const rect = anchor && anchor.getBoundingClientRect
    ? anchor.getBoundingClientRect()
    : { left: POP_MARGIN, top: POP_MARGIN, bottom: POP_MARGIN };
  pop.style.visibility = 'hidden';
  pop.style.left = '0px';
  pop.style.top = '0px';
  const size = pop.getBoundingClientRect();
  const width = size.width || POP_FALLBACK_W;
  const height = size.height || POP_FALLBACK_H;
  const W = window.innerWidth;
  const H = window.innerHeight;

  let left = rect.left;
  if (left + width > W - POP_MARGIN) left = W - width - POP_MARGIN;
  if (left < POP_MARGIN) left = POP_MARGIN;

  const below = rect.bottom + POP_GAP;
  const above = rect.top - height - POP_GAP;
  let top;
  if (below + height <= H - POP_MARGIN) top = below;
  else if (above >= POP_MARGIN) top = above;
  else top = Math.max(POP_MARGIN, Math.min((H - height) / 2, H - height - POP_MARGIN));

  pop.style.left = left + 'px';
  pop.style.top = top + 'px';
  pop.style.visibility = '';
}
