import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import {
  TODAY, MARKUP, lit, emptyDb, addDays, openViews, showPage, toastsShown, storedDb, readPopover,
  buildViewsTestPage, removeTestPage,
} from './views-fixtures.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildViewsTestPage();
});
after(async () => {
  await browser.closeAll();
  await removeTestPage(pageDir);
});

const boardReady = () => document.querySelectorAll('#kanban-board .kanban-col').length === 5;

async function openBoard(db, options = {}) {
  const page = await openViews(browser, db, { pageDir, ...options });
  await showPage(page, 'kanban', boardReady);
  return page;
}

function readBoard(page) {
  return page.evaluate(() => ({
    stats: [...document.querySelectorAll('#kanban-stats .kanban-stat')].map((s) => [
      s.querySelector('.kanban-stat-lbl').textContent, s.querySelector('.kanban-stat-val').textContent]),
    cols: [...document.querySelectorAll('#kanban-board .kanban-col')].map((c) => ({
      stat: c.dataset.stat,
      label: c.querySelector('.kanban-col-head h4').textContent,
      badge: c.querySelector('.kanban-col-badge').textContent,
      cards: [...c.querySelectorAll('.kanban-card')].map((k) => k.querySelector('.kanban-card-ref').textContent),
    })),
  }));
}

test('columns, counts and the five figures over every dispute, whatever the filter', async () => {
  const db = emptyDb({
    lit: [
      lit(1, { stat: 'Actif', niv: 'Critique', risque: '1500', aud: TODAY }),
      lit(2, { stat: 'En appel', risque: 'pas un nombre', aud: addDays(TODAY, 30) }),
      lit(3, { stat: 'Transactionnel', aud: addDays(TODAY, 31) }),
      lit(4, { stat: 'Cloture - gagne', niv: 'Critique', aud: addDays(TODAY, -1) }),
      lit(5, { stat: 'Cloture - perdu', risque: '250.5' }),
      lit(6, { stat: 'Expertise', risque: '1000' }),
      lit(7, { stat: 'Actif' }),
    ],
  });
  const page = await openBoard(db);
  const expectedStats = [['Total litiges', '7'], ['En cours', '3'], ['Critiques', '2'], ['Audiences 30j', '2'],
    ['Exposition totale', '2\u202f750,5 €']];
  const board = await readBoard(page);
  assert.deepEqual(board.stats, expectedStats);
  assert.deepEqual(board.cols.map((c) => [c.stat, c.label, c.badge, c.cards]), [
    ['Actif', 'Actif', '2', ['LIT-0001', 'LIT-0007']],
    ['En appel', 'En appel', '1', ['LIT-0002']],
    ['Transactionnel', 'Transaction', '1', ['LIT-0003']],
    ['Cloture - gagne', 'Gagne', '1', ['LIT-0004']],
    ['Cloture - perdu', 'Perdu', '1', ['LIT-0005']],
  ]);
  const card2 = await page.evaluate(() => {
    const card = document.querySelector('.kanban-card[data-ref="LIT-0002"]');
    return { risque: card.querySelector('.kanban-card-risque').textContent, noRisk: !document.querySelector('.kanban-card[data-ref="LIT-0007"] .kanban-card-risque') };
  });
  assert.deepEqual(card2, { risque: '0 €', noRisk: true });

  const filters = [
    ['#kbn-btn-crit', [['LIT-0001'], [], [], ['LIT-0004'], []]],
    ['#kbn-btn-open', [['LIT-0001', 'LIT-0007'], ['LIT-0002'], [], [], []]],
    ['#kbn-btn-all', [['LIT-0001', 'LIT-0007'], ['LIT-0002'], ['LIT-0003'], ['LIT-0004'], ['LIT-0005']]],
  ];
  for (const [button, cards] of filters) {
    await page.click(button);
    const shown = await readBoard(page);
    assert.deepEqual(shown.cols.map((c) => c.cards), cards, button);
    assert.deepEqual(shown.stats, expectedStats, button);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.kanban-toggle .active')].map((b) => b.id)),
      [button.slice(1)]);
  }

  await page.click('#kbn-btn-crit');
  await page.click('.kanban-col[data-stat="Actif"] .kanban-col-head');
  assert.deepEqual(await readPopover(page), {
    title: 'Actif',
    rows: [['Nb litiges', '2', 'c-blue'], ['Risque total', '1\u202f500 €', 'c-red'], ['Niveau critique', '1', 'c-red'],
      ['Risque max', 'Objet 1', 'c-warn']],
    actions: ['Voir tous les litiges'],
  });
  await page.click('.kanban-col[data-stat="Transactionnel"] .kanban-col-head');
  assert.deepEqual((await readPopover(page)).rows, [['Nb litiges', '1', 'c-blue'], ['Risque total', '0 €', 'c-green'],
    ['Niveau critique', '0', 'c-green'], ['Risque max', 'Objet 3', 'c-warn']]);
  await page.click('.fm-pop-btn');
  await page.waitForFunction(() => document.getElementById('page-litiges').classList.contains('active'));
  assert.deepEqual(page.errors, []);
});

