// The JSON backup of the data page: the file written, its import back, flat files and bare arrays of the
// conversion prompts, the check that refuses a bad file before anything changes, and a refused save.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { stopClock } from './shell-testpage.mjs';
import { readStorage } from './harness.mjs';
import {
  useExchangePage, makeDb, stored, memory, lastToast, waitForToast, pickFile, dropFile, downloadFrom, click, banner,
  DATA_KEY, CNT_KEY,
} from './exchange-fixture.mjs';

const { open } = useExchangePage();

const DB = makeDb({
  soc: [{ ref: 'SOC-1', nom: 'SAS CORMADEC', forme: 'SAS', siren: '512348761', pays: 'France', tags: ['Filiale'], stat: 'Active', notes: '' }],
  ctr: [{ ref: 'CTR-0001', titre: 'Bail "Lorvic"', type: 'Bail commercial', partie: 'SCI Merval', soc: 'SOC-1', debut: '2024-01-01', fin: '2030-12-31', val: '36000', stat: 'En cours', tags: ['a', 'b'], notes: 'préavis ; 6 mois\nligne 2' }],
  lit: [{ ref: 'LIT-0001', obj: 'Loyers </script> $& $1', adv: 'SCI', stat: 'Actif', niv: 'Modere', tags: [], events: [{ id: 'e1', date: '2025-01-02', type: 'Audience', desc: 'x' }] }],
  cons: [{ ref: 'CONS-0001', obj: 'Question', stat: 'En cours' }],
  _journal: [{ type: 'create', icon: '', title: 'Création', desc: 'Litige cree', time: '2026-01-01T10:00:00.000Z' }],
  _notes: [{ id: 'n1', txt: 'note rapide' }],
  imported: { kept: true },
});
const CNT = { s: 2, c: 2, l: 2, k: 2 };

test('the backup file holds db, cnt and the UTC moment of export, indented, under the UTC date of the day', async () => {
  // 00:30 in Paris is still the day before in UTC.
  const page = await open(DB, { cnt: CNT, now: '2026-03-06T00:30:00.120+01:00' });
  // The clock is held where it stands, so that the moment written is known however long the export takes.
  const held = await page.evaluate(() => Date.now());
  await page.clock.setFixedTime(held);
  const file = await downloadFrom(page, 'btn-export-json');
  assert.equal(file.name, 'qv-backup-2026-03-05.json');
  const text = file.bytes.toString('utf8');
  assert.notEqual(file.bytes[0], 0xef, 'no byte-order mark');
  const backup = JSON.parse(text);
  assert.deepEqual(Object.keys(backup), ['db', 'cnt', 'exported']);
  assert.deepEqual(backup.db, DB);
  assert.deepEqual(backup.cnt, CNT);
  assert.equal(backup.exported, new Date(held).toISOString());
  assert.match(backup.exported, /^2026-03-05T23:\d\d:\d\d\.\d{3}Z$/);
  assert.equal(text, JSON.stringify(backup, null, 2));
  assert.deepEqual(await lastToast(page), { text: 'Sauvegarde JSON exportee avec succes', err: false });
});

test('a backup exported, then changed data, then the backup imported gives back the records and counters', async () => {
  const page = await open(DB, { cnt: CNT });
  const file = await downloadFrom(page, 'btn-export-json');
  // Change everything: another database and counters, stored.
  const other = makeDb({ lit: [{ ref: 'LIT-0009', obj: 'Autre' }] });
  await page.evaluate((db) => {
    localStorage.setItem('qvp-p1-data', JSON.stringify(db));
    localStorage.setItem('qvp-p1-cnt', JSON.stringify({ s: 9, c: 9, l: 10, k: 9 }));
  }, other);
  await pickFile(page, 'input-import-json', file.name, file.bytes);
  await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
  assert.deepEqual(await banner(page), {
    shown: true,
    text: `📂 ${file.name} — 1 société(s), 1 contrat(s), 1 litige(s). Les données actuelles seront remplacées.`,
  });
  await click(page, 'btn-import-json-ok');
  await waitForToast(page, '✓ Import réussi — 1 soc · 1 ctr · 1 lit');
  const after = await stored(page);
  const { _journal: journal, ...rest } = after.db;
  const { _journal: exportedJournal, ...exportedRest } = DB;
  assert.deepEqual(rest, exportedRest);
  // The journal as exported; a journal layer may append the import's own entry after it.
  assert.deepEqual(journal.slice(0, exportedJournal.length), exportedJournal);
  assert.deepEqual(after.cnt, CNT);
  assert.deepEqual((await memory(page)).cnt, CNT);
  assert.equal(await page.evaluate(() => document.querySelector('.page.active').id), 'page-dashboard');
  assert.equal((await banner(page)).shown, false);
});

