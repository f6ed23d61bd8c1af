/*
 * Record registers: the popover of a company, contract or dispute row (its main facts and a few actions),
 * and pinning a dispute from it. Consultation rows have none.
 * Shared state: none; reads DB and the profile's pins. Each popover's actions are bound to the record itself,
 * and look up its present position only when they run, so a re-sort or a deletion in between can never make
 * them act on another record.
 * Uses fmPopShow, editSoc/editCtr/editLit, goPage, openTimeline, loadVue360 (when present), renderLit, togglePin.
 */

const POP_EMPTY = '—';
const POP_ICONS = {
  pencil: '<svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M17 3a2.8 2.8 0 0 1 4 4L7.5 20.5 2 22l1.5-5.5z"/></svg>',
  folder: '<svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M22 19a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h5l2 3h9a2 2 0 0 1 2 2z"/></svg>',
  pin: '<svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M12 17v5M9 10.8V4h6v6.8l3 3.2H6z"/></svg>',
  eye: '<svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M1 12s4-8 11-8 11 8 11 8-4 8-11 8-11-8-11-8z"/><circle cx="12" cy="12" r="3"/></svg>',
  building: '<svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><rect x="4" y="2" width="16" height="20" rx="1"/><path d="M9 22v-4h6v4M8 6h.01M12 6h.01M16 6h.01M8 10h.01M12 10h.01M16 10h.01M8 14h.01M12 14h.01M16 14h.01"/></svg>',
  clock: '<svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><circle cx="12" cy="12" r="10"/><path d="M12 6v6l4 2"/></svg>',
  ring: '<svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M6 8a6 6 0 0 1 12 0c0 7 3 9 3 9H3s3-2 3-9M10.3 21a1.9 1.9 0 0 0 3.4 0"/></svg>',
  money: '<svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M12 1v22M17 5H9.5a3.5 3.5 0 0 0 0 7h5a3.5 3.5 0 0 1 0 7H6"/></svg>',
  chart: '<svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M18 20V10M12 20V4M6 20v-6"/></svg>',
  trophy: '<svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M6 9H4.5a2.5 2.5 0 0 1 0-5H6M18 9h1.5a2.5 2.5 0 0 0 0-5H18M4 22h16M10 14.7V17c0 .6-.5 1-1 1.2C7.9 18.8 7 20.2 7 22M14 14.7V17c0 .6.5 1 1 1.2 1.1.6 2 2 2 3.8M18 2H6v7a6 6 0 0 0 12 0z"/></svg>',
  flame: '<svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M8.5 14.5A2.5 2.5 0 0 0 11 12c0-1.4-.5-2-1-3-1.1-2.1-.2-4.1 2-6 .5 2.5 2 4.9 4 6.5 2 1.6 3 3.5 3 5.5a7 7 0 1 1-14 0c0-1.2.4-2.3 1-3.3.3 1.4 1.2 2.4 2.5 2.8z"/></svg>',
  check: '<svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M20 6 9 17l-5-5"/></svg>',
};

/** An amount in French number style followed by " €" (unreadable or empty reads as 0). */
function popAmount(value) {
  return fmtNum(num(value)) + ' €';
}

/**
 * The first 40 characters of a text, then "…" when there are more; "—" when empty. Blanks that end the cut are
 * left out: after a blank the "…" could go onto a line of its own.
 */
function popExcerpt(text) {
  if (!text) return POP_EMPTY;
  const s = String(text);
  return esc(s.length > 40 ? s.slice(0, 40).replace(/\s+$/, '') + '…' : s);
}

function popText(value) {
  return value === null || value === undefined || value === '' ? POP_EMPTY : esc(value);
}

function tagCount(record) {
  return Array.isArray(record.tags) ? record.tags.length : 0;
}

/**
 * Whole days from now to midnight UTC of a stored day, rounded up; null when the date does not read.
 * A day that is today gives 0, never −0.
 */
function daysToUtcDay(text) {
  const t = utcDayStart(String(text ?? ''));
  return t === null ? null : Math.ceil((t - Date.now()) / 86400000) + 0;
}

/** Runs fn with the record's present position in DB[kind]; does nothing once the record has left it. */
function withRecordAt(kind, record, fn) {
  const at = DB[kind].indexOf(record);
  if (at >= 0) fn(at);
}

function contractPopover(row, c) {
  const d = daysToUtcDay(c.fin);
  const hasEnd = Boolean(c.fin) && d !== null;
  const linked = DB.lit.reduce((n, l) => (l.ctr === c.ref ? n + 1 : n), 0);
  const rows = [
    { l: 'Titre', v: esc(c.titre) },
    { l: 'Type', v: popText(c.type) },
    { l: 'Partenaire', v: popText(c.partie) },
    { l: 'Valeur', v: c.val ? popAmount(c.val) : POP_EMPTY, c: c.val ? 'c-gold' : '' },
    { l: 'Échéance', v: c.fin ? esc(fmtDate(c.fin)) : 'Sans fin', c: hasEnd && d <= 30 ? 'c-warn' : '' },
    { l: 'Jours restants', v: hasEnd ? d + ' j' : POP_EMPTY, c: !hasEnd ? '' : d <= 7 ? 'c-red' : d <= 30 ? 'c-warn' : '' },
    { l: 'Statut', v: esc(c.stat), c: c.stat === 'En cours' ? 'c-blue' : 'c-green' },
    { l: 'Tags', v: String(tagCount(c)) },
    { l: 'Litiges liés', v: String(linked), c: linked > 0 ? 'c-red' : 'c-green' },
    { l: 'Notes', v: popExcerpt(c.notes) },
  ];
  fmPopShow(row, 'Contrat ' + esc(c.ref), rows, [
    { label: POP_ICONS.pencil + ' Modifier', fn: () => withRecordAt('ctr', c, (i) => editCtr(i)) },
    { label: 'Voir litiges', fn: () => goPage('litiges') },
    { label: 'Tous contrats', fn: () => goPage('contrats') },
  ]);
}

