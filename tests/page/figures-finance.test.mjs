// The dashboard's financial synthesis and pending checklist tasks: sums with the lenient number reading and
// their rounding, the ten first pending tasks in order, the clicks on them, and figures following the data.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { ZONES, emptyDb, ctr, lit, settle } from './dashboard-fixtures.mjs';
import { buildFiguresTestPage, openFigures, fr } from './figures-testpage.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildFiguresTestPage();
});
after(async () => { await browser.closeAll(); });

function readFinance(page) {
  return page.evaluate(() => ({
    cards: [...document.querySelectorAll('#dash-finance .fin-card')].map((c) => ({
      cls: c.className,
      label: c.querySelector('.fin-label').textContent,
      value: c.querySelector('.fin-val').textContent,
      detail: c.querySelector('.fin-detail').textContent,
    })),
    pending: [...document.querySelectorAll('#dash-pending-checks .pcheck-item')].map((e) => ({
      i: e.dataset.litI,
      ref: e.querySelector('.pcheck-ref').textContent,
      task: e.querySelector('.pcheck-task').textContent,
      phase: e.querySelector('.pcheck-phase')?.textContent ?? null,
    })),
    pendingEmpty: document.querySelector('#dash-pending-checks .pcheck-none')?.textContent ?? null,
  }));
}

function dbWith(lits, ctrs = []) {
  return { ...emptyDb(), lit: lits, ctr: ctrs };
}

const SYNTHESIS_CASES = [
  {
    name: 'nothing in progress: every value 0 €, means 0, ratio 0',
    db: dbWith([lit({ stat: 'Cloture - perdu', risque: '900' })], [ctr({ stat: 'Expiré', val: '50' })]),
    values: ['0 €', '0 €', '0 €'],
    details: ['0 litiges ouverts · Risque moyen : 0 €', '0 dossiers facturés · Ratio H/R : 0%',
      '0 contrats en cours · Valeur moyenne : 0 €'],
  },
  {
    name: 'one open dispute with decimals: decimal comma for amounts, decimal point for the ratio',
    db: dbWith([lit({ stat: 'Actif', risque: '2.25', honoraires: '0.5' })]),
    values: ['2,25 €', '0,5 €', '0 €'],
    details: ['1 litiges ouverts · Risque moyen : 2 €', '1 dossiers facturés · Ratio H/R : 22.2%',
      '0 contrats en cours · Valeur moyenne : 0 €'],
  },
  {
    name: 'means of exactly one half round upward',
    db: dbWith([lit({ risque: '2', honoraires: '1' }), lit({ stat: 'En appel', risque: '3' })],
      [ctr({ val: '1' }), ctr({ val: '2' })]),
    values: ['5 €', '1 €', '3 €'],
    details: ['2 litiges ouverts · Risque moyen : 3 €', '1 dossiers facturés · Ratio H/R : 20.0%',
      '2 contrats en cours · Valeur moyenne : 2 €'],
  },
  {
    name: 'unreadable and missing amounts count 0; Expertise and Transactionnel are in progress; closed fees are billed only',
    db: dbWith([
      lit({ stat: 'Actif', risque: '1000.5', honoraires: '200' }),
      lit({ stat: 'En appel', risque: '2 500', honoraires: '50' }), // reads as 2: the text's leading number
      lit({ stat: 'Expertise', risque: 'abc', honoraires: '300' }),
      lit({ stat: 'Transactionnel', risque: '', honoraires: undefined }),
      lit({ stat: 'Cloture - gagne', risque: '5000', honoraires: '700' }),
      lit({ stat: 'Cloture - perdu', risque: '10', honoraires: '0' }),
      lit({ stat: 'Actif', risque: '12abc', honoraires: '0.25' }),
    ], [
      ctr({ stat: 'En cours', val: '120000' }), ctr({ stat: 'En cours', val: 'abc' }), ctr({ stat: 'En cours', val: undefined }),
      ctr({ stat: 'Résilié', val: '5000' }), ctr({ stat: 'En négociation', val: '100' }),
    ]),
    values: [fr('1 014,5 €'), '550,25 €', fr('120 000 €')],
    details: ['5 litiges ouverts · Risque moyen : 203 €', '5 dossiers facturés · Ratio H/R : 54.2%',
      fr('3 contrats en cours · Valeur moyenne : 40 000 €')],
  },
];