test('the success toast comes 250 ms after the confirmation, once the dashboard is shown', async () => {
  const page = await open(DB, { now: '2026-03-10T10:00:00+01:00' });
  await pickFile(page, 'input-import-json', 'x.json', JSON.stringify({ lit: [] }));
  await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
  await stopClock(page);
  await page.clock.runFor(1000);
  await click(page, 'btn-import-json-ok');
  await page.clock.runFor(240);
  assert.equal(await page.evaluate(() => window.__toasts.some((t) => t.text.startsWith('✓ Import réussi'))), false);
  await page.clock.runFor(20);
  assert.deepEqual(await lastToast(page), { text: '✓ Import réussi — 0 soc · 0 ctr · 0 lit', err: false });
});

test('flat files and bare arrays: the database they give and the counters worked out from the references', async () => {
  const socs = Array.from({ length: 12 }, (_, i) => ({ ref: 'SOC-' + String(i + 1).padStart(3, '0'), nom: 'S' + i }));
  const cases = [
    { name: 'only an empty dispute list', file: { lit: [] }, counts: [0, 0, 0], cnt: { s: 1, c: 1, l: 100, k: 1 } },
    {
      name: 'twelve companies and two disputes',
      file: { soc: socs, lit: [{ ref: 'LTG-001', obj: 'a' }, { ref: 'LTG-002', obj: 'b' }], cons: null },
      counts: [12, 0, 2], cnt: { s: 13, c: 1, l: 3, k: 1 },
    },
    {
      name: 'a year in the references, a reference without digits, a record without one',
      file: { ctr: [{ ref: 'LIT-2024-001', titre: 't' }, { ref: 'CTR-X', titre: 'u' }, { titre: 'v' }], soc: false, lit: '' },
      counts: [0, 3, 0], cnt: { s: 1, c: 2024002, l: 100, k: 1 },
    },
    { name: 'db beside soc: a flat file', file: { db: { lit: [{ ref: 'LIT-0001' }] }, soc: [] }, counts: [0, 0, 0], cnt: { s: 1, c: 1, l: 100, k: 1 } },
    { name: 'a bare array of companies', file: [{ ref: 'SOC-004', nom: 'A' }], counts: [1, 0, 0], cnt: { s: 5, c: 1, l: 100, k: 1 } },
    { name: 'a bare array of contracts', file: [{ ref: 'CTR-007', titre: 'A' }], counts: [0, 1, 0], cnt: { s: 1, c: 8, l: 100, k: 1 } },
    { name: 'a bare array of disputes', file: [{ ref: 'LTG-003', obj: 'A', titre: 'x' }], counts: [0, 0, 1], cnt: { s: 1, c: 1, l: 4, k: 1 } },
  ];
  for (const c of cases) {
    const page = await open(DB, { cnt: CNT });
    await pickFile(page, 'input-import-json', 'ia.json', JSON.stringify(c.file));
    await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
    const [s, ct, l] = c.counts;
    assert.equal((await banner(page)).text,
      `📂 ia.json — ${s} société(s), ${ct} contrat(s), ${l} litige(s). Les données actuelles seront remplacées.`, c.name);
    await click(page, 'btn-import-json-ok');
    await waitForToast(page, `✓ Import réussi — ${s} soc · ${ct} ctr · ${l} lit`);
    const after = await stored(page);
    assert.deepEqual(after.cnt, c.cnt, c.name);
    assert.deepEqual(Object.keys(after.db).slice(0, 4), ['soc', 'ctr', 'lit', 'cons'], c.name);
    assert.deepEqual([after.db.soc.length, after.db.ctr.length, after.db.lit.length, after.db.cons.length], [s, ct, l, 0], c.name);
    await page.context().close();
  }
});

