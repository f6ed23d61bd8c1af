// The activity journal: what each confirmation message files, the journal page with its filters and its
// emptying, a store that refuses the journal's save, and stored entries whose texts or icon hold markup.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useFindingPage, makeDb, memoryDb, storedDb, toastsShown } from './finding-fixture.mjs';

const { open } = useFindingPage();

const CREATE = ['create', 'Création'];
const EDIT = ['edit', 'Modification'];
const DELETE = ['delete', 'Suppression'];
const IMPORT = ['import', 'Import'];

// [message, toast type, filed as (null: not filed)]
const MESSAGES = [
  ['Societe creee', 'ok', CREATE], ['Contrat cree', 'ok', CREATE], ['Litige cree', 'ok', CREATE], ['Consultation creee', 'ok', CREATE],
  ['Dossier créé', 'ok', CREATE],
  ['Societe mise a jour', 'ok', EDIT], ['Contrat mis a jour', 'ok', EDIT], ['Litige mis a jour', 'ok', EDIT],
  ['Consultation mise a jour', 'ok', EDIT], ['Evenement mis a jour', 'ok', EDIT], ['Événement mis à jour', 'ok', EDIT],
  ['Statut mis a jour : En appel', 'ok', EDIT], ['Fiche modifiée', 'ok', EDIT],
  ['Evenement supprime', 'ok', DELETE], ['Profil "Bruno" supprimé', 'ok', DELETE], ['Pièce jointe supprimée', 'ok', DELETE],
  ['Pièce jointe supprimée : a.pdf', 'ok', DELETE], ['Donnees reinitialisees', 'err', DELETE],
  ['✓ Import réussi — 3 litiges, 2 contrats', 'ok', IMPORT], ['Import impossible : fichier illisible', 'err', IMPORT],
  ['Evenement ajoute', 'ok', null], ['Contrat duplique : CTR-0004', 'ok', null], ['Notes enregistrees', 'ok', null],
  ['Note enregistrée', 'ok', null], ['Journal vidé', 'ok', null], ['Date ou description requise', 'err', null],
  ['Impossible de supprimer le dernier profil', 'err', null], ['', 'ok', null],
];

