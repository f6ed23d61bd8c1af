// Taking files in: what is accepted, the record stored for each, the three zones by picker and by drop, and
// the room left in local storage checked before anything changes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, readStorage } from './harness.mjs';
import {
  dispute, openDispute, storedDb, toastShown, clickById, openWithAttachments, attachment, pickerFile, pdfBytes,
  dropFiles, waitForToast, buildAttachmentTestPage,
} from './attachments-fixture.mjs';

let browser;
let testPageDir;
before(async () => {
  browser = await launchBrowser();
  testPageDir = await buildAttachmentTestPage();
});
after(async () => { await browser.closeAll(); });

const toasts = (page) => page.evaluate(() => window.__toastsShown.map((t) => (t.err ? 'err: ' : '') + t.text));

test('sizes read in o, Ko and Mo with one decimal', async () => {
  const page = await openWithAttachments(browser, [], { pageDir: testPageDir });
  const cases = [[0, '0 o'], [1023, '1023 o'], [1024, '1.0 Ko'], [1536, '1.5 Ko'], [1048575, '1024.0 Ko'],
    [1048576, '1.0 Mo'], [10485760, '10.0 Mo']];
  for (const [bytes, text] of cases) assert.equal(await page.evaluate((n) => window.__pj.fmtFileSize(n), bytes), text, String(bytes));
  await page.context().close();
});

