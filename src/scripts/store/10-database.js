/*
 * Record store: the in-memory database DB, the reference counters CNT, the values a profile starts from, the
 * storage keys of each profile, the reading of a stored set (database, counters, activity log) that both the
 * provisional load at script run and the load at profile activation use, and storedRecords, through which
 * the dispute page draws a record's lists.
 * Shared state: DB, CNT (read and changed in place by every subsystem), _pfActive (the active profile's id,
 * set by the profile start), _actLog (the activity log, kept by the activity-log layer).
 * Wrapped names: none. pfLoadData is called by pfActivate.
 */

// The two lines below start a profile that has nothing stored. The standalone HTML copy finds them by their
// exact text and rewrites each whole line, so their wording, blanks and place on their own lines must not change.
var _PRELOAD_DB  = {"soc":[],"ctr":[],"lit":[],"cons":[]};
var _PRELOAD_CNT = {"s":1,"c":1,"l":1,"k":1};

/** The active profile's database and next reference numbers; replaced wholesale only by a load, an import or the reset. */
let DB;
let CNT;
/** The id of the active profile, or null before the first activation and after the active one is deleted. */
let _pfActive = null;
/** The active profile's activity log, oldest entry first. */
let _actLog = [];

const DB_ARRAYS = ['soc', 'ctr', 'lit', 'cons'];
/** Per counter: the array whose references it numbers and their prefix. */
const CNT_REFS = { s: ['soc', 'SOC-'], c: ['ctr', 'CTR-'], l: ['lit', 'LIT-'], k: ['cons', 'CONS-'] };
/** The legacy key of each stored part of a profile. */
const LEGACY_KEYS = { data: 'qv1', cnt: 'qv1-cnt', act: 'qv1-act', pins: 'qv1-pins' };

/** The storage key of one part ("data", "cnt", "act", "pins") of a given profile. */
function pfProfileKey(profileId, part) {
  return 'qvp-' + profileId + '-' + part;
}

/** The key of a legacy base name ("qv1", "qv1-cnt", ...) for the active profile; the base itself while none is. */
function pfDataKey(base) {
  if (!_pfActive) return base;
  if (base === 'qv1') return pfProfileKey(_pfActive, 'data');
  if (base.startsWith('qv1-')) return pfProfileKey(_pfActive, base.slice(4));
  return base;
}

/**
 * Reads a stored JSON value. An absent key, an empty text and the text "null" count as nothing stored.
 * Returns {found: false}, {found: true, value} or {found: true, unreadable: true}.
 */
