/*
 * Dispute analysis: helpers shared by the local analysis and the risk axes — field texts, keyword tests and
 * day counts. The analyses count days from midnight UTC of a stored day to the present moment, in days of
 * 86,400,000 ms (each caller rounds as its own rules say), not in local calendar days.
 * Shared state: none.
 */

const AN_MS_PER_DAY = 86400000;

/** A record field as text: missing fields are empty. */
function anText(value) {
  return value === undefined || value === null ? '' : String(value);
}

/** The dispute's events as an array (a record without events has none). */
function anEvents(l) {
  return Array.isArray(l.events) ? l.events.filter((e) => e && typeof e === 'object') : [];
}

/** Midnight UTC of a stored "YYYY-MM-DD" day in ms, or null when the text names no day. */
function anUtcDayStart(text) {
  return utcDayStart(anText(text));
}

/** Days (with their fraction) from midnight UTC of a stored day to now; null when the text names no day. */
function anDaysSinceUtcDay(text) {
  const start = anUtcDayStart(text);
  return start === null ? null : (Date.now() - start) / AN_MS_PER_DAY;
}

/** True when the keyword occurs anywhere in the text (plain substring test). */
function anHasWord(text, word) {
  return text.includes(word);
}

/** The table's own value for a stored key (never an inherited member), else `otherwise`. */
function anOwnValue(table, key, otherwise) {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : otherwise;
}
