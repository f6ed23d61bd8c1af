/*
 * Global search: the search page scores the records of the four registers for the typed text, shows them in
 * four groups with the text highlighted, and opens the record of a row; the key F (see the shortcuts) opens it.
 * Shared state: srchFilter, srchQuery, focusedIdx (private to this page); reads DB.
 * Wrapped names: none. Calls openTimeline and loadVue360 by name when they exist.
 */

let srchFilter = 'all';
let srchQuery = '';
let focusedIdx = -1;

const SEARCH_MIN_CHARS = 2;
const SEARCH_ROWS_PER_GROUP = 8;
const SEARCH_OPEN_DELAY_MS = 120;
const SEARCH_FOCUS_DELAY_MS = 50;
const SEARCH_SOON_DAYS = 7;
const SEARCH_DOT = ' · ';

/**
 * A stored value as searched text: a text or a number as its text, a list of texts (tags) as its items joined
 * by commas. A record or a list of records (events, history, checklists, attachments with their file
 * contents, an analysis) is not searched, and neither is anything else.
 */
function searchedValueText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  if (Array.isArray(value) && value.every((v) => typeof v === 'string' || typeof v === 'number')) return value.join(',');
  return '';
}

/** A record's top-level values in stored order, joined by single spaces, in lower case. */
function searchedText(record) {
  return Object.keys(record).map((key) => searchedValueText(record[key])).join(' ').toLowerCase();
}

function searchLower(value) {
  return searchedValueText(value).toLowerCase();
}

/** Main text: the first of titre, obj, nom that is not empty. */
function searchMainText(record) {
  for (const key of ['titre', 'obj', 'nom']) {
    const text = searchLower(record[key]);
    if (text !== '') return text;
  }
  return '';
}

function searchTagsText(record) {
  return Array.isArray(record.tags) ? record.tags.map(searchLower).join(' ') : searchLower(record.tags);
}

/** Occurrences of q in text, counted from the left without overlap. */
function searchOccurrences(text, q) {
  let count = 0;
  for (let at = text.indexOf(q); at >= 0; at = text.indexOf(q, at + q.length)) count += 1;
  return count;
}

/** Relevance of a record for a lower-case query: 0 when its searched text does not hold the query. */
function score(record, q) {
  if (!record || typeof record !== 'object') return 0;
  const text = searchedText(record);
  if (!text.includes(q)) return 0;
  let total = 0;
  if (searchLower(record.ref).includes(q)) total += 10;
  if (searchMainText(record).includes(q)) total += 8;
  if (searchLower(record.stat).includes(q)) total += 4;
  if (searchTagsText(record).includes(q)) total += 5;
  return total + searchOccurrences(text, q);
}

/**
 * The lower-cased text and, for each of its positions, the position in the original text. Lower-casing can
 * change the length of a few letters, so the positions are mapped letter by letter when it does.
 */
function lowerWithPositions(text) {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return { lower, rawAt: null };
  let built = '';
  const rawAt = [];
  let raw = 0;
  for (const ch of text) {
    const lc = ch.toLowerCase();
    for (let i = 0; i < lc.length; i += 1) rawAt.push(raw);
    built += lc;
    raw += ch.length;
  }
  rawAt.push(raw);
  return { lower: built, rawAt };
}

/**
 * The text as markup with every occurrence of q (any case) in a span srch-hl; an empty text gives "—". The
 * text is cut at the occurrences first and each piece is escaped on its own, so neither the text nor the
 * query can make markup, and the query is matched as plain text.
 */
function hl(text, q) {
  const raw = searchedValueText(text);
  if (raw === '') return '—';
  if (!q) return esc(raw);
  const { lower, rawAt } = lowerWithPositions(raw);
  const toRaw = (i) => (rawAt ? rawAt[i] : i);
  let html = '';
  let from = 0;
  for (let at = lower.indexOf(q); at >= 0; at = lower.indexOf(q, at + q.length)) {
    const start = toRaw(at);
    const end = toRaw(at + q.length);
    html += esc(raw.slice(from, start)) + '<span class="srch-hl">' + esc(raw.slice(start, end)) + '</span>';
    from = end;
  }
  return html + esc(raw.slice(from));
}

function searchFieldSet(value) {
  return value !== null && value !== undefined && String(value).trim() !== '';
}

function searchAmountText(value) {
  return esc(fmtNum(num(value))) + ' €';
}

