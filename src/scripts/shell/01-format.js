/*
 * Page shell: text, number and calendar-day helpers that every renderer shares.
 * Shared state: none. Wrapped names: none.
 */

/** Escapes record text for markup, attribute values included; null and undefined give an empty text. */
function esc(value) {
  if (value === null || value === undefined) return '';
  return String(value).replace(/[&<>"']/g, (ch) => ESC_ENTITIES[ch]);
}
const ESC_ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Lenient number parse of stored amounts: a text that does not begin with a number counts as 0. */
function num(value) {
  const n = parseFloat(value);
  return Number.isFinite(n) ? n : 0;
}

/** Rounds to the nearest unit, halves upward (2.5 → 3, −2.5 → −2). */
function roundHalfUp(n) {
  return Math.floor(n + 0.5);
}

const NARROW_NBSP = '\u202f';

/** French number format: digits grouped by three with a narrow no-break space, decimal comma, at most 3 decimals. */
function fmtNum(value) {
  const n = Number(value);
  if (!Number.isFinite(n)) return '0';
  const fixed = Math.abs(n).toFixed(3).replace(/\.?0+$/, '');
  const [whole, decimals] = fixed.split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, NARROW_NBSP);
  const sign = n < 0 && fixed !== '0' ? '-' : '';
  return sign + grouped + (decimals ? ',' + decimals : '');
}

/** The local calendar day of a stored "YYYY-MM-DD" text as a Date at local midnight, or null when unreadable. */
function parseLocalDay(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(text || ''));
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return Number.isNaN(d.getTime()) ? null : d;
}

/** Today's local calendar day at local midnight. */
function todayLocal() {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate());
}

/**
 * Midnight UTC of a stored "YYYY-MM-DD" day, in ms, for the counts that measure from it (analyses, popovers,
 * prescription); null when the text names no calendar day (2024-02-31 included).
 */
function utcDayStart(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (!m) return null;
  const year = Number(m[1]);
  const month = Number(m[2]) - 1;
  const day = Number(m[3]);
  const ms = Date.UTC(year, month, day);
  const d = new Date(ms);
  return d.getUTCFullYear() === year && d.getUTCMonth() === month && d.getUTCDate() === day ? ms : null;
}

/**
 * Whole local calendar days from today to a stored date: 0 on the day, negative when past, null when
 * unreadable. Counted on calendar dates, so a daylight-saving change in between does not shift the count.
 */
function daysFromToday(text) {
  const day = parseLocalDay(text);
  if (!day) return null;
  const t = todayLocal();
  const utcDay = Date.UTC(day.getFullYear(), day.getMonth(), day.getDate());
  const utcToday = Date.UTC(t.getFullYear(), t.getMonth(), t.getDate());
  return Math.round((utcDay - utcToday) / 86400000);
}

/** A Date as the stored "YYYY-MM-DD" text of its local calendar day. */
function isoLocalDay(date) {
  const p = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${p(date.getMonth() + 1)}-${p(date.getDate())}`;
}
