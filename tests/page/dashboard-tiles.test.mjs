import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, readStorage } from './harness.mjs';
import { ZONES, addDays, emptyDb, ctr, lit, openDashboard, settle } from './dashboard-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const ALL_IDS = ['ca', 'la', 'e30', 'rt', 'soc', 'crit', 'cons', 'hon'];
const NNBSP = '\u202f';

function tileIds(page) {
  return page.evaluate(() => [...document.querySelectorAll('#dash-kpis .kpi')].map((t) => t.dataset.kid));
}

function readTiles(page) {
  return page.evaluate(() => [...document.querySelectorAll('#dash-kpis .kpi')].map((t) => ({
    id: t.dataset.kid,
    cls: t.className,
    draggable: t.getAttribute('draggable'),
    hide: t.querySelector('.kpi-hide')?.dataset.khide,
    hideTitle: t.querySelector('.kpi-hide')?.title,
    lbl: t.querySelector('.kpi-lbl').textContent,
    val: t.querySelector('.kpi-val').textContent,
    sub: t.querySelector('.kpi-sub').textContent,
  })));
}

/** Drags the tile `from` onto the tile `to` with the browser's own drag and drop. */
async function dragTile(page, from, to) {
  await page.dragAndDrop(`#dash-kpis .kpi[data-kid="${from}"]`, `#dash-kpis .kpi[data-kid="${to}"]`);
  await settle(page, 20);
}

test('first start: the four default tiles in their order, each with its hide button', async () => {
  const page = await openDashboard(browser);
  const tiles = await readTiles(page);
  assert.deepEqual(tiles.map((t) => [t.id, t.lbl, t.cls, t.draggable, t.hide, t.hideTitle]), [
    ['ca', 'Contrats actifs', 'kpi b', 'true', 'ca', 'Masquer ce widget'],
    ['la', 'Litiges ouverts', 'kpi r', 'true', 'la', 'Masquer ce widget'],
    ['e30', 'Échéances 30j', 'kpi o', 'true', 'e30', 'Masquer ce widget'],
    ['rt', 'Risque total (€)', 'kpi g', 'true', 'rt', 'Masquer ce widget'],
  ]);
  const storage = await readStorage(page);
  assert.equal(storage['qv-kpi-vis'], undefined);
  assert.equal(storage['qv-kpi-ord'], undefined);
  await page.context().close();
});

for (const zone of ZONES) {
  test(`tile values, sub-lines and rounded sums (${zone.timezone})`, async () => {
    const day = (n) => addDays(zone.today, n);
    const db = emptyDb();
    db.soc = [{ ref: 'SOC-1', nom: 'A' }, { ref: 'SOC-2', nom: 'B' }];
    db.cons = [{ ref: 'CONS-0001', obj: 'Q', stat: 'Répondu' }];
    db.ctr = [
      ctr({ stat: 'En cours', fin: day(0) }), ctr({ stat: 'Expiré', fin: day(30) }), ctr({ stat: 'En cours', fin: day(31) }),
      ctr({ stat: 'Suspendu', fin: day(-1) }),
    ];
    db.lit = [
      lit({ risque: '2.5', honoraires: '1234.5', niv: 'Critique', stat: 'Actif' }),
      lit({ risque: '1', honoraires: '1000', niv: 'Critique', stat: 'Cloture - perdu' }),
      lit({ risque: 'abc', honoraires: '', stat: 'En appel' }),
      lit({ risque: '', honoraires: '0.4', stat: 'Transactionnel' }),
    ];
    const page = await openDashboard(browser, { db, zone, extra: { 'qv-kpi-vis': JSON.stringify(ALL_IDS) } });
    const tiles = await readTiles(page);
    assert.deepEqual(tiles.map((t) => [t.id, t.val, t.sub]), [
      ['ca', '2', '4 total'],
      ['la', '2', '4 total'],
      ['e30', '2', 'À renouveler'],
      ['rt', '4 €', 'Litiges'],
      ['soc', '2', 'Entités'],
      ['crit', '1', 'Urgents'],
      ['cons', '1', 'Total'],
      ['hon', `2${NNBSP}235 €`, 'Engagés'],
    ]);
    const small = await page.evaluate(() => [...document.querySelectorAll('#dash-kpis .kpi-val')]
      .map((v) => parseFloat(getComputedStyle(v).fontSize)));
    assert.ok(small[3] < small[0] && small[7] < small[0], `value sizes ${small}`);
    await page.context().close();
  });
}

