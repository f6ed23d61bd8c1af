/*
 * Kanban page: the disputes as cards in one column per status, five figures over all disputes, three filters,
 * the column-head popover, and dragging a card to another column to change the dispute's status.
 * Shared state: kanbanFilter (kept while the application runs), dragSrc (the dispute being dragged, or null);
 * reads and writes DB.lit (a dropped card's stat), then persist.
 * Wrapped names: none; renderKanban is a base function (the detail window adds the card clicks after it).
 * Uses placeWindowedCards (registers) for the columns' cards.
 */

const KANBAN_COLS = [
  { stat: 'Actif', label: 'Actif', color: '#fc8181' },
  { stat: 'En appel', label: 'En appel', color: '#f6ad55' },
  { stat: 'Transactionnel', label: 'Transaction', color: '#63b3ed' },
  { stat: 'Cloture - gagne', label: 'Gagne', color: '#48bb78' },
  { stat: 'Cloture - perdu', label: 'Perdu', color: '#a0aec0' },
];
const KANBAN_LEVEL_COLORS = { Critique: '#fc8181', Eleve: '#f6ad55', Modere: '#63b3ed', Faible: '#48bb78' };
const KANBAN_OTHER_LEVEL_COLOR = '#a0aec0';
const KANBAN_FILTERS = { all: 'kbn-btn-all', open: 'kbn-btn-open', crit: 'kbn-btn-crit' };
const KANBAN_HEARING_WINDOW_DAYS = 30;
const KANBAN_CHART_ICON = '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" ' +
  'stroke-width="2" stroke-linecap="round" aria-hidden="true"><path d="M4 20V10M10 20V4M16 20v-7M22 20H2"/></svg> ';

let kanbanFilter = 'all';
let dragSrc = null;

function isOpenDispute(l) {
  return l.stat === 'Actif' || l.stat === 'En appel';
}

function kanbanPasses(l) {
  if (kanbanFilter === 'open') return isOpenDispute(l);
  if (kanbanFilter === 'crit') return l.niv === 'Critique';
  return true;
}

/** An amount as the board shows it: French number format followed by " €". */
function kanbanEuros(value) {
  return fmtNum(value) + ' €';
}

/** Redraws the five figures and the board from DB.lit. */
function renderKanban() {
  const lits = DB.lit || [];
  renderKanbanStats(lits);
  const board = document.getElementById('kanban-board');
  if (!board) return;
  const columns = KANBAN_COLS.map((col) => ({ col, cards: lits.filter((l) => l.stat === col.stat && kanbanPasses(l)) }));
  board.innerHTML = columns.map(({ col, cards }) => '<div class="kanban-col" data-stat="' + esc(col.stat) + '">' +
    '<div class="kanban-col-head" style="border-top-color:' + col.color + '"><h4 style="color:' + col.color + '">' +
    esc(col.label) + '</h4><span class="kanban-col-badge">' + cards.length + '</span></div>' +
    '<div class="kanban-col-body" data-stat="' + esc(col.stat) + '"></div></div>').join('');
  // Each column draws only the cards near the viewport (placeWindowedCards of the registers); every card is
  // bound to its own dispute as it is placed, including those placed while the page scrolls.
  board.querySelectorAll('.kanban-col-body').forEach((body, k) => {
    placeWindowedCards(body, columns[k].cards, kanbanCardHtml, '', placeKanbanCard);
    bindKanbanColumn(body);
  });
}

/** Binds a card as it is placed: its drag, and the detail window's click when that layer exists. */
function placeKanbanCard(card, dispute) {
  bindKanbanCard(card, dispute);
  if (typeof bindBoardCardDetails === 'function') bindBoardCardDetails(card);
}

function renderKanbanStats(lits) {
  const box = document.getElementById('kanban-stats');
  if (!box) return;
  const hearingsSoon = lits.filter((l) => {
    const days = l.aud ? daysFromToday(l.aud) : null;
    return days !== null && days >= 0 && days <= KANBAN_HEARING_WINDOW_DAYS;
  }).length;
  const figures = [
    [lits.length, 'Total litiges', ''],
    [lits.filter(isOpenDispute).length, 'En cours', '#fc8181'],
    [lits.filter((l) => l.niv === 'Critique').length, 'Critiques', '#f687b3'],
    [hearingsSoon, 'Audiences 30j', '#f6ad55'],
    [kanbanEuros(lits.reduce((sum, l) => sum + num(l.risque), 0)), 'Exposition totale', ''],
  ];
  box.innerHTML = figures.map(([value, caption, color]) => '<div class="kanban-stat"><div class="kanban-stat-val"' +
    (color ? ' style="color:' + color + '"' : '') + '>' + esc(value) + '</div><div class="kanban-stat-lbl">' +
    caption + '</div></div>').join('');
}

