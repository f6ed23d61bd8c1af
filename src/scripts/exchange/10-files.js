/*
 * Data exchange: what the backup, CSV and standalone-copy features share — files handed to the web view as
 * downloads, the UTC day stamp of export names, reading chosen or dropped files as text, and putting a whole
 * new database in place of the active profile's one (import and reset) with a full undo when the store refuses.
 * Shared state: DB, CNT (replaced by exchangeSwapDatabase).
 * Wrapped names: none.
 */

/** Hands a generated text to the web view as a download under that file name. */
function exchangeDownload(text, filename, mediaType) {
  offerDownload(new Blob([text], { type: mediaType }), filename);
}

/** The UTC date of now as year-month-day, which every export name carries. */
function exportDayStamp() {
  return new Date().toISOString().slice(0, 10);
}

/** Reads a file as UTF-8 text (a byte-order mark is dropped). */
function readFileUtf8(file) {
  return file.arrayBuffer().then((bytes) => new TextDecoder('utf-8').decode(bytes));
}

/** The UTF-16 encoding that a text's byte-order mark names (FF FE little-endian, FE FF big-endian), or null. */
function utf16Encoding(bytes) {
  const head = new Uint8Array(bytes, 0, Math.min(2, bytes.byteLength));
  if (head[0] === 0xff && head[1] === 0xfe) return 'utf-16le';
  if (head[0] === 0xfe && head[1] === 0xff) return 'utf-16be';
  return null;
}

/**
 * Reads a file that a spreadsheet wrote as text: UTF-16 when it begins with a UTF-16 byte-order mark ("Unicode
 * text"), UTF-8 when its bytes are valid UTF-8, else Windows-1252, the encoding French spreadsheets write when
 * they write neither. A byte-order mark is dropped.
 */
function readSpreadsheetText(file) {
  return file.arrayBuffer().then((bytes) => {
    const utf16 = utf16Encoding(bytes);
    if (utf16) return new TextDecoder(utf16).decode(bytes);
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (err) {
      return new TextDecoder('windows-1252').decode(bytes);
    }
  });
}

/**
 * Puts a new database and counters in place of the active profile's ones and saves them. When the store
 * refuses the save, the swap is undone whole: memory holds the previous objects again, and the stored counters
 * (which persist writes before the database) get their previous text back, so storage is as it was.
 * Returns true when the new data are saved.
 */
function exchangeSwapDatabase(db, cnt) {
  const cntKey = pfDataKey('qv1-cnt');
  const storedCnt = localStorage.getItem(cntKey);
  const previous = { db: DB, cnt: CNT };
  DB = db;
  CNT = cnt;
  if (persist()) return true;
  DB = previous.db;
  CNT = previous.cnt;
  try {
    if (localStorage.getItem(cntKey) !== storedCnt) {
      if (storedCnt === null) localStorage.removeItem(cntKey);
      else localStorage.setItem(cntKey, storedCnt);
    }
  } catch (err) {
    console.error('exchangeSwapDatabase:', err);
  }
  return false;
}

/** Opens the file picker of a hidden input when its drop zone is clicked. */
function wireDropZoneClick(zoneId, inputId) {
  const zone = document.getElementById(zoneId);
  const input = document.getElementById(inputId);
  if (zone && input) zone.addEventListener('click', () => input.click());
}
