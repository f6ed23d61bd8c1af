// The open dispute is the record the user opened, whatever happens to positions in DB.lit meanwhile.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { dispute, openWith, openDispute, storedDb, clickById } from './dispute-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

// Subjects chosen so that a sort by subject reverses the list.
const seeded = () => [dispute(1, { obj: 'Zeta' }), dispute(2, { obj: 'Mu' }), dispute(3, { obj: 'Alpha' })];

/** Back to the dispute page the user left, as it was drawn (a page switch that does not reopen the dispute). */
async function showDisputePageAgain(page) {
  await page.evaluate(() => {
    document.querySelectorAll('.page').forEach((p) => p.classList.remove('active'));
    document.getElementById('page-timeline').classList.add('active');
  });
}

async function sortDisputesBySubject(page) {
  await page.click('#nav .nav-item[data-page="litiges"]');
  await page.waitForSelector('#page-litiges th[data-sort="obj"]', { state: 'visible' });
  await page.click('#page-litiges th[data-sort="obj"]');
  await page.waitForFunction(() => document.querySelector('#list-lit tr[data-i]'));
}

test('after the list is sorted, a note, an event and a checklist task land in the dispute that was opened', async () => {
  const page = await openWith(browser, seeded());
  await openDispute(page, 0); // LIT-0001 "Zeta"
  await sortDisputesBySubject(page);
  const rowOf = (ref) => page.$eval(`#list-lit tr[data-i]:has-text("${ref}")`, (r) => r.dataset.i);
  assert.deepEqual([await rowOf('LIT-0001'), await rowOf('LIT-0003')], ['2', '0'], 'the sort moved the positions');
  await showDisputePageAgain(page);

  await page.fill('#tl-notes-area', 'Note pour Zeta');
  await page.click('#btn-save-notes');
  await page.fill('#te-desc', 'Evenement pour Zeta');
  await page.click('#btn-te-save');
  await page.click('#btn-check-add');
  await page.fill('#chk-add-inp', 'Tache pour Zeta');
  await page.press('#chk-add-inp', 'Enter');

  const stored = (await storedDb(page)).lit;
  assert.deepEqual(stored.map((l) => l.ref), ['LIT-0003', 'LIT-0002', 'LIT-0001'], 'saved in the sorted order');
  const byRef = Object.fromEntries(stored.map((l) => [l.ref, l]));
  assert.equal(byRef['LIT-0001'].notes, 'Note pour Zeta');
  assert.deepEqual(byRef['LIT-0001'].events.map((e) => e.desc), ['Evenement pour Zeta']);
  assert.deepEqual(byRef['LIT-0001'].checklist.map((t) => t.task), ['Tache pour Zeta']);
  assert.deepEqual(byRef['LIT-0001'].hist.map((h) => h.txt), ['Evenement ajoute : Assignation', 'Fiche consultee']);
  for (const other of ['LIT-0002', 'LIT-0003']) {
    assert.deepEqual(
      [byRef[other].notes, byRef[other].events, byRef[other].checklist, byRef[other].hist],
      ['', [], undefined, undefined], other + ' is untouched',
    );
  }
  await page.context().close();
});

test('after a dispute before it is deleted, the open dispute keeps receiving its changes', async () => {
  const page = await openWith(browser, seeded());
  await openDispute(page, 2); // LIT-0003
  await page.click('#nav .nav-item[data-page="litiges"]');
  await page.waitForSelector('#list-lit tr[data-i="0"] [data-act="del-lit"]', { state: 'visible' });
  page.confirmAnswers.push(true);
  await page.click('#list-lit tr[data-i="0"] [data-act="del-lit"]');
  await page.waitForFunction(() => !document.querySelector('#list-lit tr[data-i="2"]'));
  await showDisputePageAgain(page);
  await page.fill('#tl-notes-area', 'Note pour LIT-0003');
  await clickById(page, 'btn-save-notes');
  const lit = (await storedDb(page)).lit;
  assert.deepEqual(lit.map((l) => [l.ref, l.notes]), [['LIT-0002', ''], ['LIT-0003', 'Note pour LIT-0003']]);
  await page.context().close();
});

test('once the open dispute itself is deleted, the page writes into no other dispute', async () => {
  const page = await openWith(browser, seeded());
  await openDispute(page, 0); // LIT-0001
  await page.click('#nav .nav-item[data-page="litiges"]');
  await page.waitForSelector('#list-lit tr[data-i="0"] [data-act="del-lit"]', { state: 'visible' });
  page.confirmAnswers.push(true);
  await page.click('#list-lit tr[data-i="0"] [data-act="del-lit"]');
  await page.waitForFunction(() => !document.querySelector('#list-lit tr[data-i="2"]'));
  const before = await storedDb(page);
  await showDisputePageAgain(page);
  await page.fill('#tl-notes-area', 'Note perdue');
  await clickById(page, 'btn-save-notes');
  await page.fill('#te-desc', 'Evenement perdu');
  await clickById(page, 'btn-te-save');
  page.confirmAnswers.push(true);
  await clickById(page, 'btn-check-clear');
  assert.deepEqual(await storedDb(page), before);
  await page.context().close();
});

// Makes the store refuse the next writes of a profile's database, as a full local storage does.
function refusingStore() {
  const write = Storage.prototype.setItem;
  window.__refuseDataWrites = 0;
  Storage.prototype.setItem = function (key, value) {
    if (window.__refuseDataWrites > 0 && /^qvp-.*-data$/.test(key)) {
      window.__refuseDataWrites -= 1;
      throw new DOMException('full', 'QuotaExceededError');
    }
    return write.call(this, key, value);
  };
}

test('after a refused save the database is read back, and the next try lands once in the open dispute', async () => {
  const page = await openWith(browser, seeded(), { initScript: refusingStore });
  await openDispute(page, 1); // LIT-0002
  const refuseNext = () => page.evaluate(() => { window.__refuseDataWrites = 1; });

  await refuseNext();
  await page.fill('#tl-notes-area', 'Note apres refus');
  await page.click('#btn-save-notes');
  assert.equal((await storedDb(page)).lit[1].notes, '');
  await page.click('#btn-save-notes');
  assert.equal((await storedDb(page)).lit[1].notes, 'Note apres refus');

  await refuseNext();
  await page.fill('#te-desc', 'Evenement apres refus');
  await page.click('#btn-te-save');
  assert.equal(await page.inputValue('#te-desc'), 'Evenement apres refus', 'the form keeps what was typed');
  assert.deepEqual((await storedDb(page)).lit[1].events, []);
  await page.click('#btn-te-save');
  assert.deepEqual((await storedDb(page)).lit[1].events.map((e) => e.desc), ['Evenement apres refus']);

  await page.click('#tl-wrap .tl-h-node');
  await page.fill('#evm-desc', 'Modifie apres refus');
  await refuseNext();
  await page.click('#evm-save');
  assert.equal(await page.evaluate(() => document.getElementById('ev-modal-overlay').classList.contains('open')), true);
  await page.click('#evm-save');
  const lit = (await storedDb(page)).lit;
  assert.deepEqual(lit[1].events.map((e) => e.desc), ['Modifie apres refus']);
  assert.deepEqual([lit[0].notes, lit[0].events, lit[2].notes, lit[2].events], ['', [], '', []]);
  await page.context().close();
});