test('each confirmation message files the entry its words give, or none, and is shown unchanged', async () => {
  const page = await open(makeDb());
  for (const [message, type, filed] of MESSAGES) {
    const before = ((await memoryDb(page))._journal ?? []).length; // created on first use
    const shown = await page.evaluate(([m, t]) => {
      window.__finding.toast(m, t);
      const el = document.getElementById('toast');
      return { text: el.textContent, cls: el.className };
    }, [message, type]);
    assert.deepEqual(shown, { text: message, cls: 'show ' + type }, message);
    const journal = (await memoryDb(page))._journal ?? [];
    if (!filed) {
      assert.equal(journal.length, before, `"${message}" is not filed`);
      continue;
    }
    assert.equal(journal.length, before + 1, `"${message}" is filed`);
    const entry = journal.at(-1);
    assert.deepEqual([entry.type, entry.title, entry.desc], [...filed, message], message);
    assert.match(entry.time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  }
  assert.deepEqual((await storedDb(page))._journal, (await memoryDb(page))._journal, 'each filing is saved');
  const long = 'Contrat cree ' + 'x'.repeat(237);
  await page.evaluate((m) => window.__finding.toast(m), long);
  assert.equal((await memoryDb(page))._journal.at(-1).desc, long.slice(0, 200));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('saving a new contract files "Création", editing it "Modification"; nothing is filed without an active profile', async () => {
  const page = await open(makeDb());
  await page.click('.nav-item[data-page="contrats"]');
  await page.click('#btn-new-ctr');
  await page.fill('#c-titre', 'Bail du siège');
  await page.click('#btn-ctr-save');
  await page.waitForFunction(() => window.__finding.db()._journal.length === 1);
  await page.evaluate(() => window._editCtr(0));
  await page.click('#btn-ctr-save');
  await page.waitForFunction(() => window.__finding.db()._journal.length === 2);
  assert.deepEqual((await storedDb(page))._journal.map((e) => [e.type, e.title, e.desc]),
    [['create', 'Création', 'Contrat cree'], ['edit', 'Modification', 'Contrat mis a jour']]);

  await page.evaluate(() => window.__finding.deactivate());
  const storedBefore = await storedDb(page);
  await page.evaluate(() => { window.__finding.toast('Societe creee'); window._qvLog('note', 'Note', 'x'); });
  assert.equal((await memoryDb(page))._journal.length, 2);
  assert.deepEqual(await storedDb(page), storedBefore);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

/** n entries, oldest first, one minute apart; every tenth an import. */
function entries(n) {
  return Array.from({ length: n }, (_, i) => ({
    type: i % 10 === 9 ? 'import' : 'create', icon: '', title: i % 10 === 9 ? 'Import' : 'Création',
    desc: 'Entrée ' + i, time: new Date(Date.UTC(2026, 2, 9, 8, i)).toISOString(),
  }));
}

const shownEntries = (page) => page.$$eval('#journal-list .journal-entry', (els) => els.map((e) => ({
  title: e.querySelector('.je-title').textContent,
  desc: e.querySelector('.je-desc')?.textContent ?? null,
  time: e.querySelector('.je-time').textContent,
})));

async function showJournal(page) {
  await page.click('.nav-item[data-page="journal"]');
  await page.waitForFunction(() => document.getElementById('journal-list').children.length > 0);
}

test('the journal page: the 50 newest first, text and type filters, local time, empty list', async () => {
  const page = await open(makeDb({ _journal: entries(60) }));
  await showJournal(page);
  const all = await shownEntries(page);
  assert.equal(all.length, 50);
  assert.deepEqual(all[0], { title: 'Import', desc: 'Entrée 59', time: '09/03/2026 09:59' });
  assert.equal(all[49].desc, 'Entrée 10');

  await page.selectOption('#journal-filter', 'import');
  assert.deepEqual((await shownEntries(page)).map((e) => e.desc), ['Entrée 59', 'Entrée 49', 'Entrée 39', 'Entrée 29', 'Entrée 19', 'Entrée 9']);
  await page.fill('#journal-search', 'ENTRÉE 4');
  assert.deepEqual((await shownEntries(page)).map((e) => e.desc), ['Entrée 49']);
  await page.fill('#journal-search', 'import entrée 2');
  assert.deepEqual((await shownEntries(page)).map((e) => e.desc), ['Entrée 29'], 'title and description are searched together');
  await page.fill('#journal-search', 'introuvable');
  assert.equal(await page.textContent('#journal-list'), 'Aucune activité enregistrée');
  await page.selectOption('#journal-filter', '');
  await page.fill('#journal-search', 'entrée 5');
  assert.deepEqual((await shownEntries(page)).map((e) => e.desc), ['Entrée 59', 'Entrée 58', 'Entrée 57', 'Entrée 56', 'Entrée 55', 'Entrée 54', 'Entrée 53', 'Entrée 52', 'Entrée 51', 'Entrée 50', 'Entrée 5']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('stored entries are drawn as text, with the icon of their type and never their stored icon', async () => {
  const pwn = '<img src="x" onerror="window.__pwned=1">';
  const journal = [
    { type: 'create', icon: pwn, title: '<b>Titre</b>', desc: '<i>desc</i>', time: 'pas une date' },
    { type: 'edit', icon: pwn, title: 'Sans description', desc: '' },
    { type: '"><img src=x onerror="window.__pwned=2">', icon: pwn, title: 'Type inconnu', desc: 'd', time: '2026-03-09T23:30:00.000Z' },
    { type: 'note', title: 'Note ajoutée', desc: 'n', link: 'LIT-0001 — x' },
    'pas une entrée',
  ];
  const page = await open(makeDb({ _journal: journal }));
  await showJournal(page);
  assert.deepEqual(await shownEntries(page), [
    { title: 'Note ajoutée', desc: 'n', time: '' },
    { title: 'Type inconnu', desc: 'd', time: '10/03/2026 00:30' },
    { title: 'Sans description', desc: null, time: '' },
    { title: '<b>Titre</b>', desc: '<i>desc</i>', time: '' },
  ]);
  const boxes = await page.$$eval('#journal-list .je-icon', (els) => els.map((e) => [e.className, e.querySelector('path') ? e.querySelector('path').getAttribute('d') : '']));
  const icons = await page.evaluate(() => ({
    plus: document.querySelector('.je-create path').getAttribute('d'),
    imgs: document.querySelectorAll('#journal-list img, #journal-list b, #journal-list i').length,
  }));
  assert.deepEqual(boxes.map((b) => b[0]), ['je-icon je-note', 'je-icon', 'je-icon je-edit', 'je-icon je-create']);
  assert.equal(boxes[0][1], boxes[1][1], 'an unknown type gets the page icon of notes');
  assert.deepEqual(icons, { plus: 'M12 5v14M5 12h14', imgs: 0 });
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('emptying the journal asks first; yes empties and saves it and the toast is not filed', async () => {
  const page = await open(makeDb({ _journal: entries(3) }));
  await showJournal(page);
  page.confirmAnswers.push(false);
  await page.click('#journal-clear');
  assert.equal((await shownEntries(page)).length, 3);
  assert.equal((await storedDb(page))._journal.length, 3);
  page.confirmAnswers.push(true);
  await page.click('#journal-clear');
  assert.deepEqual(page.dialogs.map((d) => d.message), ["Vider tout le journal d'activité ?", "Vider tout le journal d'activité ?"]);
  assert.equal(await page.textContent('#journal-list'), 'Aucune activité enregistrée');
  assert.deepEqual((await storedDb(page))._journal, []);
  assert.deepEqual((await toastsShown(page)).at(-1), { text: 'Journal vidé', err: false });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// While window.__refuse is set, writes of the profile's database throw as a full store does.
function refuseDatabaseWrites() {
  const original = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (window.__refuse && String(key).endsWith('-data')) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return original.call(this, key, value);
  };
}

test('a full store: the confirmation is still shown, nothing is thrown, the entry is not kept, the page works on', async () => {
  const page = await open(makeDb({ ctr: [{ ref: 'CTR-0001', titre: 'Bail' }] }), { initScript: refuseDatabaseWrites });
  const storedBefore = await storedDb(page);
  await page.evaluate(() => { window.__refuse = true; });
  const result = await page.evaluate(() => {
    try {
      window.__finding.toast('Contrat mis a jour');
      return 'no throw';
    } catch (err) {
      return String(err);
    }
  });
  assert.equal(result, 'no throw');
  assert.deepEqual(await page.evaluate(() => ({ text: document.getElementById('toast').textContent, cls: document.getElementById('toast').className })),
    { text: 'Contrat mis a jour', cls: 'show ok' });
  assert.deepEqual((await toastsShown(page)).map((t) => t.text), ['Contrat mis a jour']);
  assert.deepEqual((await memoryDb(page))._journal ?? [], []);
  assert.deepEqual(await storedDb(page), storedBefore);

  await page.evaluate(() => { window.__refuse = false; });
  await page.evaluate(() => window.__finding.toast('Contrat cree'));
  assert.deepEqual((await storedDb(page))._journal.map((e) => e.desc), ['Contrat cree'], 'the next filing is kept');
  await showJournal(page);
  assert.deepEqual((await shownEntries(page)).map((e) => e.desc), ['Contrat cree']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
