/*
 * Dispute file: the page of one dispute — its head, the information and procedure tiles, and openTimeline.
 * Shared state: currentLitIdx (position of the open dispute in DB.lit), currentLitRec (the open dispute itself).
 * Handlers that change the open dispute call currentLit() first: it returns the record and brings
 * currentLitIdx up to date, so a re-sort or a deletion in the list since the opening cannot misdirect them.
 * Base function wrapped by later layers: openTimeline (notes, history and checklist layers in this folder;
 * the attachment list comes later). Window name: _openTimeline.
 */

let currentLitIdx = -1;
// The open dispute is held by the record itself: a re-sort or a deletion in the dispute list moves positions,
// and a position taken once at opening would then designate another dispute.
let currentLitRec = null;
// The database and the profile the open dispute was found in, to tell a record removed from DB.lit from a
// database that was read again from storage (a refused write puts back what is stored).
let currentLitDB = null;
let currentLitProfile = null;

/**
 * The open dispute, or null when none is open or it has left the database (deleted, or another profile
 * loaded). Brings currentLitIdx up to date with the record's present position, so every handler writes into
 * the dispute the user sees.
 */
function currentLit() {
  if (!currentLitRec) return null;
  const found = findLitAgain(currentLitRec, currentLitDB, currentLitProfile);
  if (!found) {
    currentLitRec = null;
    currentLitIdx = -1;
    return null;
  }
  currentLitRec = found.lit;
  currentLitIdx = found.at;
  currentLitDB = DB;
  return currentLitRec;
}

/**
 * Finds a dispute record again in the present database: by identity while the database is the one it was
 * taken from; after the same profile's database was read again from storage, by its reference when exactly
 * one dispute carries it. Returns {lit, at} or null.
 */
function findLitAgain(rec, db, profileKey) {
  const at = DB.lit.indexOf(rec);
  if (at >= 0) return { lit: rec, at };
  if (db === DB || profileKey !== pfDataKey('qv1')) return null;
  const same = [];
  DB.lit.forEach((l, i) => { if (l && l.ref === rec.ref) same.push(i); });
  return same.length === 1 ? { lit: DB.lit[same[0]], at: same[0] } : null;
}

/** Makes the dispute at that position of DB.lit the open one; false when the position holds no dispute. */
function designateLit(index) {
  const l = Number.isInteger(index) && index >= 0 ? DB.lit[index] : undefined;
  if (!l || typeof l !== 'object') return false;
  currentLitRec = l;
  currentLitIdx = index;
  currentLitDB = DB;
  currentLitProfile = pfDataKey('qv1');
  return true;
}

/** Saves the database; false when the store refused the write, so the caller stops its remaining steps. */
function saveLitChange() {
  return persist() !== false;
}

const TL_ICONS = {
  court: '<path d="M3 21h18M5 21V10M19 21V10M9 21V10M15 21V10M2 10l10-6 10 6z"/>',
  folder: '<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>',
  gown: '<path d="M8 3l4 3 4-3 4 4-3 3v11H7V10L4 7z"/>',
  stand: '<path d="M6 4h12v6H6zM12 10v10M8 20h8"/>',
  currency: '<path d="M17 6.5A7 7 0 1 0 17 17.5M4 10h10M4 14h10"/>',
  bars: '<path d="M4 20V10M10 20V4M16 20v-7M22 20H2"/>',
};

function tlIcon(name, size) {
  const px = size || 14;
  return `<svg class="tl-ico" width="${px}" height="${px}" viewBox="0 0 24 24" aria-hidden="true">${TL_ICONS[name]}</svg>`;
}

/** One tile: the label line, then the value (already markup). */
function infoCard(labelMarkup, valueMarkup) {
  return `<div class="info-card"><span>${labelMarkup}</span>${valueMarkup}</div>`;
}

function textOrDash(value) {
  return value === undefined || value === null || value === '' ? '–' : esc(value);
}

/** An amount as its French number followed by " €", or "–" when the field is empty. */
function amountOrDash(value) {
  if (value === undefined || value === null || value === '') return '–';
  return esc(fmtNum(num(value)) + ' €');
}

function renderInfoTiles(l) {
  document.getElementById('tl-info').innerHTML = [
    infoCard('Reference', esc(l.ref)),
    infoCard('Adversaire', esc(l.adv)),
    infoCard('Juridiction', textOrDash(l.jur)),
    infoCard('Statut', sb(l.stat)),
    infoCard('Avocat / Conseil', textOrDash(l.avocat)),
    infoCard('Contact', textOrDash(l.avocat_contact)),
  ].join('');
}

function renderProcTiles(l) {
  const hearing = l.aud
    ? `<div class="tl-val-row">${esc(fmtDate(l.aud))}${jxBadge(l.aud)}</div>`
    : '–';
  document.getElementById('proc-info-grid').innerHTML = [
    infoCard('Type', textOrDash(l.rg || l.jur)),
    infoCard(tlIcon('court') + 'Juridiction', textOrDash(l.jur)),
    infoCard(tlIcon('folder') + 'N° RG', textOrDash(l.rg2)),
    infoCard('Date ouverture', l.date ? esc(fmtDate(l.date)) : '–'),
    infoCard('Audience prévue', hearing),
    infoCard(tlIcon('gown') + 'Avocat', textOrDash(l.avocat)),
    infoCard(tlIcon('stand') + 'Expert', textOrDash(l.expert)),
    infoCard(tlIcon('currency') + 'Risque estimé', amountOrDash(l.risque)),
    infoCard(tlIcon('bars') + 'Honoraires', amountOrDash(l.honoraires)),
  ].join('');
}

function showTimelinePage() {
  document.querySelectorAll('.page').forEach((p) => p.classList.remove('active'));
  document.getElementById('page-timeline').classList.add('active');
}

/** Opens the dispute at that position of DB.lit on the dispute page. */
function openTimeline(index) {
  if (!designateLit(index)) return;
  const l = currentLitRec;
  if (!Array.isArray(l.events)) l.events = [];
  document.getElementById('tl-title').textContent = 'Timeline — ' + (l.ref ?? '');
  document.getElementById('tl-sub').textContent = (l.obj ?? '') + ' / ' + (l.adv ?? '');
  clearEvForm();
  renderInfoTiles(l);
  renderProcTiles(l);
  renderTL();
  showTimelinePage();
  if (typeof renderRiskRadar === 'function') renderRiskRadar();
}

/** True when a layer of openTimeline should add its work: the call opened the dispute at that position. */
function openedLit(index) {
  return currentLitRec !== null && Number.isInteger(index) && DB.lit[index] === currentLitRec;
}

window._openTimeline = (i) => openTimeline(i);

document.getElementById('btn-tl-back').addEventListener('click', () => goPage('litiges'));
document.getElementById('btn-tl-export').addEventListener('click', () => {
  if (typeof printFiche === 'function') printFiche();
});
