// The dispute page: head, information and procedure tiles, the history line of each visit, notes and history.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { dispute, openWith, openDispute, storedDb, toastShown, TODAY } from './dispute-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const NNBSP = '\u202f';

/** Each tile of a grid as {label, value}, the value being the tile's text after its label. */
function tiles(page, gridId) {
  return page.evaluate((id) => [...document.getElementById(id).children].map((card) => {
    const label = card.firstElementChild.textContent;
    return { label, value: card.textContent.slice(label.length) };
  }), gridId);
}

test('the page shows the seeded dispute: title, subtitle as text, both tile grids and the countdown', async () => {
  const l = dispute(7, {
    obj: 'Rupture <b>abusive</b>', adv: 'Alpha & Fils', jur: 'Tribunal de commerce', avocat: 'Me Durand',
    avocat_contact: 'durand@cabinet.fr', rg: 'RG 24/0012', rg2: 'N° 2024-77', expert: 'M. Expert',
    date: '2025-02-14', aud: TODAY, risque: '150000.5', honoraires: '1234567.891', stat: 'En appel',
  });
  const page = await openWith(browser, [dispute(1), l]);
  await openDispute(page, 1);

  assert.equal(await page.textContent('#tl-title'), 'Timeline — LIT-0007');
  assert.equal(await page.textContent('#tl-sub'), 'Rupture <b>abusive</b> / Alpha & Fils');
  assert.equal(await page.locator('#tl-sub b').count(), 0, 'the subtitle is text, not markup');
  assert.equal(await page.evaluate(() => document.getElementById('page-timeline').classList.contains('active')), true);
  assert.equal(await page.locator('.page.active').count(), 1);

  assert.deepEqual(await tiles(page, 'tl-info'), [
    { label: 'Reference', value: 'LIT-0007' },
    { label: 'Adversaire', value: 'Alpha & Fils' },
    { label: 'Juridiction', value: 'Tribunal de commerce' },
    { label: 'Statut', value: 'En appel' },
    { label: 'Avocat / Conseil', value: 'Me Durand' },
    { label: 'Contact', value: 'durand@cabinet.fr' },
  ]);
  assert.equal(await page.locator('#tl-info .badge.by').textContent(), 'En appel');

  assert.deepEqual(await tiles(page, 'proc-info-grid'), [
    { label: 'Type', value: 'RG 24/0012' },
    { label: 'Juridiction', value: 'Tribunal de commerce' },
    { label: 'N° RG', value: 'N° 2024-77' },
    { label: 'Date ouverture', value: '14/02/2025' },
    { label: 'Audience prévue', value: "10/03/2026Aujourd'hui" },
    { label: 'Avocat', value: 'Me Durand' },
    { label: 'Expert', value: 'M. Expert' },
    { label: 'Risque estimé', value: `150${NNBSP}000,5 €` },
    { label: 'Honoraires', value: `1${NNBSP}234${NNBSP}567,891 €` },
  ]);
  assert.equal(await page.locator('#proc-info-grid .tl-val-row .jx.jx-crit').count(), 1);
  assert.equal(await page.locator('#proc-info-grid svg').count(), 6, 'six labels carry an icon');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a dispute as the form creates it: dashes, the court as type, no event, one visit line stored', async () => {
  const fresh = dispute(1, { jur: 'TJ Lyon' });
  delete fresh.events;
  const page = await openWith(browser, [fresh]);
  await openDispute(page, 0);
  const proc = Object.fromEntries((await tiles(page, 'proc-info-grid')).map((t) => [t.label, t.value]));
  assert.deepEqual(
    [proc.Type, proc['N° RG'], proc.Expert, proc['Date ouverture'], proc['Audience prévue'], proc['Risque estimé'], proc.Honoraires],
    ['TJ Lyon', '–', '–', '–', '–', '–', '–'],
  );
  const info = Object.fromEntries((await tiles(page, 'tl-info')).map((t) => [t.label, t.value]));
  assert.deepEqual([info['Avocat / Conseil'], info.Contact], ['–', '–']);
  assert.equal((await page.textContent('#tl-wrap')).trim(), 'Aucun evenement');

  const stored = (await storedDb(page)).lit[0];
  assert.deepEqual(stored.events, [], 'the opening gives the dispute an events array, saved with the visit line');
  assert.equal(stored.hist.length, 1);
  assert.equal(stored.hist[0].txt, 'Fiche consultee');
  assert.equal(stored.hist[0].type, 'info');
  assert.match(stored.hist[0].date, /^10\/03\/2026 10:0\d$/);
  await page.context().close();
});

