/*
 * Record store: the text under which a value is kept in local storage. It is the value's JSON in which every
 * character beyond Latin-1 is written as a JSON escape (\uXXXX), held by the engine as a one-byte string.
 * WebKit counts a stored text at one byte a character only while the engine holds it that way; a single "’"
 * or emoji would otherwise make the whole text count two bytes a character against the fixed 5 Mo quota.
 * Every JSON reader reads the escaped text back to the same value.
 * Shared state: none.
 * Wrapped names: none. Used by persist, the activity log, the pins and the profile list (storeWriteJson), by
 * the loads and the JSON import (parseOneByteJson) and by the room count of the attachments (storedTextLength).
 */

/** A character that makes the engine hold the whole text two bytes a character. */
const STORE_WIDE_CHAR = /[^\u0000-\u00ff]/;
// A piece of the database text longer than this that holds such a character is split into its members, so
// that only the small parts holding one are rewritten (an attached PDF's text never is).
const STORE_SPLIT_CHARS = 16384;
const STORE_SPLIT_DEPTH = 4;
const STORE_HEX = '0123456789abcdef';
const STORE_DECODER = new TextDecoder('utf-8');
/** WebKit counts a stored text by the width the engine holds it in; Chromium counts characters. */
const STORE_COUNTS_WIDTH = !/Chrome\//.test(navigator.userAgent);

/**
 * The same JSON text with every character beyond Latin-1 written as \uXXXX (a surrogate pair as two escapes),
 * made a one-byte string: its UTF-8 bytes are decoded again, and the engine's decoder gives a one-byte string
 * whenever every character lies in Latin-1. Outside JSON strings a JSON text holds only ASCII, so each escape
 * lands inside a string, where it reads back as the character it replaces.
 */
function oneByteJson(text) {
  const length = text.length;
  let bytes = new Uint8Array(length + (length >> 3) + 64);
  let at = 0;
  for (let i = 0; i < length; i++) {
    const code = text.charCodeAt(i);
    if (at + 6 > bytes.length) {
      const grown = new Uint8Array(bytes.length * 2);
      grown.set(bytes.subarray(0, at));
      bytes = grown;
    }
    if (code < 0x80) {
      bytes[at++] = code;
    } else if (code < 0x100) {
      bytes[at++] = 0xc0 | (code >> 6);
      bytes[at++] = 0x80 | (code & 0x3f);
    } else {
      bytes[at++] = 0x5c;
      bytes[at++] = 0x75;
      bytes[at++] = STORE_HEX.charCodeAt(code >> 12);
      bytes[at++] = STORE_HEX.charCodeAt((code >> 8) & 15);
      bytes[at++] = STORE_HEX.charCodeAt((code >> 4) & 15);
      bytes[at++] = STORE_HEX.charCodeAt(code & 15);
    }
  }
  return STORE_DECODER.decode(bytes.subarray(0, at));
}

/**
 * Parses a JSON text so that the strings read from it are one-byte strings wherever their characters allow
 * (the engine keeps the width of the text a string was read from): a later save of them then stays one byte a
 * character. Throws what JSON.parse throws for the text as given.
 */
function parseOneByteJson(text) {
  if (!STORE_WIDE_CHAR.test(text)) return JSON.parse(text);
  let escaped;
  try {
    escaped = JSON.parse(oneByteJson(text));
  } catch (err) {
    return JSON.parse(text);  // the reader's message then names the text as it was given
  }
  return escaped;
}

/** True for a value whose JSON is written member by member here (its own JSON form would be used otherwise). */
function isSplittable(value) {
  return value !== null && typeof value === 'object' && typeof value.toJSON !== 'function';
}

/**
 * Appends to `pieces` the stored form of a value whose JSON is `json`. A piece without a wide character is
 * kept as JSON.stringify gave it; a long one holding one is written member by member, down to the parts that
 * hold it, which alone are rewritten.
 */
function storedPieces(value, json, depth, pieces) {
  if (!STORE_WIDE_CHAR.test(json)) pieces.push(json);
  else if (json.length < STORE_SPLIT_CHARS || depth === 0 || !isSplittable(value)) pieces.push(oneByteJson(json));
  else storedMemberPieces(value, depth - 1, pieces);
}

/**
 * Appends the stored form of an array or an object, each element or member measured on its own. With `eager`,
 * a member that is an array is written element by element at once (the database's record arrays): measuring
 * it whole first would write it twice whenever one of its records holds a wide character.
 */
function storedMemberPieces(value, depth, pieces, eager = false) {
  const add = (item, json) => {
    if (eager && Array.isArray(item)) storedMemberPieces(item, depth - 1, pieces);
    else storedPieces(item, json, depth, pieces);
  };
  const jsonOf = (item) => (eager && Array.isArray(item) ? '' : JSON.stringify(item));
  if (Array.isArray(value)) {
    pieces.push('[');
    for (let i = 0; i < value.length; i++) {
      if (i) pieces.push(',');
      const json = jsonOf(value[i]);
      add(value[i], json === undefined ? 'null' : json);
    }
    pieces.push(']');
    return;
  }
  pieces.push('{');
  let first = true;
  for (const key of Object.keys(value)) {
    const json = jsonOf(value[key]);
    if (json === undefined) continue;
    const name = JSON.stringify(key);
    pieces.push((first ? '' : ',') + (STORE_WIDE_CHAR.test(name) ? oneByteJson(name) : name) + ':');
    first = false;
    add(value[key], json);
  }
  pieces.push('}');
}

/**
 * The text stored for a value: its JSON (no blanks, members in the object's order) with the characters beyond
 * Latin-1 escaped. A database or an array is measured record by record, so that a save rewrites only the
 * records that hold such a character, never the whole text.
 */
function storedJson(value) {
  if (!isSplittable(value)) {
    const json = JSON.stringify(value);
    return STORE_WIDE_CHAR.test(json) ? oneByteJson(json) : json;
  }
  const pieces = [];
  storedMemberPieces(value, STORE_SPLIT_DEPTH, pieces, true);
  return pieces.join('');
}

/** True for the error a store throws when its size limit is reached. */
function isQuotaError(err) {
  return Boolean(err) && (err.name === 'QuotaExceededError' || err.name === 'NS_ERROR_DOM_QUOTA_REACHED' || err.code === 22);
}

/**
 * Stores a value's stored text under a key. A text that holds only Latin-1 characters can still be held two
 * bytes a character when one of its strings came from such a text (a part cut out of a longer one, say):
 * when WebKit refuses it for lack of room, it is written again once, rebuilt character by character, which
 * the engine holds one byte a character. Throws what the store throws.
 */
function storeWriteJson(key, value) {
  const text = storedJson(value);
  try {
    localStorage.setItem(key, text);
  } catch (err) {
    if (!STORE_COUNTS_WIDTH || !isQuotaError(err)) throw err;
    localStorage.setItem(key, oneByteJson(text));
  }
}

/** The length a text takes once stored (its characters beyond Latin-1 written as six-character escapes). */
function storedTextLength(text) {
  let wide = 0;
  const pattern = /[^\u0000-\u00ff]/g;
  while (pattern.test(text)) wide += 1;
  return text.length + 5 * wide;
}