test('PDFs by type or by name are read into records; other files and files over 10 Mo are refused', async () => {
  // 00:30 in Paris is still the day before on the UTC clock.
  const page = await openWithAttachments(browser, [], { pageDir: testPageDir, now: '2026-03-10T00:30:00+01:00' });
  await page.evaluate(() => window.__pj.setRoom(1e9));
  const result = await page.evaluate(async () => {
    const files = [
      new File(['%PDF-typed'], 'typed.bin', { type: 'application/pdf' }),
      new File(['%PDF-named'], 'SCAN.PDF'),
      new File(['word'], 'note.docx', { type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' }),
      new File([new Uint8Array(10485760)], 'exact.pdf', { type: 'application/pdf' }),
    ];
    const records = await window.__pj.process(files);
    // Toasts given in one go replace each other at once: the oversized file comes alone.
    window.__pj.process([new File([new Uint8Array(10485761)], 'trop.pdf', { type: 'application/pdf' })]);
    return records.map((r) => ({ ...r, data: r.data.length > 100 ? r.data.slice(0, 40) + '…' + r.data.length : r.data }));
  });
  const byName = Object.fromEntries(result.map((r) => [r.name, r]));
  assert.deepEqual(Object.keys(byName).sort(), ['SCAN.PDF', 'exact.pdf', 'typed.bin']);
  assert.deepEqual(Object.keys(byName['typed.bin']), ['id', 'name', 'size', 'data', 'date']);
  const now = Date.parse('2026-03-10T00:30:00+01:00');
  for (const r of result) {
    const m = /^pj-(\d+)-([0-9a-z]{6})$/.exec(r.id);
    assert.ok(m, r.id);
    assert.ok(Math.abs(Number(m[1]) - now) < 60000, 'the id carries the creation time');
    assert.equal(r.date, '2026-03-09');
  }
  assert.deepEqual([byName['typed.bin'].size, byName['typed.bin'].data], [10, 'data:application/pdf;base64,' + Buffer.from('%PDF-typed').toString('base64')]);
  assert.equal(Buffer.from(byName['SCAN.PDF'].data.split(',')[1], 'base64').toString(), '%PDF-named');
  assert.equal(byName['exact.pdf'].size, 10485760);
  assert.match(byName['exact.pdf'].data, /…13981044$/);
  assert.deepEqual(await toasts(page), ['err: Seuls les fichiers PDF sont acceptés', 'err: trop.pdf dépasse 10 Mo']);
  await page.context().close();
});

test('two PDFs and an image dropped on the dispute zone: one refusal, then both PDFs added and saved', async () => {
  const page = await openWithAttachments(browser, [dispute(1), dispute(2)]);
  await openDispute(page, 1);
  const drop = await dropFiles(page, '#pj-dropzone', [
    { name: 'a.pdf', type: 'application/pdf', text: '%PDF-a' },
    { name: 'photo.png', type: 'image/png', text: 'png' },
    { name: 'b.pdf', type: 'application/pdf', text: '%PDF-b' },
  ]);
  assert.deepEqual(drop, { markedWhileOver: true, markedAfter: false, suppressed: true });
  await waitForToast(page, '2 pièce(s) jointe(s) ajoutée(s)');
  assert.deepEqual(await toasts(page), ['err: Seuls les fichiers PDF sont acceptés', '2 pièce(s) jointe(s) ajoutée(s)']);
  const db = await storedDb(page);
  assert.deepEqual(db.lit[1].attachments.map((a) => a.name).sort(), ['a.pdf', 'b.pdf']);
  assert.equal(db.lit[0].attachments, undefined);
  assert.equal(await page.textContent('#pj-count'), '(2)');
  await page.context().close();
});

test('each zone takes files by its picker and by a drop, and its picker is emptied afterwards', async () => {
  const zones = [
    { zone: '#pj-dropzone', picker: '#pj-file-input', save: null },
    { zone: '#te-pj-dropzone', picker: '#te-pj-input', list: '#te-pj-list', save: 'form' },
    { zone: '#evm-pj-dropzone', picker: '#evm-pj-input', list: '#evm-pj-list', save: 'editor' },
  ];
  for (const z of zones) {
    const page = await openWithAttachments(browser, [dispute(1, { events: [{ date: '2026-01-05', type: 'Audience', desc: 'x', docs: [] }] })]);
    await openDispute(page, 0);
    if (z.save === 'editor') await page.click('.tl-h-node[data-ev-i="0"]');
    await page.setInputFiles(z.picker, [pickerFile('choisi.pdf')]);
    assert.equal(await page.$eval(z.picker, (i) => i.files.length), 0, `${z.picker} emptied`);
    if (z.list) await page.waitForFunction((sel) => document.querySelectorAll(`${sel} .evm-attach-item`).length === 1, z.list);
    else await waitForToast(page, '1 pièce(s) jointe(s) ajoutée(s)');
    await dropFiles(page, z.zone, [{ name: 'glissé.pdf', type: 'application/pdf', text: '%PDF-g' }]);
    if (z.list) {
      await page.waitForFunction((sel) => document.querySelectorAll(`${sel} .evm-attach-item`).length === 2, z.list);
      assert.deepEqual(await page.$$eval(`${z.list} .att-name`, (els) => els.map((e) => e.textContent)), ['choisi.pdf', 'glissé.pdf']);
    } else {
      await page.waitForFunction(() => document.querySelectorAll('#pj-list .lit-attach-item').length === 2);
    }
    if (z.save === 'form') {
      await page.fill('#te-desc', 'Avec pièces');
      await clickById(page, 'btn-te-save');
    } else if (z.save === 'editor') {
      await clickById(page, 'evm-save');
    }
    const l = (await storedDb(page)).lit[0];
    const stored = z.save === 'form' ? l.events[1].attachments : z.save === 'editor' ? l.events[0].attachments : l.attachments;
    assert.deepEqual(stored.map((a) => a.name), ['choisi.pdf', 'glissé.pdf'], z.zone);
    assert.equal(Buffer.from(stored[0].data.split(',')[1], 'base64').toString('latin1'), pdfBytes('choisi.pdf').toString('latin1'));
    await page.context().close();
  }
});

test('the dispute zone with no dispute open says so and stores nothing', async () => {
  const page = await openWithAttachments(browser, [dispute(1)]);
  const before = await readStorage(page);
  await dropFiles(page, '#pj-dropzone', [{ name: 'a.pdf', type: 'application/pdf', text: '%PDF-a' }]);
  assert.deepEqual(await toastShown(page), { text: "Ouvrez un litige d'abord", err: true, shown: true });
  assert.deepEqual(await readStorage(page), before);
  await page.context().close();
});

// Local storage's size as the page counts it (a character beyond Latin-1 counts twice), and what it keeps free.
const QUOTA = 5 * 1024 * 1024;
const RESERVE = 16 * 1024;
const units = (text) => text.length + (text.match(/[^\u0000-\u00ff]/g) || []).length;

/** Storage seeded so that about `room` units are left for records. */
function storageLeaving(base, room) {
  const used = Object.entries(base).reduce((n, [k, v]) => n + units(k) + units(v), 0) + 'filler'.length;
  return { ...base, filler: 'x'.repeat(QUOTA - RESERVE - used - room) };
}

test('a file too large for the storage left is refused with its size and the room left; storage is untouched', async () => {
  const { storageWith } = await import('./dispute-fixture.mjs');
  const storage = storageLeaving(storageWith([dispute(1)]), 40000);
  const page = await openWithAttachments(browser, [], { storage });
  await openDispute(page, 0);
  const before = await readStorage(page);
  // What is left once the opening's history line is saved, in file bytes: four characters for three bytes,
  // the record's own 160 set aside.
  const room = QUOTA - RESERVE - Object.entries(before).reduce((n, [k, v]) => n + units(k) + units(v), 0);
  const fitting = Math.floor((room - 160) / 4) * 3;
  assert.ok(fitting > 29000 && fitting < 30000, `${fitting} bytes fit`);
  // The drop zone's tooltip shows that room before anything is tried.
  assert.equal(await page.getAttribute('#pj-dropzone', 'title'), `Place restante pour les PDF : ${(fitting / 1024).toFixed(1)} Ko`);
  await dropFiles(page, '#pj-dropzone', [{ name: 'gros.pdf', type: 'application/pdf', size: 30000 }]);
  // It says what to do in the words of the full-store refusal, and stays until clicked, as that one does.
  assert.deepEqual(await toastShown(page), {
    text: `gros.pdf (29.3 Ko) ne tient pas dans l'espace de stockage restant (${(fitting / 1024).toFixed(1)} Ko).`
      + ' Les 5 Mo du stockage local sont pris par les données du profil :'
      + " exportez la sauvegarde JSON (Données & Export) pour l'archiver avant d'alléger le profil.",
    err: true, shown: true,
  });
  assert.ok(await page.$eval('#toast', (t) => 'untilClicked' in t.dataset), 'kept until clicked');
  assert.deepEqual(await readStorage(page), before);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#pj-list .lit-attach-item').length), 0);

  // A file that the check lets through is really stored: the check is not looser than the browser's quota.
  await dropFiles(page, '#pj-dropzone', [{ name: 'juste.pdf', type: 'application/pdf', size: 29000 }]);
  await waitForToast(page, '1 pièce(s) jointe(s) ajoutée(s)');
  const stored = (await storedDb(page)).lit[0].attachments[0];
  assert.equal(stored.size, 29000);

  // Now that PDFs take the room, the refusal names what they take and offers to remove one.
  await dropFiles(page, '#pj-dropzone', [{ name: 'encore.pdf', type: 'application/pdf', size: 2000 }]);
  assert.match((await toastShown(page)).text, new RegExp(`^encore\\.pdf \\(2\\.0 Ko\\) ne tient pas dans l'espace de stockage restant \\([^)]*\\)\\.`
    + ` Les pièces jointes PDF, gardées dans la base, en occupent ${(stored.data.length / 1024).toFixed(1).replace('.', '\\.')} Ko`
    + ' sur les 5 Mo du stockage local : retirez-en une \\(corbeille de la liste « Pièces jointes » du litige\\),'
    + " ou exportez la sauvegarde JSON \\(Données & Export\\) pour l'archiver avant d'alléger le profil\\.$"));
  await page.context().close();
});

test('the room left in the drop zone\'s tooltip is worked out when the pointer comes to the zone', async () => {
  const { storageWith } = await import('./dispute-fixture.mjs');
  const page = await openWithAttachments(browser, [], { storage: storageLeaving(storageWith([dispute(1)]), 40000) });
  await openDispute(page, 0);
  const title = () => page.getAttribute('#pj-dropzone', 'title');
  const shownBefore = await title();
  // Room taken after the list was drawn (notes saved, another profile's data): the tooltip follows.
  await page.evaluate(() => localStorage.setItem('other', 'y'.repeat(30000)));
  await page.hover('#pj-dropzone');
  const room = QUOTA - RESERVE - Object.entries(await readStorage(page)).reduce((n, [k, v]) => n + units(k) + units(v), 0);
  const now = `Place restante pour les PDF : ${(Math.floor((room - 160) / 4) * 3 / 1024).toFixed(1)} Ko`;
  assert.notEqual(now, shownBefore);
  assert.equal(await title(), now);
  await page.context().close();
});

test('files waiting in the event form count against the room left', async () => {
  const page = await openWithAttachments(browser, [dispute(1)], { pageDir: testPageDir });
  await openDispute(page, 0);
  await page.evaluate(() => window.__pj.setRoom(30000));
  await dropFiles(page, '#te-pj-dropzone', [{ name: 'un.pdf', type: 'application/pdf', size: 15000 }]);
  await page.waitForFunction(() => document.querySelectorAll('#te-pj-list .evm-attach-item').length === 1);
  await dropFiles(page, '#te-pj-dropzone', [{ name: 'deux.pdf', type: 'application/pdf', size: 15000 }]);
  assert.match((await toastShown(page)).text, /^deux\.pdf \(14\.6 Ko\) ne tient pas dans l'espace de stockage restant \(/);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#te-pj-list .evm-attach-item').length), 1);
  await page.context().close();
});

