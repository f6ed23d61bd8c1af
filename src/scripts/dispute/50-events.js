/*
 * Dispute file: the inline event form with its pending document links, and the removal of an event.
 * Shared state: teDocsTemp (links pending in the form); reads the open dispute (currentLit).
 * Base functions wrapped or replaced by later layers: clearEvForm (its document-link layer is below; the PDF
 * layer comes later), saveEvForm (the button reaches whatever is bound to the name). Window name: delEvHandler.
 */

const EV_TYPES = ['Assignation', 'Audience', 'Jugement', 'Appel', 'Expertise', 'Mise en demeure', 'Transaction', 'Autre'];
const EV_DEFAULT_TYPE = 'Assignation';

let teDocsTemp = [];

// Only these addresses become live links; anything else (javascript:, data:, a bare path) is shown as text.
const LIVE_LINK = /^(https?:\/\/|mailto:|tel:)/i;

function isLiveLink(url) {
  return typeof url === 'string' && LIVE_LINK.test(url.trim());
}

const CLIP_ICON = '<svg class="tl-ico" viewBox="0 0 24 24" aria-hidden="true">'
  + '<path d="M21 11l-8.5 8.5a5 5 0 0 1-7-7L14 4a3.5 3.5 0 0 1 5 5l-8.5 8.5a2 2 0 0 1-3-3L15 7"/></svg>';
const CROSS_ICON = '<svg class="tl-ico" viewBox="0 0 24 24" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg>';

function docItem(link, pos) {
  const label = CLIP_ICON + '<span>' + esc(link.nom) + '</span>';
  const body = isLiveLink(link.url)
    ? `<a class="doc-link" href="${esc(link.url.trim())}" target="_blank" rel="noopener noreferrer">${label}</a>`
    : `<span class="doc-text">${label}</span>`;
  return `<div class="doc-item">${body}<button class="doc-rm" type="button" title="Retirer" data-doc-i="${pos}">${CROSS_ICON}</button></div>`;
}

function renderTeDocs() {
  document.getElementById('te-docs-list').innerHTML = teDocsTemp.map(docItem).join('');
}

function addTeDoc() {
  const nameField = document.getElementById('te-doc');
  const urlField = document.getElementById('te-url');
  const nom = nameField.value.trim();
  if (!nom) {
    toast('Saisissez un nom de document', 'err');
    return;
  }
  teDocsTemp.push({ nom, url: urlField.value.trim() });
  nameField.value = '';
  urlField.value = '';
  renderTeDocs();
}

function removeTeDoc(pos) {
  if (pos < 0 || pos >= teDocsTemp.length) return;
  teDocsTemp.splice(pos, 1);
  renderTeDocs();
}

/** Empties the event form's fields and sets its title back. */
function clearEvForm() {
  for (const id of ['te-date', 'te-desc', 'te-doc', 'te-url']) document.getElementById(id).value = '';
  document.getElementById('te-type').value = EV_DEFAULT_TYPE;
  document.getElementById('tl-form-title').textContent = 'Nouvel evenement';
}

// Document-link layer: every clearing also drops the pending links.
clearEvForm = (function (previous) {
  return function () {
    previous.apply(this, arguments);
    teDocsTemp = [];
    renderTeDocs();
  };
})(clearEvForm);

/** The event that the form describes, in the stored member order. */
function readEvForm() {
  return {
    date: document.getElementById('te-date').value,
    type: document.getElementById('te-type').value,
    desc: document.getElementById('te-desc').value,
    docs: teDocsTemp.map((d) => ({ nom: d.nom, url: d.url })),
    attachments: [],
  };
}

/** "Enregistrer l'événement": appends the form's event to the open dispute. */
function saveEvForm() {
  const l = currentLit();
  if (!l) return;
  const ev = readEvForm();
  if (!ev.date && !ev.desc) {
    toast('Date ou description requise', 'err');
    return;
  }
  if (!Array.isArray(l.events)) l.events = [];
  l.events.push(ev);
  if (!addHist('Evenement ajoute : ' + ev.type + (ev.date ? ' (' + ev.date + ')' : ''), 'add')) return;
  if (!saveLitChange()) return;
  clearEvForm();
  renderTL();
  toast('Evenement ajoute');
}

/** Removes the event at evIdx of the dispute at litIdx, after confirmation; true when it was removed. */
function delEvHandler(litIdx, evIdx) {
  const l = DB.lit[litIdx];
  if (!l || !Array.isArray(l.events) || !l.events[evIdx]) return false;
  if (!confirm('Supprimer cet evenement ?')) return false;
  l.events.splice(evIdx, 1);
  if (!saveLitChange()) return false;
  renderTL();
  redrawPjList();
  toast('Evenement supprime');
  return true;
}

/** Redraws the open dispute's attachment list where the attachment feature is present. */
function redrawPjList() {
  if (typeof renderPjList === 'function' && currentLit()) renderPjList(currentLitIdx);
}

window.delEvHandler = (litIdx, evIdx) => delEvHandler(litIdx, evIdx);

document.getElementById('btn-te-add-doc').addEventListener('click', () => addTeDoc());
document.getElementById('te-docs-list').addEventListener('click', (e) => {
  const rm = e.target.closest('[data-doc-i]');
  if (rm) removeTeDoc(Number(rm.dataset.docI));
});
document.getElementById('btn-te-clear').addEventListener('click', () => clearEvForm());
document.getElementById('btn-te-save').addEventListener('click', () => saveEvForm());
