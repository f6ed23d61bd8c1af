/*
 * Record registers: the read-only detail window of a company, a contract or a dispute, and the prescription
 * view of a dispute. Opened by the list cards, the board, the forecast and prescription pages, the graph and
 * the dashboard's pending actions (showDetailModal). Its buttons act on the record itself, found again when
 * they are clicked, so a re-sort or a deletion in between can never make them act on another record.
 * Shared state: none kept; the window lives in the page until closed.
 * Uses fmtDate, fmtNum, num, esc, editSoc/editCtr/editLit, openTimeline, calcPresc/detectType/getDateRef/PRESC
 * (the deadlines subsystem, when present), the copy sheets (copyLitSheet, copyCtrSheet).
 * Window names: showDetailModal (reaches whatever showDetailModal is bound to when it is called).
 */

const DETAIL_EMPTY = '–';

function detailText(value) {
  return value === null || value === undefined || value === '' ? DETAIL_EMPTY : esc(value);
}

function detailTags(record) {
  return Array.isArray(record.tags) && record.tags.length ? esc(record.tags.join(', ')) : DETAIL_EMPTY;
}

/** An amount in French number style and " €", or "–" when the member is empty. */
function detailAmount(value) {
  return value === null || value === undefined || value === '' ? DETAIL_EMPTY : fmtNum(num(value)) + ' €';
}

/** A Date at midnight UTC written as day/month/year. */
function utcDayText(date) {
  const two = (n) => String(n).padStart(2, '0');
  return two(date.getUTCDate()) + '/' + two(date.getUTCMonth() + 1) + '/' + date.getUTCFullYear();
}

function companyDetail(s) {
  const contracts = DB.ctr.reduce((n, c) => (c.soc && (c.soc === s.nom || c.soc === s.ref) ? n + 1 : n), 0);
  const disputes = DB.lit.reduce((n, l) => (s.nom && l.adv === s.nom ? n + 1 : n), 0);
  return {
    title: POP_ICONS.building + ' ' + esc(s.nom),
    rows: [
      ['Forme juridique', esc(s.forme)],
      ['SIREN', detailText(s.siren)],
      ['Pays', esc(s.pays)],
      ['Adresse', detailText(s.adresse)],
      ['Capital', detailText(s.capital)],
      ['Statut', esc(s.stat)],
      ['Tags', detailTags(s)],
      ['Contrats liés', contracts + ' contrat(s)'],
      ['Litiges liés', disputes + ' litige(s)'],
    ],
    edit: (i) => editSoc(i),
  };
}

function contractDetail(c) {
  const d = daysToUtcDay(c.fin);
  let remaining = DETAIL_EMPTY;
  if (c.fin && d !== null) remaining = d > 0 ? d + ' j' : 'Expiré';
  return {
    title: esc(c.ref) + ' — ' + esc(c.titre),
    rows: [
      ['Titre', esc(c.titre)],
      ['Type', esc(c.type)],
      ['Partie', detailText(c.partie)],
      ['Société', detailText(c.soc)],
      ['Début', esc(fmtDate(c.debut))],
      ['Fin', esc(fmtDate(c.fin))],
      ['Jours restants', remaining],
      ['Valeur', detailAmount(c.val)],
      ['Statut', esc(c.stat)],
      ['Tags', detailTags(c)],
      ['Notes', detailText(c.notes)],
    ],
    copy: { label: 'Copier', text: () => contractSheetText(c) },
    edit: (i) => editCtr(i),
  };
}

function disputeDetail(l) {
  return {
    title: esc(l.ref) + ' — ' + esc(l.obj),
    rows: [
      ['Objet', esc(l.obj)],
      ['Adversaire', detailText(l.adv)],
      ['Juridiction', detailText(l.jur)],
      ['Niveau', esc(l.niv)],
      ['Risque', detailAmount(l.risque)],
      ['Honoraires', detailAmount(l.honoraires)],
      ['Avocat', detailText(l.avocat)],
      ['Date', esc(fmtDate(l.date))],
      ['Statut', esc(l.stat)],
      ['Tags', detailTags(l)],
    ],
    copy: { label: 'Copier la fiche', text: () => disputeSheetText(l) },
    timeline: true,
    edit: (i) => editLit(i),
  };
}

const NO_ENTRY_ICON = '⛔';
const WARNING_ICON = '⚠️';

/**
 * The prescription view. It computes from the same reference date as the prescription page (the discovery
 * date when set, else the opening date), so a dispute known only by its discovery date shows its computation.
 */
