/*
 * Figures: small helpers of the report and the print sheet — French date texts of a local calendar day, text
 * placed into an element by id, and a print under a title of its own.
 * Shared state: figPrintsPending, figPageTitle (prints asked for and not over, and the title to put back);
 * printUnderTitle changes document.title for the time of a print and, in the host, names the print through
 * hostInvoke (attachments layer, looked up at call time). Wraps nothing.
 */

const FIG_WEEKDAYS = ['dimanche', 'lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi'];
const FIG_MONTHS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre',
  'novembre', 'décembre'];

function figPad2(n) {
  return String(n).padStart(2, '0');
}

/** "05 mars 2026": two-digit day, the month's full name, the year. */
function frDayMonthYear(date) {
  return `${figPad2(date.getDate())} ${FIG_MONTHS[date.getMonth()]} ${date.getFullYear()}`;
}

/** "lundi 07 décembre 2026". */
function frLongDate(date) {
  return `${FIG_WEEKDAYS[date.getDay()]} ${frDayMonthYear(date)}`;
}

/** "07/12/2026". */
function frNumericDate(date) {
  return `${figPad2(date.getDate())}/${figPad2(date.getMonth() + 1)}/${date.getFullYear()}`;
}

// The time the page gives a new document title to reach the desktop before a print starts.
const PRINT_TITLE_DELAY_MS = 120;
let figPrintsPending = 0;
let figPageTitle = '';

/**
 * In the host, names the print about to start; resolves once the host has the name, or could not be told. The
 * web view hands a new document title to the desktop from a task of its own, which a busy page may run only
 * after the print has started: the host's file name would then be the previous title's.
 */
function figNamePrintInHost(title) {
  if (!window.__HOST_INTERNALS__ || typeof hostInvoke !== 'function') return Promise.resolve();
  return hostInvoke('print:title', { title }).catch((err) => console.error('printUnderTitle name:', err));
}

/**
 * Opens the web view's print dialog `delayMs` from now (at least the time the title takes to reach the
 * desktop), with the document titled `title` from now until the print is over: the desktop names a printed PDF
 * file after the title. `prepare`, when given, runs just before the print and returns what undoes it after.
 * The page's own title comes back once every print asked for is over.
 */
function printUnderTitle(title, delayMs = PRINT_TITLE_DELAY_MS, prepare = null) {
  if (figPrintsPending++ === 0) figPageTitle = document.title;
  document.title = title;
  const print = () => {
    let undo = null;
    try {
      if (prepare) undo = prepare();
      window.print();
    } finally {
      if (undo) undo();
      if (--figPrintsPending === 0) document.title = figPageTitle;
    }
  };
  setTimeout(() => figNamePrintInHost(title).then(print), Math.max(delayMs, PRINT_TITLE_DELAY_MS));
}

/** Places plain text into the element with that id; a missing element is left alone. */
function figText(id, text) {
  const el = document.getElementById(id);
  if (el) el.textContent = text;
}

