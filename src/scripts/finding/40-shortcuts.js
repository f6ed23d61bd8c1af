/*
 * Keyboard shortcuts: one document listener applies the key map (pages, new-record forms, the search, the
 * palette, Escape and the help overlay). Only Ctrl+K and Escape act from a text field; nothing acts while the
 * profile screen or the PIN pad is shown. This is the one place where Escape closes the palette, the popover,
 * the help and the event editor, and the one place where the key F is handled.
 * Shared state: none of its own. Wrapped names: none. Calls closeEvModal by name when it exists.
 */

const SHORTCUT_FORM_DELAY_MS = 120;
const SHORTCUT_DIGIT_PAGES = ['dashboard', 'societes', 'contrats', 'litiges', 'consultations', 'recherche', 'calendrier', 'stats', 'kanban'];
const SHORTCUT_LETTER_PAGES = { d: 'dashboard', c: 'contrats', k: 'kanban', a: 'calendrier', s: 'stats' };
/** The new-record button of the pages that have one for the key N. */
const SHORTCUT_NEW_BUTTONS = { contrats: 'btn-new-ctr', litiges: 'btn-new-lit', societes: 'btn-new-soc' };
const SHORTCUT_TYPING_TAGS = ['INPUT', 'TEXTAREA', 'SELECT'];

function overlayHasClass(id, name) {
  const el = document.getElementById(id);
  return Boolean(el && el.classList.contains(name));
}

/** The profile screen and the PIN pad keep the keyboard to themselves. */
function shortcutsSuspended() {
  return overlayHasClass('profile-screen', 'visible') || overlayHasClass('pin-overlay', 'open');
}

function shortcutTypingTarget(el) {
  return Boolean(el && SHORTCUT_TYPING_TAGS.includes(el.tagName));
}

/** Presses a button if it is there (a page may not have been built yet). */
function shortcutPress(id) {
  const button = document.getElementById(id);
  if (button) button.click();
}

function shortcutPressSoon(id) {
  setTimeout(() => shortcutPress(id), SHORTCUT_FORM_DELAY_MS);
}

function shortcutPageShown() {
  const page = document.querySelector('.page.active');
  return page && page.id.startsWith('page-') ? page.id.slice(5) : '';
}

/** N: the new-record form of the page shown, or, on a page without one, the new contract form. */
function newRecordShortcut() {
  const button = SHORTCUT_NEW_BUTTONS[shortcutPageShown()];
  if (button) {
    shortcutPress(button);
    return;
  }
  goPage('contrats');
  shortcutPressSoon('btn-new-ctr');
}

function toggleKbHelp() {
  const help = document.getElementById('kb-help-overlay');
  if (help) help.classList.toggle('show');
}

function hideKbHelp() {
  const help = document.getElementById('kb-help-overlay');
  if (help) help.classList.remove('show');
}

/** Escape closes the palette, the popover, the help and the event editor; the record dialogs stay open. */
function closeOnEscape() {
  closeCmd();
  fmPopClose();
  hideKbHelp();
  if (overlayHasClass('ev-modal-overlay', 'open') && typeof closeEvModal === 'function') closeEvModal();
}

/** The operation of a single key of the table, or null for a key that has none. */
function shortcutFor(key) {
  if (/^[1-9]$/.test(key)) return () => goPage(SHORTCUT_DIGIT_PAGES[Number(key) - 1]);
  if (key === '?') return toggleKbHelp;
  const letter = key.length === 1 ? key.toLowerCase() : '';
  if (Object.hasOwn(SHORTCUT_LETTER_PAGES, letter)) return () => goPage(SHORTCUT_LETTER_PAGES[letter]);
  if (letter === 'l') {
    return () => {
      goPage('litiges');
      shortcutPressSoon('btn-new-lit');
    };
  }
  if (letter === 'n') return newRecordShortcut;
  if (letter === 'f') return openSearchFromKey;
  return null;
}

function onShortcutKey(e) {
  if (shortcutsSuspended()) return;
  const key = typeof e.key === 'string' ? e.key : '';
  if ((e.ctrlKey || e.metaKey) && key.toLowerCase() === 'k') {
    e.preventDefault();
    openCmd();
    return;
  }
  if (key === 'Escape') {
    closeOnEscape();
    return;
  }
  if (shortcutTypingTarget(e.target) || e.ctrlKey || e.metaKey || e.altKey) return;
  const action = shortcutFor(key);
  if (!action) return;
  e.preventDefault();
  action();
}

document.addEventListener('keydown', onShortcutKey);
// The help overlay stands after the main script in the document, so its close button is reached by delegation.
document.addEventListener('click', (e) => {
  if (e.target instanceof Element && e.target.closest('#kb-help-close')) hideKbHelp();
});
