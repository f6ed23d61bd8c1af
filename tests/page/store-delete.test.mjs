// Deleting a profile: the last one is kept, a protected one asks its PIN, every key of the profile goes and
// no other; after the active profile is deleted nothing is stored until another one is activated.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readStorage, settle } from './harness.mjs';
import { useProbedPage, profile } from './store-fixtures.mjs';

const { openProbed } = useProbedPage();

const HASH_1234 = 'hwcoy';

async function open(storage, confirmAnswers = []) {
  const page = await openProbed({ storage });
  page.confirmAnswers.push(...confirmAnswers);
  await settle(page, 100);
  return page;
}

// The store's own keys (the preference keys of other parts left out).
const keysOf = async (page) => Object.keys(await readStorage(page)).filter((k) => k === 'qv-profiles' || k === 'qv-last-pf' || k.startsWith('qvp-') || k.startsWith('qv1')).sort();
const listIds = async (page) => JSON.parse((await readStorage(page))['qv-profiles']).map((p) => p.id);
const toastText = (page) => page.evaluate(() => document.getElementById('toast').textContent);

// The profile p2000 owns keys spread among others, one of which merely starts like its own.
function storeWithDecoy(p2000Extra = {}) {
  return {
    'qv-profiles': JSON.stringify([profile('p1', 'Alice'), profile('p2000', 'Bruno', p2000Extra), profile('p20000', 'Chloé')]),
    'qvp-p2000-data': '{"soc":[],"ctr":[],"lit":[],"cons":[]}',
    'qvp-p1-data': '{"soc":[],"ctr":[],"lit":[],"cons":[]}',
    'qvp-p2000-cnt': '{"s":1,"c":1,"l":1,"k":1}',
    'qvp-p20000-data': '{"soc":[{"ref":"SOC-1"}],"ctr":[],"lit":[],"cons":[]}',
    'qvp-p2000-act': '[]',
    'qvp-p2000-pins': '["LIT-0001"]',
    'qvp-p2000-extra': 'x',
  };
}
const SURVIVORS = ['qv-profiles', 'qvp-p1-data', 'qvp-p20000-data'];

