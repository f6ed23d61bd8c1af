/*
 * Company 360° page: one company's contracts, disputes and consultations, matched by text, with four figures
 * and links to each contract's form and each dispute's page.
 * Shared state: v360Company (the company chosen, as the record itself, or null); reads DB.
 * Wrapped names: goPage (a layer that fills the company selector as soon as the page is shown).
 * Page renderer: renderV360Sel.
 */

const V360_LOAD_DELAY_MS = 80;
const V360_PICK = '-- Choisir --';

// The company chosen stays chosen across visits and redraws: every filling of the selector selects it again
// and draws its view from the present data, so the page switch's own later renderer cannot take it away.
let v360Company = null;

function v360Text(value) {
  return value === null || value === undefined ? '' : String(value);
}

/** Fills the selector from DB.soc; the company chosen, while it still exists, stays selected and is redrawn. */
function renderV360Sel() {
  const sel = document.getElementById('v360-sel');
  if (!sel) return;
  const options = [new Option(V360_PICK, '')];
  (DB.soc || []).forEach((s, i) => options.push(new Option(v360Text(s.nom), String(i))));
  sel.replaceChildren(...options);
  const position = v360Company ? (DB.soc || []).indexOf(v360Company) : -1;
  if (position < 0) {
    v360Company = null;
    sel.value = '';
    return;
  }
  sel.value = String(position);
  renderV360(position);
}

/** The records linked to a company by its name, each register in array order. */
function v360Matches(company) {
  const name = v360Text(company.nom);
  if (!name) return { ctrs: [], lits: [], cons: [] };
  const lower = name.toLowerCase();
  const tagged = (rec) => Array.isArray(rec.tags) && rec.tags.some((t) => t === name);
  return {
    ctrs: (DB.ctr || []).filter((c) => v360Text(c.partie) === name || tagged(c)),
    lits: (DB.lit || []).filter((l) => v360Text(l.adv).toLowerCase() === lower || tagged(l)),
    cons: (DB.cons || []).filter((k) => v360Text(k.dem).toLowerCase().includes(lower)),
  };
}

/** Draws the view of the company at that position in DB.soc; nothing when there is none. */
function renderV360(position) {
  const company = (DB.soc || [])[position];
  const content = document.getElementById('v360-content');
  if (!company || !content) return;
  const { ctrs, lits, cons } = v360Matches(company);
  const risk = lits.reduce((sum, l) => sum + num(l.risque), 0);
  const figures = [
    [ctrs.length, 'Contrats', 'v360-info'], [lits.length, 'Litiges', 'v360-danger'],
    [cons.length, 'Consultations', 'v360-warning'], [fmtNum(risk) + ' EUR', 'Risque total', 'v360-gold'],
  ];
  content.innerHTML = '<div class="v360-kpis">' + figures.map(([value, caption, tone]) =>
    '<div class="kpi-card"><div class="kpi-val ' + tone + '">' + esc(value) + '</div><div class="kpi-lbl">' + caption +
    '</div></div>').join('') + '</div>' +
    v360Section('Contrats', ctrs, (c) => v360Row(c.ref, c.titre, c.stat,
      { attr: 'data-ctr-i', index: DB.ctr.indexOf(c), text: 'Voir' }), 'Aucun contrat lie a cette societe.') +
    v360Section('Litiges', lits, (l) => v360Row(l.ref, l.obj, l.stat,
      { attr: 'data-lit-i', index: DB.lit.indexOf(l), text: 'Timeline' }), 'Aucun litige lie a cette societe.') +
    v360Section('Consultations', cons, (k) => v360Row(null, k.obj, k.stat, null), 'Aucune consultation liee.');
  bindV360Links(content, ctrs, lits);
}

function v360Section(title, records, row, none) {
  return '<div class="v360-section"><div class="v360-head">' + title + ' (' + records.length + ')</div>' +
    '<div class="v360-body">' + (records.length ? records.map(row).join('') : '<p class="v360-none">' + none + '</p>') +
    '</div></div>';
}

/** A row: reference (when not null) and text at left, status and link ({attr, index, text} or null) at right. */
function v360Row(ref, text, stat, link) {
  return '<div class="v360-row"><div class="v360-left">' +
    (ref === null ? '' : '<span class="v360-ref">' + esc(ref) + '</span>') +
    '<span class="v360-text">' + esc(text) + '</span></div><div class="v360-right"><span class="v360-stat">' +
    esc(stat) + '</span>' + (link ? '<a href="#" class="v360-lnk" ' + link.attr + '="' + link.index + '">' + link.text + '</a>' : '') + '</div></div>';
}

/** The links of this view, bound to their records: "Voir" opens the contract's form, "Timeline" the dispute's page. */
function bindV360Links(content, ctrs, lits) {
  content.querySelectorAll('[data-ctr-i]').forEach((link, k) => link.addEventListener('click', (e) => {
    e.preventDefault();
    const index = DB.ctr.indexOf(ctrs[k]);
    if (index < 0) return;
    goPage('contrats');
    if (typeof editCtr === 'function') editCtr(index);
  }));
  content.querySelectorAll('[data-lit-i]').forEach((link, k) => link.addEventListener('click', (e) => {
    e.preventDefault();
    const index = DB.lit.indexOf(lits[k]);
    if (index < 0) return;
    goPage('litiges');
    if (typeof openTimeline === 'function') openTimeline(index);
  }));
}

/**
 * Shows the page, then, once the page has filled its selector, the company whose reference (or, failing that,
 * name) is given. With no such company the page shows with nothing selected.
 */
function loadVue360(ref) {
  goPage('vue360');
  setTimeout(() => {
    const socs = DB.soc || [];
    let position = socs.findIndex((s) => s.ref === ref);
    if (position < 0) position = socs.findIndex((s) => s.nom === ref);
    const sel = document.getElementById('v360-sel');
    v360Company = position >= 0 ? socs[position] : null;
    if (sel) sel.value = position >= 0 ? String(position) : '';
    if (position >= 0) renderV360(position);
  }, V360_LOAD_DELAY_MS);
}

function attachV360Selector() {
  const sel = document.getElementById('v360-sel');
  if (!sel) return;
  sel.addEventListener('change', () => {
    const content = document.getElementById('v360-content');
    const company = sel.value === '' ? null : (DB.soc || [])[Number(sel.value)];
    v360Company = company || null;
    if (company) renderV360(Number(sel.value));
    else if (content) content.innerHTML = '<p class="v360-empty">Selectionnez une societe.</p>';
  });
}

// The selector is filled as soon as the page is shown, before the page switch's own renderer runs.
const goPageBeforeV360 = goPage;
goPage = function (name) {
  goPageBeforeV360(name);
  if (name === 'vue360') renderV360Sel();
};
