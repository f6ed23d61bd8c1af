/*
 * Record registers: the company list (page-societes) and its cards.
 * Shared state: socTagFilter, listView (30-lists-common.js); reads DB.soc, DB.ctr, DB.lit. Wrapped names: none.
 * Defines renderSoc (base function; later layers may rebind it).
 */

function orDash(value) {
  return value === undefined || value === null || value === '' ? '–' : esc(value);
}

/** The companies that the search, the three choices and the tag chips let through, with their positions. */
function filteredCompanies() {
  const search = searchTest('search-soc');
  const forme = fieldText('filter-soc-forme');
  const stat = fieldText('filter-soc-stat');
  const pays = fieldText('filter-soc-pays');
  const shown = [];
  DB.soc.forEach((s, i) => {
    if (forme && s.forme !== forme) return;
    if (stat && s.stat !== stat) return;
    if (pays && s.pays !== pays) return;
    if (!carriesAllTags(s, socTagFilter)) return;
    if (search && !search(s)) return;
    shown.push({ record: s, i });
  });
  return shown;
}

function companyRow(s, i) {
  return '<tr class="clickable-row" data-act-row="soc" data-i="' + i + '">'
    + '<td><strong>' + esc(s.nom) + '</strong></td>'
    + '<td>' + esc(s.forme) + '</td>'
    + '<td>' + orDash(s.siren) + '</td>'
    + '<td>' + esc(s.pays) + '</td>'
    + '<td>' + renderTagBadges(s.tags) + '</td>'
    + '<td>' + sb(s.stat) + '</td>'
    + rowActionsCell('soc', i, null)
    + '</tr>';
}

/** How many records of a list hold each value of a member. */
function countBy(records, member) {
  const counts = new Map();
  for (const record of records) {
    const value = record[member];
    counts.set(value, (counts.get(value) || 0) + 1);
  }
  return counts;
}

/** The markup of one company card; the contract and dispute counts come from countBy maps made once a redraw. */
function companyCard(s, i, contractsBySoc, disputesByAdv) {
  const contracts = (contractsBySoc.get(s.nom) || 0) + (s.ref !== s.nom ? contractsBySoc.get(s.ref) || 0 : 0);
  const disputes = disputesByAdv.get(s.nom) || 0;
  return '<div class="cv-card" data-i="' + i + '">'
      + '<div class="cv-head"><i class="ri ri-building"></i><span class="cv-title">' + esc(s.nom) + '</span></div>'
      + '<div class="cv-line">' + esc(s.forme) + ' — ' + esc(s.pays) + '</div>'
      + '<div class="cv-line">SIREN: ' + orDash(s.siren) + '</div>'
      + (s.capital !== undefined && s.capital !== null && s.capital !== ''
        ? '<div class="cv-line">Capital: ' + fmtNum(num(s.capital)) + ' €</div>' : '')
      + '<div class="cv-foot">' + renderTagBadges(s.tags)
      + '<span class="cv-counts"><span class="cv-count" title="Contrats"><i class="ri ri-doc"></i>' + contracts + '</span>'
      + '<span class="cv-count" title="Litiges"><i class="ri ri-warn"></i>' + disputes + '</span></span></div>'
      + '<div class="cv-stat">' + sb(s.stat) + '</div>'
      + '</div>';
}

function placeCompanyCards(shown) {
  if (listView.soc !== 'crd') return;
  const contractsBySoc = countBy(DB.ctr, 'soc');
  const disputesByAdv = countBy(DB.lit, 'adv');
  placeCards('soc', shown, ({ record, i }) => companyCard(record, i, contractsBySoc, disputesByAdv), 'Aucune société trouvée');
}

function renderSoc() {
  rebuildValueChoice('filter-soc-pays', 'Tous les pays', DB.soc, 'pays');
  socTagFilter = drawTagFilterChips('tag-filters-soc', DB.soc, socTagFilter);
  const shown = filteredCompanies();
  const body = document.getElementById('list-soc');
  if (body) placeWindowedRows(body, shown, ({ record, i }) => companyRow(record, i), 7, emptyRow(7, 'Aucune société trouvée'));
  placeCompanyCards(shown);
}
