/*
 * Quick notes: the floating "Note rapide" button opens a panel in which a short note is written, linked to a
 * dispute, a contract or "Note générale", and saved in the active profile's database with a journal entry.
 * Shared state: DB._notes (created when missing; notes oldest first), DB._journal (the note's entry).
 * Wrapped names: none.
 */

const NOTE_RECENT_COUNT = 5;
const NOTE_PREVIEW_CHARS = 80;
const NOTE_JOURNAL_CHARS = 100;
const NOTE_LINK_CHARS = 30;
/** The two options of the link list that stay: "— Sans lien —" and "Note générale". */
const NOTE_FIXED_OPTIONS = 2;

function notesOf(db) {
  if (!Array.isArray(db._notes)) db._notes = [];
  return db._notes;
}

function noteLinkLabel(ref, text) {
  return findingText(ref) + ' — ' + leadingChars(findingText(text), NOTE_LINK_CHARS);
}

function noteLinkGroup(label, records, prefix, textOf) {
  const group = document.createElement('optgroup');
  group.label = label;
  (Array.isArray(records) ? records : []).forEach((record, i) => {
    if (findingIsRecord(record)) group.appendChild(new Option(noteLinkLabel(record.ref, textOf(record)), prefix + i));
  });
  return group;
}

/** Rebuilds the link list from the registers as they are now; "Note générale" stays chosen, a record does not. */
function populateLinks() {
  const select = document.getElementById('note-link');
  const keepGeneral = select.value === 'general';
  while (select.children.length > NOTE_FIXED_OPTIONS) select.lastElementChild.remove();
  select.appendChild(noteLinkGroup('Litiges', DB.lit, 'lit:', (l) => l.obj));
  select.appendChild(noteLinkGroup('Contrats', DB.ctr, 'ctr:', (c) => c.titre));
  select.value = keepGeneral ? 'general' : '';
}

function noteItemHtml(note) {
  const text = findingText(note.text);
  const preview = leadingChars(text, NOTE_PREVIEW_CHARS);
  const link = findingText(note.link);
  return '<div class="note-item"><div class="note-item-text">' + esc(preview) + (preview.length < text.length ? '…' : '') + '</div>' +
    '<div class="note-meta">' + esc(findingText(note.time)) +
    (link ? '<span class="note-meta-link">' + findIcon('link', 11) + esc(link) + '</span>' : '') + '</div></div>';
}

/** The five most recent notes, newest first. */
function renderRecentNotes() {
  const box = document.getElementById('note-recent');
  const recent = (Array.isArray(DB._notes) ? DB._notes : []).filter(findingIsRecord).slice(-NOTE_RECENT_COUNT).reverse();
  box.innerHTML = recent.length ? recent.map(noteItemHtml).join('') : '<div class="note-empty">Aucune note</div>';
}

function toggleNotePanel() {
  const panel = document.getElementById('note-panel');
  if (panel.classList.contains('open')) {
    panel.classList.remove('open');
    return;
  }
  populateLinks();
  renderRecentNotes();
  panel.classList.add('open');
}

function saveQuickNote() {
  const area = document.getElementById('note-text');
  const select = document.getElementById('note-link');
  const text = area.value.trim();
  if (!text) return;
  const linkRef = select.value;
  const link = linkRef ? select.options[select.selectedIndex].text : '';
  const now = new Date();
  notesOf(DB).push({ text, link, linkRef, time: now.toLocaleString('fr-FR'), type: 'note' });
  journalOf(DB).push({
    type: 'note', icon: journalIcon('note'), title: 'Note ajoutée', desc: leadingChars(text, NOTE_JOURNAL_CHARS),
    time: now.toISOString(), link,
  });
  // A refused save has put the database back; the note stays in the panel to be saved again.
  if (persist() === false) return;
  area.value = '';
  select.value = '';
  renderRecentNotes();
  toast('Note enregistrée');
}

document.getElementById('fab-note').addEventListener('click', () => toggleNotePanel());
document.getElementById('note-panel-close').addEventListener('click', () => document.getElementById('note-panel').classList.remove('open'));
document.getElementById('note-save').addEventListener('click', () => saveQuickNote());
notesOf(DB);
