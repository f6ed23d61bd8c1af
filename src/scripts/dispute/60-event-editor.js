/*
 * Dispute file: the event editor, the dialog that a click on a node of the frieze opens.
 * Shared state: _evModalLitIdx, _evModalEvIdx (positions of the dispute and event being edited, -1 while
 * closed) and the records themselves (_evModalLit, _evModalEv), by which a save finds its event again.
 * Base functions wrapped or replaced by later layers: openEvModal, saveEvModal.
 * Window names: editEvHandler, openEvModal, closeEvModal, saveEvModal.
 */

let _evModalLitIdx = -1;
let _evModalEvIdx = -1;
let _evModalLit = null;
let _evModalEv = null;
let _evModalDB = null;
let _evModalProfile = null;

function evModalIsOpen() {
  return document.getElementById('ev-modal-overlay').classList.contains('open');
}

/** Fills the type select; a stored type outside the list gets an option of its own so a save keeps it. */
function fillEvmType(type) {
  const select = document.getElementById('evm-type');
  select.querySelectorAll('option[data-extra]').forEach((o) => o.remove());
  const value = type || EV_DEFAULT_TYPE;
  if (!EV_TYPES.includes(value)) {
    const extra = document.createElement('option');
    extra.textContent = value;
    extra.value = value;
    extra.dataset.extra = '1';
    select.appendChild(extra);
  }
  select.value = value;
}

/** Makes the dispute at litIdx the open one and edits its event at evIdx. */
function editEvHandler(litIdx, evIdx) {
  if (!designateLit(litIdx)) return;
  openEvModal(litIdx, evIdx);
}

function openEvModal(litIdx, evIdx) {
  const l = DB.lit[litIdx];
  const ev = l && Array.isArray(l.events) ? l.events[evIdx] : undefined;
  if (!ev) return;
  _evModalLitIdx = litIdx;
  _evModalEvIdx = evIdx;
  _evModalLit = l;
  _evModalEv = ev;
  _evModalDB = DB;
  _evModalProfile = pfDataKey('qv1');
  document.getElementById('ev-modal-title').textContent = "Modifier l'événement";
  document.getElementById('evm-date').value = ev.date ?? '';
  fillEvmType(ev.type);
  document.getElementById('evm-desc').value = ev.desc ?? '';
  document.getElementById('evm-doc').value = ev.doc ?? '';
  document.getElementById('ev-modal-overlay').classList.add('open');
}

function closeEvModal() {
  document.getElementById('ev-modal-overlay').classList.remove('open');
  _evModalLitIdx = -1;
  _evModalEvIdx = -1;
  _evModalLit = null;
  _evModalEv = null;
  _evModalDB = null;
  _evModalProfile = null;
}

/**
 * The event being edited, found again (its positions are brought up to date), or null when it has left its
 * dispute or the dispute has left the database since the editor opened. After the database was read again
 * from storage (a refused save), the dispute is found by its reference and the event by its position.
 */
function editedEvent() {
  if (!_evModalLit || !_evModalEv) return null;
  const found = findLitAgain(_evModalLit, _evModalDB, _evModalProfile);
  if (!found || !Array.isArray(found.lit.events)) return null;
  const reread = found.lit !== _evModalLit;
  const evAt = reread ? _evModalEvIdx : found.lit.events.indexOf(_evModalEv);
  const ev = found.lit.events[evAt];
  if (!ev) return null;
  _evModalLit = found.lit;
  _evModalEv = ev;
  _evModalDB = DB;
  _evModalLitIdx = found.at;
  _evModalEvIdx = evAt;
  return ev;
}

function saveEvModal() {
  const ev = editedEvent();
  if (!ev) return;
  ev.date = document.getElementById('evm-date').value;
  ev.type = document.getElementById('evm-type').value;
  ev.desc = document.getElementById('evm-desc').value;
  ev.doc = document.getElementById('evm-doc').value;
  if (!saveLitChange()) return;
  closeEvModal();
  renderTL();
  redrawPjList();
  toast('Événement mis à jour');
}

function deleteEditedEvent() {
  if (!editedEvent()) return;
  if (delEvHandler(_evModalLitIdx, _evModalEvIdx)) closeEvModal();
}

window.editEvHandler = (litIdx, evIdx) => editEvHandler(litIdx, evIdx);
window.openEvModal = (litIdx, evIdx) => openEvModal(litIdx, evIdx);
window.closeEvModal = () => closeEvModal();
window.saveEvModal = () => saveEvModal();

document.getElementById('evm-close').addEventListener('click', () => closeEvModal());
document.getElementById('evm-cancel').addEventListener('click', () => closeEvModal());
document.getElementById('evm-save').addEventListener('click', () => saveEvModal());
document.getElementById('evm-delete').addEventListener('click', () => deleteEditedEvent());
document.getElementById('ev-modal-overlay').addEventListener('click', (e) => {
  if (e.target === e.currentTarget) closeEvModal();
});
// Escape closes the editor through the keyboard shortcuts, the one handler of that key.
