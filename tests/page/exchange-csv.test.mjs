// CSV files of the data page: the contract and dispute exports, the reader (quoted cells as RFC 4180 reads them,
// unquoted files as before, separators, line breaks, Windows-1252 and byte-order marks) and the import of
// companies, contracts and disputes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readStorage } from './harness.mjs';
import { useExchangePage, makeDb, stored, memory, lastToast, pickFile, dropFile, downloadFrom, click, DATA_KEY } from './exchange-fixture.mjs';

const { open } = useExchangePage();

const CONTRACTS = [
  { ref: 'CTR-0001', titre: 'Bail "Lorvic"', type: 'Bail commercial', partie: 'SCI; Merval', soc: 'SOC-1', debut: '2024-01-01', fin: '2030-12-31', val: '36000', stat: 'En cours', tags: ['a', 'b'], notes: 'ligne 1\nligne 2' },
  { ref: 'CTR-0002', titre: 'Sans valeur', type: 'NDA / Confidentialité', partie: 'Tervanne', debut: '2021-06-15', fin: '2023-06-14', stat: 'Expiré', tags: [], notes: '' },
  { ref: 'CTR-0003', titre: 'Prêt', type: 'Prêt', partie: 'Banque', soc: '', debut: '', fin: '', val: '15 000 €', stat: 'Suspendu', tags: ['x'], notes: '""' },
];
const DISPUTES = [
  { ref: 'LIT-0001', obj: 'Loyers', adv: 'SCI', jur: 'Tribunal Judiciaire', rg: '24/1', risque: '18500', niv: 'Modere', date: '2024-09-03', stat: 'Actif', ctr: 'CTR-0001', tags: ['Bail', 'Loyer'], events: [{}, {}] },
  { ref: 'LIT-0002', obj: 'Sans événements', stat: 'Cloture - gagne' },
];

const CTR_LABELS = 'Reference;Titre;Type;Partie;Societe;Debut;Fin;Valeur;Statut;Tags;Notes';
const LIT_LABELS = 'Reference;Objet;Adversaire;Juridiction;RG;Risque;Niveau;Date;Statut;Contrat lie;Tags;Nb evenements';