function disputeLevelTone(niv) {
  if (niv === 'Critique') return 'c-red';
  return niv === 'Eleve' ? 'c-warn' : 'c-blue';
}

function disputePopover(row, l) {
  const risk = num(l.risque);
  const pinned = readPins().includes(l.ref);
  const rows = [
    { l: 'Objet', v: esc(l.obj) },
    { l: 'Adversaire', v: esc(l.adv) },
    { l: 'Juridiction', v: popText(l.jur) },
    { l: 'Niveau de risque', v: esc(l.niv), c: disputeLevelTone(l.niv) },
    { l: 'Risque €', v: popAmount(risk), c: risk > 50000 ? 'c-red' : '' },
    { l: 'Contrat lié', v: popText(l.ctr) },
    { l: 'Audience', v: l.aud ? esc(fmtDate(l.aud)) : POP_EMPTY },
    { l: 'Notes', v: popExcerpt(l.notes) },
    { l: 'Épinglé', v: pinned ? POP_ICONS.pin + ' Oui' : POP_EMPTY, c: pinned ? 'c-gold' : '' },
  ];
  fmPopShow(row, 'Litige ' + esc(l.ref), rows, [
    { label: POP_ICONS.folder + ' Ouvrir timeline', fn: () => withRecordAt('lit', l, (i) => openTimeline(i)) },
    { label: POP_ICONS.pencil + ' Modifier', fn: () => withRecordAt('lit', l, (i) => editLit(i)) },
    { label: POP_ICONS.pin + (pinned ? ' Désépingler' : ' Épingler'), fn: () => withRecordAt('lit', l, (i) => pinFromPopover(l.ref, i)) },
    { label: 'Tous litiges', fn: () => goPage('litiges') },
  ]);
}

function companyPopover(row, s) {
  const contracts = DB.ctr.reduce((n, c) => (c.soc === s.ref ? n + 1 : n), 0);
  // Disputes and consultations carry no company member: they are the company's when the dispute's opponent is
  // its name, and when the consultation's requester contains it (as the detail window and the 360° view count).
  const disputes = DB.lit.reduce((n, l) => (s.nom && l.adv === s.nom ? n + 1 : n), 0);
  const consultations = DB.cons.reduce((n, k) => (s.nom && String(k.dem || '').includes(s.nom) ? n + 1 : n), 0);
  const rows = [
    { l: 'Nom complet', v: esc(s.nom) },
    { l: 'Forme juridique', v: esc(s.forme) },
    { l: 'SIREN', v: popText(s.siren) },
    { l: 'Pays', v: esc(s.pays) },
    { l: 'Statut', v: esc(s.stat) },
    { l: 'Tags', v: String(tagCount(s)) },
    { l: 'Contrats', v: String(contracts) },
    { l: 'Litiges', v: String(disputes) },
    { l: 'Consultations', v: String(consultations) },
  ];
  fmPopShow(row, POP_ICONS.building + ' Société ' + esc(s.ref), rows, [
    { label: POP_ICONS.pencil + ' Modifier', fn: () => withRecordAt('soc', s, (i) => editSoc(i)) },
    {
      label: POP_ICONS.eye + ' Vue 360°',
      fn: () => {
        goPage('vue360');
        if (typeof loadVue360 === 'function') loadVue360(s.ref);
      },
    },
    { label: 'Toutes sociétés', fn: () => goPage('societes') },
  ]);
}

const ROW_POPOVERS = { soc: companyPopover, ctr: contractPopover, lit: disputePopover };

/** Toggles the pin of a dispute from its popover, then redraws the dispute list (pins first). */
function pinFromPopover(ref, position) {
  const button = document.querySelector('#list-lit tr[data-i="' + position + '"] .pin-btn');
  const wasPinned = readPins().includes(ref);
  if (!togglePin(ref, button)) return;
  fmPopClose();
  toast(wasPinned ? 'Litige désépinglé' : 'Litige épinglé', 'ok');
  renderLit();
}

/** One click listener for the whole document: a click in a register row opens that record's popover. */
function attachTableStep3() {
  document.addEventListener('click', (e) => {
    const row = e.target instanceof Element ? e.target.closest('tr[data-act-row][data-i]') : null;
    if (!row) return;
    const kind = row.dataset.actRow;
    const show = Object.hasOwn(ROW_POPOVERS, kind) ? ROW_POPOVERS[kind] : null;
    const position = show ? toPosition(row.dataset.i, DB[kind]) : -1;
    if (position < 0) return;
    show(row, DB[kind][position]);
  });
}

attachTableStep3();
