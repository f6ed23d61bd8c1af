/*
 * Record registers: the wiring of the list pages' controls, once at script run — search fields, choices, tag
 * chips, advanced filters, sortable headers, the list/card switches, card clicks and the row buttons.
 * Shared state: socTagFilter, ctrTagFilter, litTagFilter, advLogic (30-lists-common.js). Wrapped names: none.
 * Redraws go through the names renderSoc, renderCtr, renderLit, so later layers are reached.
 */

const LIST_REDRAW = { soc: () => renderSoc(), ctr: () => renderCtr(), lit: () => renderLit() };

function onElement(id, type, handler) {
  const el = document.getElementById(id);
  if (el) el.addEventListener(type, handler);
}

function clearFields(ids) {
  for (const id of ids) {
    const el = document.getElementById(id);
    if (el) el.value = '';
  }
}

function setAdvLogic(kind, logic) {
  advLogic[kind] = logic;
  const button = document.getElementById('fadv-' + kind + '-logic');
  if (button) button.textContent = logic;
}

// Every control redraws its list at once; the search fields at every keystroke.
for (const [kind, ids] of Object.entries({
  soc: ['search-soc', 'filter-soc-forme', 'filter-soc-stat', 'filter-soc-pays'],
  ctr: ['search-ctr', 'filter-ctr-stat', 'filter-ctr-type', 'fadv-ctr-from', 'fadv-ctr-to'],
  lit: ['search-lit', 'filter-lit-stat', 'filter-lit-niv', 'fadv-lit-jur', 'fadv-lit-niv2', 'fadv-lit-from', 'fadv-lit-to'],
})) {
  for (const id of ids) {
    const el = document.getElementById(id);
    if (!el) continue;
    if (id.startsWith('search-')) el.addEventListener('input', () => redrawForKeystroke(id, LIST_REDRAW[kind]));
    else el.addEventListener(el.tagName === 'SELECT' ? 'change' : 'input', LIST_REDRAW[kind]);
  }
}

// Tag chips: a click selects or deselects the chip.
for (const [kind, boxId] of [['soc', 'tag-filters-soc'], ['ctr', 'tag-filters-ctr'], ['lit', 'tag-filters-lit']]) {
  onElement(boxId, 'click', (e) => {
    const chip = e.target.closest('.tag-flt');
    if (!chip) return;
    const tag = chip.dataset.tag;
    if (kind === 'soc') socTagFilter = toggledTag(socTagFilter, tag);
    else if (kind === 'ctr') ctrTagFilter = toggledTag(ctrTagFilter, tag);
    else litTagFilter = toggledTag(litTagFilter, tag);
    LIST_REDRAW[kind]();
  });
}

onElement('fadv-soc-reset', 'click', () => {
  clearFields(['search-soc', 'filter-soc-forme', 'filter-soc-stat', 'filter-soc-pays']);
  socTagFilter = [];
  renderSoc();
});

for (const kind of ['ctr', 'lit']) {
  onElement('fadv-' + kind + '-logic', 'click', () => {
    setAdvLogic(kind, advLogic[kind] === 'ET' ? 'OU' : 'ET');
    LIST_REDRAW[kind]();
  });
}
onElement('fadv-ctr-reset', 'click', () => {
  clearFields(['fadv-ctr-from', 'fadv-ctr-to']);
  setAdvLogic('ctr', 'ET');
  renderCtr();
});
onElement('fadv-lit-reset', 'click', () => {
  clearFields(['fadv-lit-jur', 'fadv-lit-niv2', 'fadv-lit-from', 'fadv-lit-to']);
  setAdvLogic('lit', 'ET');
  renderLit();
});

// Sortable headers of the contract and dispute tables.
document.querySelectorAll('th.sortable[data-table]').forEach((th) => {
  th.addEventListener('click', () => onSortHeader(th));
});

// List/card switches and card clicks.
for (const kind of ['soc', 'ctr', 'lit']) {
  onElement(kind + '-v-tbl', 'click', () => switchListView(kind, 'tbl'));
  onElement(kind + '-v-crd', 'click', () => switchListView(kind, 'crd'));
  onElement(kind + '-crd-wrap', 'click', (e) => {
    const card = e.target.closest('.cv-card');
    if (card) openCardDetail(kind, card);
  });
}

for (const tbodyId of ['list-soc', 'list-ctr', 'list-lit', 'list-cons']) attachTableActions(tbodyId);