test('hiding every tile empties the grid and stays empty after a restart', async () => {
  const page = await openDashboard(browser);
  await page.hover('#dash-kpis .kpi[data-kid="e30"]');
  await page.click('#dash-kpis .kpi[data-kid="e30"] .kpi-hide');
  assert.deepEqual(await tileIds(page), ['ca', 'la', 'rt']);
  let storage = await readStorage(page);
  assert.deepEqual(JSON.parse(storage['qv-kpi-vis']), ['ca', 'la', 'rt']);
  assert.deepEqual(JSON.parse(storage['qv-kpi-ord']), ALL_IDS);
  for (const id of ['ca', 'la', 'rt']) {
    await page.hover(`#dash-kpis .kpi[data-kid="${id}"]`);
    await page.click(`#dash-kpis .kpi[data-kid="${id}"] .kpi-hide`);
  }
  assert.deepEqual(await tileIds(page), []);
  storage = await readStorage(page);
  assert.equal(storage['qv-kpi-vis'], '[]');
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('sbp-name')?.textContent === 'Test');
  await settle(page, 200);
  assert.deepEqual(await tileIds(page), []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('dragging a tile onto another stores and shows the new order', async () => {
  const cases = [
    { vis: ALL_IDS, drags: [['ca', 'rt']], shown: ['la', 'e30', 'rt', 'ca', 'soc', 'crit', 'cons', 'hon'],
      stored: ['la', 'e30', 'rt', 'ca', 'soc', 'crit', 'cons', 'hon'] },
    { vis: ALL_IDS, drags: [['hon', 'la']], shown: ['ca', 'hon', 'la', 'e30', 'rt', 'soc', 'crit', 'cons'],
      stored: ['ca', 'hon', 'la', 'e30', 'rt', 'soc', 'crit', 'cons'] },
    { vis: ['ca', 'rt', 'hon'], drags: [['ca', 'rt']], shown: ['rt', 'ca', 'hon'],
      stored: ['la', 'e30', 'rt', 'ca', 'soc', 'crit', 'cons', 'hon'] },
    { vis: ['ca', 'rt', 'hon'], drags: [['hon', 'ca'], ['rt', 'hon']], shown: ['rt', 'hon', 'ca'],
      stored: ['rt', 'hon', 'ca', 'la', 'e30', 'soc', 'crit', 'cons'] },
  ];
  for (const { vis, drags, shown, stored } of cases) {
    const page = await openDashboard(browser, { extra: { 'qv-kpi-vis': JSON.stringify(vis) } });
    for (const [from, to] of drags) await dragTile(page, from, to);
    const label = `${JSON.stringify(vis)} ${JSON.stringify(drags)}`;
    assert.deepEqual(await tileIds(page), shown, label);
    assert.deepEqual(JSON.parse((await readStorage(page))['qv-kpi-ord']), stored, label);
    assert.equal(await page.locator('#dash-kpis .dragging-kpi, #dash-kpis .drag-over-kpi').count(), 0, label);
    await page.context().close();
  }
});

test('dropping a tile on itself or dropping something else changes and writes nothing', async () => {
  const page = await openDashboard(browser, { extra: { 'qv-kpi-vis': JSON.stringify(['ca', 'la', 'e30']) } });
  await dragTile(page, 'la', 'la');
  await page.evaluate(() => {
    const target = document.querySelector('#dash-kpis .kpi[data-kid="e30"]');
    const data = new DataTransfer();
    data.setData('text/plain', 'ca');
    target.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data }));
    target.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
  });
  assert.deepEqual(await tileIds(page), ['ca', 'la', 'e30']);
  assert.equal((await readStorage(page))['qv-kpi-ord'], undefined);
  assert.equal(await page.locator('#dash-kpis .drag-over-kpi').count(), 0);
  await page.context().close();
});

test('stored tile settings that cannot be read fall back to the defaults; unknown and unordered ids are not drawn', async () => {
  const cases = [
    { vis: 'pas du json', ord: '{"ca":1}', shown: ['ca', 'la', 'e30', 'rt'] },
    { vis: '"ca"', ord: '', shown: ['ca', 'la', 'e30', 'rt'] },
    { vis: '', ord: '["rt","ca","la","e30"]', shown: ['rt', 'ca', 'la', 'e30'] },
    { vis: '["zz","soc","ca"]', ord: 'null', shown: ['ca', 'soc'] },
    { vis: '["ca","soc","hon"]', ord: '["soc","zz","la","hon"]', shown: ['soc', 'hon'] },
  ];
  for (const { vis, ord, shown } of cases) {
    const page = await openDashboard(browser, { extra: { 'qv-kpi-vis': vis, 'qv-kpi-ord': ord } });
    assert.deepEqual(await tileIds(page), shown, `vis ${vis} ord ${ord}`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test('after an unreadable stored value, the next change writes valid lists', async () => {
  const page = await openDashboard(browser, { extra: { 'qv-kpi-vis': '[broken', 'qv-kpi-ord': '42' } });
  await page.hover('#dash-kpis .kpi[data-kid="la"]');
  await page.click('#dash-kpis .kpi[data-kid="la"] .kpi-hide');
  const storage = await readStorage(page);
  assert.deepEqual(JSON.parse(storage['qv-kpi-vis']), ['ca', 'e30', 'rt']);
  assert.deepEqual(JSON.parse(storage['qv-kpi-ord']), ALL_IDS);
  await page.context().close();
});
