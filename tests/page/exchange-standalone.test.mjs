// The standalone HTML copy (made from the page as drawn, opened in a browser with nothing stored) and the full
// reset after two confirmations.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, writeFile, copyFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openPage, readStorage, PAGE_DIR, settle } from './harness.mjs';
import { useExchangePage, makeDb, profileStorage, stored, memory, lastToast, waitForToast, downloadFrom, click } from './exchange-fixture.mjs';

const { open, browser } = useExchangePage();

// Record texts that a careless copy would break: a closing script tag, replacement patterns, the preload lines'
// own texts (alone on a line, as drawn into the lists before the script), a comment opener.
const TRICKY = makeDb({
  soc: [{ ref: 'SOC-1', nom: 'var _PRELOAD_DB  = {"soc":[1]};', forme: 'SAS', pays: 'France', tags: [], stat: 'Active', notes: '' }],
  ctr: [{ ref: 'CTR-0001', titre: '$& et $1 et $$ et $`', type: 'Autre', partie: 'P', debut: '2024-01-01', fin: '2030-01-01', stat: 'En cours', tags: ['$&'], notes: '<!-- x' }],
  lit: [
    { ref: 'LIT-0001', obj: 'Fin </script><script>window.__hacked=1</script>', adv: 'A', stat: 'Actif', niv: 'Eleve', tags: [], events: [], notes: 'a;b;c' },
    { ref: 'LIT-0002', obj: '\nvar _PRELOAD_DB  = null;\nvar _PRELOAD_CNT = null;\n', adv: 'B', stat: 'Actif', niv: 'Faible', tags: [], events: [] },
  ],
  cons: [],
  _journal: [{ type: 'create', title: 'Création', desc: 'x</script>', time: '2026-01-01T00:00:00.000Z' }],
});
const CNT = { s: 2, c: 2, l: 3, k: 1 };

/** Writes a copy's text as index.html of a fresh folder, with the bridge beside it, and opens it with nothing stored. */
async function openCopy(text) {
  const dir = await mkdtemp(path.join(tmpdir(), 'tarnivo-copy-'));
  await writeFile(path.join(dir, 'index.html'), text);
  await copyFile(path.join(PAGE_DIR, 'host-bridge.js'), path.join(dir, 'host-bridge.js'));
  const page = await openPage(browser(), { pageDir: dir });
  await page.waitForFunction(() => document.readyState === 'complete' && document.querySelectorAll('#list-lit tr').length > 0);
  return { page, dir };
}

const MAIN_SCRIPT_START = "<script>\n(function () {\n'use strict';\n";

/** The JSON on the first line beginning with `start` in the main script of a copy, and that line's last character. */
function preloadLine(text, start) {
  const from = text.indexOf(MAIN_SCRIPT_START);
  const line = text.slice(from).split('\n').find((l) => l.startsWith(start));
  return { json: line.slice(start.length, -1), end: line.at(-1) };
}

