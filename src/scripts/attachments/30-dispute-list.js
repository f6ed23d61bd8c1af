/*
 * PDF attachments: the files of a dispute — its own list (getLitAttachments, addLitAttachments,
 * deleteLitAttachment) and the list of the dispute page (renderPjList), which shows the dispute's files and
 * then those of its events, with open, download and delete, and the room left for PDFs in the drop zone's
 * tooltip.
 * Shared state: reads DB and the open dispute (currentLit(), currentLitIdx); writes the dispute's and its
 * events' `attachments`. Files are found by their id in the open dispute at the time of the click.
 */

/** The dispute's own files, the list created when absent; an empty list for a position without dispute. */
function getLitAttachments(litIdx) {
  const l = Number.isInteger(litIdx) && litIdx >= 0 ? DB.lit[litIdx] : undefined;
  if (!l || typeof l !== 'object') return [];
  if (!Array.isArray(l.attachments)) l.attachments = [];
  return l.attachments;
}

/** Draws the list of the dispute the page shows, whichever that is now. */
function redrawOpenPjList() {
  if (currentLit()) renderPjList(currentLitIdx);
}

function pjSaved() {
  return persist() !== false;
}

/** Appends files to the dispute's own list, saves, draws the open dispute's list and tells how many were added. */
function addLitAttachments(litIdx, list) {
  if (!DB.lit[litIdx] || !list.length) return;
  getLitAttachments(litIdx).push(...list);
  if (!pjSaved()) return;
  redrawOpenPjList();
  toast(list.length + ' pièce(s) jointe(s) ajoutée(s)');
}

/** Removes the file with that id from the dispute's own list, saves and draws the list. */
function deleteLitAttachment(litIdx, id) {
  const list = getLitAttachments(litIdx);
  const at = list.findIndex((a) => a && a.id === id);
  if (at < 0) return;
  const [removed] = list.splice(at, 1);
  if (!pjSaved()) return;
  redrawOpenPjList();
  toast('Pièce jointe supprimée : ' + removed.name);
}

/** The files of the list: the dispute's own, then each event's in event order, as {a, ev, evIdx}. */
function pjEntries(l) {
  const entries = [];
  const add = (list, ev, evIdx) => {
    for (const { record: a } of storedRecords(list)) entries.push({ a, ev, evIdx });
  };
  add(l.attachments, null, -1);
  for (const { record: ev, pos: evIdx } of storedRecords(l.events)) add(ev.attachments, ev, evIdx);
  return entries;
}

function pjRowMarkup({ a, ev, evIdx }) {
  const name = esc(a.name);
  const evAttr = ev ? ` data-pj-ev="${evIdx}"` : '';
  const evLine = ev
    ? `<div class="lit-attach-ev">${pjIcon('clip')} Événement : ${esc(ev.type)}${ev.date ? ' (' + esc(fmtDate(ev.date)) + ')' : ''}</div>`
    : '';
  return `<div class="lit-attach-item" data-pj-id="${esc(a.id)}"${evAttr}>`
    + `<div class="lit-attach-icon">${pjIcon('doc', 'pj-red')}</div>`
    + `<div class="lit-attach-info"><div class="lit-attach-name" title="${name}">${name}</div>`
    + `<div class="lit-attach-size">${esc(fmtFileSize(Number(a.size) || 0))} — ajouté le ${a.date ? esc(a.date) : '?'}</div>${evLine}</div>`
    + '<div class="lit-attach-actions">'
    + `<button class="att-open" type="button" title="Ouvrir">${pjIcon('eye')}Ouvrir</button>`
    + `<button class="att-dl" type="button" title="Télécharger">${pjIcon('download')}DL</button>`
    + `<button class="att-del" type="button" title="Supprimer">${pjIcon('bin')}</button>`
    + '</div></div>';
}

/** Draws the attachment list of the dispute at that position. */
function renderPjList(litIdx) {
  const listEl = document.getElementById('pj-list');
  const countEl = document.getElementById('pj-count');
  if (!listEl) return;
  // Drawing only reads: memory stays equal to what is stored (a refused save has just put it back).
  const l = Number.isInteger(litIdx) && litIdx >= 0 ? DB.lit[litIdx] : undefined;
  const entries = l && typeof l === 'object' ? pjEntries(l) : [];
  if (countEl) countEl.textContent = entries.length ? '(' + entries.length + ')' : '';
  listEl.innerHTML = entries.length ? entries.map(pjRowMarkup).join('') : '<div class="pj-empty">Aucune pièce jointe</div>';
  showPjRoomLeft();
}

/**
 * The room left in local storage, as the size of a PDF that still fits, in the drop zone's tooltip. Drawn with
 * the list and worked out again each time the pointer or the focus comes to the zone, since notes, the journal
 * and other profiles take room too.
 */
function showPjRoomLeft() {
  const text = 'Place restante pour les PDF : ' + fmtFileSize(pjBytesFitting(pjStorageRoom()));
  for (const id of ['pj-dropzone', 'pj-file-input']) {
    const el = document.getElementById(id);
    if (el) el.title = text;
  }
}

/**
 * The file a row of the list designates in the open dispute: for an event's row, in the event at the row's
 * position when it holds that id, else in whichever event does; for the dispute's own row, in its own list.
 */
function findPjFile(l, row) {
  const id = row.dataset.pjId;
  const holds = (list) => (Array.isArray(list) ? list.find((a) => a && a.id === id) : undefined);
  if (!('pjEv' in row.dataset)) {
    const a = holds(l.attachments);
    return a ? { a, ev: null } : null;
  }
  const events = Array.isArray(l.events) ? l.events : [];
  const hinted = events[Number(row.dataset.pjEv)];
  for (const ev of [hinted, ...events]) {
    const a = ev ? holds(ev.attachments) : undefined;
    if (a) return { a, ev };
  }
  return null;
}

/** Removes an event's file after the question, saves, and draws the list and the frieze again. */
function deleteEventAttachment(ev, a) {
  const at = ev.attachments.indexOf(a);
  if (at < 0) return;
  ev.attachments.splice(at, 1);
  if (!pjSaved()) return;
  redrawOpenPjList();
  renderTL();
  toast('Pièce jointe supprimée');
}

function deletePjFile(found) {
  if (!confirm('Supprimer « ' + found.a.name + ' » ?')) return;
  if (!currentLit()) return;
  if (found.ev) deleteEventAttachment(found.ev, found.a);
  else deleteLitAttachment(currentLitIdx, found.a.id);
}

/** The list's one listener: "Ouvrir", "DL" and the bin of each row. */
function onPjListClick(e) {
  const button = e.target.closest('.att-open, .att-dl, .att-del');
  const row = button && button.closest('[data-pj-id]');
  const l = row ? currentLit() : null;
  if (!l) return;
  const found = findPjFile(l, row);
  if (!found) return;
  if (button.classList.contains('att-open')) openPdf(found.a);
  else if (button.classList.contains('att-dl')) downloadPdf(found.a);
  else deletePjFile(found);
}