test('amounts: a number, zero, an unreadable text and an empty field', async () => {
  const cases = [
    { risque: '0', shown: '0 €' },
    { risque: 'abc', shown: '0 €' },
    { risque: '', shown: '–' },
    { risque: '2500', shown: `2${NNBSP}500 €` },
    { risque: '12.5k', shown: '12,5 €' },
  ];
  const page = await openWith(browser, cases.map((c, i) => dispute(i + 1, { risque: c.risque })));
  for (const [i, c] of cases.entries()) {
    await openDispute(page, i);
    const proc = Object.fromEntries((await tiles(page, 'proc-info-grid')).map((t) => [t.label, t.value]));
    assert.equal(proc['Risque estimé'], c.shown, `risque ${JSON.stringify(c.risque)}`);
  }
  await page.context().close();
});

test('hearing dates: past, today and later give their countdown badges', async () => {
  const cases = [
    { aud: '2026-03-09', badge: 'EXPIRÉ' },
    { aud: TODAY, badge: "Aujourd'hui" },
    { aud: '2026-03-17', badge: 'J-7' },
  ];
  const page = await openWith(browser, cases.map((c, i) => dispute(i + 1, { aud: c.aud })));
  for (const [i, c] of cases.entries()) {
    await openDispute(page, i);
    assert.equal(await page.locator('#proc-info-grid .jx').textContent(), c.badge, c.aud);
  }
  await page.context().close();
});