test('the copy carries the data on its preload lines and opens with nothing stored showing exactly that data', async () => {
  const page = await open(TRICKY, { cnt: CNT, now: '2026-03-06T00:30:00+01:00' });
  await page.waitForFunction(() => document.getElementById('list-lit').textContent.includes('LIT-0002'));
  const file = await downloadFrom(page, 'btn-export-html');
  assert.equal(file.name, 'qv-2026-03-05-autonome.html');
  assert.deepEqual(await lastToast(page), { text: 'HTML autonome généré !', err: false });
  const markersLeft = await page.evaluate(() => {
    const walker = document.createTreeWalker(document, NodeFilter.SHOW_COMMENT);
    let n = 0;
    while (walker.nextNode()) if (walker.currentNode.data.startsWith('qv-main-script-')) n++;
    return n;
  });
  assert.equal(markersLeft, 0, 'the running page keeps no mark of the copy');
  const text = file.bytes.toString('utf8');
  assert.ok(text.startsWith('<!DOCTYPE html>\n<html'));

  const dbLine = preloadLine(text, 'var _PRELOAD_DB  = ');
  const cntLine = preloadLine(text, 'var _PRELOAD_CNT = ');
  assert.equal(dbLine.end, ';');
  assert.equal(dbLine.json, JSON.stringify(TRICKY).replace(/</g, '\\u003c'));
  assert.ok(!dbLine.json.includes('<'));
  assert.deepEqual(JSON.parse(dbLine.json), TRICKY);
  assert.equal(cntLine.json, JSON.stringify(CNT));
  // The drawn record text that repeats the preload line stays as drawn, before the script.
  assert.ok(text.indexOf('var _PRELOAD_DB  = null;') < text.indexOf('var _PRELOAD_DB  = {"soc":[{'));

  const { page: copy, dir } = await openCopy(text);
  try {
    assert.deepEqual(await memory(copy), { db: TRICKY, cnt: CNT });
    assert.equal(await copy.evaluate(() => window.__hacked), undefined);
    const listed = await copy.evaluate(() => document.getElementById('list-lit').textContent);
    assert.ok(listed.includes('Fin </script><script>window.__hacked=1</script>'));
    assert.ok((await copy.evaluate(() => document.getElementById('list-ctr').textContent)).includes('$& et $1 et $$ et $`'));
    assert.deepEqual(copy.errors.map(String), []);
    assert.equal(await copy.evaluate(() => localStorage.getItem('qvp-' + localStorage.getItem('qv-last-pf') + '-data')), null, 'loading wrote nothing');

    // A copy made from the copy opens as well, with the same data.
    const again = await downloadFrom(copy, 'btn-export-html');
    assert.equal(preloadLine(again.bytes.toString('utf8'), 'var _PRELOAD_DB  = ').json, dbLine.json);
    const { page: second, dir: dir2 } = await openCopy(again.bytes.toString('utf8'));
    assert.deepEqual(await memory(second), { db: TRICKY, cnt: CNT });
    assert.deepEqual(second.errors.map(String), []);
    await rm(dir2, { recursive: true, force: true });
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

test('the copy leaves out the toast, dialog and popover open at the export and opens on the page drawn into it', async () => {
  const page = await open(TRICKY, { cnt: CNT });
  await page.evaluate(() => document.querySelector('.nav-item[data-page="donnees"]').click());
  await page.waitForFunction(() => document.getElementById('page-donnees').classList.contains('active'));
  await page.evaluate(() => {
    // Kept until clicked, as a refusal for lack of room is: a slow machine cannot hide it before the test looks.
    window.__exchangeProbe.toast('Message de passage 7c1', 'ok', { untilClicked: true });
    window.__exchangeProbe.openDialog('m-lit');
    window.__exchangeProbe.popover();
  });
  const transient = (p) => p.evaluate(() => ({
    toast: [document.getElementById('toast').className, document.getElementById('toast').textContent,
      'untilClicked' in document.getElementById('toast').dataset],
    dialogs: [...document.querySelectorAll('.modal-bg.open')].map((d) => d.id),
    popovers: document.querySelectorAll('.fm-popover').length,
    page: document.querySelector('.page.active').id,
  }));
  const before = await transient(page);
  assert.deepEqual(before, { toast: ['show ok', 'Message de passage 7c1', true], dialogs: ['m-lit'], popovers: 1, page: 'page-donnees' });
  // The copy as the export button writes it (a click would close the popover first).
  const text = await page.evaluate(() => window.__exchangeProbe.standalone());
  assert.deepEqual(await transient(page), before, 'the running page is left as it was');
  assert.ok(!text.includes('Message de passage 7c1'), 'the toast is not in the copy');

  const { page: copy, dir } = await openCopy(text);
  try {
    await settle(copy, 300);
    assert.deepEqual(await transient(copy), { toast: ['', '', false], dialogs: [], popovers: 0, page: 'page-donnees' });
    assert.deepEqual(copy.errors.map(String), []);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

/** Storage with pins and another profile's data beside the active profile's, for the reset. */
function resetStorage() {
  return {
    ...profileStorage(TRICKY, CNT),
    'qvp-p1-pins': '["LIT-0001"]',
    'qvp-p2-data': JSON.stringify(makeDb({ lit: [{ ref: 'LIT-0009' }] })),
  };
}

test('the reset asks twice; cancelling either question changes nothing', async () => {
  for (const answers of [[false], [true, false]]) {
    const page = await open(TRICKY, { storage: resetStorage() });
    const before = await readStorage(page);
    page.confirmAnswers.push(...answers);
    await click(page, 'btn-reset-all');
    assert.deepEqual(page.dialogs.map((d) => d.message), [
      'Reinitialiser TOUTES les donnees ? Cette action est irreversible.',
      'Confirmez-vous la reinitialisation complete ?',
    ].slice(0, answers.length), JSON.stringify(answers));
    assert.deepEqual(await readStorage(page), before, JSON.stringify(answers));
    assert.deepEqual((await memory(page)).db, TRICKY);
    await page.context().close();
  }
});

test('the reset confirmed twice empties the profile, restarts numbering, redraws and shows the dashboard', async () => {
  const page = await open(TRICKY, { storage: resetStorage() });
  await page.evaluate(() => document.querySelector('.nav-item[data-page="donnees"]').click());
  await page.waitForFunction(() => document.getElementById('page-donnees').classList.contains('active'));
  const before = await readStorage(page);
  page.confirmAnswers.push(true, true);
  await click(page, 'btn-reset-all');
  await waitForToast(page, 'Donnees reinitialisees');
  assert.equal((await lastToast(page)).err, true);
  const after = await stored(page);
  assert.deepEqual(after.db.soc, []);
  assert.deepEqual(Object.keys(after.db).slice(0, 4), ['soc', 'ctr', 'lit', 'cons']);
  assert.deepEqual([after.db.ctr, after.db.lit, after.db.cons], [[], [], []]);
  assert.equal(after.db._journal === undefined || after.db._journal.every((e) => e.title === 'Suppression'), true);
  assert.deepEqual(after.cnt, { s: 1, c: 1, l: 1, k: 1 });
  const storage = await readStorage(page);
  for (const key of ['qv-profiles', 'qv-last-pf', 'qvp-p1-pins', 'qvp-p2-data']) assert.equal(storage[key], before[key], key);
  await page.waitForFunction(() => document.getElementById('page-dashboard').classList.contains('active'));
  // The lists were redrawn empty at once.
  assert.equal(await page.evaluate(() => document.getElementById('list-lit').textContent.includes('LIT-0001')), false);
});

test('a reset whose save the store refuses changes nothing, in memory or in storage', async () => {
  for (const refused of ['-data', '-cnt']) {
    const page = await open(TRICKY, { cnt: CNT });
    const before = await readStorage(page);
    await page.evaluate((r) => { window.__refuse = r; }, refused);
    page.confirmAnswers.push(true, true);
    await click(page, 'btn-reset-all');
    await waitForToast(page, "Espace de stockage plein : le dernier changement n'a pas été enregistré. Les 5 Mo du stockage local sont pris par les données du profil : exportez la sauvegarde JSON (Données & Export) pour l'archiver avant d'alléger le profil.");
    assert.deepEqual(await readStorage(page), before, refused);
    assert.deepEqual(await memory(page), { db: TRICKY, cnt: CNT }, refused);
    assert.equal(await page.evaluate(() => window.__toasts.some((t) => t.text === 'Donnees reinitialisees')), false, refused);
    await page.context().close();
  }
});
