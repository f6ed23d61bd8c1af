// A write that the store refuses for lack of space: memory goes back to what is stored, the user is told,
// the caller stops, and trying again stores the change once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readStorage, settle } from './harness.mjs';
import { useProbedPage } from './store-fixtures.mjs';

const { openProbed } = useProbedPage();

// While window.__refuse names a key suffix, writes of keys ending with it throw as a full store does.
function refuseWrites() {
  const original = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (window.__refuse && String(key).endsWith(window.__refuse)) {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    return original.call(this, key, value);
  };
}

const FULL = "Espace de stockage plein : le dernier changement n'a pas été enregistré. Les 5 Mo du stockage local sont pris par les données du profil : exportez la sauvegarde JSON (Données & Export) pour l'archiver avant d'alléger le profil.";
const dispute = { ref: 'LIT-0001', obj: 'Bail', stat: 'Actif', events: [], hist: [], notes: 'avant' };

function seed() {
  return {
    'qv-profiles': JSON.stringify([{ id: 'p1', name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': 'p1',
    'qvp-p1-data': JSON.stringify({ soc: [], ctr: [], lit: [dispute], cons: [] }),
    'qvp-p1-cnt': JSON.stringify({ s: 1, c: 1, l: 2, k: 1 }),
  };
}

async function open() {
  const page = await openProbed({ storage: seed(), initScript: refuseWrites });
  await settle(page, 100);
  return page;
}

/** What the page holds and what it stored, for comparison. */
async function memoryAndStore(page) {
  return page.evaluate(() => ({
    db: window.__storeProbe.db(),
    cnt: window.__storeProbe.cnt(),
    act: window.__storeProbe.act(),
    storedDb: JSON.parse(localStorage.getItem('qvp-p1-data')),
    storedCnt: JSON.parse(localStorage.getItem('qvp-p1-cnt')),
    storedAct: JSON.parse(localStorage.getItem('qvp-p1-act') || '[]'),
  }));
}

const toastShown = (page) => page.evaluate(() => ({ text: document.getElementById('toast').textContent, cls: document.getElementById('toast').className }));

test('a refused write reports false, puts DB and CNT back to what is stored, logs nothing and says so', async () => {
  for (const refused of ['-data', '-cnt']) {
    const page = await open();
    const before = await readStorage(page);
    await page.evaluate((r) => { window.__refuse = r; }, refused);
    const result = await page.evaluate(() => {
      window.__storeProbe.change((db, cnt) => {
        db.lit.push({ ref: 'LIT-0002', obj: 'Nouveau' });
        db.lit[0].obj = 'Changé';
        cnt.l += 1;
      });
      return window.__storeProbe.persist();
    });
    assert.equal(result, false, refused);
    const state = await memoryAndStore(page);
    assert.deepEqual(state.db, state.storedDb, refused);
    assert.deepEqual(state.cnt, state.storedCnt, refused);
    assert.deepEqual(state.act, state.storedAct, refused);
    assert.equal(state.db.lit.length, 1, refused);
    assert.equal(state.db.lit[0].obj, 'Bail', refused);
    assert.equal((await readStorage(page))['qvp-p1-data'], before['qvp-p1-data'], refused);
    assert.deepEqual(await toastShown(page), { text: FULL, cls: 'show err' }, refused);
    assert.deepEqual(page.errors, [], refused);
    await page.context().close();
  }
});

test('the full-store message names the room the attached PDFs take and what the user can do', async () => {
  const pdf = { id: 'pj-1', name: 'a.pdf', size: 2250, data: 'data:application/pdf;base64,' + 'A'.repeat(2972), date: '2026-01-05' };
  const storage = seed();
  storage['qvp-p1-data'] = JSON.stringify({ soc: [], ctr: [], cons: [],
    lit: [{ ...dispute, attachments: [pdf], events: [{ date: '2026-01-05', type: 'Audience', attachments: [{ ...pdf, id: 'pj-2' }] }] }] });
  const page = await openProbed({ storage, initScript: refuseWrites, now: '2026-01-05T10:00:00Z' });
  await settle(page, 100);
  await page.evaluate(() => { window.__refuse = '-data'; });
  assert.equal(await page.evaluate(() => window.__storeProbe.persist()), false);
  assert.deepEqual(await toastShown(page), {
    text: "Espace de stockage plein : le dernier changement n'a pas été enregistré. Les pièces jointes PDF, gardées dans la base,"
      + ' en occupent 5.9 Ko sur les 5 Mo du stockage local : retirez-en une (corbeille de la liste « Pièces jointes » du litige),'
      + " ou exportez la sauvegarde JSON (Données & Export) pour l'archiver avant d'alléger le profil.",
    cls: 'show err',
  });
  // The message is shown only: the journal files none of its words, which would save again.
  assert.equal((await memoryAndStore(page)).db._journal, undefined);
  // Some sixty words: the refusal stays until it is clicked, and the click stores nothing.
  const stored = await readStorage(page);
  await page.clock.runFor(10000);
  assert.equal((await toastShown(page)).cls, 'show err');
  await page.click('#toast');
  assert.equal((await toastShown(page)).cls, '');
  assert.deepEqual(await readStorage(page), stored);
  await page.context().close();
});

test('the counters are written before the database: a refused database write never leaves a stored record unnumbered', async () => {
  const page = await open();
  await page.evaluate(() => {
    window.__order = [];
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) { window.__order.push(key); return original.call(this, key, value); };
    window.__refuse = '-data';
    window.__storeProbe.change((db, cnt) => { db.lit.push({ ref: 'LIT-0002' }); cnt.l = 3; });
    window.__storeProbe.persist();
  });
  assert.deepEqual(await page.evaluate(() => window.__order), ['qvp-p1-cnt', 'qvp-p1-data']);
  const state = await memoryAndStore(page);
  assert.deepEqual(state.db, state.storedDb);
  assert.deepEqual(state.cnt, state.storedCnt);
  assert.equal(state.cnt.l, 3, 'the stored counter moved past the unsaved number, never behind a stored one');
  await page.context().close();
});

test('the inline event form: a refused save keeps what was typed, and saving again once space is freed stores one event', async () => {
  const page = await open();
  await page.evaluate(() => window._openTimeline(0));
  await settle(page, 100);
  await page.fill('#te-date', '2025-04-01');
  await page.fill('#te-desc', 'Audience de plaidoirie');
  await page.evaluate(() => { window.__refuse = '-data'; });
  await page.click('#btn-te-save');
  assert.equal((await toastShown(page)).text, FULL);
  assert.equal(await page.inputValue('#te-desc'), 'Audience de plaidoirie', 'the form keeps what was typed');
  let state = await memoryAndStore(page);
  assert.deepEqual(state.db, state.storedDb);
  assert.deepEqual(state.db.lit[0].events, []);

  await page.evaluate(() => { window.__refuse = null; });
  await page.click('#btn-te-save');
  state = await memoryAndStore(page);
  assert.deepEqual(state.storedDb.lit[0].events.map((e) => e.desc), ['Audience de plaidoirie']);
  assert.deepEqual(state.db, state.storedDb);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('notes of the open dispute: after a refused save the same page saves them on the next try', async () => {
  const page = await open();
  await page.evaluate(() => window._openTimeline(0));
  await settle(page, 100);
  await page.fill('#tl-notes-area', 'après');
  await page.evaluate(() => { window.__refuse = '-data'; });
  await page.click('#btn-save-notes');
  assert.equal(JSON.parse((await readStorage(page))['qvp-p1-data']).lit[0].notes, 'avant');
  assert.equal((await memoryAndStore(page)).db.lit[0].notes, 'avant');
  await page.evaluate(() => { window.__refuse = null; });
  await page.click('#btn-save-notes');
  assert.equal(JSON.parse((await readStorage(page))['qvp-p1-data']).lit[0].notes, 'après');
  await page.context().close();
});

test('the dispute form: a refused save keeps the form open with what was typed; saving again stores one LIT-0002', async () => {
  const page = await open();
  await page.click('#nav .nav-item[data-page="litiges"]');
  await page.click('#btn-new-lit');
  await page.fill('#l-obj', 'Rupture brutale');
  await page.evaluate(() => { window.__refuse = '-data'; });
  await page.click('#btn-lit-save');
  assert.equal((await toastShown(page)).text, FULL);
  assert.equal(await page.evaluate(() => document.getElementById('m-lit').classList.contains('open')), true);
  assert.equal(await page.inputValue('#l-obj'), 'Rupture brutale');
  let state = await memoryAndStore(page);
  assert.deepEqual(state.db, state.storedDb);
  assert.deepEqual(state.db.lit.map((l) => l.ref), ['LIT-0001']);

  await page.evaluate(() => { window.__refuse = null; });
  await page.click('#btn-lit-save');
  state = await memoryAndStore(page);
  assert.deepEqual(state.storedDb.lit.map((l) => [l.ref, l.obj]), [['LIT-0001', 'Bail'], ['LIT-0002', 'Rupture brutale']]);
  assert.deepEqual(state.db, state.storedDb);
  assert.deepEqual(state.cnt, state.storedCnt);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a refused deletion from the dispute list keeps the dispute in memory and in the store, once', async () => {
  const page = await open();
  page.confirmAnswers.push(true);
  await page.click('#nav .nav-item[data-page="litiges"]');
  await page.waitForSelector('#list-lit [data-act="del-lit"]');
  await page.evaluate(() => { window.__refuse = '-data'; });
  await page.click('#list-lit [data-act="del-lit"]');
  const state = await memoryAndStore(page);
  assert.deepEqual(state.db, state.storedDb);
  assert.deepEqual(state.db.lit.map((l) => l.ref), ['LIT-0001']);
  assert.equal((await toastShown(page)).text, FULL);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a refused write of the profile list keeps the editor open with its error, and the stored list as it was', async () => {
  const page = await open();
  const before = (await readStorage(page))['qv-profiles'];
  await page.click('#sb-pf-btn', { button: 'right' });
  await page.fill('#pf-m-name', 'Nouveau nom');
  await page.evaluate(() => { window.__refuse = 'qv-profiles'; });
  await page.click('#pf-m-ok');
  assert.equal(await page.evaluate(() => document.getElementById('pf-modal-bg').classList.contains('open')), true);
  assert.equal(await page.evaluate(() => document.getElementById('pf-m-err').textContent), FULL);
  assert.equal((await readStorage(page))['qv-profiles'], before);
  assert.equal(await page.evaluate(() => document.getElementById('sbp-name').textContent), 'Test');
  await page.context().close();
});

test('a refused move of the legacy data leaves the legacy keys as they were and says so', async () => {
  const legacy = { qv1: '{"soc":[{"ref":"SOC-1"}],"ctr":[],"lit":[],"cons":[]}', 'qv1-cnt': '{"s":2,"c":1,"l":1,"k":1}' };
  const page = await openProbed({
    storage: legacy, initScript: `(${refuseWrites})(); if (location.pathname !== '/__seed') window.__refuse = '-cnt';`,
  });
  await settle(page, 100);
  const stored = await readStorage(page);
  const [first] = JSON.parse(stored['qv-profiles']);
  assert.equal(stored.qv1, legacy.qv1);
  assert.equal(stored['qv1-cnt'], legacy['qv1-cnt']);
  assert.deepEqual(Object.keys(stored).filter((k) => k.startsWith(`qvp-${first.id}-`)), []);
  assert.equal((await toastShown(page)).text,
    "Espace de stockage plein : les anciennes données n'ont pas pu être déplacées dans le profil ; elles restent en place.");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
