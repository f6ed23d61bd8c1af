/*
 * Data exchange: the JSON backup of the data page — the dated backup file, and its import (a backup, a flat
 * object or a bare array of records as the conversion prompts ask an outside AI for), which is checked whole,
 * kept pending behind a banner and applied only when the user confirms.
 * Shared state: _pendingImport (the checked import waiting for confirmation); DB and CNT (read by the export,
 * replaced by a confirmed import).
 * Wrapped names: none.
 */

/** The checked import waiting for confirmation: {db, cnt}; null when nothing waits. */
let _pendingImport = null;

const BACKUP_REGISTERS = ['soc', 'ctr', 'lit', 'cons'];
/** Members of a database that, when present, must be lists of records (the registers, the journal, the notes). */
const BACKUP_RECORD_LISTS = ['soc', 'ctr', 'lit', 'cons', '_journal', '_notes'];
/** Lists of a dispute, and of each of its events, whose elements must be objects (the page draws them). */
const DISPUTE_RECORD_LISTS = ['events', 'hist', 'checklist', 'checks', 'attachments'];
const EVENT_RECORD_LISTS = ['docs', 'attachments'];
const FLAT_MEMBERS = ['soc', 'ctr', 'lit'];
const IMPORT_TOAST_DELAY_MS = 250;
const MISSING_DB_MESSAGE = 'Clé "db" manquante';
/** What a backup's missing or unusable counter starts from, raised past the highest reference of its kind. */
const BACKUP_DEFAULT_COUNTERS = { s: 1, c: 1, l: 100, k: 1 };

/** The text of the backup file: the database, the counters and the moment of export, indented by two spaces. */
function backupFileText() {
  return JSON.stringify({ db: DB, cnt: CNT, exported: new Date().toISOString() }, null, 2);
}

function exportJsonBackup() {
  exchangeDownload(backupFileText(), 'qv-backup-' + exportDayStamp() + '.json', 'application/json');
  toast('Sauvegarde JSON exportee avec succes');
}

/** A check failure; its message follows "JSON invalide : " in the toast. */
function importCheckError(message) {
  return new Error(message);
}

/**
 * The whole number formed by all the digits of a record's reference; 0 when it has none, or when the number
 * after it would not be a usable counter (too many digits).
 */
function referenceNumber(record) {
  const digits = record && typeof record.ref === 'string' ? record.ref.replace(/\D/g, '') : '';
  const number = digits ? parseInt(digits, 10) : 0;
  return isUsableCounter(number + 1) ? number : 0;
}

/** 1 + the largest reference number of the records, or `empty` when there are none. */
function nextFromReferences(records, empty) {
  if (!records.length) return empty;
  return 1 + records.reduce((highest, record) => Math.max(highest, referenceNumber(record)), 0);
}

/** A flat file's member as a list: missing, null, false and empty text count as an empty list. */
function flatList(payload, name) {
  const value = payload[name];
  if (value === undefined || value === null || value === false || value === '') return [];
  if (!Array.isArray(value)) throw importCheckError('"' + name + '" doit être un tableau');
  return value;
}

/** The database and counters of a flat file: its four lists, and counters worked out from the references. */
function flatImport(payload) {
  const db = {};
  for (const name of BACKUP_REGISTERS) db[name] = flatList(payload, name);
  const cnt = { s: nextFromReferences(db.soc, 1), c: nextFromReferences(db.ctr, 1), l: nextFromReferences(db.lit, 100), k: 1 };
  return { db, cnt };
}

/**
 * The register a bare array of records belongs to, told from its records' member names as the CSV import tells
 * a file's kind from its columns: "obj" or "adv" → disputes, else "titre" → contracts, else "nom" → companies.
 */
function arrayKind(records) {
  const has = (name) => records.some((r) => isPlainObject(r) && Object.prototype.hasOwnProperty.call(r, name));
  if (has('obj') || has('adv')) return 'lit';
  if (has('titre')) return 'ctr';
  if (has('nom')) return 'soc';
  return null;
}

/** A bare array, as the per-kind conversion prompts ask for, taken as a flat file of that one kind. */
function arrayImport(records) {
  const kind = arrayKind(records);
  if (!kind) {
    throw importCheckError(records.length
      ? 'tableau non reconnu : les enregistrements doivent porter "obj" ou "adv" (litiges), "titre" (contrats) ou "nom" (sociétés)'
      : 'tableau vide : le fichier ne contient aucun enregistrement');
  }
  return flatImport({ [kind]: records });
}

/**
 * A backup's database and counters; a counter that is not a positive whole number takes its default, or one past
 * the highest reference of its kind when that is higher.
 */
function backupImport(payload) {
  if (!isPlainObject(payload) || !isPlainObject(payload.db)) throw importCheckError(MISSING_DB_MESSAGE);
  const cnt = payload.cnt;
  if (cnt !== undefined && cnt !== null && !isPlainObject(cnt)) throw importCheckError('Clé "cnt" invalide : un objet est attendu');
  checkRecordLists(payload.db);
  return { db: payload.db, cnt: repairCounters(isPlainObject(cnt) ? cnt : {}, payload.db, BACKUP_DEFAULT_COUNTERS) };
}

/** Refuses a database whose registers, journal or notes are present but are not lists of objects. */
function checkRecordLists(db) {
  for (const name of BACKUP_RECORD_LISTS) {
    const list = db[name];
    if (list === undefined) continue;
    if (!Array.isArray(list)) throw importCheckError('"' + name + '" doit être un tableau d\'enregistrements');
    const bad = firstNonRecord(list);
    if (bad >= 0) throw importCheckError('"' + name + '" : l\'élément n° ' + (bad + 1) + ' n\'est pas un objet');
  }
  if (Array.isArray(db.lit)) db.lit.forEach(checkDisputeLists);
}

