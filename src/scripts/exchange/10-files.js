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

/**
 * Reads a file as text: UTF-8 when its bytes are valid UTF-8 (a byte-order mark is dropped), else Windows-1252,
 * the encoding French spreadsheets write when they do not write UTF-8.
 */
function readFileUtf8OrWindows1252(file) {
  return file.arrayBuffer().then((bytes) => {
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