test('markup characters in a record show literally in the tiles', async () => {
  const page = await openWith(browser, [dispute(1, { adv: '<img src=x onerror=alert(1)>', jur: '<i>TC</i>', avocat: 'A "B" \'C\'' })]);
  await openDispute(page, 0);
  assert.equal(await page.locator('#page-timeline img, #tl-info i, #proc-info-grid i').count(), 0);
  const info = Object.fromEntries((await tiles(page, 'tl-info')).map((t) => [t.label, t.value]));
  assert.deepEqual([info.Adversaire, info.Juridiction, info['Avocat / Conseil']], ['<img src=x onerror=alert(1)>', '<i>TC</i>', 'A "B" \'C\'']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('every visit adds one line newest first; 51 visits keep the 50 newest', async () => {
  const page = await openWith(browser, [dispute(1, { hist: [{ date: '01/01/2026 09:00', txt: 'Ancienne ligne', type: 'edit' }] })]);
  await openDispute(page, 0);
  await openDispute(page, 0);
  let hist = (await storedDb(page)).lit[0].hist;
  assert.deepEqual(hist.map((h) => h.txt), ['Fiche consultee', 'Fiche consultee', 'Ancienne ligne']);
  for (let i = 0; i < 49; i++) await openDispute(page, 0);
  hist = (await storedDb(page)).lit[0].hist;
  assert.equal(hist.length, 50);
  assert.ok(hist.every((h) => h.txt === 'Fiche consultee' && h.type === 'info'), 'the oldest line was dropped');
  assert.equal(await page.locator('#tl-hist-list .hist-item').count(), 50);
  await page.context().close();
});

test('an index that designates no dispute leaves the page and the open dispute as they were', async () => {
  const page = await openWith(browser, [dispute(1), dispute(2)]);
  await openDispute(page, 1);
  for (const bad of [2, -1, 99]) await openDispute(page, bad);
  assert.equal(await page.textContent('#tl-title'), 'Timeline — LIT-0002');
  const db = await storedDb(page);
  assert.equal(db.lit[1].hist.length, 1, 'no visit line for a missing dispute');
  assert.equal(db.lit[0].hist, undefined);
  await page.fill('#tl-notes-area', 'toujours le litige 2');
  await page.click('#btn-save-notes');
  assert.equal((await storedDb(page)).lit[1].notes, 'toujours le litige 2');
  await page.context().close();
});

test('the back button shows the dispute list; opening leaves the sidebar mark alone', async () => {
  const page = await openWith(browser, [dispute(1)]);
  const marked = () => page.evaluate(() => [...document.querySelectorAll('.nav-item.active')].map((n) => n.dataset.page));
  const before = await marked();
  await openDispute(page, 0);
  assert.deepEqual(await marked(), before);
  await page.click('#btn-tl-back');
  await page.waitForFunction(() => document.getElementById('page-litiges').classList.contains('active'));
  assert.deepEqual(await marked(), ['litiges']);
  await page.context().close();
});

test('notes: the box shows the stored notes; "Enregistrer" stores the text as typed without a history line', async () => {
  const page = await openWith(browser, [dispute(1, { notes: 'Strategie A' }), dispute(2)]);
  await openDispute(page, 0);
  assert.equal(await page.inputValue('#tl-notes-area'), 'Strategie A');
  await openDispute(page, 1);
  assert.equal(await page.inputValue('#tl-notes-area'), '', 'a dispute without notes empties the box');
  await page.fill('#tl-notes-area', '  Relancer <le> conseil \n');
  await page.click('#btn-save-notes');
  const db = await storedDb(page);
  assert.equal(db.lit[1].notes, '  Relancer <le> conseil \n');
  assert.equal(db.lit[0].notes, 'Strategie A');
  assert.deepEqual(db.lit[1].hist.map((h) => h.txt), ['Fiche consultee']);
  assert.deepEqual(await toastShown(page), { text: 'Notes enregistrees', err: false, shown: true });
  await page.context().close();
});

test('history: badges by type, clearing after confirmation, a refused confirmation keeps the lines', async () => {
  const types = [['add', 'Ajout'], ['edit', 'Modif'], ['del', 'Suppr'], ['info', 'Info'], ['autre', 'Info'], [undefined, 'Info']];
  const hist = types.map(([type], i) => ({ date: '0' + (i + 1) + '/01/2026 09:00', txt: 'ligne <' + i + '>', type }));
  const page = await openWith(browser, [dispute(1, { hist })]);
  await openDispute(page, 0);
  const rows = await page.$$eval('#tl-hist-list .hist-item', (items) => items.map((r) => ({
    badge: r.querySelector('.hist-badge').textContent, txt: r.querySelector('.hist-txt').textContent,
  })));
  assert.deepEqual(rows.slice(1), types.map(([, badge], i) => ({ badge, txt: badge + 'ligne <' + i + '>' })));

  page.confirmAnswers.push(false);
  await page.click('#btn-clear-hist');
  assert.equal((await storedDb(page)).lit[0].hist.length, 7);
  page.confirmAnswers.push(true);
  await page.click('#btn-clear-hist');
  assert.deepEqual(page.dialogs.map((d) => d.message), ['Vider l historique ?', 'Vider l historique ?']);
  assert.deepEqual((await storedDb(page)).lit[0].hist, []);
  assert.equal(await page.textContent('#tl-hist-list'), 'Aucune modification enregistree.');
  await openDispute(page, 0);
  assert.deepEqual((await storedDb(page)).lit[0].hist.map((h) => h.txt), ['Fiche consultee']);
  await page.context().close();
});

test('the page works whatever features it calls into are present: print buttons and a full opening raise no error', async () => {
  const page = await openWith(browser, [dispute(1, { events: [{ date: '2025-01-01', type: 'Audience', desc: 'A', docs: [] }] })]);
  await openDispute(page, 0);
  await page.click('#btn-tl-export');
  await page.click('#btn-tl-print');
  await page.click('#tl-wrap .tl-h-node');
  await page.click('#evm-save');
  await page.click('#btn-te-save');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
