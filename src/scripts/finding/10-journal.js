/*
 * Activity journal and the toast layer: every toast is shown, then filed in the active profile's journal by
 * the words of its message; the journal page lists the newest 50 entries with a text search and a type filter.
 * Shared state: DB._journal (created when missing; entries oldest first), reads _pfActive.
 * Wrapped names: toast (layer: files the message after showing it). Window names: _qvLog.
 */

const JOURNAL_DESC_CHARS = 200;
const JOURNAL_PAGE_SIZE = 50;
/** The refusal to delete the last profile holds "supprim" but reports that nothing was deleted. */
const JOURNAL_NEVER_FILED = 'impossible de supprimer le dernier profil';

/** Word groups tested in this order; the first that the lower-cased message contains files the entry. */
const JOURNAL_FILING_RULES = [
  { words: ['cree', 'créé', 'creee'], type: 'create', title: 'Création' },
  { words: ['mis a jour', 'mise a jour', 'mis à jour', 'modif'], type: 'edit', title: 'Modification' },
  { words: ['supprim', 'reinitial'], type: 'delete', title: 'Suppression' },
  { words: ['import'], type: 'import', title: 'Import' },
];

/** The icon of each type; any other type (a note) has the page icon. The journal page draws from this list only. */
const JOURNAL_TYPE_ICONS = { create: findIcon('plus'), edit: findIcon('pencilPage'), delete: '', import: '' };
/** The types that have a colour of their own on the journal page. */
const JOURNAL_KNOWN_TYPES = ['create', 'edit', 'delete', 'import', 'note'];

function journalIcon(type) {
  return Object.hasOwn(JOURNAL_TYPE_ICONS, type) ? JOURNAL_TYPE_ICONS[type] : findIcon('page');
}

/** The journal of a database, created empty when it has none. */
function journalOf(db) {
  if (!Array.isArray(db._journal)) db._journal = [];
  return db._journal;
}

/** Files an entry in the active profile's journal and saves; does nothing while no profile is active. */
function _qvLog(type, title, desc) {
  if (!_pfActive) return false;
  journalOf(DB).push({
    type, icon: journalIcon(type), title, desc: leadingChars(desc, JOURNAL_DESC_CHARS), time: new Date().toISOString(),
  });
  return persist();
}

/** The filing rule that a toast message matches, or null when it is only shown. */
function journalRuleFor(message) {
  const lower = message.toLowerCase();
  if (lower.includes(JOURNAL_NEVER_FILED)) return null;
  return JOURNAL_FILING_RULES.find((rule) => rule.words.some((word) => lower.includes(word))) || null;
}

/** True while a toast is being filed: the save it causes must not replace the message the user is reading. */
let journalFiling = false;

/**
 * Files a toast message. When the store refuses the save, the store has already put memory back without the
 * entry; its refusal toast is held back (the confirmation shown stays true: the action itself was saved).
 */
function fileToastMessage(message) {
  const rule = journalRuleFor(message);
  if (!rule) return;
  journalFiling = true;
  try {
    _qvLog(rule.type, rule.title, message);
  } catch (err) {
    console.error('journal:', err);
  } finally {
    journalFiling = false;
  }
}

toast = (function (previous) {
  return function (message, type, options) {
    if (journalFiling) {
      console.warn('journal: entry not kept:', message);
      return;
    }
    previous.call(this, message, type, options);
    const text = message === null || message === undefined ? '' : String(message);
    if (text !== '') fileToastMessage(text);
  };
})(toast);

/* ---- Journal page ---- */

/** Local date dd/mm/yyyy and time HH:MM as the web view writes them for fr-FR; empty for a missing or unreadable time. */
function journalTimeText(time) {
  if (!time) return '';
  const d = new Date(time);
  if (Number.isNaN(d.getTime())) return '';
  return d.toLocaleDateString('fr-FR') + ' ' + d.toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit' });
}

function journalText(value) {
  return value === null || value === undefined ? '' : String(value);
}

/** The entries to show, newest first, for the search text (lower case) and the type (empty for every type). */
function journalEntriesShown(query, type) {
  const entries = Array.isArray(DB._journal) ? DB._journal : [];
  return entries.slice().reverse().filter((entry) => entry && typeof entry === 'object'
    && (!query || (journalText(entry.title) + ' ' + journalText(entry.desc)).toLowerCase().includes(query))
    && (!type || entry.type === type));
}

function journalEntryHtml(entry) {
  const known = JOURNAL_KNOWN_TYPES.includes(entry.type) ? ' je-' + entry.type : '';
  const desc = journalText(entry.desc);
  return '<div class="journal-entry">' +
    '<div class="je-icon' + known + '">' + journalIcon(entry.type) + '</div>' +
    '<div class="je-body"><div class="je-title">' + esc(journalText(entry.title)) + '</div>' +
    (desc ? '<div class="je-desc">' + esc(desc) + '</div>' : '') +
    '<div class="je-time">' + esc(journalTimeText(entry.time)) + '</div></div></div>';
}

function renderJournal() {
  const list = document.getElementById('journal-list');
  if (!list) return;
  const query = document.getElementById('journal-search').value.toLowerCase();
  const type = document.getElementById('journal-filter').value;
  const shown = journalEntriesShown(query, type);
  list.innerHTML = shown.length
    ? shown.slice(0, JOURNAL_PAGE_SIZE).map(journalEntryHtml).join('')
    : '<div class="journal-empty">Aucune activité enregistrée</div>';
}

function clearJournal() {
  if (!confirm("Vider tout le journal d'activité ?")) return;
  DB._journal = [];
  const saved = persist();
  renderJournal();
  if (saved !== false) toast('Journal vidé');
}

window._qvLog = (type, title, desc) => _qvLog(type, title, desc);

journalOf(DB);
document.getElementById('journal-search').addEventListener('input', () => renderJournal());
document.getElementById('journal-filter').addEventListener('change', () => renderJournal());
document.getElementById('journal-clear').addEventListener('click', () => clearJournal());
