// Stored texts that cannot be read: the page neither fails nor writes over them, and it says so.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readStorage, settle } from './harness.mjs';
import { useProbedPage, EMPTY_DB, profile, storeKeys } from './store-fixtures.mjs';

const { openProbed } = useProbedPage();

const LIST_UNREADABLE = "La liste des profils enregistrée est illisible : elle est laissée telle quelle et rien n'est enregistré.";
const DATA_UNREADABLE = "Les données de ce profil sont illisibles : il n'a pas été ouvert et rien n'a été écrit.";

async function open(storage) {
  const page = await openProbed({ storage });
  await settle(page, 100);
  return page;
}

const screen = (page) => page.evaluate(() => ({
  visible: document.getElementById('profile-screen').classList.contains('visible'),
  error: document.getElementById('pf-screen-err').hidden ? '' : document.getElementById('pf-screen-err').textContent,
  cards: document.querySelectorAll('#pf-grid .pf-card').length,
  toast: document.getElementById('toast').textContent,
}));

test('an unreadable profile list is shown as such, offers nothing to create, and is never written over', async () => {
  for (const text of ['{"id":', '{"id":"p1"}', '"p1"', '[1,2]', '[{"name":"sans id"}]']) {
    const seed = { 'qv-profiles': text, 'qvp-p1-data': EMPTY_DB, qv1: '{"soc":[{"ref":"SOC-1"}],"ctr":[],"lit":[],"cons":[]}' };
    const page = await open(seed);
    assert.deepEqual(await screen(page), { visible: true, error: LIST_UNREADABLE, cards: 0, toast: LIST_UNREADABLE }, text);
    assert.equal(await page.evaluate(() => window.__storeProbe.persist()), true);
    assert.deepEqual(await storeKeys(page), seed, text);
    assert.deepEqual(page.errors, [], text);
    await page.context().close();
  }
});

test('a stored "null" counts as absent: for the list (first start) and for each part of a profile', async () => {
  const first = await open({ 'qv-profiles': 'null' });
  assert.deepEqual(JSON.parse((await readStorage(first))['qv-profiles']).map((p) => p.name), ['Profil 1']);
  await first.context().close();

  const seed = {
    'qv-profiles': JSON.stringify([profile('p1', 'Alice')]),
    'qvp-p1-data': 'null', 'qvp-p1-cnt': 'null', 'qvp-p1-act': 'null',
  };
  const page = await open(seed);
  assert.equal(await page.evaluate(() => window.__storeProbe.active()), 'p1');
  assert.deepEqual(await page.evaluate(() => window.__storeProbe.db()), JSON.parse(EMPTY_DB));
  assert.deepEqual(await page.evaluate(() => window.__storeProbe.cnt()), { s: 1, c: 1, l: 1, k: 1 });
  assert.deepEqual(await page.evaluate(() => window.__storeProbe.act()), []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

const BAD_PARTS = [
  ['qvp-p1-data', '{"soc":[{"ref":"SOC-1"'],
  ['qvp-p1-data', '[]'],
  ['qvp-p1-data', '{"soc":{},"ctr":[],"lit":[],"cons":[]}'],
  ['qvp-p1-cnt', '{s:1}'],
  ['qvp-p1-cnt', '7'],
  ['qvp-p1-act', '{"t":1}'],
  ['qvp-p1-act', '[{"t":1'],
];

test('a profile whose data, counters or activity log cannot be read is not opened; its text stays as it was', async () => {
  for (const [key, text] of BAD_PARTS) {
    const seed = {
      'qv-profiles': JSON.stringify([profile('p1', 'Alice')]),
      'qvp-p1-data': '{"soc":[{"ref":"SOC-1","nom":"Alpha"}],"ctr":[],"lit":[],"cons":[]}',
      'qvp-p1-cnt': '{"s":2,"c":1,"l":1,"k":1}',
      [key]: text,
    };
    const page = await open(seed);
    const label = key + ' ' + text;
    assert.equal(await page.evaluate(() => window.__storeProbe.active()), null, label);
    assert.deepEqual(await screen(page), { visible: true, error: DATA_UNREADABLE, cards: 2, toast: DATA_UNREADABLE }, label);
    // A save attempted now stores nothing, and choosing the card again changes nothing either.
    await page.evaluate(() => window.__storeProbe.persist());
    await page.click('#pf-grid .pf-card[data-pid="p1"] .pf-name');
    assert.equal(await page.evaluate(() => window.__storeProbe.active()), null, label);
    assert.deepEqual(await storeKeys(page), seed, label);
    assert.deepEqual(page.errors, [], label);
    await page.context().close();
  }
});

test('activation is all or nothing: an unreadable profile leaves the active one active with its own data', async () => {
  const seed = {
    'qv-profiles': JSON.stringify([profile('p1', 'Alice'), profile('p2', 'Bruno')]),
    'qvp-p1-data': '{"soc":[{"ref":"SOC-1","nom":"Alpha"}],"ctr":[],"lit":[],"cons":[]}',
    'qvp-p2-data': '{"soc":[{"ref":"SOC-1","nom":"Beta"}],"ctr":[],"lit":[],"cons":[]}',
    'qvp-p2-cnt': 'not json',
  };
  const page = await open(seed);
  await page.click('#pf-grid .pf-card[data-pid="p1"] .pf-name');
  await page.click('#sb-pf-btn');
  await page.click('#pf-grid .pf-card[data-pid="p2"] .pf-name');
  assert.equal((await screen(page)).error, DATA_UNREADABLE);
  assert.equal(await page.evaluate(() => window.__storeProbe.active()), 'p1');
  assert.equal((await page.evaluate(() => window.__storeProbe.db())).soc[0].nom, 'Alpha');
  assert.equal((await readStorage(page))['qv-last-pf'], 'p1');
  assert.equal(await page.evaluate(() => document.getElementById('sbp-name').textContent), 'Alice');
  // The active profile is still there to be chosen again, and a save goes to its own keys only.
  await page.click('#pf-grid .pf-card[data-pid="p1"] .pf-name');
  assert.equal((await screen(page)).visible, false);
  await page.evaluate(() => window.__storeProbe.persist());
  const stored = await readStorage(page);
  assert.equal(stored['qvp-p1-data'], seed['qvp-p1-data']);
  assert.equal(stored['qvp-p2-data'], seed['qvp-p2-data']);
  assert.equal(stored['qvp-p2-cnt'], 'not json');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('unreadable legacy data: the page starts, and the first profile takes the text unchanged without opening on it', async () => {
  const legacy = '{"soc":[{"ref":"SOC-1"';
  const page = await open({ qv1: legacy });
  const stored = await readStorage(page);
  const [first] = JSON.parse(stored['qv-profiles']);
  assert.equal(first.name, 'Mon profil');
  assert.equal(stored[`qvp-${first.id}-data`], legacy);
  assert.equal(await page.evaluate(() => window.__storeProbe.active()), null);
  assert.equal((await screen(page)).error, DATA_UNREADABLE);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