function kanbanCardHtml(l) {
  const obj = l.obj ? String(l.obj) : '';
  let html = '<div class="kanban-card" draggable="true" data-ref="' + esc(l.ref) + '">' +
    '<div class="kanban-card-ref">' + esc(l.ref) + '</div>' +
    '<div class="kanban-card-obj">' + (obj ? esc(obj) : 'Sans objet') + '</div>';
  if (l.adv) html += '<div class="kanban-card-adv"><span aria-hidden="true">⚖</span> ' + esc(l.adv) + '</div>';
  html += '<div class="kanban-card-footer">';
  if (l.risque !== undefined && l.risque !== null && l.risque !== '') {
    html += '<span class="kanban-card-risque">' + esc(kanbanEuros(num(l.risque))) + '</span>';
  }
  if (l.niv) {
    const color = Object.hasOwn(KANBAN_LEVEL_COLORS, l.niv) ? KANBAN_LEVEL_COLORS[l.niv] : KANBAN_OTHER_LEVEL_COLOR;
    html += '<span class="kanban-card-niv" style="color:' + color + ';background:' + color + '22">' + esc(l.niv) + '</span>';
  }
  html += '</div>' + kanbanHearingChip(l.aud) + '</div>';
  return html;
}

/** The hearing chip of a card by days left: past, today, or "Aud. J-n"; urgent up to 7 days, soon up to 21. */
function kanbanHearingChip(aud) {
  if (!aud) return '';
  const days = daysFromToday(aud);
  if (days === null) return '';
  const text = days < 0 ? 'Audience passee' : days === 0 ? 'Audience auj.' : 'Aud. J-' + days;
  const tone = days <= 7 ? ' urgent' : days <= 21 ? ' soon' : '';
  return '<div class="kanban-card-aud' + tone + '">' + text + '</div>';
}

/** A card's drag remembers its own dispute (the record itself, not its reference or position). */
function bindKanbanCard(card, dispute) {
  card.addEventListener('dragstart', (e) => {
    dragSrc = dispute;
    card.classList.add('dragging');
    if (e.dataTransfer) {
      e.dataTransfer.effectAllowed = 'move';
      e.dataTransfer.setData('text/plain', String(dispute.ref ?? ''));
    }
  });
  card.addEventListener('dragend', () => {
    card.classList.remove('dragging');
    document.querySelectorAll('.kanban-col-body.drag-over-col').forEach((b) => b.classList.remove('drag-over-col'));
    dragSrc = null;
  });
}

function bindKanbanColumn(body) {
  body.addEventListener('dragover', (e) => {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'move';
    body.classList.add('drag-over-col');
  });
  body.addEventListener('dragleave', (e) => {
    if (!body.contains(e.relatedTarget)) body.classList.remove('drag-over-col');
  });
  body.addEventListener('drop', (e) => {
    e.preventDefault();
    body.classList.remove('drag-over-col');
    const dispute = dragSrc;
    // The board is redrawn below, so the dragged card may never see its dragend: the drag ends here.
    dragSrc = null;
    if (dispute) dropDisputeOn(dispute, body.dataset.stat);
  });
}

/** Moves the dispute to the column's status, saves and says so; its own column, or a deleted dispute, changes nothing. */
function dropDisputeOn(dispute, stat) {
  const col = KANBAN_COLS.find((c) => c.stat === stat);
  if (!col || !(DB.lit || []).includes(dispute) || dispute.stat === col.stat) return;
  dispute.stat = col.stat;
  const saved = persist();
  renderKanban();
  // A refused write has put the dispute back and told the user; no success is claimed.
  if (saved !== false) toast('Statut mis a jour : ' + col.label);
}

/** Binds the board's one listener for the column heads: a click shows the figures of that status. */
function attachKanbanColHeaders() {
  const board = document.getElementById('kanban-board');
  if (!board) return;
  board.addEventListener('click', (e) => {
    const head = e.target.closest('.kanban-col-head');
    if (!head || !board.contains(head)) return;
    showKanbanColumnFigures(head, head.closest('.kanban-col').dataset.stat);
  });
}

function showKanbanColumnFigures(head, stat) {
  const lits = (DB.lit || []).filter((l) => l.stat === stat);
  const total = lits.reduce((sum, l) => sum + num(l.risque), 0);
  const critical = lits.filter((l) => l.niv === 'Critique').length;
  const rows = [
    { l: 'Nb litiges', v: String(lits.length), c: 'c-blue' },
    { l: 'Risque total', v: esc(kanbanEuros(total)), c: total > 0 ? 'c-red' : 'c-green' },
    { l: 'Niveau critique', v: String(critical), c: critical > 0 ? 'c-red' : 'c-green' },
  ];
  if (lits.length) {
    const top = lits.reduce((best, l) => (num(l.risque) > num(best.risque) ? l : best));
    rows.push({ l: 'Risque max', v: esc(String(top.obj ?? '').slice(0, 24)), c: 'c-warn' });
  }
  fmPopShow(head, KANBAN_CHART_ICON + esc(stat), rows, [{ label: 'Voir tous les litiges', fn: () => goPage('litiges') }]);
}

/** Binds the three filter buttons. */
function attachKanbanFilters() {
  Object.entries(KANBAN_FILTERS).forEach(([filter, id]) => {
    const button = document.getElementById(id);
    if (!button) return;
    button.addEventListener('click', () => {
      kanbanFilter = filter;
      Object.values(KANBAN_FILTERS).forEach((other) => {
        const el = document.getElementById(other);
        if (el) el.classList.toggle('active', other === id);
      });
      renderKanban();
    });
  });
}