/** The clock mark of a contract ending within 7 days (past ends included), or "". */
function contractEndMark(fin) {
  if (!searchFieldSet(fin)) return '';
  const days = daysFromToday(fin);
  if (days === null || days > SEARCH_SOON_DAYS) return '';
  return '<span class="srch-soon">' + findIcon('clock', 12) + esc(String(days)) + 'j</span>';
}

/* Row contents by kind: {icon, title, sub, meta} as markup, texts escaped. */

function contractRowParts(c, q) {
  let sub = hl(c.type, q);
  if (searchFieldSet(c.partie)) sub += SEARCH_DOT + hl(c.partie, q);
  if (searchFieldSet(c.val)) sub += SEARCH_DOT + searchAmountText(c.val);
  return { icon: '', title: hl(c.ref, q) + '  ' + hl(c.titre, q), sub, meta: sb(c.stat) + contractEndMark(c.fin) };
}

function disputeRowParts(l, q) {
  let sub = hl(l.adv, q);
  if (searchFieldSet(l.jur)) sub += SEARCH_DOT + hl(l.jur, q);
  if (searchFieldSet(l.risque)) sub += SEARCH_DOT + searchAmountText(l.risque);
  const grave = l.niv === 'Critique' || l.niv === 'Eleve';
  return { icon: grave ? findIcon('circle') : '', title: hl(l.ref, q) + '  ' + hl(l.obj, q), sub, meta: rb(l.niv) };
}

function companyRowParts(s, q) {
  let sub = hl(s.forme, q);
  if (searchFieldSet(s.siren)) sub += SEARCH_DOT + 'SIREN: ' + hl(s.siren, q);
  sub += SEARCH_DOT + esc(searchedValueText(s.pays));
  return { icon: findIcon('building'), title: hl(s.nom, q), sub, meta: sb(s.stat) };
}

function consultationRowParts(k, q) {
  let sub = hl(k.dem, q);
  if (searchFieldSet(k.date)) sub += SEARCH_DOT + esc(fmtDate(k.date));
  return { icon: findIcon('bubble'), title: hl(k.ref, q) + '  ' + hl(k.obj, q), sub, meta: sb(k.stat) };
}

/* Opening a result: the record is the one the row shows, looked up again at the click, so a re-sort of the
   registers since the drawing cannot make a row open another record. */

function openContractResult() {
  goPage('contrats');
}

function openDisputeResult(l) {
  goPage('litiges');
  setTimeout(() => {
    const at = DB.lit.indexOf(l);
    if (at >= 0 && typeof openTimeline === 'function') openTimeline(at);
  }, SEARCH_OPEN_DELAY_MS);
}

function openCompanyResult(s) {
  if (typeof loadVue360 === 'function') loadVue360(searchFieldSet(s.ref) ? s.ref : s.nom);
  else goPage('societes');
}

function openConsultationResult() {
  goPage('consultations');
}

const SEARCH_GROUPS = [
  { kind: 'ctr', label: 'Contrats', parts: contractRowParts, open: openContractResult },
  { kind: 'lit', label: 'Litiges', parts: disputeRowParts, open: openDisputeResult },
  { kind: 'soc', label: findIcon('building') + 'Sociétés', parts: companyRowParts, open: openCompanyResult },
  { kind: 'cons', label: findIcon('bubble') + 'Consultations', parts: consultationRowParts, open: openConsultationResult },
];

/** The records of a register that match, highest score first; equal scores keep their order in the register. */
function rankedMatches(records, q) {
  return (Array.isArray(records) ? records : [])
    .map((record) => ({ record, score: score(record, q) }))
    .filter((match) => match.score > 0)
    .sort((a, b) => b.score - a.score);
}

function searchRow(parts, onOpen) {
  const row = document.createElement('div');
  row.className = 'srch-row';
  row.innerHTML = '<div class="srch-row-icon">' + parts.icon + '</div>' +
    '<div class="srch-row-main"><div class="srch-row-title">' + parts.title + '</div>' +
    '<div class="srch-row-sub">' + parts.sub + '</div></div>' +
    '<div class="srch-row-meta">' + parts.meta + '</div>';
  row.addEventListener('click', onOpen);
  return row;
}

