/*
 * Profiles: the stored profile list, the profile start when the document has been parsed, the activation of a
 * profile, the chooser (#profile-screen) and the profile block of the sidebar.
 * Shared state: _pfActive (set here), DB, CNT, _actLog (replaced through pfLoadData).
 * Wrapped names: none. Calls renderDash and the four register renderers after an activation, when they exist.
 */

const PF_COLORS = ['#2E7D52', '#C5963A', '#2E5090', '#8B5CF6', '#DC2626', '#059669', '#D97706', '#7C3AED', '#0891B2', '#BE185D'];
const PF_MAX = 5;
/** The legacy database text that holds nothing worth moving: the four empty arrays, written without blanks. */
const EMPTY_DATABASE_TEXT = '{"soc":[],"ctr":[],"lit":[],"cons":[]}';

const PF_LIST_UNREADABLE_MESSAGE = "La liste des profils enregistrée est illisible : elle est laissée telle quelle et rien n'est enregistré.";
const PF_DATA_UNREADABLE_MESSAGE = "Les données de ce profil sont illisibles : il n'a pas été ouvert et rien n'a été écrit.";
const PF_MOVE_REFUSED_MESSAGE = "Espace de stockage plein : les anciennes données n'ont pas pu être déplacées dans le profil ; elles restent en place.";

/** A stored profile needs an id to name its keys; a list holding anything else is not used. */
function isUsableProfile(value) {
  return isPlainObject(value) && typeof value.id === 'string' && value.id !== '';
}

/** The stored profile list: {ok: true, list} (empty when nothing is stored) or {ok: false} when unreadable. */
function pfReadList() {
  const stored = storeReadJson('qv-profiles');
  if (!stored.found) return { ok: true, list: [] };
  if (stored.unreadable || !Array.isArray(stored.value) || !stored.value.every(isUsableProfile)) return { ok: false };
  return { ok: true, list: stored.value };
}

/** The profile list; empty when nothing is stored or the stored text cannot be used. */
function pfAll() {
  const read = pfReadList();
  return read.ok ? read.list : [];
}

/**
 * Stores the profile list. Never writes over a stored list that cannot be read. Returns false, after telling
 * the user, when nothing was written.
 */
function pfSave(list) {
  if (!pfReadList().ok) {
    pfShowError(PF_LIST_UNREADABLE_MESSAGE);
    return false;
  }
  try {
    storeWriteJson('qv-profiles', list);
    return true;
  } catch (err) {
    console.error('pfSave:', err);
    pfShowError(storeRefusalMessage(err));
    return false;
  }
}

function pfFind(id) {
  return pfAll().find((p) => p.id === id) || null;
}

/** A new profile id: "p" and the time in milliseconds, moved on while another profile already has it. */
function pfNewId(list) {
  let time = Date.now();
  while (list.some((p) => p.id === 'p' + time)) time += 1;
  return 'p' + time;
}

/** Up to two initials: the first character of each of the first two words, in upper case. */
function pfInitials(name) {
  return String(name || '').split(/\s+/).filter(Boolean).slice(0, 2)
    .map((word) => Array.from(word)[0]).join('').toUpperCase();
}

/** The PIN's stored form: a 32-bit rolling hash (h × 31 + code unit), "h" and its absolute value in base 36. */
function pfHash(text) {
  let h = 0;
  for (let i = 0; i < text.length; i += 1) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  return 'h' + Math.abs(h).toString(36);
}

/** True when the legacy key holds data that the migration moves into the first profile. */
function legacyDataToMove() {
  const text = localStorage.getItem('qv1');
  return text !== null && text !== 'null' && text !== '' && text !== EMPTY_DATABASE_TEXT;
}

/**
 * Moves the legacy keys into a profile's keys, their texts unchanged. Returns true when data was moved.
 * A move the store refuses is undone (the legacy keys stay as they are) and the user is told.
 */
