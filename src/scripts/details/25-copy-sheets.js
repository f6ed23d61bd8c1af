/*
 * Record registers: the plain-text sheets of a dispute and of a contract that the detail window copies to the
 * clipboard. Plain text only: nothing here is placed into markup.
 * Shared state: none. Uses fmtDate, fmtNum, num.
 */

const SHEET_EMPTY = '–';
const SHEET_DONE = '[x]';
const SHEET_OPEN = '[ ]';

function sheetValue(value) {
  return value === null || value === undefined || value === '' ? SHEET_EMPTY : String(value);
}

function sheetAmount(value) {
  return value === null || value === undefined || value === '' ? SHEET_EMPTY : fmtNum(num(value)) + ' €';
}

function sheetDate(value) {
  return value ? fmtDate(value) : SHEET_EMPTY;
}

function sheetTags(record) {
  return Array.isArray(record.tags) && record.tags.length ? record.tags.join(', ') : SHEET_EMPTY;
}

function sheetTaskLine(done, text, phase) {
  return (done ? SHEET_DONE : SHEET_OPEN) + ' ' + (text ?? '') + (phase ? ' (' + phase + ')' : '');
}

/** The dispute's sheet: its facts, then its notes, its events and its checklist when it has them. */
function disputeSheetText(l) {
  const lines = [
    '═══ FICHE LITIGE ═══',
    'Référence : ' + sheetValue(l.ref),
    'Objet : ' + sheetValue(l.obj),
    'Adversaire : ' + sheetValue(l.adv),
    'Juridiction : ' + sheetValue(l.jur),
    'Niveau de risque : ' + sheetValue(l.niv),
    'Risque financier : ' + sheetAmount(l.risque),
    'Honoraires : ' + sheetAmount(l.honoraires),
    "Date d'ouverture : " + sheetDate(l.date),
    'Prochaine audience : ' + sheetDate(l.aud),
    'Statut : ' + (l.stat ?? ''),
    'Tags : ' + sheetTags(l),
    '',
  ];
  if (l.notes) lines.push('═══ NOTES ═══', String(l.notes), '');
  const events = Array.isArray(l.events) ? l.events : [];
  if (events.length) {
    lines.push('═══ CHRONOLOGIE (' + events.length + ' événements) ═══');
    events.forEach((ev) => {
      const e = ev || {};
      lines.push((e.date ? fmtDate(e.date) : '??/??/????') + ' | ' + (e.type || '?') + ' | ' + (e.desc ?? ''));
    });
  }
  const tasks = Array.isArray(l.checklist) ? l.checklist : [];
  const older = Array.isArray(l.checks) ? l.checks : [];
  if (tasks.length || older.length) {
    lines.push('', '═══ CHECKLIST ═══');
    tasks.forEach((t) => lines.push(sheetTaskLine(t && t.done, t && t.task, t && t.phase)));
    older.forEach((t) => lines.push(sheetTaskLine(t && t.done, t && t.txt, t && t.phase)));
  }
  return lines.join('\n');
}

/** The contract's sheet, one fact a line. */
function contractSheetText(c) {
  return [
    '═══ FICHE CONTRAT ═══',
    'Référence : ' + (c.ref ?? ''),
    'Titre : ' + (c.titre ?? ''),
    'Type : ' + (c.type ?? ''),
    'Partie : ' + sheetValue(c.partie),
    'Société : ' + sheetValue(c.soc),
    'Début : ' + sheetDate(c.debut),
    'Fin : ' + sheetDate(c.fin),
    'Valeur : ' + sheetAmount(c.val),
    'Statut : ' + (c.stat ?? ''),
    'Tags : ' + sheetTags(c),
    'Notes : ' + sheetValue(c.notes),
  ].join('\n');
}
