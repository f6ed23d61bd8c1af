/*
 * Data exchange: CSV files of the data page — the contract and dispute lists exported for a spreadsheet (French
 * column labels, every cell quoted), and the import of companies, contracts or disputes from a file whose first
 * line names the record fields. Quoted cells are read as RFC 4180 reads them, and a quote left open refuses the
 * file; a file is read as UTF-16 when it begins with a UTF-16 byte-order mark, else as UTF-8, else as
 * Windows-1252.
 * Shared state: DB and CNT (records appended, counters raised by the import).
 * Wrapped names: none.
 */

const CSV_BOM = '\uFEFF';

const CTR_CSV_COLUMNS = [
  ['Reference', (c) => c.ref], ['Titre', (c) => c.titre], ['Type', (c) => c.type], ['Partie', (c) => c.partie],
  ['Societe', (c) => c.soc], ['Debut', (c) => c.debut], ['Fin', (c) => c.fin], ['Valeur', (c) => c.val],
  ['Statut', (c) => c.stat], ['Tags', (c) => csvTags(c.tags)], ['Notes', (c) => c.notes],
];

const LIT_CSV_COLUMNS = [
  ['Reference', (l) => l.ref], ['Objet', (l) => l.obj], ['Adversaire', (l) => l.adv], ['Juridiction', (l) => l.jur],
  ['RG', (l) => l.rg], ['Risque', (l) => l.risque], ['Niveau', (l) => l.niv], ['Date', (l) => l.date],
  ['Statut', (l) => l.stat], ['Contrat lie', (l) => l.ctr], ['Tags', (l) => csvTags(l.tags)],
  ['Nb evenements', (l) => (Array.isArray(l.events) ? l.events.length : 0)],
];

/** A record's tags as one cell: joined by a comma and a space (a stored text that is not a list as it is). */
function csvTags(tags) {
  return Array.isArray(tags) ? tags.join(', ') : tags;
}

/** One exported cell: between double quotes, a quote inside written twice, an absent value as "". */
function csvCell(value) {
  const text = value === null || value === undefined ? '' : String(value);
  return '"' + text.replace(/"/g, '""') + '"';
}

/** The export text: the labels unquoted, then one line of quoted cells per row; ";" between cells, "\n" between lines. */
function toCSV(rows, headers) {
  const lines = [headers.join(';')];
  for (const row of rows) lines.push(row.map(csvCell).join(';'));
  return lines.join('\n');
}

function downloadCSV(content, filename) {
  exchangeDownload(CSV_BOM + content, filename, 'text/csv;charset=utf-8');
  toast('CSV exporte avec succes');
}

function exportRegisterCsv(records, columns, prefix) {
  const rows = records.map((record) => columns.map(([, value]) => value(record || {})));
  downloadCSV(toCSV(rows, columns.map(([label]) => label)), prefix + exportDayStamp() + '.csv');
}

/** The separator of a file, from its column line: a tab, else ";", else ",". */
function csvSeparator(headerLine) {
  if (headerLine.includes('\t')) return '\t';
  if (headerLine.includes(';')) return ';';
  return ',';
}

/**
 * Splits a text into lines of fields. A field that begins (after blanks) with a double quote is quoted: it runs
 * to the closing quote, keeps separators and line breaks, and reads "" as one quote; any text between the
 * closing quote and the next separator is kept after it. Other fields run to the next separator or line feed
 * and are trimmed of surrounding blanks. A carriage return before a line feed is dropped. Lines that are empty
 * or hold only blanks are skipped. A quoted field still open at the end of the text would have taken in every
 * line after its start: the text is refused, with the number of the line where that field began.
 */
function csvLines(text, separator) {
  const lines = [];
  let fields = [];
  let field = '';
  let quoted = false; // the current field began with a quote
  let inQuotes = false;
  let blankLine = true; // nothing but blanks read on this line so far
  let lineNumber = 1; // of the file, blank lines and lines inside quoted fields counted
  let quoteLine = 0; // where the open quoted field began
  const endField = () => {
    fields.push(quoted ? field : field.trim());
    field = '';
    quoted = false;
  };
  const endLine = () => {
    endField();
    if (!blankLine) lines.push(fields);
    fields = [];
    blankLine = true;
  };
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch === '\n') lineNumber += 1;
    if (inQuotes) {
      if (ch !== '"') field += ch;
      else if (text[i + 1] === '"') { field += '"'; i++; }
      else inQuotes = false;
      continue;
    }
    if (ch === '"' && !quoted && field.trim() === '') {
      field = '';
      quoted = true;
      inQuotes = true;
      quoteLine = lineNumber;
      blankLine = false;
    } else if (ch === separator) {
      endField();
      if (!/\s/.test(ch)) blankLine = false; // a line of tabs alone is blank
    } else if (ch === '\n') {
      endLine();
    } else if (ch === '\r' && text[i + 1] === '\n') {
      // dropped with the line feed that follows
    } else {
      if (quoted) {
        if (!/\s/.test(ch)) field += ch; // text after a closing quote is kept; blanks there are not
      } else {
        field += ch;
      }
      if (!/\s/.test(ch)) blankLine = false;
    }
  }
  if (inQuotes) throw new Error(csvOpenQuoteText(quoteLine));
  endLine();
  return lines;
}