function pfMigrate(profileId) {
  if (!legacyDataToMove()) return false;
  const moves = Object.entries(LEGACY_KEYS)
    .map(([part, legacyKey]) => ({ from: legacyKey, to: pfProfileKey(profileId, part), text: localStorage.getItem(legacyKey) }))
    .filter((move) => move.text !== null && move.text !== '' && move.text !== 'null');
  const written = [];
  try {
    for (const move of moves) {
      localStorage.setItem(move.to, move.text);
      written.push(move.to);
    }
  } catch (err) {
    console.error('pfMigrate:', err);
    written.forEach((key) => localStorage.removeItem(key));
    toast(isQuotaError(err) ? PF_MOVE_REFUSED_MESSAGE : STORE_WRITE_MESSAGE, 'err');
    return false;
  }
  Object.values(LEGACY_KEYS).forEach((key) => localStorage.removeItem(key));
  return true;
}

/** The profile start, once the document has been parsed. */
function pfInit() {
  const read = pfReadList();
  if (!read.ok) {
    pfShowScreen();
    pfShowError(PF_LIST_UNREADABLE_MESSAGE);
    return;
  }
  const list = read.list;
  if (list.length === 0) {
    pfCreateFirst();
    return;
  }
  if (list.length === 1 && !list[0].pin) {
    pfActivate(list[0].id);
    return;
  }
  pfShowScreen();
}

/** Creates the first profile, moves the legacy data into it and activates it. */
function pfCreateFirst() {
  const hasLegacy = legacyDataToMove();
  const profile = { id: pfNewId([]), name: hasLegacy ? 'Mon profil' : 'Profil 1', role: 'Juriste', color: PF_COLORS[0], pin: '' };
  if (!pfSave([profile])) return;
  if (hasLegacy) pfMigrate(profile.id);
  pfActivate(profile.id);
}

/** Records the active profile for the host bridge; a refused write leaves no stale id behind. */
function pfRememberLast(id) {
  try {
    localStorage.setItem('qv-last-pf', id);
  } catch (err) {
    console.error('pfActivate qv-last-pf:', err);
    localStorage.removeItem('qv-last-pf');
  }
}

/**
 * Makes a profile the active one. Its stored set is read first: when a part of it cannot be read, nothing
 * changes (the profile that was active stays active with its data) and the user is told. Returns true when
 * the profile was activated.
 */
function pfActivate(id) {
  const set = storeReadSet(profileSetKeys(id));
  if (!set.ok) {
    console.error('pfActivate: unreadable ' + set.unreadable.join(', ') + ' of ' + id);
    pfShowScreen();
    pfShowError(PF_DATA_UNREADABLE_MESSAGE);
    return false;
  }
  _pfActive = id;
  pfRememberLast(id);
  pfHideScreen();
  pfLoadData(set);
  pfUpdateSidebar();
  setTimeout(pfRedrawViews, 50);
  return true;
}

/** Redraws the dashboard and the four registers, each on its own so that one failure leaves the others drawn. */
function pfRedrawViews() {
  try { if (typeof renderDash === 'function') renderDash(); } catch (err) { console.error('pfActivate renderDash:', err); }
  try { if (typeof renderSoc === 'function') renderSoc(); } catch (err) { console.error('pfActivate renderSoc:', err); }
  try { if (typeof renderCtr === 'function') renderCtr(); } catch (err) { console.error('pfActivate renderCtr:', err); }
  try { if (typeof renderLit === 'function') renderLit(); } catch (err) { console.error('pfActivate renderLit:', err); }
  try { if (typeof renderCons === 'function') renderCons(); } catch (err) { console.error('pfActivate renderCons:', err); }
}

/** The sidebar block shows the active profile: avatar in its colour with its initials, and its name. */
function pfUpdateSidebar() {
  const profile = _pfActive ? pfFind(_pfActive) : null;
  const avatar = document.getElementById('sbp-av');
  const name = document.getElementById('sbp-name');
  if (!profile) return;
  if (avatar) {
    avatar.textContent = pfInitials(profile.name);
    avatar.style.background = profile.color || PF_COLORS[0];
  }
  if (name) name.textContent = profile.name;
}

// The profile start runs before every other listener of the parsed-document moment: a capturing listener
// on the window is reached before the listeners of the document.
window.addEventListener('DOMContentLoaded', () => pfInit(), { capture: true, once: true });