/** One group: its head with the count, its first 8 rows and the line telling how many more there are. */
function buildSection(label, kind, results, mapper) {
  const group = SEARCH_GROUPS.find((g) => g.kind === kind);
  const section = document.createElement('div');
  section.className = 'srch-group';
  section.innerHTML = '<div class="srch-group-head"><span class="srch-group-label">' + label + '</span>' +
    '<span class="srch-group-count">' + results.length + '</span></div>';
  const wrap = document.createElement('div');
  wrap.className = 'srch-wrap';
  results.slice(0, SEARCH_ROWS_PER_GROUP).forEach(({ record }) => {
    wrap.appendChild(searchRow(mapper(record, srchQuery), () => group.open(record)));
  });
  if (results.length > SEARCH_ROWS_PER_GROUP) {
    const more = document.createElement('div');
    more.className = 'srch-more';
    more.textContent = '+' + (results.length - SEARCH_ROWS_PER_GROUP) + ' autres résultats — affinez votre recherche';
    wrap.appendChild(more);
  }
  section.appendChild(wrap);
  return section;
}

const SEARCH_HINT_HTML =
  '<div class="srch-empty"><div>Saisissez au moins 2 caractères…</div>' +
  '<div class="srch-empty-tip">Astuce : appuyez sur <kbd>F</kbd> depuis n\'importe quelle page pour lancer une recherche</div></div>';

function searchNoResultHtml(query) {
  return '<div class="srch-empty">' + findIcon('magnifier', 28) +
    '<div>Aucun résultat pour « <b>' + esc(query) + '</b> »</div>' +
    '<div class="srch-empty-tip">Essayez une référence, un nom ou un tag</div></div>';
}

function searchSummaryHtml(total, query) {
  return '<div class="srch-summary"><span>' + total + ' résultat' + (total > 1 ? 's' : '') +
    ' pour « <b class="srch-q">' + esc(query) + '</b> »</span>' +
    '<span class="srch-keys">↑↓ naviguer\u00a0·\u00a0Entrée ouvrir\u00a0·\u00a0Echap effacer</span></div>';
}

function renderSearch() {
  const out = document.getElementById('search-out');
  focusedIdx = -1;
  if (srchQuery.length < SEARCH_MIN_CHARS) {
    out.innerHTML = SEARCH_HINT_HTML;
    return;
  }
  const shown = SEARCH_GROUPS
    .filter((group) => srchFilter === 'all' || srchFilter === group.kind)
    .map((group) => ({ group, results: rankedMatches(DB[group.kind], srchQuery) }))
    .filter(({ results }) => results.length > 0);
  if (shown.length === 0) {
    out.innerHTML = searchNoResultHtml(srchQuery);
    return;
  }
  const total = shown.reduce((sum, { results }) => sum + results.length, 0);
  out.innerHTML = searchSummaryHtml(total, srchQuery);
  shown.forEach(({ group, results }) => out.appendChild(buildSection(group.label, group.kind, results, group.parts)));
}

/* ---- Keyboard in the search field ---- */

function searchRows() {
  return Array.from(document.querySelectorAll('#search-out .srch-row'));
}

function moveSearchFocus(step) {
  const rows = searchRows();
  if (rows.length === 0) return;
  focusedIdx = focusedIdx < 0 ? 0 : Math.min(rows.length - 1, Math.max(0, focusedIdx + step));
  rows.forEach((row, i) => row.classList.toggle('focused', i === focusedIdx));
  rows[focusedIdx].scrollIntoView({ block: 'nearest' });
}

function onSearchFieldKey(e) {
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    moveSearchFocus(e.key === 'ArrowDown' ? 1 : -1);
  } else if (e.key === 'Enter') {
    const row = focusedIdx >= 0 ? searchRows()[focusedIdx] : null;
    if (row) row.click();
  } else if (e.key === 'Escape') {
    e.currentTarget.value = '';
    srchQuery = '';
    renderSearch();
  }
}

/** The key F: the search page, with the caret in its field a moment later. */
function openSearchFromKey() {
  goPage('recherche');
  setTimeout(() => document.getElementById('search-global').focus(), SEARCH_FOCUS_DELAY_MS);
}

const searchGlobalField = document.getElementById('search-global');
searchGlobalField.addEventListener('input', () => {
  srchQuery = searchGlobalField.value.trim().toLowerCase();
  focusedIdx = -1;
  renderSearch();
});
searchGlobalField.addEventListener('keydown', onSearchFieldKey);
document.getElementById('srch-filters').addEventListener('click', (e) => {
  const button = e.target.closest('.srch-filter');
  if (!button) return;
  srchFilter = button.dataset.f;
  document.querySelectorAll('#srch-filters .srch-filter').forEach((b) => b.classList.toggle('active', b === button));
  focusedIdx = -1;
  renderSearch();
});