test('backup counters: positive whole numbers are kept, any other value takes its default, raised past the references', async () => {
  const db = makeDb({ soc: [{ ref: 'SOC-7' }], ctr: [{ ref: 'CTR-0003' }], lit: [{ ref: 'LIT-0012' }, { ref: 'LTG-900' }] });
  const manyDisputes = makeDb({ soc: [{ ref: 'X' }], ctr: [{ ref: 'Y' }], lit: [{ ref: 'LIT-0250' }, { ref: 'LIT-0003' }] });
  const cases = [
    { cnt: { s: 4, c: 12, l: 7, k: 1 }, expected: { s: 4, c: 12, l: 7, k: 1 } },
    { cnt: { s: 0, c: -2, l: 2.5, k: '3' }, expected: { s: 8, c: 4, l: 100, k: 1 } },
    { cnt: undefined, expected: { s: 8, c: 4, l: 100, k: 1 } },
    { cnt: null, expected: { s: 8, c: 4, l: 100, k: 1 } },
    { cnt: { l: 0 }, expected: { s: 8, c: 4, l: 100, k: 1 } },
    { cnt: { s: 2, c: 2, l: '', k: 2 }, expected: { s: 2, c: 2, l: 100, k: 2 } },
    { cnt: { s: 2, c: 2, l: null, k: 2 }, expected: { s: 2, c: 2, l: 100, k: 2 } },
    { db: manyDisputes, cnt: { l: 0 }, expected: { s: 1, c: 1, l: 251, k: 1 } },
    { db: manyDisputes, cnt: { s: 5, c: 6, l: 40, k: 7 }, expected: { s: 5, c: 6, l: 40, k: 7 } },
  ];
  for (const c of cases) {
    const page = await open(DB, { cnt: CNT });
    await pickFile(page, 'input-import-json', 'b.json', JSON.stringify({ db: c.db || db, cnt: c.cnt, exported: 'x' }));
    await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
    await click(page, 'btn-import-json-ok');
    await waitForToast(page, '✓ Import réussi — 1 soc · 1 ctr · 2 lit');
    assert.deepEqual((await stored(page)).cnt, c.expected, JSON.stringify(c.cnt));
    await page.context().close();
  }
});

test('counters and reference numbers beyond exact whole numbers (2^53 - 1) are not kept', async () => {
  const db = makeDb({ soc: [{ ref: 'SOC-7' }], ctr: [{ ref: 'CTR-0003' }, { ref: 'CTR-99999999999999999999' }], lit: [{ ref: 'LIT-0012' }] });
  const cases = [
    {
      name: 'a backup',
      file: { db, cnt: { s: 1e21, c: 2 ** 53, l: Number.MAX_SAFE_INTEGER, k: 1e300 } },
      cnt: { s: 8, c: 4, l: Number.MAX_SAFE_INTEGER, k: 1 },
    },
    {
      name: 'a flat file',
      file: { soc: [{ ref: 'SOC-99999999999999999999' }, { ref: 'SOC-004' }], lit: [{ ref: 'LIT-2024-000000000000123', obj: 'a' }] },
      cnt: { s: 5, c: 1, l: 1, k: 1 },
    },
  ];
  for (const c of cases) {
    const page = await open(DB, { cnt: CNT });
    await pickFile(page, 'input-import-json', 'b.json', JSON.stringify(c.file));
    await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
    await click(page, 'btn-import-json-ok');
    await page.waitForFunction(() => window.__toasts.some((t) => t.text.startsWith('✓ Import réussi')));
    assert.deepEqual((await stored(page)).cnt, c.cnt, c.name);
    await page.context().close();
  }
});