// Clocks near local midnight, so that the local day differs from the UTC day.
const ZONES = [['Europe/Paris', '2026-03-10T00:30:00+01:00'], ['America/New_York', '2026-03-10T22:30:00-04:00']];

for (const [timezone, now] of ZONES) {
  test(`hearing chips count local calendar days (${timezone})`, async () => {
    const cases = [[-1, 'Audience passee', 'urgent'], [0, 'Audience auj.', 'urgent'], [7, 'Aud. J-7', 'urgent'],
      [8, 'Aud. J-8', 'soon'], [21, 'Aud. J-21', 'soon'], [22, 'Aud. J-22', '']];
    const db = emptyDb({ lit: cases.map(([days], i) => lit(i + 1, { aud: addDays(TODAY, days) })) });
    const page = await openBoard(db, { timezone, now });
    const chips = await page.evaluate(() => [...document.querySelectorAll('.kanban-card-aud')].map((c) =>
      [c.textContent, c.classList.contains('urgent') ? 'urgent' : c.classList.contains('soon') ? 'soon' : '']));
    assert.deepEqual(chips, cases.map(([, text, tone]) => [text, tone]));
    const hearings = await page.evaluate(() => [...document.querySelectorAll('.kanban-stat')][3].firstChild.textContent);
    assert.equal(hearings, '5'); // every hearing from today to 30 days ahead; not yesterday's
  });
}

test('dragging a card to another column stores the new status once; its own column changes nothing', async () => {
  const db = emptyDb({
    lit: [lit(1, { obj: 'Premier' }), lit(2, { ref: 'LIT-0001', obj: 'Homonyme' }), lit(3, { stat: 'En appel' })],
  });
  const page = await openBoard(db);

  await page.dragAndDrop('.kanban-card:nth-child(2)', '.kanban-col-body[data-stat="Actif"]');
  assert.equal(await page.evaluate(() => window.__dataWrites), 0);
  assert.deepEqual(await toastsShown(page), []);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.drag-over-col, .dragging').length), 0);

  // The second card of the two bearing LIT-0001 is dragged: the second dispute changes, not the first.
  await page.dragAndDrop('.kanban-col[data-stat="Actif"] .kanban-card:nth-child(2)', '.kanban-col-body[data-stat="Cloture - perdu"]');
  await page.waitForFunction(() => window.__toastsShown.length > 0);
  const stored = await storedDb(page);
  assert.deepEqual(stored.lit.map((l) => [l.obj, l.stat]), [['Premier', 'Actif'], ['Homonyme', 'Cloture - perdu'], ['Objet 3', 'En appel']]);
  assert.deepEqual(Object.keys(stored.lit[1]).sort(), Object.keys(db.lit[1]).sort(), 'no other member written');
  // The status is saved once; the journal then files the toast ("mis a jour") with a save of its own.
  assert.equal(await page.evaluate(() => window.__dataWrites), 2);
  assert.deepEqual(stored._journal.map((e) => [e.type, e.desc]), [['edit', 'Statut mis a jour : Perdu']]);
  assert.deepEqual(await toastsShown(page), ['Statut mis a jour : Perdu']);
  const board = await readBoard(page);
  assert.deepEqual(board.cols.map((c) => c.cards), [['LIT-0001'], ['LIT-0003'], [], [], ['LIT-0001']]);
  assert.deepEqual(page.errors, []);
});

test('a drag abandoned outside the columns leaves nothing to drop afterwards', async () => {
  const page = await openBoard(emptyDb({ lit: [lit(1)] }));
  await page.dragAndDrop('.kanban-card', '#kanban-stats');
  // A drop that carries no card of the board (a file from outside, say) changes nothing.
  await page.evaluate(() => {
    const body = document.querySelector('.kanban-col-body[data-stat="Cloture - gagne"]');
    const data = new DataTransfer();
    body.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data }));
    body.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
  });
  assert.equal((await storedDb(page)).lit[0].stat, 'Actif');
  assert.equal(await page.evaluate(() => window.__dataWrites), 0);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.drag-over-col').length), 0);
});

test('record texts holding markup are shown as text on the cards and in the popover', async () => {
  const page = await openBoard(emptyDb({
    lit: [lit(1, { ref: MARKUP, obj: MARKUP, adv: MARKUP, niv: MARKUP, risque: '10' })],
  }));
  const card = await page.evaluate(() => {
    const c = document.querySelector('.kanban-card');
    return {
      ref: c.dataset.ref, refText: c.querySelector('.kanban-card-ref').textContent, obj: c.querySelector('.kanban-card-obj').textContent,
      adv: c.querySelector('.kanban-card-adv').textContent.trim(), niv: c.querySelector('.kanban-card-niv').textContent,
      elements: document.querySelectorAll('#kanban-board img, #kanban-board b').length,
    };
  });
  assert.deepEqual(card, { ref: MARKUP, refText: MARKUP, obj: MARKUP, adv: '⚖ ' + MARKUP, niv: MARKUP, elements: 0 });
  await page.click('.kanban-col[data-stat="Actif"] .kanban-col-head');
  assert.equal((await readPopover(page)).rows[3][1], MARKUP.slice(0, 24));
  assert.equal(await page.evaluate(() => document.querySelectorAll('.fm-popover img').length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});