/**
 * Reads an import text: the column names (the first non-blank line) and one object per following line, keyed
 * by the names in column order (a missing value is empty text, values beyond the last name are dropped, a name
 * given twice takes the later column). Returns nothing when the text has fewer than two non-blank lines.
 */
function parseCSV(text) {
  const source = String(text);
  const firstLine = source.split('\n').find((line) => line.trim() !== '');
  if (firstLine === undefined) return null;
  const lines = csvLines(source, csvSeparator(firstLine));
  if (lines.length < 2) return null;
  const headers = lines[0];
  const rows = lines.slice(1).map((values) => {
    const row = {};
    headers.forEach((name, i) => {
      Object.defineProperty(row, name, { value: i < values.length ? values[i] : '', writable: true, enumerable: true, configurable: true });
    });
    return row;
  });
  return { headers, rows };
}

/** The kind of records a file holds, from its column names (case matters), or null. */
function csvKind(headers) {
  if (headers.includes('obj') || headers.includes('adv')) return 'lit';
  if (headers.includes('titre')) return 'ctr';
  if (headers.includes('nom')) return 'soc';
  return null;
}

/** A tags cell split at each separator, empty pieces dropped. */
function splitTags(text, separator, trim) {
  return String(text || '').split(separator).map((t) => (trim ? t.trim() : t)).filter((t) => t !== '');
}

/** Per kind of file: the counter that numbers rows without a reference, and the prefix of those references. */
const CSV_REF_COUNTERS = { lit: ['l', 'LTG-IMP-'], ctr: ['c', 'CTR-IMP-'], soc: ['s', 'SOC-IMP-'] };

/** The reference of a row, or the import reference of the raised counter when the row has none. */
function csvRef(row, kind) {
  if (row.ref) return row.ref;
  const [counter, prefix] = CSV_REF_COUNTERS[kind];
  CNT[counter] += 1;
  return prefix + CNT[counter];
}

/** The refusal of an import whose rows without a reference would need numbers past the exact ones, or null. */
function csvCounterRefusal(kind, rows) {
  const [counter, prefix] = CSV_REF_COUNTERS[kind];
  const needed = rows.filter((row) => !row.ref).length;
  if (needed === 0 || counterCanGive(CNT[counter], needed)) return null;
  return 'Erreur : ' + counterLimitText(prefix) + " ; rien n'a été importé.";
}

