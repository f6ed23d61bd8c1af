/*
 * Record registers: what the four lists share — view state, text search, tag chips, rebuilt choices, column
 * sort in place in DB, pins, row actions and the list/card switch.
 * Shared state: sortState, socTagFilter, ctrTagFilter, litTagFilter, listView, advLogic; reads and reorders
 * DB.ctr and DB.lit; the pins under pfDataKey('qv1-pins'). Wrapped names: none.
 */

/** Column sort of the contract and dispute lists; `col` null until a header is clicked. */
const sortState = { ctr: { col: null, dir: 1 }, lit: { col: null, dir: 1 } };
/** Selected tag chips of the company, contract and dispute lists (the dispute chips also filter its cards). */
let socTagFilter = [];
let ctrTagFilter = [];
let litTagFilter = [];
/** Which view each register shows: 'tbl' (the table) or 'crd' (the cards). */
const listView = { soc: 'tbl', ctr: 'tbl', lit: 'tbl' };
/** "ET" or "OU" for the advanced filters of the contract and dispute lists. */
const advLogic = { ctr: 'ET', lit: 'ET' };

function fieldText(id) {
  const el = document.getElementById(id);
  return el ? el.value : '';
}

/* ---- Text search ---- */

function hasFileContents(attachments) {
  return Array.isArray(attachments) && attachments.some((a) => a && typeof a === 'object' && 'data' in a);
}

function withoutFileContent(attachment) {
  if (!attachment || typeof attachment !== 'object' || !('data' in attachment)) return attachment;
  const copy = Object.assign({}, attachment);
  delete copy.data;
  return copy;
}

/**
 * The record as the search reads it: every member, but without the contents of attached files (the `data` of
 * each attachment of a dispute and of its events), which would make "pdf" or any base-64 fragment match and
 * make each keystroke scan megabytes. Records without files are used as they are, without copying.
 */
function searchableRecord(record) {
  const events = Array.isArray(record.events) ? record.events : null;
  const eventFiles = events !== null && events.some((ev) => ev && hasFileContents(ev.attachments));
  if (!hasFileContents(record.attachments) && !eventFiles) return record;
  const copy = Object.assign({}, record);
  if (Array.isArray(record.attachments)) copy.attachments = record.attachments.map(withoutFileContent);
  if (eventFiles) {
    copy.events = events.map((ev) => (ev && Array.isArray(ev.attachments)
      ? Object.assign({}, ev, { attachments: ev.attachments.map(withoutFileContent) })
      : ev));
  }
  return copy;
}

/** The record's lower-cased JSON text (member names included), which a search text must occur in. */
function recordSearchText(record) {
  return JSON.stringify(searchableRecord(record)).toLowerCase();
}

/**
 * The search texts of the records, kept only across consecutive keystrokes in one search field: any other
 * redraw (a page switch, a save, a pin, a sort, another control) starts afresh, so a record changed anywhere
 * is read again before it is searched.
 */
const searchTexts = { field: null, byRecord: new WeakMap() };
/** The search field whose keystroke is being handled, while its list redraws. */
let typingIn = null;

/** A filter test for the search field: null when the search is empty. */
function searchTest(inputId) {
  if (typingIn !== inputId || searchTexts.field !== inputId) {
    searchTexts.field = typingIn === inputId ? inputId : null;
    searchTexts.byRecord = new WeakMap();
  }
  const needle = fieldText(inputId).toLowerCase();
  if (needle === '') return null;
  const texts = searchTexts.byRecord;
  return (record) => {
    let text = texts.get(record);
    if (text === undefined) {
      text = recordSearchText(record);
      texts.set(record, text);
    }
    return text.includes(needle);
  };
}

/** Redraws a list for a keystroke in its search field. */
function redrawForKeystroke(inputId, redraw) {
  typingIn = inputId;
  try {
    redraw();
  } finally {
    typingIn = null;
  }
}

/* ---- Tag chips ---- */

/** Every distinct tag of the records, in order of first appearance. */
function distinctTags(records) {
  const seen = new Set();
  for (const record of records) {
    if (!Array.isArray(record.tags)) continue;
    for (const tag of record.tags) seen.add(tag);
  }
  return [...seen];
}

function carriesAllTags(record, selected) {
  if (selected.length === 0) return true;
  if (!Array.isArray(record.tags)) return false;
  return selected.every((tag) => record.tags.includes(tag));
}

/**
 * Draws the tag chips of a list and returns the selection to filter with. A selected tag that no record
 * carries any more is dropped, since it would have no chip left to deselect it.
 */
