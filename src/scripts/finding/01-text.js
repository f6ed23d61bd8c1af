/*
 * Search, palette, shortcuts, journal and quick notes: small text helpers these views share.
 * Shared state: none. Wrapped names: none.
 */

/** A stored text or number as text; anything else (missing, a record, a list) as "". */
function findingText(value) {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
}

/** The first n characters of a text (whole characters, so an emoji is never cut in half); missing gives "". */
function leadingChars(value, n) {
  if (value === null || value === undefined) return '';
  const text = String(value);
  if (text.length <= n) return text;
  return Array.from(text).slice(0, n).join('');
}

function findingIsRecord(value) {
  return value !== null && typeof value === 'object';
}
