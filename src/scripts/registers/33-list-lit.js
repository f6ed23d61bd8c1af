/*
 * Record registers: the dispute list (page-litiges) with its advanced filter and pins, and its cards.
 * Shared state: sortState, litTagFilter, listView, advLogic (30-lists-common.js); sorts DB.lit in place; reads
 * the pins. Wrapped names: none. Defines renderLit (base function; later layers may rebind it) and _popJur.
 */

/** Refills the advanced court choice: "Toutes", then the distinct courts of the disputes, sorted. */
function _popJur() {
  rebuildValueChoice('fadv-lit-jur', 'Toutes', DB.lit, 'jur');
}

/**
 * The advanced filter: the court, the level and the two dates each give a condition when set (the dates none
 * for a dispute without an opening date); "ET" needs every condition, "OU" one; no condition lets it through.
 */
function disputeAdvancedTest() {
  const jur = fieldText('fadv-lit-jur');
  const niv = fieldText('fadv-lit-niv2');
  const from = fieldText('fadv-lit-from');
  const to = fieldText('fadv-lit-to');
  if (!jur && !niv && !from && !to) return null;
  const any = advLogic.lit === 'OU';
  return (l) => {
    const results = [];
    if (jur) results.push(l.jur === jur);
    if (niv) results.push(l.niv === niv);
    if (isSet(l.date)) {
      const opened = String(l.date);
      if (from) results.push(opened >= from);
      if (to) results.push(opened <= to);
    }
    if (results.length === 0) return true;
    return any ? results.some(Boolean) : results.every(Boolean);
  };
}

/** The disputes that every filter lets through, in array order, with their positions. */
function filteredDisputes() {
  const search = searchTest('search-lit');
  const stat = fieldText('filter-lit-stat');
  const niv = fieldText('filter-lit-niv');
  const advanced = disputeAdvancedTest();
  const shown = [];
  DB.lit.forEach((l, i) => {
    if (stat && l.stat !== stat) return;
    if (niv && l.niv !== niv) return;
    if (!carriesAllTags(l, litTagFilter)) return;
    if (advanced && !advanced(l)) return;
    if (search && !search(l)) return;
    shown.push({ record: l, i });
  });
  return shown;
}

function disputeRow(l, i, pinned) {
  return '<tr class="clickable-row" data-act-row="lit" data-i="' + i + '">'
    + '<td>' + esc(l.ref) + (pinned ? '<i class="ri ri-pin pin-mark" title="Epingle"></i>' : '') + '</td>'
    + '<td>' + esc(l.obj) + (isSet(l.aud) ? jxBadge(l.aud) : '') + '</td>'
    + '<td>' + esc(l.adv) + '</td>'
    + '<td>' + orDash(l.jur) + '</td>'
    + '<td>' + (isSet(l.ctr) ? '<span class="lnk">' + esc(l.ctr) + '</span>' : '–') + '</td>'
    + '<td>' + renderTagBadges(l.tags) + '</td>'
    + '<td>' + rb(l.niv) + '</td>'
    + '<td>' + sb(l.stat) + '</td>'
    + rowActionsCell('lit', i, { ref: l.ref, pinned })
    + '</tr>';
}

function disputeCard(l, i) {
  return '<div class="cv-card" data-i="' + i + '">'
      + '<div class="cv-head"><span class="cv-title">' + esc(l.obj) + '</span>' + rb(l.niv) + '</div>'
      + '<div class="cv-line"><i class="ri ri-scales"></i>' + orDash(l.adv) + '</div>'
      + '<div class="cv-line"><i class="ri ri-mappin"></i>' + orDash(l.jur) + '</div>'
      + '<div class="cv-line">' + esc(fmtDate(l.date)) + '</div>'
      + (isSet(l.risque) ? '<div class="cv-line cv-risk"><i class="ri ri-warn"></i>' + fmtNum(num(l.risque)) + ' €</div>' : '')
      + '<div class="cv-foot">' + renderTagBadges(l.tags) + '<span class="ref-code">' + esc(l.ref) + '</span></div>'
      + '</div>';
}

function renderLit() {
  _popJur();
  applySortInPlace('lit');
  litTagFilter = drawTagFilterChips('tag-filters-lit', DB.lit, litTagFilter);
  const shown = filteredDisputes();
  const body = document.getElementById('list-lit');
  if (body) {
    const pins = new Set(readPins());
    const pinned = [];
    const others = [];
    for (const { record, i } of shown) {
      if (pins.has(record.ref)) pinned.push({ record, i, pinned: true });
      else others.push({ record, i, pinned: false });
    }
    placeWindowedRows(body, pinned.concat(others), (row) => disputeRow(row.record, row.i, row.pinned), 9, emptyRow(9, 'Aucun litige'));
  }
  placeCards('lit', shown, ({ record, i }) => disputeCard(record, i), 'Aucun litige.');
}
