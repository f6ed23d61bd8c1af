/*
 * Command palette: a floating box (Ctrl+K) listing pages, disputes, contracts and companies that match the
 * typed text; the arrow keys choose, Enter or a click runs the item.
 * Shared state: cmdSelIdx (the selected item), cmdShownItems (the items drawn, null when none); reads DB.
 * Base function wrapped by a later layer: buildCmdItems (four more pages). Calls openTimeline and editCtr by
 * name when they exist.
 */

let cmdSelIdx = 0;
let cmdShownItems = null;

const CMD_MAX_ITEMS = 10;
const CMD_PAGE_BG = 'rgba(201,168,76,.15)';
const CMD_DISPUTE_BG = 'rgba(252,129,129,.1)';
const CMD_CONTRACT_BG = 'rgba(99,179,237,.1)';
const CMD_COMPANY_BG = 'rgba(72,187,120,.1)';

const CMD_PAGES = [
  { title: 'Dashboard', sub: 'Vue generale', page: 'dashboard', icon: findIcon('barChart') },
  { title: 'Societes', sub: 'Entites juridiques', page: 'societes', icon: findIcon('building') },
  { title: 'Contrats', sub: 'Suivi des contrats', page: 'contrats', icon: '' },
  { title: 'Litiges', sub: 'Litiges en cours', page: 'litiges', icon: findIcon('warning') },
  { title: 'Calendrier', sub: 'Echeances', page: 'calendrier', icon: '' },
  { title: 'Statistiques', sub: 'Analyses', page: 'stats', icon: findIcon('trendUp') },
  { title: 'Kanban', sub: 'Vue Kanban litiges', page: 'kanban', icon: findIcon('folder') },
  { title: 'Vue 360', sub: 'Dossier client', page: 'vue360', icon: findIcon('magnifier') },
  { title: 'Consultations', sub: 'Demandes de conseil', page: 'consultations', icon: findIcon('bubble') },
  { title: 'Recherche', sub: 'Recherche globale', page: 'recherche', icon: findIcon('magnifier') },
  { title: 'Donnees', sub: 'Export et import', page: 'donnees', icon: findIcon('floppy') },
];

/** A test of "q is contained in one of the texts", case-insensitive; an empty q lets everything through. */
function cmdMatcher(q) {
  const needle = findingText(q).toLowerCase();
  return (...texts) => texts.some((t) => findingText(t).toLowerCase().includes(needle));
}

function cmdPageItem(p) {
  return { icon: p.icon, title: p.title, sub: p.sub, bg: CMD_PAGE_BG, action: () => goPage(p.page) };
}

/* Records are taken by identity: their position is looked up when the item runs. */

function openDisputeFromPalette(l) {
  goPage('litiges');
  const at = DB.lit.indexOf(l);
  if (at >= 0 && typeof openTimeline === 'function') openTimeline(at);
}

function openContractFromPalette(c) {
  goPage('contrats');
  const at = DB.ctr.indexOf(c);
  if (at >= 0 && typeof editCtr === 'function') editCtr(at);
}

/** The items for the text q: matching pages, then disputes, contracts and companies, the first 10 in all. */
function buildCmdItems(q) {
  const matches = cmdMatcher(q);
  const items = CMD_PAGES.filter((p) => matches(p.title, p.sub)).map(cmdPageItem);
  const add = (records, test, item) => {
    for (const record of Array.isArray(records) ? records : []) {
      if (items.length >= CMD_MAX_ITEMS) return;
      if (findingIsRecord(record) && test(record)) items.push(item(record));
    }
  };
  add(DB.lit, (l) => matches(l.obj, l.ref, l.adv), (l) => ({
    icon: '', title: findingText(l.ref) + ' — ' + findingText(l.obj), sub: findingText(l.adv) + ' | ' + findingText(l.stat),
    bg: CMD_DISPUTE_BG, action: () => openDisputeFromPalette(l),
  }));
  add(DB.ctr, (c) => matches(c.titre, c.ref), (c) => ({
    icon: '', title: findingText(c.ref) + ' — ' + findingText(c.titre), sub: findingText(c.type) + ' | ' + findingText(c.stat),
    bg: CMD_CONTRACT_BG, action: () => openContractFromPalette(c),
  }));
  add(DB.soc, (s) => matches(s.nom), (s) => ({
    icon: findIcon('building'), title: findingText(s.nom), sub: findingText(s.forme) + ' | ' + findingText(s.pays),
    bg: CMD_COMPANY_BG, action: () => goPage('societes'),
  }));
  return items.slice(0, CMD_MAX_ITEMS);
}

function cmdItemHtml(item, i) {
  return '<div class="cmd-item' + (i === 0 ? ' selected' : '') + '" data-cmd-i="' + i + '">' +
    '<div class="cmd-item-icon" style="background:' + esc(item.bg) + '">' + item.icon + '</div>' +
    '<div class="cmd-item-main"><div class="cmd-item-title">' + esc(item.title) + '</div>' +
    '<div class="cmd-item-sub">' + esc(item.sub) + '</div></div></div>';
}

function renderCmdResults(q) {
  const results = document.getElementById('cmd-results');
  cmdSelIdx = 0;
  const items = buildCmdItems(q);
  if (items.length === 0) {
    cmdShownItems = null;
    results.innerHTML = '<div class="cmd-empty">Aucun resultat</div>';
    return;
  }
  cmdShownItems = items;
  results.innerHTML = items.map(cmdItemHtml).join('');
}

function cmdIsOpen() {
  return document.getElementById('cmd-overlay').classList.contains('show');
}

function openCmd() {
  const input = document.getElementById('cmd-input');
  document.getElementById('cmd-overlay').classList.add('show');
  input.value = '';
  input.focus();
  renderCmdResults('');
}

function closeCmd() {
  document.getElementById('cmd-overlay').classList.remove('show');
  // A hidden field must not keep the keyboard, or the shortcuts would take every key for typing.
  const input = document.getElementById('cmd-input');
  if (document.activeElement === input) input.blur();
}

/** Closes the palette and runs the item drawn at that position, if any. */
function runCmdItem(i) {
  const item = cmdShownItems ? cmdShownItems[i] : undefined;
  if (!item) return;
  closeCmd();
  item.action();
}

function selectCmdItem(step) {
  if (!cmdShownItems) return;
  cmdSelIdx = Math.min(cmdShownItems.length - 1, Math.max(0, cmdSelIdx + step));
  const rows = document.querySelectorAll('#cmd-results .cmd-item');
  rows.forEach((row, i) => row.classList.toggle('selected', i === cmdSelIdx));
  if (rows[cmdSelIdx]) rows[cmdSelIdx].scrollIntoView({ block: 'nearest' });
}

const cmdInput = document.getElementById('cmd-input');
cmdInput.addEventListener('input', () => renderCmdResults(cmdInput.value));
// Escape is the key map's: it closes the palette with everything else that Escape closes.
cmdInput.addEventListener('keydown', (e) => {
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    selectCmdItem(e.key === 'ArrowDown' ? 1 : -1);
  } else if (e.key === 'Enter') {
    e.preventDefault();
    runCmdItem(cmdSelIdx);
  }
});
document.getElementById('cmd-results').addEventListener('click', (e) => {
  const row = e.target.closest('.cmd-item');
  if (row) runCmdItem(Number(row.dataset.cmdI));
});
document.getElementById('cmd-overlay').addEventListener('click', (e) => {
  if (e.target === e.currentTarget) closeCmd();
});
