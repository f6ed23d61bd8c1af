/*
 * Record registers: the contract list (page-contrats) and its cards.
 * Shared state: sortState, ctrTagFilter, listView, advLogic (30-lists-common.js); sorts DB.ctr in place; reads
 * DB.lit. Wrapped names: none. Defines renderCtr (base function; later layers may rebind it).
 */

function isSet(value) {
  return value !== undefined && value !== null && value !== '';
}

/**
 * The period filter of the contracts bounds their start date `debut`, as the dispute period bounds the opening
 * date: "Du" and "Au" each give a condition, a contract without a start gets none, and "ET"/"OU" combines them.
 */
function contractPeriodTest() {
  const from = fieldText('fadv-ctr-from');
  const to = fieldText('fadv-ctr-to');
  if (!from && !to) return null;
  const any = advLogic.ctr === 'OU';
  return (c) => {
    if (!isSet(c.debut)) return true;
    const start = String(c.debut);
    const results = [];
    if (from) results.push(start >= from);
    if (to) results.push(start <= to);
    return any ? results.some(Boolean) : results.every(Boolean);
  };
}

function filteredContracts() {
  const search = searchTest('search-ctr');
  const stat = fieldText('filter-ctr-stat');
  const type = fieldText('filter-ctr-type');
  const period = contractPeriodTest();
  const shown = [];
  DB.ctr.forEach((c, i) => {
    if (stat && c.stat !== stat) return;
    if (type && c.type !== type) return;
    if (!carriesAllTags(c, ctrTagFilter)) return;
    if (period && !period(c)) return;
    if (search && !search(c)) return;
    shown.push({ record: c, i });
  });
  return shown;
}

/** The references of the disputes that name each contract reference, in DB.lit order. */
function disputesByContract() {
  const byRef = new Map();
  for (const l of DB.lit) {
    if (!isSet(l.ctr)) continue;
    const refs = byRef.get(l.ctr);
    if (refs) refs.push(l.ref);
    else byRef.set(l.ctr, [l.ref]);
  }
  return byRef;
}

function linkedDisputesCell(refs) {
  if (!refs) return '–';
  return refs.map((ref) => '<span class="lnk"><i class="ri ri-warn"></i>' + esc(ref) + '</span>').join(' ');
}

function contractRow(c, i, linked) {
  return '<tr class="clickable-row" data-act-row="ctr" data-i="' + i + '">'
    + '<td><span class="ref-code">' + esc(c.ref) + '</span></td>'
    + '<td><strong>' + esc(c.titre) + '</strong></td>'
    + '<td>' + esc(c.type) + '</td>'
    + '<td>' + esc(c.partie) + '</td>'
    + '<td>' + esc(fmtDate(c.fin)) + jxBadge(c.fin) + '</td>'
    + '<td>' + renderTagBadges(c.tags) + '</td>'
    + '<td>' + linkedDisputesCell(linked.get(c.ref)) + '</td>'
    + '<td>' + sb(c.stat) + '</td>'
    + rowActionsCell('ctr', i, null)
    + '</tr>';
}

function contractCard(c, i) {
  return '<div class="cv-card" data-i="' + i + '">'
      + '<div class="cv-head"><span class="ref-code">' + esc(c.ref) + '</span><span class="cv-title">' + esc(c.titre)
      + '</span></div>'
      + '<div class="cv-line">' + esc(c.type) + '</div>'
      + '<div class="cv-line"><i class="ri ri-building"></i>' + orDash(c.partie) + '</div>'
      + '<div class="cv-line">' + esc(fmtDate(c.debut)) + ' → ' + esc(fmtDate(c.fin)) + jxBadge(c.fin) + '</div>'
      + (isSet(c.val) ? '<div class="cv-line"><strong><i class="ri ri-money"></i>' + fmtNum(num(c.val)) + ' €</strong></div>' : '')
      + '<div class="cv-foot">' + renderTagBadges(c.tags) + sb(c.stat) + '</div>'
      + '</div>';
}

function renderCtr() {
  applySortInPlace('ctr');
  ctrTagFilter = drawTagFilterChips('tag-filters-ctr', DB.ctr, ctrTagFilter);
  const shown = filteredContracts();
  const body = document.getElementById('list-ctr');
  if (body) {
    const linked = disputesByContract();
    placeWindowedRows(body, shown, ({ record, i }) => contractRow(record, i, linked), 9, emptyRow(9, 'Aucun contrat'));
  }
  placeCards('ctr', shown, ({ record, i }) => contractCard(record, i), 'Aucun contrat.');
}