function prescriptionDetail(l) {
  const title = '⏱️ ' + esc(l.ref) + ' — Prescription';
  const computed = typeof calcPresc === 'function' ? calcPresc(l) : null;
  if (computed && computed.dateRef) {
    return {
      title,
      rows: [
        ['Objet', esc(l.obj)],
        ['Type de prescription', esc(computed.type) + (hasForcedPrescType(l) ? ' (manuel)' : ' (auto)')],
        ['Règle applicable', esc(computed.rule.l)],
        ['Date de découverte', l.date_dec ? esc(fmtDate(l.date_dec)) : 'Non renseignée'],
        ['Date d\'ouverture', l.date ? esc(fmtDate(l.date)) : 'Non renseignée'],
        ['Date de référence utilisée', utcDayText(computed.dateRef) + ' (' + (l.date_dec ? 'découverte' : 'ouverture') + ')'],
        ['Date de prescription', utcDayText(computed.presc)],
        ['Jours restants', computed.expired ? NO_ENTRY_ICON + ' PRESCRIT' : computed.rem + ' jours'],
        ['Adversaire', detailText(l.adv)],
        ['Juridiction', detailText(l.jur)],
        ['Niveau de risque', detailText(l.niv)],
        ['Statut du litige', esc(l.stat)],
      ],
    };
  }
  const type = typeof detectType === 'function' ? detectType(l) : '';
  const rule = typeof PRESC === 'object' && PRESC && PRESC[type] ? PRESC[type].l : '';
  return {
    title,
    rows: [
      ['Objet', esc(l.obj)],
      ['Type détecté', esc(type)],
      ['Règle', esc(rule)],
      ['Date d\'ouverture', WARNING_ICON + ' Non renseignée'],
      ['Adversaire', detailText(l.adv)],
      ['Statut', esc(l.stat)],
    ],
  };
}

const DETAIL_KINDS = {
  soc: { list: 'soc', build: companyDetail },
  ctr: { list: 'ctr', build: contractDetail },
  lit: { list: 'lit', build: disputeDetail },
  presc: { list: 'lit', build: prescriptionDetail },
};

function closeDetailModal() {
  document.querySelectorAll('.detail-modal-bg').forEach((el) => el.remove());
}

function detailButton(html, className, onClick) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'btn btn-sm ' + className;
  button.innerHTML = html;
  button.addEventListener('click', onClick);
  return button;
}

/** "Copier…" writes the sheet to the clipboard; the button says "Copié !" for 2000 ms once it is taken. */
function copyButton(copy) {
  const button = detailButton(copy.label, 'btn-o detail-copy', () => {
    const clipboard = navigator.clipboard;
    if (!clipboard || typeof clipboard.writeText !== 'function') return;
    clipboard.writeText(copy.text()).then(() => {
      button.innerHTML = POP_ICONS.check + ' Copié !';
      setTimeout(() => { button.textContent = copy.label; }, 2000);
    }, () => {});
  });
  return button;
}

/** Runs fn with the record's present position, after closing the window; nothing when the record has gone. */
function detailAction(list, record, fn) {
  return () => {
    closeDetailModal();
    withRecordAt(list, record, fn);
  };
}

/** Shows the read-only summary of one record; a kind other than the four, or no record there, shows nothing. */
function showDetailModal(kind, index) {
  closeDetailModal();
  const def = Object.hasOwn(DETAIL_KINDS, kind) ? DETAIL_KINDS[kind] : null;
  if (!def) return;
  const position = toPosition(index, DB[def.list]);
  if (position < 0) return;
  const record = DB[def.list][position];
  const view = def.build(record);

  const bg = document.createElement('div');
  bg.className = 'modal-bg open detail-modal-bg';
  const dialog = document.createElement('div');
  dialog.className = 'modal detail-modal';
  dialog.innerHTML = '<h3 class="detail-title">' + view.title + '</h3><div class="detail-rows">'
    + view.rows.map(([label, value]) => '<div class="detail-row"><span class="detail-lbl">' + label
      + '</span><span class="detail-val">' + value + '</span></div>').join('') + '</div>';

  const actions = document.createElement('div');
  actions.className = 'ma detail-actions';
  if (kind !== 'presc' && view.copy) actions.appendChild(copyButton(view.copy));
  actions.appendChild(detailButton('Fermer', 'btn-o', closeDetailModal));
  if (kind !== 'presc') {
    if (view.timeline) {
      actions.appendChild(detailButton('Timeline', 'btn-o', detailAction(def.list, record, (i) => openTimeline(i))));
    }
    actions.appendChild(detailButton(POP_ICONS.pencil + ' Modifier', 'btn-g', detailAction(def.list, record, view.edit)));
  }
  dialog.appendChild(actions);
  bg.appendChild(dialog);
  bg.addEventListener('click', (e) => {
    if (e.target === bg) bg.remove();
  });
  document.body.appendChild(bg);
}

window.showDetailModal = (kind, index) => showDetailModal(kind, index);
