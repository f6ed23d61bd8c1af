/*
 * Record store: persist, the one operation through which every change of DB and CNT reaches local storage.
 * Shared state: DB, CNT (written; put back from storage when a write is refused), _pfActive (read).
 * Wrapped names: persist is a base function; the activity log layers it. The full-store message sizes the
 * attached PDFs with fmtFileSize (attachments); its advice (storeRoomAdvice) also ends the attachments' refusal
 * of a file too large for the room left.
 *
 * For callers: persist() returns false when the store refused the write. Memory has then been put back to
 * what is stored (DB and CNT made equal to the stored values, so the change is gone; see restoreFromStore) and
 * the user has been told; the caller undoes nothing and stops right there (a form stays open with what was
 * typed, no toast), so that trying again rebuilds the change once from the form. Otherwise it returns true,
 * also when nothing is to be stored because no profile is active.
 */

const STORE_FULL_MESSAGE = "Espace de stockage plein : le dernier changement n'a pas été enregistré.";
const STORE_WRITE_MESSAGE = "Écriture impossible : le dernier changement n'a pas été enregistré.";

/**
 * True when a save may write: a profile is active, or no profile exists yet (the legacy keys are then written).
 * A stored profile list that cannot be read counts as existing profiles, so nothing is written beside it.
 */
function storeWritable() {
  if (_pfActive) return true;
  const list = storeReadJson('qv-profiles');
  return !list.found || (!list.unreadable && Array.isArray(list.value) && list.value.length === 0);
}

// What the user can do when the store is full; the words avoid those by which the journal files a toast, so
// that telling it never files an entry (which would save again).
const STORE_FULL_WITH_PDF = ' Les pièces jointes PDF, gardées dans la base, en occupent {size} sur les 5 Mo du stockage local :'
  + " retirez-en une (corbeille de la liste « Pièces jointes » du litige), ou exportez la sauvegarde JSON"
  + " (Données & Export) pour l'archiver avant d'alléger le profil.";
const STORE_FULL_WITHOUT_PDF = ' Les 5 Mo du stockage local sont pris par les données du profil :'
  + " exportez la sauvegarde JSON (Données & Export) pour l'archiver avant d'alléger le profil.";

/** Characters of the PDF attachments that a database carries, on its disputes and their events. */
function attachmentChars(db) {
  let chars = 0;
  const add = (list) => {
    if (!Array.isArray(list)) return;
    for (const a of list) if (a && typeof a.data === 'string') chars += a.data.length;
  };
  for (const l of (db && Array.isArray(db.lit) ? db.lit : [])) {
    if (!l) continue;
    add(l.attachments);
    for (const ev of Array.isArray(l.events) ? l.events : []) if (ev) add(ev.attachments);
  }
  return chars;
}

/**
 * What takes the room of the store (the attached PDFs, or the profile's data) and what the user can do about
 * it: the words of every refusal for lack of room.
 */
function storeRoomAdvice() {
  const pdf = attachmentChars(DB);
  return pdf ? STORE_FULL_WITH_PDF.replace('{size}', fmtFileSize(pdf)) : STORE_FULL_WITHOUT_PDF;
}

/** The full-store message: what was lost, what takes the room and what the user can do. */
function storeFullMessage() {
  return STORE_FULL_MESSAGE + storeRoomAdvice();
}

/** The message that tells the user a write was refused. */
function storeRefusalMessage(err) {
  return isQuotaError(err) ? storeFullMessage() : STORE_WRITE_MESSAGE;
}

/**
 * Tells the user that a write was refused. A refusal for lack of room says what to do in some sixty words:
 * it stays until clicked, so that it can be read to its end.
 */
function toastStoreRefusal(err) {
  toast(storeRefusalMessage(err), 'err', { untilClicked: isQuotaError(err) });
}

/**
 * Makes `current` equal to the parsed `stored` value while keeping the objects and arrays it already holds, so
 * that a view holding a record (the open dispute, say) still holds it afterwards. Returns the value to keep.
 */
function matchStored(current, stored) {
  if (Array.isArray(current) && Array.isArray(stored)) {
    stored.forEach((value, i) => { current[i] = matchStored(current[i], value); });
    current.length = stored.length;
    return current;
  }
  if (isPlainObject(current) && isPlainObject(stored)) {
    for (const key of Object.keys(current)) if (!Object.prototype.hasOwnProperty.call(stored, key)) delete current[key];
    for (const key of Object.keys(stored)) {
      // defineProperty, so that a stored member named "__proto__" stays a member and never becomes a prototype.
      Object.defineProperty(current, key, { value: matchStored(current[key], stored[key]), writable: true, enumerable: true, configurable: true });
    }
    return current;
  }
  return stored;
}

/**
 * Puts DB and CNT back to what is stored for the active profile (or the legacy keys), after a refused write.
 * The records are the objects memory held, brought back to their stored content (so a view holding one still
 * holds it); the record arrays of DB are new arrays, so a caller holding one can tell that they were put back.
 */
function restoreFromStore() {
  const set = storeReadSet(activeSetKeys());
  if (!set.ok) return;
  DB = matchStored(DB, set.db);
  for (const key of Object.keys(DB)) if (Array.isArray(DB[key])) DB[key] = DB[key].slice();
  CNT = matchStored(CNT, set.cnt);
}

function persist() {
  if (!storeWritable()) return true;
  try {
    // The counters go first: if the database write is then refused, the stored counters have at worst moved
    // past a number that no stored record uses, never behind one that a stored record uses.
    storeWriteJson(pfDataKey('qv1-cnt'), CNT);
    storeWriteJson(pfDataKey('qv1'), DB);
    return true;
  } catch (err) {
    console.error('persist:', err);
    restoreFromStore();
    toastStoreRefusal(err);
    return false;
  }
}
