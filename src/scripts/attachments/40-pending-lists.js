/*
 * PDF attachments: the files waiting in the event form (_tePjTemp) and in the event editor (_evmPjTemp)
 * until that form is saved, and their two lists.
 * Shared state: _tePjTemp, _evmPjTemp (copies of attachment records; emptied by the form's clearing and
 * replaced at each opening of the editor).
 */

let _tePjTemp = [];
let _evmPjTemp = [];

function pendingRowMarkup(a, pos, posAttr) {
  const name = esc(a.name);
  return `<div class="evm-attach-item">${pjIcon('doc', 'pj-red')}`
    + `<span class="att-name" title="${name}">${name}</span>`
    + `<span class="att-size">${esc(fmtFileSize(Number(a.size) || 0))}</span>`
    + `<button class="att-rm" type="button" title="Retirer" ${posAttr}="${pos}">×</button></div>`;
}

function renderPendingList(listId, records, posAttr) {
  const el = document.getElementById(listId);
  if (el) el.innerHTML = records.map((a, pos) => pendingRowMarkup(a, pos, posAttr)).join('');
}

function renderEvmPjList() {
  renderPendingList('evm-pj-list', _evmPjTemp, 'data-evm-pj-i');
}

function renderTePjList() {
  renderPendingList('te-pj-list', _tePjTemp, 'data-te-pj-i');
}

/** The position a remove button carries, when it designates a file of the list. */
function pendingPosition(e, key, list) {
  const button = e.target.closest('.att-rm');
  const pos = button ? Number(button.dataset[key]) : -1;
  return Number.isInteger(pos) && pos >= 0 && pos < list.length ? pos : -1;
}

function onEvmPjListClick(e) {
  const pos = pendingPosition(e, 'evmPjI', _evmPjTemp);
  if (pos < 0) return;
  _evmPjTemp.splice(pos, 1);
  renderEvmPjList();
}

function onTePjListClick(e) {
  const pos = pendingPosition(e, 'tePjI', _tePjTemp);
  if (pos < 0) return;
  _tePjTemp.splice(pos, 1);
  renderTePjList();
}

/** The editor's files that its event does not hold yet: what a save of the editor adds to storage. */
function evmPjNotStored() {
  const stored = _evModalEv && Array.isArray(_evModalEv.attachments) ? _evModalEv.attachments : [];
  const ids = new Set(stored.map((a) => a && a.id));
  return _evmPjTemp.filter((a) => !ids.has(a.id));
}