test('a save that local storage refuses keeps no half of the attachment', async () => {
  const { storageWith } = await import('./dispute-fixture.mjs');
  const lit = [dispute(1, { events: [{ date: '2026-01-05', type: 'Audience', desc: 'x', docs: [], attachments: [] }] })];
  for (const zone of ['#pj-dropzone', '#evm-pj-dropzone']) {
    const page = await openWithAttachments(browser, [], { pageDir: testPageDir, storage: storageLeaving(storageWith(lit), 1000) });
    await openDispute(page, 0);
    await page.evaluate(() => window.__pj.setRoom(1e9)); // the check is passed, the write itself is refused
    const before = await readStorage(page);
    if (zone === '#evm-pj-dropzone') await page.click('.tl-h-node[data-ev-i="0"]');
    await dropFiles(page, zone, [{ name: 'a.pdf', type: 'application/pdf', size: 20000 }]);
    if (zone === '#evm-pj-dropzone') {
      await page.waitForFunction(() => document.querySelectorAll('#evm-pj-list .evm-attach-item').length === 1);
      await clickById(page, 'evm-save');
    }
    await waitForToast(page, "Espace de stockage plein : le dernier changement n'a pas été enregistré. Les 5 Mo du stockage local sont pris par les données du profil : exportez la sauvegarde JSON (Données & Export) pour l'archiver avant d'alléger le profil.");
    assert.deepEqual(await readStorage(page), before, zone);
    assert.equal(await page.textContent('#pj-list'), 'Aucune pièce jointe');
    assert.deepEqual(await page.evaluate(() => [window.__pj.litAttachments(0), window.__pj.eventAttachments(0, 0)]), [[], []]);
    assert.ok(!(await toasts(page)).some((t) => t.includes('ajoutée') || t.includes('mis à jour')));
    if (zone === '#evm-pj-dropzone') {
      assert.ok(await page.$eval('#ev-modal-overlay', (o) => o.classList.contains('open')), 'the editor stays open');
      assert.equal(await page.$$eval('#evm-pj-list .evm-attach-item', (rows) => rows.length), 1, 'with its file');
    }
    await page.context().close();
  }
});
