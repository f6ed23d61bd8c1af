/*
 * Record registers: the consultation list (page-consultations), in array order, without search, filter or sort.
 * Shared state: none of its own; reads DB.cons. Wrapped names: none.
 * Defines renderCons (base function; later layers may rebind it).
 */

function consultationRow(k, i) {
  return '<tr>'
    + '<td>' + esc(k.ref) + '</td>'
    + '<td>' + esc(k.obj) + '</td>'
    + '<td>' + esc(k.dem) + '</td>'
    + '<td>' + pb(k.pri) + '</td>'
    + '<td>' + renderTagBadges(k.tags) + '</td>'
    + '<td>' + esc(fmtDate(k.date)) + '</td>'
    + '<td>' + sb(k.stat) + '</td>'
    + rowActionsCell('cons', i, null)
    + '</tr>';
}

function renderCons() {
  const body = document.getElementById('list-cons');
  if (!body) return;
  const items = DB.cons.map((record, i) => ({ record, i }));
  placeWindowedRows(body, items, ({ record, i }) => consultationRow(record, i), 8, emptyRow(8, 'Aucune consultation'));
}
