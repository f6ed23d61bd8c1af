/*
 * Figures: small helpers of the report and the print sheet — French date texts of a local calendar day and
 * text placed into an element by id.
 * Shared state: none. Wraps nothing.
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

/** Places plain text into the element with that id; a missing element is left alone. */
function figText(id, text) {
  const el = document.getElementById(id);
  if (el) el.textContent = text;
}

