/*
 * Dispute file: the change history of the open dispute (newest first, at most 50 lines).
 * Shared state: reads the open dispute (currentLit). Layer on openTimeline: draws the history, then records
 * the visit ("Fiche consultee").
 */

const HIST_MAX = 50;

const HIST_BADGES = {
  add: { label: 'Ajout', cls: 'hist-add' },
  edit: { label: 'Modif', cls: 'hist-edit' },
  del: { label: 'Suppr', cls: 'hist-del' },
  info: { label: 'Info', cls: 'hist-info' },
};

/** Local date and time to the minute, day first: 14/12/2026 17:15. */
function histStamp(date) {
  const p = (n) => String(n).padStart(2, '0');
  return `${p(date.getDate())}/${p(date.getMonth() + 1)}/${date.getFullYear()} ${p(date.getHours())}:${p(date.getMinutes())}`;
}

/**
 * Adds a line at the head of the open dispute's history, saves and draws the history. False when no dispute
 * is open or the store refused the save.
 */
function addHist(txt, type) {
  const l = currentLit();
  if (!l) return false;
  if (!Array.isArray(l.hist)) l.hist = [];
  l.hist.unshift({ date: histStamp(new Date()), txt, type: type || 'info' });
  if (l.hist.length > HIST_MAX) l.hist.length = HIST_MAX;
  const saved = saveLitChange();
  renderHist();
  return saved;
}

function renderHist() {
  const list = document.getElementById('tl-hist-list');
  const l = currentLit();
  const hist = storedRecords(l && l.hist).map(({ record }) => record);
  if (!hist.length) {
    list.innerHTML = '<div class="hist-empty">Aucune modification enregistree.</div>';
    return;
  }
  list.innerHTML = hist.map((h) => {
    const badge = Object.prototype.hasOwnProperty.call(HIST_BADGES, h.type) ? HIST_BADGES[h.type] : HIST_BADGES.info;
    return `<div class="hist-item"><span class="hist-date">${esc(h.date)}</span>`
      + `<span class="hist-txt"><span class="hist-badge ${badge.cls}">${badge.label}</span>${esc(h.txt)}</span></div>`;
  }).join('');
}

function clearHist() {
  const l = currentLit();
  if (!l) return;
  if (!confirm('Vider l historique ?')) return;
  l.hist = [];
  if (!saveLitChange()) return;
  renderHist();
}

openTimeline = (function (previous) {
  return function (index) {
    previous.apply(this, arguments);
    if (!openedLit(index)) return;
    renderHist();
    addHist('Fiche consultee', 'info');
  };
})(openTimeline);

document.getElementById('btn-clear-hist').addEventListener('click', () => clearHist());