const CSV_RECORD_BUILDERS = {
  lit: (r) => ({
    ref: csvRef(r, 'lit'), obj: r.obj || '', adv: r.adv || '', jur: r.jur || '', ctr: r.ctr || '',
    tags: splitTags(r.tags, ';', false), risque: r.risque || '', niv: r.niv || 'Modere', stat: r.stat || 'Actif',
    date: r.date || '', date_dec: r.date_dec || '', type_presc: r.type_presc || '', aud: '', rg: '',
    honoraires: r.honoraires || '', notes: r.notes || '', events: [], checks: [], analyse: '',
  }),
  ctr: (r) => ({
    ref: csvRef(r, 'ctr'), titre: r.titre || '', type: r.type || '', partie: r.partie || '', soc: r.soc || '',
    debut: r.debut || '', fin: r.fin || '', val: r.val || '', stat: r.stat || 'En cours',
    tags: splitTags(r.tags, ';', false), notes: r.notes || '',
  }),
  // The company conversion prompts put a company's tags in one cell, separated by commas.
  soc: (r) => ({
    ref: csvRef(r, 'soc'), nom: r.nom || '', forme: r.forme || 'SAS', siren: r.siren || '',
    pays: r.pays || 'France', tags: splitTags(r.tags, ',', true), stat: r.stat || 'Active', notes: '',
  }),
};

const CSV_DONE_TEXT = { lit: ' litiges importés', ctr: ' contrats importés', soc: ' sociétés importées' };
const CSV_UNKNOWN_TEXT = 'Structure non reconnue. Colonnes attendues : obj/adv, titre/type, ou nom/forme.';
const CSV_REFUSED_SAVE_TEXT = "l'enregistrement a été refusé par le stockage ; rien n'a été importé.";

/** The refusal of a text whose quoted field, opened on that line, is never closed. */
function csvOpenQuoteText(line) {
  return 'guillemet non fermé à la ligne ' + line + " ; rien n'a été importé.";
}

/** Shows a result under the CSV zone, as text, replacing the previous one. */
function csvResult(ok, text) {
  const box = document.getElementById('csv-result');
  if (!box) return;
  box.hidden = false;
  box.className = 'imp-res ' + (ok ? 'ok' : 'err');
  box.textContent = '';
  if (ok) {
    const icon = document.createElement('span');
    icon.className = 'data-ico data-ico-check';
    icon.setAttribute('aria-hidden', 'true');
    box.appendChild(icon);
  }
  box.appendChild(document.createTextNode(text));
}

/** Creates the records of an import text, saves once, and returns the result to show. */
function importCsvText(text) {
  const parsed = parseCSV(text);
  if (!parsed || !parsed.rows.length) return { ok: false, text: 'CSV vide.' };
  const kind = csvKind(parsed.headers);
  if (!kind) return { ok: false, text: CSV_UNKNOWN_TEXT };
  const refused = csvCounterRefusal(kind, parsed.rows);
  if (refused) return { ok: false, text: refused };
  const records = parsed.rows.map(CSV_RECORD_BUILDERS[kind]);
  for (const record of records) DB[kind].push(record);
  if (!persist()) return { ok: false, text: 'Erreur : ' + CSV_REFUSED_SAVE_TEXT };
  return { ok: true, text: records.length + CSV_DONE_TEXT[kind] };
}

function handleCSV(file) {
  return readSpreadsheetText(file)
    .then((text) => importCsvText(text))
    .catch((err) => ({ ok: false, text: 'Erreur : ' + (err && err.message ? err.message : String(err)) }))
    .then((result) => csvResult(result.ok, result.text));
}

function wireCsv() {
  const exportCtr = document.getElementById('btn-export-ctr-csv');
  const exportLit = document.getElementById('btn-export-lit-csv');
  if (exportCtr) exportCtr.addEventListener('click', () => exportRegisterCsv(DB.ctr, CTR_CSV_COLUMNS, 'contrats-'));
  if (exportLit) exportLit.addEventListener('click', () => exportRegisterCsv(DB.lit, LIT_CSV_COLUMNS, 'litiges-'));
  const input = document.getElementById('inp-csv');
  if (input) {
    input.addEventListener('change', () => {
      const file = input.files && input.files[0];
      if (file) handleCSV(file);
    });
  }
  const zone = document.getElementById('csv-dropzone');
  if (zone) {
    zone.addEventListener('dragover', (e) => {
      e.preventDefault();
      zone.classList.add('drag-active');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('drag-active'));
    zone.addEventListener('drop', (e) => {
      e.preventDefault();
      zone.classList.remove('drag-active');
      const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
      if (file) handleCSV(file);
    });
  }
  wireDropZoneClick('csv-dropzone', 'inp-csv');
}

wireCsv();