function drawTagFilterChips(containerId, records, selected) {
  const offered = distinctTags(records);
  const kept = selected.filter((tag) => offered.includes(tag));
  const box = document.getElementById(containerId);
  if (box) {
    let html = '';
    for (const tag of offered) {
      html += '<span class="tag tag-flt' + (kept.includes(tag) ? ' on' : '') + '" data-tag="' + esc(tag) + '">'
        + esc(tag) + '</span>';
    }
    box.innerHTML = html;
  }
  return kept;
}

function toggledTag(selected, tag) {
  return selected.includes(tag) ? selected.filter((t) => t !== tag) : selected.concat([tag]);
}

/* ---- Choices rebuilt from the data ---- */

/**
 * Rebuilds a choice as its first entry followed by the distinct non-empty values of a member, sorted; the value
 * chosen stays chosen while it is offered. The options are rebuilt only when the values changed.
 */
function rebuildValueChoice(selectId, firstLabel, records, member) {
  const select = document.getElementById(selectId);
  if (!select) return;
  const values = new Set();
  for (const record of records) {
    const value = record[member];
    if (value !== undefined && value !== null && value !== '') values.add(String(value));
  }
  const sorted = [...values].sort();
  const signature = JSON.stringify(sorted);
  if (select.dataset.values === signature) return;
  const chosen = select.value;
  let html = '<option value="">' + esc(firstLabel) + '</option>';
  for (const value of sorted) html += '<option value="' + esc(value) + '">' + esc(value) + '</option>';
  select.innerHTML = html;
  select.dataset.values = signature;
  select.value = values.has(chosen) ? chosen : '';
}

/* ---- Column sort ---- */

function textSortKey(value) {
  return value === undefined || value === null ? '' : String(value);
}

/** How each sortable column orders its values. */
const SORT_KEYS = {
  ctr: {
    fin: (c) => textSortKey(c.fin) || '9999',
  },
  lit: {
    risque: (l) => num(l.risque),
  },
};

/** Sorts DB[table] in place by the column of sortState; equal values keep their order. */
function applySortInPlace(table) {
  const { col, dir } = sortState[table];
  const list = DB[table];
  if (!col || !Array.isArray(list) || list.length < 2) return;
  const key = (SORT_KEYS[table] && SORT_KEYS[table][col]) || ((record) => textSortKey(record[col]));
  const keyed = list.map((record) => ({ record, key: key(record) }));
  keyed.sort((a, b) => (a.key < b.key ? -dir : a.key > b.key ? dir : 0));
  for (let i = 0; i < keyed.length; i++) list[i] = keyed[i].record;
}

/** A click on a sortable header: the same column reverses, another one sorts ascending; marks follow. */
function onSortHeader(th) {
  const table = th.dataset.table;
  const col = th.dataset.sort;
  const state = sortState[table];
  if (!state || !col) return;
  if (state.col === col) state.dir = -state.dir;
  else {
    state.col = col;
    state.dir = 1;
  }
  // The mark after each header's text (▲ ▼ ⇅) comes from these classes.
  document.querySelectorAll('th.sortable[data-table="' + table + '"]').forEach((header) => {
    header.classList.remove('asc', 'desc');
  });
  th.classList.add(state.dir === 1 ? 'asc' : 'desc');
  if (table === 'ctr') renderCtr();
  else renderLit();
}

/* ---- Pins ---- */

/** The profile's pinned dispute references, in pinning order; unreadable data counts as none. */
function readPins() {
  try {
    const pins = JSON.parse(localStorage.getItem(pfDataKey('qv1-pins')) || '[]');
    return Array.isArray(pins) ? pins : [];
  } catch (err) {
    return [];
  }
}

/** Writes the pins; false when the store refuses the write, which leaves them as they were. */
function writePins(pins) {
  try {
    storeWriteJson(pfDataKey('qv1-pins'), pins);
    return true;
  } catch (err) {
    console.warn('togglePin:', err);
    return false;
  }
}

/** Pins or unpins a dispute reference and updates that row's pin button; false when nothing could be stored. */
function togglePin(ref, button) {
  const pins = readPins();
  const at = pins.indexOf(ref);
  const pinned = at < 0;
  if (pinned) pins.push(ref);
  else pins.splice(at, 1);
  if (!writePins(pins)) return false;
  if (button) {
    button.classList.toggle('pinned', pinned);
    button.title = pinned ? 'Desepingler' : 'Epingler';
  }
  return true;
}