/** The position of the first element of a list that is not an object; -1 when none is, or for a non-list. */
function firstNonRecord(list) {
  return Array.isArray(list) ? list.findIndex((element) => !isPlainObject(element)) : -1;
}

/** Refuses a dispute whose events, history, checklists or files, or an event's documents or files, hold a non-object. */
function checkDisputeLists(dispute, at) {
  const named = typeof dispute.ref === 'string' && dispute.ref.trim() ? dispute.ref : 'n° ' + (at + 1);
  const refuse = (where, bad) => {
    throw importCheckError('le litige ' + named + ', ' + where + ' : l\'élément n° ' + (bad + 1) + ' n\'est pas un objet');
  };
  for (const name of DISPUTE_RECORD_LISTS) {
    const bad = firstNonRecord(dispute[name]);
    if (bad >= 0) refuse('"' + name + '"', bad);
  }
  if (!Array.isArray(dispute.events)) return;
  dispute.events.forEach((event, evAt) => {
    for (const name of EVENT_RECORD_LISTS) {
      const bad = firstNonRecord(event[name]);
      if (bad >= 0) refuse('"' + name + '" de l\'événement n° ' + (evAt + 1), bad);
    }
  });
}

/** Turns a parsed file into the database and counters it would give, or throws the reason it is refused. */
function checkedImport(payload) {
  const isFlat = isPlainObject(payload) && FLAT_MEMBERS.some((name) => Object.prototype.hasOwnProperty.call(payload, name));
  if (!Array.isArray(payload) && !isFlat) return backupImport(payload);
  const flat = Array.isArray(payload) ? arrayImport(payload) : flatImport(payload);
  checkRecordLists(flat.db);
  return flat;
}

const countOf = (db, name) => (Array.isArray(db[name]) ? db[name].length : 0);

function importBanner(show) {
  const banner = document.getElementById('import-json-confirm');
  if (banner) banner.hidden = !show;
}

function _processImportPayload(payload, filename) {
  let checked;
  try {
    checked = checkedImport(payload);
  } catch (err) {
    _pendingImport = null;
    importBanner(false);
    toast('JSON invalide : ' + (err && err.message ? err.message : String(err)), 'err');
    return;
  }
  _pendingImport = checked;
  const db = checked.db;
  const summary = document.getElementById('import-json-summary');
  if (summary) {
    summary.textContent = '📂 ' + (filename || 'fichier') + ' — ' + countOf(db, 'soc') + ' société(s), '
      + countOf(db, 'ctr') + ' contrat(s), ' + countOf(db, 'lit') + ' litige(s). Les données actuelles seront remplacées.';
  }
  importBanner(true);
}

/** Applies the pending import: the data are replaced and saved, or, when the store refuses, nothing changes. */
function confirmPendingImport() {
  if (!_pendingImport) return;
  const pending = _pendingImport;
  _pendingImport = null;
  importBanner(false);
  const db = completeDatabase(pending.db);
  if (!exchangeSwapDatabase(db, pending.cnt)) return;
  goPage('dashboard');
  const counts = countOf(db, 'soc') + ' soc · ' + countOf(db, 'ctr') + ' ctr · ' + countOf(db, 'lit') + ' lit';
  setTimeout(() => toast('✓ Import réussi — ' + counts), IMPORT_TOAST_DELAY_MS);
}

function cancelPendingImport() {
  _pendingImport = null;
  importBanner(false);
}

/** Parses a file's text and checks it; a text that is not JSON is refused with the reader's message. */
function importJsonText(text, filename) {
  let payload;
  try {
    payload = parseOneByteJson(text);
  } catch (err) {
    cancelPendingImport();
    toast('JSON invalide : ' + err.message, 'err');
    return;
  }
  _processImportPayload(payload, filename);
}

function importJsonFile(file) {
  readFileUtf8(file).then(
    (text) => importJsonText(text, file.name),
    () => toast('Erreur de lecture du fichier', 'err'),
  );
}

function wireJsonImport() {
  const input = document.getElementById('input-import-json');
  const zone = document.getElementById('json-dropzone');
  if (input) {
    input.addEventListener('change', () => {
      const file = input.files && input.files[0];
      if (!file) return;
      input.value = ''; // so that choosing the same file again is a change
      importJsonFile(file);
    });
  }
  if (zone) {
    let entered = 0;
    const leaveAll = () => {
      entered = 0;
      zone.classList.remove('drag-active');
    };
    zone.addEventListener('dragenter', (e) => {
      e.preventDefault();
      entered += 1;
      zone.classList.add('drag-active');
    });
    zone.addEventListener('dragleave', () => {
      entered -= 1;
      if (entered <= 0) leaveAll();
    });
    zone.addEventListener('dragover', (e) => e.preventDefault());
    zone.addEventListener('drop', (e) => {
      e.preventDefault();
      leaveAll();
      const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
      if (!file) return;
      if (!/\.json$/i.test(file.name)) {
        toast('Fichier .json requis', 'err');
        return;
      }
      importJsonFile(file);
    });
  }
  wireDropZoneClick('json-dropzone', 'input-import-json');
  const bind = (id, fn) => {
    const el = document.getElementById(id);
    if (el) el.addEventListener('click', fn);
  };
  bind('btn-export-json', exportJsonBackup);
  bind('btn-import-json-ok', confirmPendingImport);
  bind('btn-import-json-cancel', cancelPendingImport);
}

wireJsonImport();