test('a bad file is refused with its reason, nothing pending and the stored data byte-identical', async () => {
  const record = { ref: 'LIT-0001' };
  const backupOf = (lists) => JSON.stringify({ db: { lit: [record, { ref: 'LIT-0003', obj: 'x', ...lists }] } });
  const cases = [
    ['{"db": ', /^JSON invalide : .+/],
    ['null', /^JSON invalide : Clé "db" manquante$/],
    ['42', /^JSON invalide : Clé "db" manquante$/],
    ['{"cnt": {"s": 1}}', /^JSON invalide : Clé "db" manquante$/],
    [JSON.stringify({ db: null }), /^JSON invalide : Clé "db" manquante$/],
    [JSON.stringify({ db: [] }), /^JSON invalide : Clé "db" manquante$/],
    [JSON.stringify({ db: 'texte' }), /^JSON invalide : Clé "db" manquante$/],
    [JSON.stringify({ db: { lit: {} } }), /^JSON invalide : "lit" doit être un tableau d'enregistrements$/],
    [JSON.stringify({ db: { soc: null } }), /^JSON invalide : "soc" doit être un tableau d'enregistrements$/],
    [JSON.stringify({ db: { lit: [record, [record]] } }), /^JSON invalide : "lit" : l'élément n° 2 n'est pas un objet$/],
    [JSON.stringify({ db: { ctr: [null] } }), /^JSON invalide : "ctr" : l'élément n° 1 n'est pas un objet$/],
    [JSON.stringify({ db: { cons: ['x'] } }), /^JSON invalide : "cons" : l'élément n° 1 n'est pas un objet$/],
    [JSON.stringify({ db: { _journal: 'x' } }), /^JSON invalide : "_journal" doit être un tableau d'enregistrements$/],
    [JSON.stringify({ db: { lit: [] }, cnt: [1, 2] }), /^JSON invalide : Clé "cnt" invalide : un objet est attendu$/],
    [JSON.stringify({ db: { lit: [] }, cnt: 'l=3' }), /^JSON invalide : Clé "cnt" invalide : un objet est attendu$/],
    [JSON.stringify({ lit: { ref: 'LTG-001' } }), /^JSON invalide : "lit" doit être un tableau$/],
    [JSON.stringify({ soc: [], ctr: 3 }), /^JSON invalide : "ctr" doit être un tableau$/],
    [JSON.stringify({ lit: [[]] }), /^JSON invalide : "lit" : l'élément n° 1 n'est pas un objet$/],
    ['[]', /^JSON invalide : tableau vide/],
    ['[{"ref":"X-1"}]', /^JSON invalide : tableau non reconnu/],
    ['[1, 2]', /^JSON invalide : tableau non reconnu/],
    // Inside a dispute: a list of its records, or of an event's, holding something that is not an object.
    [backupOf({ events: [{ date: '2025-01-02' }, null] }), /^JSON invalide : le litige LIT-0003, "events" : l'élément n° 2 n'est pas un objet$/],
    [backupOf({ hist: [3] }), /^JSON invalide : le litige LIT-0003, "hist" : l'élément n° 1 n'est pas un objet$/],
    [backupOf({ checklist: [{ task: 'a' }, 'x'] }), /^JSON invalide : le litige LIT-0003, "checklist" : l'élément n° 2 n'est pas un objet$/],
    [backupOf({ checks: [null] }), /^JSON invalide : le litige LIT-0003, "checks" : l'élément n° 1 n'est pas un objet$/],
    [backupOf({ attachments: [[]] }), /^JSON invalide : le litige LIT-0003, "attachments" : l'élément n° 1 n'est pas un objet$/],
    [backupOf({ events: [{}, { docs: [{ nom: 'a' }, null] }] }), /^JSON invalide : le litige LIT-0003, "docs" de l'événement n° 2 : l'élément n° 2 n'est pas un objet$/],
    [backupOf({ events: [{ attachments: [false] }] }), /^JSON invalide : le litige LIT-0003, "attachments" de l'événement n° 1 : l'élément n° 1 n'est pas un objet$/],
    [JSON.stringify({ db: { lit: [record, { hist: [null] }] } }), /^JSON invalide : le litige n° 2, "hist" : l'élément n° 1 n'est pas un objet$/],
    [JSON.stringify({ lit: [{ ref: 'LTG-001', obj: 'a', events: [null] }] }), /^JSON invalide : le litige LTG-001, "events" : l'élément n° 1 n'est pas un objet$/],
    [JSON.stringify([{ ref: 'LTG-002', obj: 'a', checklist: [1] }]), /^JSON invalide : le litige LTG-002, "checklist" : l'élément n° 1 n'est pas un objet$/],
  ];
  const page = await open(DB, { cnt: CNT });
  const before = await readStorage(page);
  const memoryBefore = await memory(page);
  // A file that passed the check first: a later refused one must clear it.
  await pickFile(page, 'input-import-json', 'ok.json', JSON.stringify({ lit: [] }));
  await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
  for (const [text, message] of cases) {
    const shown = await page.evaluate(() => window.__toasts.length);
    await pickFile(page, 'input-import-json', 'bad.json', text);
    await page.waitForFunction((n) => window.__toasts.length > n, shown);
    const t = await lastToast(page);
    assert.match(t.text, message, text);
    assert.equal(t.err, true, text);
    assert.equal(await page.evaluate(() => window.__exchangeProbe.pending()), null, text);
    assert.equal((await banner(page)).shown, false, text);
    // Confirming now does nothing.
    await click(page, 'btn-import-json-ok');
  }
  const after = await readStorage(page);
  assert.equal(after[DATA_KEY], before[DATA_KEY]);
  assert.equal(after[CNT_KEY], before[CNT_KEY]);
  assert.deepEqual(await memory(page), memoryBefore);
});

test('cancelling leaves the data untouched and a later confirmation does nothing', async () => {
  const page = await open(DB, { cnt: CNT });
  const before = await readStorage(page);
  await pickFile(page, 'input-import-json', 'a.json', JSON.stringify({ lit: [] }));
  await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
  await click(page, 'btn-import-json-cancel');
  assert.equal((await banner(page)).shown, false);
  await click(page, 'btn-import-json-ok');
  assert.deepEqual(await readStorage(page), before);
  assert.deepEqual((await memory(page)).db, DB);
});

test('a second file that passes replaces the pending import; the same file can be chosen again', async () => {
  const page = await open(DB);
  await pickFile(page, 'input-import-json', 'a.json', JSON.stringify({ lit: [] }));
  await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
  await click(page, 'btn-import-json-cancel');
  assert.equal(await page.evaluate(() => document.getElementById('input-import-json').value), '');
  await pickFile(page, 'input-import-json', 'a.json', JSON.stringify({ lit: [] }));
  await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
  await pickFile(page, 'input-import-json', 'b.json', JSON.stringify({ soc: [{ ref: 'SOC-001', nom: 'X' }] }));
  await page.waitForFunction(() => document.getElementById('import-json-summary').textContent.includes('b.json'));
  assert.deepEqual((await page.evaluate(() => window.__exchangeProbe.pending())).cnt, { s: 2, c: 1, l: 100, k: 1 });
});

test('drop zone: a .txt is refused, a .JSON in capitals is read, and dragging marks the zone', async () => {
  const page = await open(DB);
  await dropFile(page, 'json-dropzone', 'notes.txt', '{"lit": []}');
  assert.deepEqual(await lastToast(page), { text: 'Fichier .json requis', err: true });
  assert.equal((await banner(page)).shown, false);
  await dropFile(page, 'json-dropzone', 'SAUVEGARDE.JSON', '{"lit": []}');
  await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
  assert.match((await banner(page)).text, /^📂 SAUVEGARDE\.JSON — 0 société/);
  const classes = await page.evaluate(() => {
    const zone = document.getElementById('json-dropzone');
    const fire = (type, target = zone) => target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true }));
    const seen = [];
    fire('dragenter');
    fire('dragenter', zone.firstElementChild);
    fire('dragleave');
    seen.push(zone.classList.contains('drag-active'));
    fire('dragleave');
    seen.push(zone.classList.contains('drag-active'));
    return seen;
  });
  assert.deepEqual(classes, [true, false]);
  // A click on the zone opens the picker.
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), click(page, 'json-dropzone')]);
  assert.equal(await chooser.element().evaluate((el) => el.id), 'input-import-json');
});

test('a save refused by a full store undoes the whole swap: memory and storage as before the import', async () => {
  for (const refused of ['-data', '-cnt']) {
    const page = await open(DB, { cnt: CNT, now: '2026-03-10T10:00:00+01:00' });
    const before = await readStorage(page);
    await pickFile(page, 'input-import-json', 'a.json', JSON.stringify({ soc: [{ ref: 'SOC-050', nom: 'Nouvelle' }] }));
    await page.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
    await page.evaluate((r) => { window.__refuse = r; }, refused);
    await click(page, 'btn-import-json-ok');
    await waitForToast(page, "Espace de stockage plein : le dernier changement n'a pas été enregistré. Les 5 Mo du stockage local sont pris par les données du profil : exportez la sauvegarde JSON (Données & Export) pour l'archiver avant d'alléger le profil.");
    assert.deepEqual(await readStorage(page), before, refused);
    assert.deepEqual(await memory(page), { db: DB, cnt: CNT }, refused);
    await page.clock.runFor(300);
    assert.equal(await page.evaluate(() => window.__toasts.some((t) => t.text.startsWith('✓ Import'))), false, refused);
    await page.context().close();
  }
});
