// Quick notes: the panel, its link list, saving with the journal entry, and the recent notes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useFindingPage, makeDb, memoryDb, storedDb, toastsShown } from './finding-fixture.mjs';

const { open } = useFindingPage();

const DB = makeDb({
  lit: [
    { ref: 'LIT-0001', obj: 'Un objet <b>qui</b> dépasse largement trente caractères', stat: 'Actif' },
    { ref: 'LIT-0002', obj: 'Rupture', stat: 'Actif' },
  ],
  ctr: [{ ref: 'CTR-0001', titre: 'Bail' }, { ref: 'CTR-0002' }],
});

const linkOptions = (page) => page.$$eval('#note-link > *', (els) => els.map((e) => (e.tagName === 'OPTGROUP'
  ? [e.label, Array.from(e.children).map((o) => [o.value, o.textContent])]
  : [e.value, e.textContent])));

const recent = (page) => page.$$eval('#note-recent .note-item', (els) => els.map((e) => [
  e.querySelector('.note-item-text').textContent, e.querySelector('.note-meta').textContent]));

async function saveNote(page, text, link) {
  await page.fill('#note-text', text);
  if (link !== undefined) await page.selectOption('#note-link', link);
  await page.click('#note-save');
}

test('the panel opens and closes from the button; the link list is rebuilt once per opening, as text', async () => {
  const page = await open(DB);
  for (let i = 0; i < 3; i += 1) {
    await page.click('#fab-note');
    assert.equal(await page.isVisible('#note-panel'), true);
    await page.click(i === 2 ? '#note-panel-close' : '#fab-note');
    assert.equal(await page.isVisible('#note-panel'), false);
  }
  await page.click('#fab-note');
  assert.deepEqual(await linkOptions(page), [
    ['', '— Sans lien —'], ['general', 'Note générale'],
    ['Litiges', [['lit:0', 'LIT-0001 — Un objet <b>qui</b> dépasse la'], ['lit:1', 'LIT-0002 — Rupture']]],
    ['Contrats', [['ctr:0', 'CTR-0001 — Bail'], ['ctr:1', 'CTR-0002 — ']]],
  ]);
  assert.equal(await page.locator('#note-link b').count(), 0);
  assert.deepEqual(await recent(page), []);
  assert.equal(await page.textContent('#note-recent'), 'Aucune note');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('saving: the note and its journal entry in one save, the form emptied, the toast not filed', async () => {
  const page = await open(DB);
  await page.click('#fab-note');
  await saveNote(page, '    ');
  assert.deepEqual([await toastsShown(page), (await memoryDb(page))._notes ?? []], [[], []], 'a note of spaces saves nothing');

  const long = 'N'.repeat(60) + 'é'.repeat(60);
  await saveNote(page, '  ' + long + '  ', 'lit:1');
  const db = await storedDb(page);
  assert.equal(db._notes.length, 1);
  const [note] = db._notes;
  assert.deepEqual({ ...note, time: undefined }, { text: long, link: 'LIT-0002 — Rupture', linkRef: 'lit:1', time: undefined, type: 'note' });
  assert.match(note.time, /^10\/03\/2026 \d\d:\d\d:\d\d$/);
  assert.equal(db._journal.length, 1);
  const entry = db._journal[0];
  assert.deepEqual([entry.type, entry.title, entry.desc, entry.link], ['note', 'Note ajoutée', long.slice(0, 100), 'LIT-0002 — Rupture']);
  assert.match(entry.time, /^2026-03-10T\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.deepEqual(await toastsShown(page), [{ text: 'Note enregistrée', err: false }]);
  assert.equal(await page.inputValue('#note-text'), '');
  assert.equal(await page.inputValue('#note-link'), '');
  assert.deepEqual(await recent(page), [['N'.repeat(60) + 'é'.repeat(20) + '…', note.time + 'LIT-0002 — Rupture']]);

  await saveNote(page, 'Générale', 'general');
  assert.deepEqual((await storedDb(page))._notes.at(-1).link, 'Note générale');
  assert.deepEqual((await storedDb(page))._notes.at(-1).linkRef, 'general');
  assert.equal((await storedDb(page))._journal.length, 2, '"Note enregistrée" files nothing more');

  await page.click('.nav-item[data-page="journal"]');
  await page.waitForFunction(() => document.getElementById('journal-list').children.length > 0);
  await page.selectOption('#journal-filter', 'note');
  assert.deepEqual(await page.$$eval('#journal-list .je-title', (els) => els.map((e) => e.textContent)), ['Note ajoutée', 'Note ajoutée']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('six notes: the five newest first; a reopening keeps "Note générale" and drops a chosen record', async () => {
  const page = await open(DB);
  await page.click('#fab-note');
  for (let i = 1; i <= 6; i += 1) await saveNote(page, 'Note ' + i, i === 6 ? 'ctr:0' : '');
  assert.deepEqual((await recent(page)).map((r) => r[0]), ['Note 6', 'Note 5', 'Note 4', 'Note 3', 'Note 2']);

  await page.fill('#note-text', 'en cours');
  await page.selectOption('#note-link', 'lit:0');
  await page.click('#fab-note');
  await page.click('#fab-note');
  assert.deepEqual([await page.inputValue('#note-text'), await page.inputValue('#note-link')], ['en cours', '']);
  await page.selectOption('#note-link', 'general');
  await page.click('#fab-note');
  await page.click('#fab-note');
  assert.equal(await page.inputValue('#note-link'), 'general');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

function refuseDatabaseWrites() {
  const original = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (window.__refuse && String(key).endsWith('-data')) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return original.call(this, key, value);
  };
}

test('a refused save keeps the note in the panel and stores nothing', async () => {
  const page = await open(DB, { initScript: refuseDatabaseWrites });
  await page.click('#fab-note');
  await page.evaluate(() => { window.__refuse = true; });
  await saveNote(page, 'À garder', 'general');
  assert.deepEqual([await page.inputValue('#note-text'), await page.inputValue('#note-link')], ['À garder', 'general']);
  assert.equal((await storedDb(page))._notes, undefined);
  assert.deepEqual((await toastsShown(page)).map((t) => t.text), ["Espace de stockage plein : le dernier changement n'a pas été enregistré. Les 5 Mo du stockage local sont pris par les données du profil : exportez la sauvegarde JSON (Données & Export) pour l'archiver avant d'alléger le profil."]);
  await page.evaluate(() => { window.__refuse = false; });
  await page.click('#note-save');
  assert.deepEqual((await storedDb(page))._notes.map((n) => n.text), ['À garder']);
  assert.equal((await storedDb(page))._journal.length, 1);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