function storeReadJson(key) {
  const text = localStorage.getItem(key);
  if (text === null || text === '' || text === 'null') return { found: false };
  try {
    // A text stored before its characters beyond Latin-1 were escaped is read as one-byte strings too.
    return { found: true, value: parseOneByteJson(text) };
  } catch (err) {
    return { found: true, unreadable: true };
  }
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/**
 * The elements of a record's list (events, history, checklist, files) that are objects, each with its position
 * in the list; nothing when the value is not a list. Data saved by older builds can hold null or a bare value
 * among them: drawing skips those and leaves the stored list as it is.
 */
function storedRecords(list) {
  const records = [];
  if (Array.isArray(list)) list.forEach((record, pos) => { if (isPlainObject(record)) records.push({ record, pos }); });
  return records;
}

function deepCopy(value) {
  return JSON.parse(JSON.stringify(value));
}

/** A stored database is usable when it is an object whose four record members, where present, are arrays. */
function isUsableDatabase(value) {
  return isPlainObject(value) && DB_ARRAYS.every((name) => value[name] === undefined || Array.isArray(value[name]));
}

/** Creates each missing record array of a database. */
function completeDatabase(db) {
  for (const name of DB_ARRAYS) if (!Array.isArray(db[name])) db[name] = [];
  return db;
}

/**
 * True for a value that can number references: a whole number from 1 that JavaScript holds exactly. Beyond
 * 2^53 - 1 a number is written in exponent form ("1e+21") and raising it by one may leave it unchanged.
 */
function isUsableCounter(value) {
  return Number.isSafeInteger(value) && value >= 1;
}

/**
 * True when a counter at `value` can give `count` more numbers and then be stored: every number it gives and the
 * value it ends at are whole numbers that JavaScript holds exactly (past 2^53 - 1, raising by one can give a
 * number already given).
 */
function counterCanGive(value, count) {
  return Number.isSafeInteger(value) && Number.isSafeInteger(value + count);
}

/** Why a creation that would need a number past the exact ones is refused. */
function counterLimitText(prefix) {
  return 'la numérotation ' + prefix + ' dépasserait le plus grand numéro exact (' + Number.MAX_SAFE_INTEGER + ')';
}

/**
 * The next number of a counter, worked out from the highest number among its kind's references (at least 1);
 * a reference whose next number would not be a usable counter is left out.
 */
function counterFromReferences(db, counter) {
  const [member, prefix] = CNT_REFS[counter];
  let highest = 0;
  for (const record of db[member] || []) {
    const ref = record && typeof record.ref === 'string' ? record.ref : '';
    const match = ref.startsWith(prefix) ? /^\d+/.exec(ref.slice(prefix.length)) : null;
    const number = match ? Number(match[0]) : 0;
    if (isUsableCounter(number + 1)) highest = Math.max(highest, number);
  }
  return highest + 1;
}

/**
 * Replaces every counter that is not a usable counter by the value the references give, or by its value in
 * `defaults` when that is higher.
 */
function repairCounters(cnt, db, defaults = {}) {
  for (const counter of Object.keys(CNT_REFS)) {
    if (!isUsableCounter(cnt[counter])) {
      cnt[counter] = Math.max(defaults[counter] || 1, counterFromReferences(db, counter));
    }
  }
  return cnt;
}

/**
 * Reads a stored set (database, counters, activity log) under the given keys, changing nothing.
 * Returns {ok: true, db, cnt, act} with fresh objects (the preloaded values copied where nothing is stored),
 * or {ok: false, unreadable: [names of the parts that cannot be used]}.
 */
function storeReadSet(keys) {
  const data = storeReadJson(keys.data);
  const cnt = storeReadJson(keys.cnt);
  const act = storeReadJson(keys.act);
  const unreadable = [];
  if (data.found && (data.unreadable || !isUsableDatabase(data.value))) unreadable.push('data');
  if (cnt.found && (cnt.unreadable || !isPlainObject(cnt.value))) unreadable.push('cnt');
  if (act.found && (act.unreadable || !Array.isArray(act.value))) unreadable.push('act');
  if (unreadable.length) return { ok: false, unreadable };
  const db = completeDatabase(data.found ? data.value : deepCopy(_PRELOAD_DB));
  const counters = repairCounters(cnt.found ? cnt.value : deepCopy(_PRELOAD_CNT), db);
  return { ok: true, db, cnt: counters, act: act.found ? act.value : [] };
}

/** The set a profile starts from when nothing is stored for it. */
function preloadSet() {
  const db = completeDatabase(deepCopy(_PRELOAD_DB));
  return { ok: true, db, cnt: repairCounters(deepCopy(_PRELOAD_CNT), db), act: [] };
}

/** The keys under which the active profile's set is stored (the legacy keys while none is active). */
function activeSetKeys() {
  return { data: pfDataKey('qv1'), cnt: pfDataKey('qv1-cnt'), act: pfDataKey('qv1-act') };
}

/** The keys of a given profile's set. */
function profileSetKeys(profileId) {
  return { data: pfProfileKey(profileId, 'data'), cnt: pfProfileKey(profileId, 'cnt'), act: pfProfileKey(profileId, 'act') };
}

/**
 * Loads the active profile's database, counters and activity log; writes nothing. A set already read for
 * this profile may be passed in (the activation reads it before it changes anything). Returns false, and
 * changes nothing, when a stored part cannot be used.
 */
function pfLoadData(set) {
  const loaded = set || storeReadSet(activeSetKeys());
  if (!loaded.ok) return false;
  DB = loaded.db;
  CNT = loaded.cnt;
  _actLog = loaded.act;
  return true;
}

// Provisional load at script run: the legacy keys, else the preloaded values. Legacy text that cannot be read
// is left as it is (nothing is written here) and the preloaded values stand in for it.
(function provisionalLoad() {
  const set = storeReadSet(activeSetKeys());
  pfLoadData(set.ok ? set : preloadSet());
})();