test('the contract export: a byte-order mark, the labels, one quoted line per contract, the UTC date in the name', async () => {
  const page = await open(makeDb({ ctr: CONTRACTS }), { now: '2026-03-06T00:30:00+01:00' });
  const file = await downloadFrom(page, 'btn-export-ctr-csv');
  assert.equal(file.name, 'contrats-2026-03-05.csv');
  assert.deepEqual([...file.bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  const text = file.bytes.toString('utf8').slice(1);
  assert.equal(text, [
    CTR_LABELS,
    '"CTR-0001";"Bail ""Lorvic""";"Bail commercial";"SCI; Merval";"SOC-1";"2024-01-01";"2030-12-31";"36000";"En cours";"a, b";"ligne 1\nligne 2"',
    '"CTR-0002";"Sans valeur";"NDA / Confidentialité";"Tervanne";"";"2021-06-15";"2023-06-14";"";"Expiré";"";""',
    '"CTR-0003";"Prêt";"Prêt";"Banque";"";"";"";"15 000 €";"Suspendu";"x";""""""',
  ].join('\n'));
  assert.deepEqual(await lastToast(page), { text: 'CSV exporte avec succes', err: false });
});

test('the dispute export counts events, and an empty list gives the label line alone', async () => {
  const page = await open(makeDb({ lit: DISPUTES }));
  const file = await downloadFrom(page, 'btn-export-lit-csv');
  assert.match(file.name, /^litiges-\d{4}-\d{2}-\d{2}\.csv$/);
  assert.equal(file.bytes.toString('utf8'), '\uFEFF' + [
    LIT_LABELS,
    '"LIT-0001";"Loyers";"SCI";"Tribunal Judiciaire";"24/1";"18500";"Modere";"2024-09-03";"Actif";"CTR-0001";"Bail, Loyer";"2"',
    '"LIT-0002";"Sans événements";"";"";"";"";"";"";"Cloture - gagne";"";"";"0"',
  ].join('\n'));
  const empty = await downloadFrom(page, 'btn-export-ctr-csv');
  assert.equal(empty.bytes.toString('utf8'), '\uFEFF' + CTR_LABELS);
});

test('the reader: quoted cells as RFC 4180, unquoted files as before, separators, blanks and line ends', async () => {
  const page = await open();
  const cases = [
    // Unquoted files: the separator from the column line, values trimmed, blank lines skipped.
    { text: 'ref;obj;adv\nL1; Objet un ;A\n\n   \nL2;Deux', headers: ['ref', 'obj', 'adv'], rows: [['L1', 'Objet un', 'A'], ['L2', 'Deux', '']] },
    { text: 'ref,obj\r\nL1,a,extra\r\n', headers: ['ref', 'obj'], rows: [['L1', 'a']] },
    { text: 'ref\tobj\ttags\n\tsans ref\ta;b', headers: ['ref', 'obj', 'tags'], rows: [['', 'sans ref', 'a;b']] },
    { text: 'a,b;c\n1,2;3', headers: ['a,b', 'c'], rows: [['1,2', '3']] },
    { text: 'x;x\n1;2', headers: ['x', 'x'], rows: [['2']], objects: [{ x: '2' }] },
    { text: '\n\nnom\n\t \nSAS A\n', headers: ['nom'], rows: [['SAS A']] },
    // Quoted cells: separators, line breaks and doubled quotes inside, blanks around.
    { text: '"ref";"notes"\n"L1";"a;b"\n', headers: ['ref', 'notes'], rows: [['L1', 'a;b']] },
    { text: 'ref;notes\nL1;"ligne 1\nligne 2"\nL2;"x\r\ny"', headers: ['ref', 'notes'], rows: [['L1', 'ligne 1\nligne 2'], ['L2', 'x\r\ny']] },
    { text: 'ref;titre\nL1;"Bail ""Lorvic"""\nL2;""""', headers: ['ref', 'titre'], rows: [['L1', 'Bail "Lorvic"'], ['L2', '"']] },
    { text: 'ref;titre\nL1 ;  " a b "  ;x', headers: ['ref', 'titre'], rows: [['L1', ' a b ']] },
    { text: 'ref,titre\n"L1","un, deux"', headers: ['ref', 'titre'], rows: [['L1', 'un, deux']] },
    { text: 'ref;titre\nL1;""\nL2;', headers: ['ref', 'titre'], rows: [['L1', ''], ['L2', '']] },
    // Too little: nothing, or no record line.
    { text: 'ref;obj', result: null },
    { text: '  \n\n', result: null },
    { text: '', result: null },
  ];
  for (const c of cases) {
    const parsed = await page.evaluate((t) => window.__exchangeProbe.parseCSV(t), c.text);
    if ('result' in c) {
      assert.equal(parsed, c.result, JSON.stringify(c.text));
      continue;
    }
    assert.deepEqual(parsed.headers, c.headers, JSON.stringify(c.text));
    const expected = c.objects || c.rows.map((values) => Object.fromEntries(c.headers.map((h, i) => [h, values[i] ?? ''])));
    assert.deepEqual(parsed.rows, expected, JSON.stringify(c.text));
  }
});

test('every cell the export writes reads back as the same text', async () => {
  const awkward = ['', 'simple', 'a;b', 'a,b', 'tab\there', '"', '""', 'x "y" z', 'ligne\nsuivante', 'crlf\r\nfin', ' espaces ', 'é€œ', '=1+2'];
  const page = await open();
  const rows = awkward.map((text, i) => [String(i), text]);
  const parsed = await page.evaluate((r) => window.__exchangeProbe.parseCSV(window.__exchangeProbe.toCSV(r, ['n', 'texte'])), rows);
  assert.deepEqual(parsed.rows.map((r) => r.texte), awkward);
});

test('contracts exported, labels renamed to the field names, imported into an empty profile: the same texts', async () => {
  const page = await open(makeDb({ ctr: CONTRACTS }));
  const file = await downloadFrom(page, 'btn-export-ctr-csv');
  const text = file.bytes.toString('utf8').replace(CTR_LABELS, 'ref;titre;type;partie;soc;debut;fin;val;stat;tags;notes');
  const empty = await open(makeDb());
  await pickFile(empty, 'inp-csv', 'contrats.csv', text);
  await empty.waitForFunction(() => !document.getElementById('csv-result').hidden);
  const imported = (await stored(empty)).db.ctr;
  const fields = ['ref', 'titre', 'type', 'partie', 'soc', 'debut', 'fin', 'val', 'stat', 'notes'];
  assert.deepEqual(imported.map((c) => fields.map((f) => c[f])), CONTRACTS.map((c) => fields.map((f) => c[f] ?? (f === 'stat' ? 'En cours' : ''))));
  // The export joins tags with ", " while the import splits at ";": one tag of the joined text.
  assert.deepEqual(imported.map((c) => c.tags), [['a, b'], [], ['x']]);
});

test('files that are not UTF-8 are read as Windows-1252; UTF-8 with or without a byte-order mark as UTF-8', async () => {
  const win1252 = Buffer.concat([Buffer.from('ref;nom;pays\r\n;'), Buffer.from([0x53, 0x4f, 0x43, 0x49, 0xc9, 0x54, 0xc9, 0x20, 0x80, 0x20, 0x9c]), Buffer.from(';Fran'), Buffer.from([0xe7]), Buffer.from('aise\r\n')]);
  const cases = [
    { name: 'windows-1252', bytes: win1252, expected: { nom: 'SOCIÉTÉ € œ', pays: 'Française' } },
    { name: 'utf-8', bytes: Buffer.from('ref;nom;pays\n;SOCIÉTÉ € œ;Française\n'), expected: { nom: 'SOCIÉTÉ € œ', pays: 'Française' } },
    { name: 'utf-8 with BOM', bytes: Buffer.from('\uFEFFref;nom;pays\n;SOCIÉTÉ € œ;Française\n'), expected: { nom: 'SOCIÉTÉ € œ', pays: 'Française' } },
    { name: 'utf-16 BOM bytes are not UTF-8', bytes: Buffer.from([0xff, 0xfe, 0x6e, 0x00]), result: 'CSV vide.' },
    // "Unicode text" of a spreadsheet: UTF-16 after its byte-order mark, little- or big-endian.
    { name: 'utf-16le with BOM', bytes: Buffer.from('\uFEFFref\tnom\tpays\r\n\tSOCIÉTÉ € œ\tFrançaise\r\n', 'utf16le'), expected: { nom: 'SOCIÉTÉ € œ', pays: 'Française' } },
    { name: 'utf-16be with BOM', bytes: Buffer.from('\uFEFFref;nom;pays\n;SOCIÉTÉ € œ;Française\n', 'utf16le').swap16(), expected: { nom: 'SOCIÉTÉ € œ', pays: 'Française' } },
  ];
  for (const c of cases) {
    const page = await open(makeDb(), { cnt: { s: 4, c: 1, l: 1, k: 1 } });
    await pickFile(page, 'inp-csv', 'societes.csv', c.bytes);
    await page.waitForFunction(() => !document.getElementById('csv-result').hidden);
    if (c.result) {
      assert.equal(await page.evaluate(() => document.getElementById('csv-result').textContent), c.result, c.name);
    } else {
      const [company] = (await stored(page)).db.soc;
      assert.deepEqual({ nom: company.nom, pays: company.pays }, c.expected, c.name);
      assert.equal(company.ref, 'SOC-IMP-5', c.name);
    }
    await page.context().close();
  }
});

test('import: the kind from the column names, defaults, raised counters and the result line', async () => {
  const cases = [
    {
      name: 'disputes without references',
      text: 'ref;obj;adv;tags;date_dec;type_presc\n;Objet 1;Adv;a;b;;2024-01-02;Civil\n;Objet 2;;;;',
      kind: 'lit', result: '2 litiges importés', cnt: { s: 1, c: 3, l: 9, k: 1 },
      records: [
        { ref: 'LTG-IMP-8', obj: 'Objet 1', adv: 'Adv', jur: '', ctr: '', tags: ['a'], risque: '', niv: 'Modere', stat: 'Actif', date: '', date_dec: 'b', type_presc: '', aud: '', rg: '', honoraires: '', notes: '', events: [], checks: [], analyse: '' },
        { ref: 'LTG-IMP-9', obj: 'Objet 2', adv: '', jur: '', ctr: '', tags: [], risque: '', niv: 'Modere', stat: 'Actif', date: '', date_dec: '', type_presc: '', aud: '', rg: '', honoraires: '', notes: '', events: [], checks: [], analyse: '' },
      ],
    },
    {
      name: 'a dispute with its reference and the prompt columns',
      text: 'ref;obj;adv;jur;risque;niv;stat;date;date_dec;type_presc\nLTG-001;Vice;X;Tribunal de Commerce;1000;Faible;Expertise;2024-01-01;2023-12-01;ViceCache',
      kind: 'lit', result: '1 litiges importés', cnt: { s: 1, c: 3, l: 7, k: 1 },
      records: [{ ref: 'LTG-001', obj: 'Vice', adv: 'X', jur: 'Tribunal de Commerce', ctr: '', tags: [], risque: '1000', niv: 'Faible', stat: 'Expertise', date: '2024-01-01', date_dec: '2023-12-01', type_presc: 'ViceCache', aud: '', rg: '', honoraires: '', notes: '', events: [], checks: [], analyse: '' }],
    },
    {
      name: 'a contract, semicolon file: the whole tags cell, comma included, is one tag',
      text: 'titre;tags;stat\nBail;a,b;',
      kind: 'ctr', result: '1 contrats importés', cnt: { s: 1, c: 4, l: 7, k: 1 },
      records: [{ ref: 'CTR-IMP-4', titre: 'Bail', type: '', partie: '', soc: '', debut: '', fin: '', val: '', stat: 'En cours', tags: ['a,b'], notes: '' }],
    },
    {
      name: 'a contract, tab file: tags split at ";" without trimming',
      text: 'titre\ttags\nBail\ta; b;;c',
      kind: 'ctr', result: '1 contrats importés', cnt: { s: 1, c: 4, l: 7, k: 1 },
      records: [{ ref: 'CTR-IMP-4', titre: 'Bail', type: '', partie: '', soc: '', debut: '', fin: '', val: '', stat: 'En cours', tags: ['a', ' b', 'c'], notes: '' }],
    },
    {
      name: 'companies: tags separated by commas as the conversion prompts write them',
      text: 'ref;nom;forme;siren;pays;tags;stat;notes\nSOC-001;SAS CORMADEC;;512348761;;Velmora, Filiale;;ignorée',
      kind: 'soc', result: '1 sociétés importées', cnt: { s: 1, c: 3, l: 7, k: 1 },
      records: [{ ref: 'SOC-001', nom: 'SAS CORMADEC', forme: 'SAS', siren: '512348761', pays: 'France', tags: ['Velmora', 'Filiale'], stat: 'Active', notes: '' }],
    },
  ];
  for (const c of cases) {
    const page = await open(makeDb(), { cnt: { s: 1, c: 3, l: 7, k: 1 } });
    await pickFile(page, 'inp-csv', 'f.csv', c.text);
    await page.waitForFunction(() => !document.getElementById('csv-result').hidden);
    const box = await page.evaluate(() => {
      const el = document.getElementById('csv-result');
      return { text: el.textContent, cls: el.className, icon: Boolean(el.querySelector('.data-ico-check')) };
    });
    assert.deepEqual(box, { text: c.result, cls: 'imp-res ok', icon: true }, c.name);
    const after = await stored(page);
    assert.deepEqual(after.db[c.kind], c.records, c.name);
    assert.deepEqual(after.cnt, c.cnt, c.name);
    await page.context().close();
  }
});

test('import: rows without a reference are numbered only while every number is exact; past that, nothing is imported', async () => {
  const LAST = Number.MAX_SAFE_INTEGER; // 9007199254740991
  const rows = (n) => 'ref;obj;adv\n' + Array.from({ length: n }, (_, i) => `;Objet ${i + 1};Adv`).join('\n');
  const cases = [
    { name: 'two numbers left, three rows', text: rows(3), l: LAST - 2, ok: false, refs: [] },
    { name: 'at the last exact number, one row', text: rows(1), l: LAST, ok: false, refs: [] },
    { name: 'rows with their own references need no number', text: 'ref;obj\nLTG-9;A', l: LAST, ok: true, refs: ['LTG-9'] },
    { name: 'two numbers left, two rows', text: rows(2), l: LAST - 2, ok: true, refs: [`LTG-IMP-${LAST - 1}`, `LTG-IMP-${LAST}`] },
  ];
  for (const c of cases) {
    const page = await open(makeDb(), { cnt: { s: 1, c: 1, l: c.l, k: 1 } });
    await pickFile(page, 'inp-csv', 'f.csv', c.text);
    await page.waitForFunction(() => !document.getElementById('csv-result').hidden);
    const text = await page.evaluate(() => document.getElementById('csv-result').textContent);
    assert.equal(text, c.ok ? `${c.refs.length} litiges importés`
      : "Erreur : la numérotation LTG-IMP- dépasserait le plus grand numéro exact (9007199254740991) ; rien n'a été importé.", c.name);
    const after = await stored(page);
    assert.deepEqual((after.db ? after.db.lit : []).map((r) => r.ref), c.refs, c.name);
    assert.deepEqual((await memory(page)).db.lit.map((r) => r.ref), c.refs, c.name);
    if (c.ok) assert.equal(after.cnt.l, c.refs.some((r) => r.startsWith('LTG-IMP-')) ? LAST : c.l, c.name);
    await page.context().close();
  }
});

test("import refusals: empty, one line, unknown columns (the export's own labels, other cases) leave the data alone", async () => {
  const page = await open(makeDb({ ctr: CONTRACTS }));
  const exported = (await downloadFrom(page, 'btn-export-ctr-csv')).bytes.toString('utf8');
  const before = await readStorage(page);
  const UNKNOWN = 'Structure non reconnue. Colonnes attendues : obj/adv, titre/type, ou nom/forme.';
  const OPEN_QUOTE = (line) => `Erreur : guillemet non fermé à la ligne ${line} ; rien n'a été importé.`;
  const cases = [
    ['', 'CSV vide.'], ['ref;obj;adv', 'CSV vide.'], ['\n  \nref;obj\n \n', 'CSV vide.'],
    [exported, UNKNOWN], ['Obj;Adv\na;b', UNKNOWN], ['TITRE;NOM\na;b', UNKNOWN], ['ref;type\na;b', UNKNOWN],
    // A quoted cell left open would take in every line after it: refused with the line where it opened.
    ['titre;notes\nA;"ouverte\nB;x\nC;y\nD;z', OPEN_QUOTE(2)],
    ['\r\n\r\ntitre;notes\r\nA;"une\r\ndeux"\r\n\r\nB;"x""\r\nC;y', OPEN_QUOTE(7)],
    ['"titre;notes\nA;x', OPEN_QUOTE(1)],
    ['nom\nSAS A\n"', OPEN_QUOTE(3)],
  ];
  for (const [text, message] of cases) {
    await page.evaluate(() => { document.getElementById('csv-result').textContent = ''; });
    await pickFile(page, 'inp-csv', 'f.csv', text);
    await page.waitForFunction(() => document.getElementById('csv-result').textContent !== '');
    assert.deepEqual(await page.evaluate(() => ({ t: document.getElementById('csv-result').textContent, c: document.getElementById('csv-result').className })),
      { t: message, c: 'imp-res err' }, JSON.stringify(text.slice(0, 40)));
  }
  assert.deepEqual(await readStorage(page), before);
  assert.deepEqual((await memory(page)).db, makeDb({ ctr: CONTRACTS }));
});

test('a drop imports the first file whatever its name; a refused save shows the error and keeps nothing', async () => {
  const page = await open(makeDb(), { cnt: { s: 1, c: 1, l: 1, k: 1 } });
  await dropFile(page, 'csv-dropzone', 'liste.txt', 'nom\nSAS A\nSAS B');
  await page.waitForFunction(() => document.getElementById('csv-result').textContent.endsWith('sociétés importées'));
  assert.equal(await page.evaluate(() => document.getElementById('csv-result').textContent), '2 sociétés importées');
  const before = await readStorage(page);
  await page.evaluate(() => { window.__refuse = '-data'; });
  await dropFile(page, 'csv-dropzone', 'b.csv', 'nom\nSAS C');
  await page.waitForFunction(() => document.getElementById('csv-result').className.includes('err'));
  assert.equal(await page.evaluate(() => document.getElementById('csv-result').textContent),
    "Erreur : l'enregistrement a été refusé par le stockage ; rien n'a été importé.");
  assert.equal((await readStorage(page))[DATA_KEY], before[DATA_KEY]);
  assert.deepEqual((await memory(page)).db.soc.map((s) => s.nom), ['SAS A', 'SAS B']);
  assert.equal((await lastToast(page)).err, true);
});

test('the picker keeps its choice after an import, and a click on the zone opens it', async () => {
  const page = await open();
  await pickFile(page, 'inp-csv', 'a.csv', 'nom\nSAS A');
  await page.waitForFunction(() => !document.getElementById('csv-result').hidden);
  assert.match(await page.evaluate(() => document.getElementById('inp-csv').value), /a\.csv$/);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), click(page, 'csv-dropzone')]);
  assert.equal(await chooser.element().evaluate((el) => el.id), 'inp-csv');
  assert.equal((await stored(page)).db.soc.length, 1);
});