test('the synthesis cards: sums, counts, means and ratio from a worked table', async (t) => {
  for (const c of SYNTHESIS_CASES) {
    await t.test(c.name, async () => {
      const page = await openFigures(browser, pageDir, { db: c.db, zone: ZONES[0] });
      const { cards } = await readFinance(page);
      assert.deepEqual(cards.map((k) => k.cls), ['fin-card exposure', 'fin-card honoraires', 'fin-card valeur']);
      assert.deepEqual(cards.map((k) => k.label), ['Exposition totale risque', 'Honoraires engagés', 'Valeur contrats actifs']);
      assert.deepEqual(cards.map((k) => k.value), c.values);
      assert.deepEqual(cards.map((k) => k.detail), c.details);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});

test('Expertise and Transactionnel count in the exposure but not in the open-dispute tile', async () => {
  const db = dbWith([lit({ stat: 'Expertise', risque: '100' }), lit({ stat: 'Transactionnel', risque: '50' })]);
  const page = await openFigures(browser, pageDir, { db, zone: ZONES[0] });
  const { cards } = await readFinance(page);
  assert.equal(cards[0].value, '150 €');
  assert.equal(await page.textContent('#dash-kpis .kpi[data-kid="la"] .kpi-val'), '0');
  assert.equal(cards[0].detail, '2 litiges ouverts · Risque moyen : 75 €');
  await page.context().close();
});

/** Three disputes holding twelve pending tasks, done tasks between them, and an older `checks` list. */
function twelveTasks() {
  return dbWith([
    lit({
      ref: 'LIT-A', stat: 'Actif',
      checklist: [{ task: 'A1', phase: 'Assignation', done: false }, { task: 'A-done', phase: 'X', done: true },
        { task: 'A2', phase: '' }, { task: '<b>A3</b>', phase: 'Mise <en> état', done: false }, { task: 'A4', done: false }],
      checks: [{ txt: 'A-old', phase: 'Ancienne', done: false }, { txt: 'A-old-done', done: true }],
    }),
    lit({
      ref: 'LIT-B', stat: 'Cloture - gagne',
      checklist: [{ task: 'B1', done: false }, { task: 'B2', done: false }, { task: 'B3', done: false }, { task: 'B4', done: false }],
    }),
    lit({
      ref: 'LIT-C', stat: 'Actif',
      checklist: [{ task: 'C1', phase: 'Jugement', done: false }, { task: 'C2', done: false }, { task: 'C3', done: false }],
    }),
  ]);
}

test('the first ten pending tasks: disputes in order, checklist before the older list, done tasks left out', async () => {
  const page = await openFigures(browser, pageDir, { db: twelveTasks(), zone: ZONES[0] });
  const { pending, pendingEmpty } = await readFinance(page);
  assert.equal(pendingEmpty, null);
  assert.deepEqual(pending, [
    { i: '0', ref: 'LIT-A', task: 'A1', phase: 'Assignation' },
    { i: '0', ref: 'LIT-A', task: 'A2', phase: null },
    { i: '0', ref: 'LIT-A', task: '<b>A3</b>', phase: 'Mise <en> état' },
    { i: '0', ref: 'LIT-A', task: 'A4', phase: null },
    { i: '0', ref: 'LIT-A', task: 'A-old', phase: 'Ancienne' },
    { i: '1', ref: 'LIT-B', task: 'B1', phase: null },
    { i: '1', ref: 'LIT-B', task: 'B2', phase: null },
    { i: '1', ref: 'LIT-B', task: 'B3', phase: null },
    { i: '1', ref: 'LIT-B', task: 'B4', phase: null },
    { i: '2', ref: 'LIT-C', task: 'C1', phase: 'Jugement' },
  ]);
  // Record text stays text.
  assert.equal(await page.locator('#dash-pending-checks b').count(), 0);
  await page.context().close();
});

test('no pending task: one line says so', async () => {
  const db = dbWith([lit({ checklist: [{ task: 'fait', done: true }], checks: [] })]);
  const page = await openFigures(browser, pageDir, { db, zone: ZONES[0] });
  const { pending, pendingEmpty } = await readFinance(page);
  assert.deepEqual(pending, []);
  assert.equal(pendingEmpty, 'Aucune action en attente');
  await page.context().close();
});

test('a click on a pending task opens the detail window of its dispute, found by identity, once per drawing', async () => {
  const page = await openFigures(browser, pageDir, { db: twelveTasks(), zone: ZONES[0] });
  // Redraws must not stack handlers on the items.
  await page.evaluate(() => { window.__fig.renderDash(); window.__fig.renderDash(); });
  // Each click may open the real detail window over the dashboard: it is closed before the next click.
  const clickTask = async (n) => {
    await page.locator('#dash-pending-checks .pcheck-item').nth(n).click();
    await page.evaluate(() => document.querySelectorAll('.detail-modal-bg').forEach((w) => w.remove()));
  };
  await clickTask(9);
  assert.deepEqual(await page.evaluate(() => window.__detailCalls), [['lit', 2]]);
  // The register list was re-sorted since the drawing: the click still opens the dispute it shows.
  await page.evaluate(() => window.__fig.db().lit.reverse());
  await clickTask(9);
  await clickTask(0);
  assert.deepEqual(await page.evaluate(() => window.__detailCalls), [['lit', 2], ['lit', 0], ['lit', 2]]);
  // A dispute deleted since the drawing opens nothing.
  await page.evaluate(() => window.__fig.db().lit.splice(0, 1));
  await clickTask(9);
  assert.equal(await page.evaluate(() => window.__detailCalls.length), 3);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('figures follow the data: a task ticked on the dispute page and a changed risk show at the next drawing', async () => {
  const db = dbWith([lit({ ref: 'LIT-1', risque: '100', checklist: [{ task: 'Conclure', phase: '', done: false }] })]);
  const page = await openFigures(browser, pageDir, { db, zone: ZONES[0] });
  assert.equal((await readFinance(page)).pending.length, 1);
  await page.evaluate(() => window._openTimeline(0));
  await page.locator('#chk-phases .check-item input').first().check();
  await page.evaluate(() => { window.__fig.db().lit[0].risque = '250'; });
  await page.click('.nav-item[data-page="dashboard"]');
  await page.waitForFunction(() => document.querySelector('#dash-finance .fin-val')?.textContent === '250 €');
  const after = await readFinance(page);
  assert.deepEqual(after.pending, []);
  assert.equal(after.pendingEmpty, 'Aucune action en attente');
  await settle(page, 0);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