test('deleting p2000 from its card removes every qvp-p2000- key and leaves qvp-p20000-data', async () => {
  const page = await open(storeWithDecoy(), [true]);
  await page.hover('#pf-grid .pf-card[data-pid="p2000"]');
  await page.click('#pf-grid .pf-card[data-pid="p2000"] .pf-del');
  assert.deepEqual(page.dialogs, [{ type: 'confirm', message: 'Supprimer le profil "Bruno" et toutes ses données ?' }]);
  assert.deepEqual(await keysOf(page), [...SURVIVORS].sort());
  assert.deepEqual(await listIds(page), ['p1', 'p20000']);
  assert.equal(await toastText(page), 'Profil "Bruno" supprimé');
  assert.deepEqual(await page.$$eval('#pf-grid .pf-card[data-pid]', (els) => els.map((el) => el.dataset.pid)), ['p1', 'p20000']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('declining the confirmation deletes nothing', async () => {
  const seed = storeWithDecoy();
  const page = await open(seed, [false]);
  await page.hover('#pf-grid .pf-card[data-pid="p2000"]');
  await page.click('#pf-grid .pf-card[data-pid="p2000"] .pf-del');
  assert.equal(page.dialogs.length, 1);
  assert.deepEqual(await keysOf(page), Object.keys(seed).sort());
  await page.context().close();
});

test('a protected profile asks its PIN before the confirmation; declining keeps it, accepting deletes it', async () => {
  for (const answer of [false, true]) {
    const page = await open(storeWithDecoy({ pin: HASH_1234 }), [answer]);
    await page.hover('#pf-grid .pf-card[data-pid="p2000"]');
    await page.click('#pf-grid .pf-card[data-pid="p2000"] .pf-del');
    assert.equal(await page.evaluate(() => document.getElementById('pin-overlay').classList.contains('open')), true);
    assert.deepEqual(await page.evaluate(() => [document.getElementById('pin-title').textContent, document.getElementById('pin-sub').textContent]),
      ['Bruno', 'Entrez le PIN pour supprimer']);
    assert.equal(page.dialogs.length, 0, 'no confirmation before the PIN');
    await page.keyboard.type('1234');
    await page.waitForFunction(() => !document.getElementById('pin-overlay').classList.contains('open'));
    assert.equal(page.dialogs.length, 1);
    assert.equal((await listIds(page)).includes('p2000'), !answer);
    assert.equal(await page.evaluate(() => window.__storeProbe.active()), null, 'the PIN of a deletion opens nothing');
    await page.context().close();
  }
});

test('cancelling the pad of a deletion forgets it: the right PIN typed afterwards on that card opens the profile', async () => {
  const page = await open(storeWithDecoy({ pin: HASH_1234 }), [true]);
  await page.hover('#pf-grid .pf-card[data-pid="p2000"]');
  await page.click('#pf-grid .pf-card[data-pid="p2000"] .pf-del');
  await page.click('#pin-x');
  await page.click('#pf-grid .pf-card[data-pid="p2000"] .pf-name');
  await page.keyboard.type('1234');
  await page.waitForFunction(() => window.__storeProbe.active() === 'p2000');
  assert.equal(page.dialogs.length, 0);
  assert.ok((await listIds(page)).includes('p2000'));
  await page.context().close();
});

test('the last profile cannot be deleted: the editor\'s "Supprimer" shows the error toast and changes nothing', async () => {
  const seed = { 'qv-profiles': JSON.stringify([profile('p1', 'Alice')]), 'qvp-p1-data': '{"soc":[],"ctr":[],"lit":[],"cons":[]}' };
  const page = await open(seed, [true]);
  await page.click('#sb-pf-btn', { button: 'right' });
  await page.click('#pf-m-del');
  assert.equal(await toastText(page), 'Impossible de supprimer le dernier profil');
  assert.equal(await page.evaluate(() => document.getElementById('toast').className), 'show err');
  assert.equal(page.dialogs.length, 0);
  assert.equal(await page.evaluate(() => document.getElementById('pf-modal-bg').classList.contains('open')), false);
  assert.deepEqual(await listIds(page), ['p1']);
  assert.equal((await readStorage(page))['qvp-p1-data'], seed['qvp-p1-data']);
  await page.context().close();
});

test('after the active profile is deleted nothing is stored, under any key, until another profile is activated', async () => {
  const seed = {
    'qv-profiles': JSON.stringify([profile('p1', 'Alice'), profile('p2', 'Bruno', { pin: HASH_1234 })]),
    'qv-last-pf': 'p1',
  };
  const page = await open(seed, [true]);
  await page.click('#pf-grid .pf-card[data-pid="p1"] .pf-name');
  await page.evaluate(() => window.__storeProbe.persist());
  assert.ok((await readStorage(page))['qvp-p1-data'], 'saved while p1 is active');

  await page.click('#sb-pf-btn', { button: 'right' });
  await page.click('#pf-m-del');
  assert.equal(await page.evaluate(() => window.__storeProbe.active()), null);
  assert.equal(await page.evaluate(() => document.getElementById('profile-screen').classList.contains('visible')), true);
  const afterDelete = await readStorage(page);
  assert.deepEqual(Object.keys(afterDelete).filter((k) => k.startsWith('qvp-') || k.startsWith('qv1')), []);

  await page.evaluate(() => {
    window.__storeProbe.change((db) => db.soc.push({ ref: 'SOC-1' }));
    return window.__storeProbe.persist();
  });
  assert.deepEqual(await readStorage(page), afterDelete);
  assert.deepEqual(page.errors, []);

  await page.click('#pf-grid .pf-card[data-pid="p2"] .pf-name');
  await page.keyboard.type('1234');
  await page.waitForFunction(() => window.__storeProbe.active() === 'p2');
  await page.evaluate(() => window.__storeProbe.persist());
  assert.deepEqual(Object.keys(await readStorage(page)).filter((k) => k.startsWith('qvp-')).sort(), ['qvp-p2-act', 'qvp-p2-cnt', 'qvp-p2-data']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('nothing is stored between the page\'s start and the first activation', async () => {
  const seed = { 'qv-profiles': JSON.stringify([profile('p1', 'Alice'), profile('p2', 'Bruno')]) };
  const page = await open(seed);
  const before = await readStorage(page);
  assert.equal(await page.evaluate(() => window.__storeProbe.persist()), true);
  assert.deepEqual(await readStorage(page), before);
  await page.context().close();
});
