/*
 * Page shell: the shared widgets — modal dialogs, the toast, dates and countdown badges, status badges,
 * empty and skeleton table rows.
 * Shared state: toastTimer (pending hide of #toast; none while a toast is kept until clicked).
 * Base functions that later layers wrap: toast (the journal layer).
 */

/**
 * Shows the dialog backdrop with that id, its dialog scrolled to its top (one taller than the window would
 * otherwise open where it was last left, its heading cut off); an unknown id does nothing.
 */
function openM(id) {
  const el = document.getElementById(id);
  if (!el) return;
  el.classList.add('open');
  el.scrollTop = 0;
  const box = el.querySelector('.modal');
  if (box) box.scrollTop = 0;
}

/** Hides the dialog backdrop with that id; an unknown id does nothing. */
function closeM(id) {
  const el = document.getElementById(id);
  if (el) el.classList.remove('open');
}

let toastTimer = null;
const TOAST_LIFE_MS = 3000;

/**
 * Shows a message at the bottom right for 3 s; a new toast replaces the one showing. type: "ok" (default) or "err".
 * options.untilClicked: the message stays until it is clicked or replaced, for a refusal too long to be read in
 * 3 s; every other toast keeps its 3 s.
 */
function toast(message, type, options) {
  const el = document.getElementById('toast');
  if (!el) return;
  el.textContent = message === null || message === undefined ? '' : String(message);
  el.className = 'show ' + (type || 'ok');
  clearTimeout(toastTimer);
  toastTimer = null;
  if (options && options.untilClicked) {
    el.dataset.untilClicked = '';
    el.title = 'Cliquer pour fermer';
    return;
  }
  delete el.dataset.untilClicked;
  el.removeAttribute('title');
  toastTimer = setTimeout(() => hideToast(el), TOAST_LIFE_MS);
}

function hideToast(el) {
  el.className = '';
  delete el.dataset.untilClicked;
  el.removeAttribute('title');
  clearTimeout(toastTimer);
  toastTimer = null;
}

/** Display form of a stored "YYYY-MM-DD" date: "DD/MM/YYYY"; empty gives "–"; any other text comes back as is. */
function fmtDate(text) {
  if (text === null || text === undefined || text === '') return '–';
  const parts = String(text).split('-');
  if (parts.length !== 3) return String(text);
  return parts[2] + '/' + parts[1] + '/' + parts[0];
}

/** Countdown badge of a stored date, counted in local calendar days; empty text for a missing or unreadable date. */
function jxBadge(date) {
  if (!date) return '';
  const days = daysFromToday(date);
  if (days === null) return '';
  if (days < 0) return '<span class="jx jx-exp">EXPIRÉ</span>';
  if (days === 0) return '<span class="jx jx-crit">Aujourd\'hui</span>';
  const tone = days <= 7 ? 'jx-crit' : days <= 30 ? 'jx-warn' : 'jx-ok';
  return '<span class="jx ' + tone + '">J-' + days + '</span>';
}

const STATUS_BADGE = {
  'Actif': 'br', 'En appel': 'by', 'Transactionnel': 'bb', 'Cloture - gagne': 'bg', 'Cloture - perdu': 'br',
  'En cours': 'bg', 'En négociation': 'bb', 'Expiré': 'bx', 'Résilié': 'bx',
  'En attente': 'by', 'Répondu': 'bg', 'Clôturé': 'bx',
  'Active': 'bg', 'En liquidation': 'by', 'Dissoute': 'bx',
};
const RISK_BADGE = { 'Faible': 'bg', 'Modere': 'by', 'Eleve': 'br', 'Critique': 'br' };
const PRIORITY_BADGE = { 'Normale': 'bb', 'Urgente': 'by', 'Critique': 'br' };

/** A badge span coloured by the table's class for the value (neutral when absent), holding the value as text. */
function badgeOf(table, value) {
  const key = value === null || value === undefined ? '' : String(value);
  const tone = Object.prototype.hasOwnProperty.call(table, key) ? table[key] : 'bx';
  return '<span class="badge ' + tone + '">' + esc(key) + '</span>';
}

/** Badge of a record status. */
function sb(status) { return badgeOf(STATUS_BADGE, status); }
/** Badge of a dispute risk level. */
function rb(level) { return badgeOf(RISK_BADGE, level); }
/** Badge of a consultation priority. */
function pb(priority) { return badgeOf(PRIORITY_BADGE, priority); }

/** One table row spanning the given columns for an empty list; the message is markup the caller has escaped. */
function emptyRow(columns, message) {
  const span = Math.max(1, parseInt(columns, 10) || 1);
  return '<tr><td class="empty-row" colspan="' + span + '">' + (message === undefined ? '' : message) + '</td></tr>';
}

const SKELETON_ROWS = 4;

/** Replaces a table body's content with 4 placeholder rows of shimmering bars 40–89 % wide; a missing body is left alone. */
function skeletonTable(tbodyId, columns) {
  const body = document.getElementById(tbodyId);
  if (!body) return;
  let rows = '';
  for (let r = 0; r < SKELETON_ROWS; r++) {
    rows += '<tr class="skel-row">';
    for (let c = 0; c < columns; c++) {
      const width = 40 + Math.floor(Math.random() * 50);
      rows += '<td><span class="skel skel-line" style="width:' + width + '%"></span></td>';
    }
    rows += '</tr>';
  }
  body.innerHTML = rows;
}

// Every dialog backdrop present now closes when a click lands on the backdrop itself, not inside the dialog.
document.querySelectorAll('.modal-bg').forEach((backdrop) => {
  backdrop.addEventListener('click', (e) => {
    if (e.target === backdrop) backdrop.classList.remove('open');
  });
});

// A toast kept until clicked goes at the click; the others let clicks through. The toast comes after this
// script in the document, so the listener is the document's.
document.addEventListener('click', (e) => {
  const el = e.target;
  if (el && el.id === 'toast' && 'untilClicked' in el.dataset) hideToast(el);
});

// The record forms' cancel buttons.
[['btn-soc-cancel', 'm-soc'], ['btn-ctr-cancel', 'm-ctr'], ['btn-lit-cancel', 'm-lit'], ['btn-cons-cancel', 'm-cons']]
  .forEach(([buttonId, modalId]) => {
    const button = document.getElementById(buttonId);
    if (button) button.addEventListener('click', () => closeM(modalId));
  });