/* ---- Row actions ---- */

const ROW_KINDS = {
  soc: { edit: (i) => editSoc(i), redraw: () => renderSoc() },
  ctr: { edit: (i) => editCtr(i), redraw: () => renderCtr() },
  lit: { edit: (i) => editLit(i), redraw: () => renderLit() },
  cons: { edit: (i) => editCons(i), redraw: () => renderCons() },
};

/** Deletes the record at a position after confirmation; a refused save keeps it. */
function deleteRecordAt(kind, i) {
  const list = DB[kind];
  const position = toPosition(i, list);
  if (position < 0 || !confirm('Supprimer ?')) return;
  const [removed] = list.splice(position, 1);
  // A refused save leaves the record in place: the store may already have put the arrays back from storage.
  if (!persistSucceeded() && DB[kind] === list) list.splice(position, 0, removed);
  ROW_KINDS[kind].redraw();
}

function runRowAction(button) {
  const [verb, kind] = String(button.dataset.act).split('-');
  if (!ROW_KINDS[kind]) return;
  if (verb === 'edit') {
    const position = toPosition(button.dataset.i, DB[kind]);
    if (position >= 0) ROW_KINDS[kind].edit(position);
  } else if (verb === 'del') {
    deleteRecordAt(kind, button.dataset.i);
  } else if (verb === 'pin' && kind === 'lit') {
    if (togglePin(button.dataset.ref, button)) renderLit();
  }
}

const actionBodies = new WeakSet();

/** Binds, once per list body, the click handling of its row buttons; a button click does only its action. */
function attachTableActions(tbodyId) {
  const body = document.getElementById(tbodyId);
  if (!body || actionBodies.has(body)) return;
  actionBodies.add(body);
  body.addEventListener('click', (e) => {
    const button = e.target.closest('[data-act]');
    if (!button || !body.contains(button)) return;
    e.stopPropagation();
    runRowAction(button);
  });
}

/**
 * The action buttons of a row: pin (disputes), edit and delete. Their icons are drawn by the buttons' own
 * classes (`ib-*`), which keeps a long list a third lighter in elements.
 */
function rowActionsCell(kind, i, pin) {
  let html = '<td class="td-actions">';
  if (pin) {
    html += '<button class="btn btn-sm btn-o ib ib-pin pin-btn' + (pin.pinned ? ' pinned' : '') + '" data-act="pin-lit" data-ref="'
      + esc(pin.ref) + '" title="' + (pin.pinned ? 'Desepingler' : 'Epingler') + '"></button>';
  }
  return html + '<button class="btn btn-sm btn-e ib ib-pencil" data-act="edit-' + kind + '" data-i="' + i + '" title="Modifier"></button>'
    + '<button class="btn btn-sm btn-d ib ib-bin" data-act="del-' + kind + '" data-i="' + i + '" title="Supprimer"></button></td>';
}

/* ---- List and card views ---- */

/** Shows the table or the cards of a register and redraws it. */
function switchListView(kind, view) {
  listView[kind] = view;
  const table = document.getElementById(kind + '-tbl-wrap');
  const cards = document.getElementById(kind + '-crd-wrap');
  if (table) table.style.display = view === 'tbl' ? '' : 'none';
  if (cards) cards.style.display = view === 'crd' ? '' : 'none';
  const listButton = document.getElementById(kind + '-v-tbl');
  const cardButton = document.getElementById(kind + '-v-crd');
  if (listButton) listButton.classList.toggle('active', view === 'tbl');
  if (cardButton) cardButton.classList.toggle('active', view === 'crd');
  ROW_KINDS[kind].redraw();
}

/**
 * Places the cards of a register, windowed (35-list-window.js): `items` in display order, `cardHtml(item)` one
 * card's markup. Hidden cards are not built: the switch to the cards redraws the list, so the grid always
 * follows the filters of the moment it is shown.
 */
function placeCards(kind, items, cardHtml, emptyMessage) {
  if (listView[kind] !== 'crd') return;
  const grid = document.getElementById(kind + '-crd-wrap');
  if (grid) placeWindowedCards(grid, items, cardHtml, '<div class="cv-empty">' + emptyMessage + '</div>');
}

/** Opens the detail window of a card's record, once that window exists. */
function openCardDetail(kind, card) {
  const position = toPosition(card.dataset.i, DB[kind]);
  if (position < 0) return;
  if (typeof showDetailModal === 'function') showDetailModal(kind, position);
}
