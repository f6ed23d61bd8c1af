/*
 * PDF attachments: the attachment record, the size text, and the reading of picked or dropped files into
 * records (processPdfFiles), with the checks that come before any read: PDF only, at most 10 Mo, and room
 * left in local storage for the file once it is base64 text inside the database.
 * Shared state: none of its own; reads local storage to measure the room left.
 */

const PJ_MAX_SIZE = 10 * 1024 * 1024;

// What the web views give one origin's local storage, in units of key + value. Chromium counts a character as
// one unit whatever it is; here one beyond Latin-1 is counted twice, which is the safe side. WebKit keeps a
// text whose characters all lie in Latin-1 at one unit a character, and any other text at two units for every
// one of its characters. The store writes every value with its characters beyond Latin-1 escaped (see the
// store's stored-text file), so its own values count one unit a character in both; a text stored otherwise
// (an older version's, or another key's) is counted as the engine counts it.
const PJ_STORE_QUOTA = 5 * 1024 * 1024;
const PJ_STORE_WIDENS_WHOLE_TEXT = !/\bChrome\//.test(navigator.userAgent);
const PJ_WIDE_CHAR = /[^\u0000-\u00ff]/;
// Kept free for what a save writes besides the records (counters, the activity log's entry).
const PJ_STORE_RESERVE = 16 * 1024;
// The members of an attachment record around its name and data, as JSON text, at most.
const PJ_RECORD_OVERHEAD = 160;
// A character beyond Latin-1 is stored as a six-character escape: five more than itself.
const PJ_ESCAPE_EXTRA = 5;
const PJ_ID_CHARS = '0123456789abcdefghijklmnopqrstuvwxyz';

/** "1023 o", "1.5 Ko", "10.0 Mo". */
function fmtFileSize(bytes) {
  if (bytes < 1024) return bytes + ' o';
  if (bytes < 1048576) return (bytes / 1024).toFixed(1) + ' Ko';
  return (bytes / 1048576).toFixed(1) + ' Mo';
}

/** "pj-", the time in milliseconds, "-" and six random base-36 characters. */
function pjNewId() {
  const random = crypto.getRandomValues(new Uint8Array(6));
  let tail = '';
  for (const value of random) tail += PJ_ID_CHARS[value % 36];
  return 'pj-' + Date.now() + '-' + tail;
}

/** The day of the upload, year-month-day, on the UTC clock. */
function pjUtcDay() {
  return new Date().toISOString().slice(0, 10);
}

/** A copy of an attachment record with its five members. */
function copyAttachment(a) {
  return { id: a.id, name: a.name, size: a.size, data: a.data, date: a.date };
}

function isPdfFile(file) {
  return file.type === 'application/pdf' || /\.pdf$/i.test(file.name || '');
}

function wideCharCount(text) {
  const wide = text.match(/[^\u0000-\u00ff]/g);
  return wide ? wide.length : 0;
}

/** Units of local storage that a stored text takes. */
function storageUnits(text) {
  if (PJ_STORE_WIDENS_WHOLE_TEXT) return PJ_WIDE_CHAR.test(text) ? 2 * text.length : text.length;
  return text.length + wideCharCount(text);
}

/**
 * Units of local storage left for the records, after what is stored and the reserve. The database text is
 * counted as the next save stores it (escaped, one unit a character), since that save replaces it whole.
 */
function pjStorageRoom() {
  const dataKey = pfDataKey('qv1');
  let used = 0;
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    const value = localStorage.getItem(key) || '';
    used += storageUnits(key) + (key === dataKey ? storedTextLength(value) : storageUnits(value));
  }
  return PJ_STORE_QUOTA - PJ_STORE_RESERVE - used;
}

/** Units that adding `chars` characters to the database text takes, `wideChars` of them beyond Latin-1. */
function pjAddUnits(chars, wideChars) {
  return chars + PJ_ESCAPE_EXTRA * wideChars;
}

/** What an attachment of that name and size adds to the stored database, at most: characters, and wide ones. */
function pjStoredChars(name, size) {
  // data:<media type>;base64, then four characters for every three bytes, started or whole.
  return { chars: PJ_RECORD_OVERHEAD + 2 * name.length + 4 * Math.ceil(size / 3), wideChars: 2 * wideCharCount(name) };
}

/** The file bytes that fit in that many units once stored: the room named in the refusal. */
function pjBytesFitting(units) {
  return Math.max(0, Math.floor((units - PJ_RECORD_OVERHEAD) / 4) * 3);
}

/** Units that records waiting in a pending list will add when their form is saved. */
function pjPendingUnits(records) {
  return records.reduce((sum, a) => {
    const name = String(a.name);
    return sum + pjAddUnits(PJ_RECORD_OVERHEAD + name.length + String(a.data).length, wideCharCount(name));
  }, 0);
}

/**
 * The files of the set that may be read: PDFs of at most 10 Mo that still fit in local storage with those
 * accepted before them and the records `pending` that are not stored yet. Each refusal has its error toast.
 */
function acceptablePdfFiles(files, pending) {
  let room = pjStorageRoom() - pjPendingUnits(pending || []);
  const accepted = [];
  for (const file of files) {
    if (!isPdfFile(file)) {
      toast('Seuls les fichiers PDF sont acceptés', 'err');
      continue;
    }
    if (file.size > PJ_MAX_SIZE) {
      toast(file.name + ' dépasse 10 Mo', 'err');
      continue;
    }
    const stored = pjStoredChars(String(file.name), file.size);
    const units = pjAddUnits(stored.chars, stored.wideChars);
    if (units > room) {
      toast(file.name + ' (' + fmtFileSize(file.size) + ') ne tient pas dans l\'espace de stockage restant ('
        + fmtFileSize(pjBytesFitting(room)) + ').' + storeRoomAdvice(), 'err', { untilClicked: true });
    } else {
      room -= units;
      accepted.push(file);
    }
  }
  return accepted;
}

/**
 * Checks and reads a set of files; calls `callback` once, after the last read, with the new records in the
 * order the reads finished (not at all when no read succeeded). `pending`: records not stored yet that the
 * new ones will be saved with (the form's or the editor's list), counted against the room left.
 */
function processPdfFiles(files, callback, pending) {
  const accepted = acceptablePdfFiles(Array.from(files || []), pending);
  if (!accepted.length) return;
  const records = [];
  let finished = 0;
  const readDone = () => {
    finished += 1;
    if (finished === accepted.length && records.length) callback(records);
  };
  for (const file of accepted) {
    const reader = new FileReader();
    reader.onload = () => {
      records.push({ id: pjNewId(), name: file.name, size: file.size, data: String(reader.result), date: pjUtcDay() });
      readDone();
    };
    reader.onerror = () => {
      toast('Erreur lecture ' + file.name, 'err');
      readDone();
    };
    reader.readAsDataURL(file);
  }
}
