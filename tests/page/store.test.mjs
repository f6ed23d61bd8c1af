// The record store and the profile start: first start, migration of the legacy keys, loads, the chooser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile, mkdtemp, copyFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { readStorage, settle } from './harness.mjs';
import { useProbedPage, EMPTY_DB, profile, storeKeys } from './store-fixtures.mjs';

const { openProbed, pageDir } = useProbedPage();

const profiles = (...list) => JSON.stringify(list);

async function open(storage, options = {}) {
  const page = await openProbed({ storage, ...options });
  // Let the 50 ms redraw after an activation pass.
  await settle(page, 80);
  return page;
}

const probe = (page, name) => page.evaluate((n) => window.__storeProbe[n](), name);
const visible = (page, id, cls) => page.evaluate(([i, c]) => document.getElementById(i).classList.contains(c), [id, cls]);

test('first start with nothing stored: one profile "Profil 1", active at once, nothing under qvp- until a save', async () => {
  const page = await open(undefined);
  const stored = await readStorage(page);
  const list = JSON.parse(stored['qv-profiles']);
  assert.equal(list.length, 1);
  assert.match(list[0].id, /^p\d{12,}$/);
  assert.deepEqual({ ...list[0], id: '' }, { id: '', name: 'Profil 1', role: 'Juriste', color: '#2E7D52', pin: '' });
  assert.equal(stored['qv-last-pf'], list[0].id);
  assert.deepEqual(Object.keys(stored).filter((k) => k.startsWith('qvp-') || k.startsWith('qv1')), []);
  assert.equal(await visible(page, 'profile-screen', 'visible'), false);
  assert.equal(await probe(page, 'active'), list[0].id);

  assert.equal(await probe(page, 'persist'), true);
  const after = await readStorage(page);
  assert.equal(after[`qvp-${list[0].id}-data`], EMPTY_DB);
  assert.equal(after[`qvp-${list[0].id}-cnt`], '{"s":1,"c":1,"l":1,"k":1}');
  assert.deepEqual(Object.keys(after).filter((k) => k.startsWith('qv1')), []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('first start with legacy data: "Mon profil" takes the four legacy texts byte for byte and the legacy keys go', async () => {
  // Blanks, accents and member order that a re-serialisation would change.
  const legacy = {
    qv1: '{"lit":[{"ref":"LIT-0003","obj":"Bail é\\u00e9 <b>"}], "soc":[],"ctr":[],"cons":[],"extra":{"a":1}}',
    'qv1-cnt': '{"s":1, "c":1,"l":4,"k":1}',
    'qv1-act': '[{"t":1700000000000,"l":"Modif. litiges"}]',
    'qv1-pins': '["LIT-0003"]',
  };
  const page = await open(legacy);
  const stored = await readStorage(page);
  const [first] = JSON.parse(stored['qv-profiles']);
  assert.equal(first.name, 'Mon profil');
  assert.equal(stored[`qvp-${first.id}-data`], legacy.qv1);
  assert.equal(stored[`qvp-${first.id}-cnt`], legacy['qv1-cnt']);
  assert.equal(stored[`qvp-${first.id}-act`], legacy['qv1-act']);
  assert.equal(stored[`qvp-${first.id}-pins`], legacy['qv1-pins']);
  for (const key of Object.keys(legacy)) assert.equal(stored[key], undefined, key);
  const db = await probe(page, 'db');
  assert.equal(db.lit[0].ref, 'LIT-0003');
  assert.deepEqual(db.extra, { a: 1 });
  assert.deepEqual(await probe(page, 'cnt'), { s: 1, c: 1, l: 4, k: 1 });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('legacy keys holding nothing to move leave the first profile "Profil 1" and its keys unwritten', async () => {
  const cases = [
    { qv1: EMPTY_DB, 'qv1-cnt': '{"s":1,"c":1,"l":1,"k":1}' },
    { qv1: 'null' },
    { 'qv1-cnt': '{"s":9,"c":9,"l":9,"k":9}' },
  ];
  for (const seed of cases) {
    const page = await open(seed);
    const stored = await readStorage(page);
    const [first] = JSON.parse(stored['qv-profiles']);
    assert.equal(first.name, 'Profil 1', JSON.stringify(seed));
    assert.deepEqual(Object.keys(stored).filter((k) => k.startsWith('qvp-')), [], JSON.stringify(seed));
    await page.context().close();
  }
});

test('a profile\'s stored counters are taken as they are and loading writes nothing', async () => {
  const db = { soc: [], ctr: [{ ref: 'CTR-0001' }], lit: [{ ref: 'LIT-0001' }, { ref: 'LIT-0002' }] };
  const seed = {
    'qv-profiles': profiles(profile('p1', 'Test')),
    'qv-last-pf': 'p1',
    'qvp-p1-data': JSON.stringify(db),
    'qvp-p1-cnt': '{"s":4,"c":12,"l":7,"k":1}',
  };
  const page = await open(seed);
  assert.deepEqual(await probe(page, 'cnt'), { s: 4, c: 12, l: 7, k: 1 });
  assert.deepEqual((await probe(page, 'db')).cons, [], 'missing cons created in memory');
  assert.deepEqual(await storeKeys(page), seed);
  await page.context().close();
});

test('counters that are not positive whole numbers, or lie beyond exact ones, are worked out from the references (at least 1)', async () => {
  const db = {
    soc: [{ ref: 'SOC-12' }, { ref: 'SOC-3' }],
    ctr: [{ ref: 'CTR-0009' }, { ref: 'CTR-0010-bis' }, { ref: 'X-99' }],
    // A number beyond exact whole numbers (2^53 - 1) cannot be continued: the reference is left out.
    lit: [{ ref: 'LTG-001' }, {}, { ref: 'LIT-99999999999999999999' }],
    cons: [{ ref: 'CONS-0002' }],
  };
  const cases = [
    [{ s: 0, c: '12', l: 2.5, k: null }, { s: 13, c: 11, l: 1, k: 3 }],
    [{ l: 5 }, { s: 13, c: 11, l: 5, k: 3 }],
    [{ s: -4, c: 3, l: 'abc', k: 7 }, { s: 13, c: 3, l: 1, k: 7 }],
    [{ s: 1e21, c: 2 ** 53, l: Number.MAX_SAFE_INTEGER, k: 1e300 }, { s: 13, c: 11, l: Number.MAX_SAFE_INTEGER, k: 3 }],
  ];
  for (const [stored, expected] of cases) {
    const seed = {
      'qv-profiles': profiles(profile('p1', 'Test')),
      'qvp-p1-data': JSON.stringify(db),
      'qvp-p1-cnt': JSON.stringify(stored),
    };
    const page = await open(seed);
    const cnt = await probe(page, 'cnt');
    assert.deepEqual({ s: cnt.s, c: cnt.c, l: cnt.l, k: cnt.k }, expected, JSON.stringify(stored));
    await page.context().close();
  }
});

test('legacy keys while profiles exist: the provisional load shows them until the chooser activates a profile', async () => {
  const seed = {
    'qv-profiles': profiles(profile('p1', 'Alice'), profile('p2', 'Bruno')),
    qv1: '{"soc":[{"ref":"SOC-1","nom":"Ancienne"}],"ctr":[],"lit":[],"cons":[]}',
    'qvp-p2-data': '{"soc":[{"ref":"SOC-1","nom":"Nouvelle"}],"ctr":[],"lit":[],"cons":[]}',
  };
  const page = await open(seed);
  assert.equal((await probe(page, 'db')).soc[0].nom, 'Ancienne');
  assert.equal(await probe(page, 'active'), null);
  await page.click('#pf-grid .pf-card[data-pid="p2"]');
  assert.equal((await probe(page, 'db')).soc[0].nom, 'Nouvelle');
  assert.equal(await probe(page, 'active'), 'p2');
  await page.context().close();
});

test('two profiles show the chooser: one card each with its delete button, then "Nouveau"; nothing is written', async () => {
  const seed = {
    'qv-profiles': profiles(profile('p1', 'Alice Martin', { role: 'Juriste' }), profile('p2', '<b>Bruno</b>', { pin: 'hwcoy' })),
    'qv-last-pf': 'p1',
  };
  const page = await open(seed);
  assert.equal(await visible(page, 'profile-screen', 'visible'), true);
  const cards = await page.$$eval('#pf-grid .pf-card', (els) => els.map((el) => ({
    pid: el.dataset.pid || null,
    add: el.classList.contains('pf-add'),
    del: Boolean(el.querySelector('.pf-del')),
    lock: Boolean(el.querySelector('.pf-lock')),
    initials: el.querySelector('.pf-av').textContent,
    name: el.querySelector('.pf-name').textContent,
    role: el.querySelector('.pf-role') ? el.querySelector('.pf-role').textContent : null,
  })));
  assert.deepEqual(cards, [
    { pid: 'p1', add: false, del: true, lock: false, initials: 'AM', name: 'Alice Martin', role: 'Juriste' },
    { pid: 'p2', add: false, del: true, lock: true, initials: '<', name: '<b>Bruno</b>', role: null },
    { pid: null, add: true, del: false, lock: false, initials: '+', name: 'Nouveau', role: null },
  ]);
  assert.equal(await probe(page, 'active'), null);
  assert.deepEqual(await storeKeys(page), seed);
  await page.context().close();
});

test('one protected profile shows the chooser with its card and no delete button; five profiles offer no "Nouveau"', async () => {
  const one = await open({ 'qv-profiles': profiles(profile('p1', 'Alice', { pin: 'hwcoy' })) });
  assert.equal(await visible(one, 'profile-screen', 'visible'), true);
  assert.deepEqual(await one.$$eval('#pf-grid .pf-card', (els) => els.map((el) => [el.dataset.pid || 'add', Boolean(el.querySelector('.pf-del'))])),
    [['p1', false], ['add', false]]);
  await one.context().close();

  const five = await open({ 'qv-profiles': profiles(...[1, 2, 3, 4, 5].map((n) => profile('p' + n, 'P' + n, { pin: 'hwcoy' }))) });
  assert.equal(await five.$$eval('#pf-grid .pf-card', (els) => els.length), 5);
  assert.equal(await five.$$eval('#pf-grid .pf-add', (els) => els.length), 0);
  await five.context().close();
});

test('the preload lines stand first and alone on their lines, and a copy with rewritten lines starts from them', async () => {
  const html = await readFile(path.join(pageDir(), 'index.html'), 'utf8');
  const lines = html.split('\n');
  assert.equal(lines.find((l) => l.includes('var _PRELOAD_DB  = ')), 'var _PRELOAD_DB  = ' + EMPTY_DB + ';');
  assert.equal(lines.find((l) => l.includes('var _PRELOAD_CNT = ')), 'var _PRELOAD_CNT = {"s":1,"c":1,"l":1,"k":1};');

  // What the standalone copy does: rewrite each first line, then open the copy with nothing stored.
  const data = '{"soc":[],"ctr":[],"lit":[{"ref":"LIT-0004","obj":"a\\u003c/script>b"}],"cons":[]}';
  const copy = html.replace(/var _PRELOAD_DB {2}= .*$/m, () => 'var _PRELOAD_DB  = ' + data + ';')
    .replace(/var _PRELOAD_CNT = .*$/m, () => 'var _PRELOAD_CNT = {"s":1,"c":1,"l":5,"k":1};');
  const dir = await mkdtemp(path.join(tmpdir(), 'tarnivo-copy-'));
  await writeFile(path.join(dir, 'index.html'), copy);
  await copyFile(path.join(pageDir(), 'host-bridge.js'), path.join(dir, 'host-bridge.js'));
  const page = await open(undefined, { pageDir: dir });
  assert.deepEqual((await probe(page, 'db')).lit, [{ ref: 'LIT-0004', obj: 'a</script>b' }]);
  assert.deepEqual(await probe(page, 'cnt'), { s: 1, c: 1, l: 5, k: 1 });
  assert.deepEqual(Object.keys(await readStorage(page)).filter((k) => k.startsWith('qvp-')), [], 'nothing written by the load');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
