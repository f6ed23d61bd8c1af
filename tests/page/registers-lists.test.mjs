// The four register lists: search, choices, tag chips, advanced filters, column sort in place, pins, row
// actions, card views and empty lists.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, settle } from './harness.mjs';
import { makeDb, openRegisters, showPage, stored, columnTexts, rowPositions, PINS_KEY } from './registers-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const dispute = (ref, extra = {}) => ({ ref, obj: `Objet ${ref}`, adv: '', jur: '', niv: 'Faible', stat: 'Actif', date: '', risque: '', tags: [], events: [], ...extra });
const contract = (ref, extra = {}) => ({ ref, titre: `Titre ${ref}`, type: 'NDA', partie: '', fin: '', stat: 'En cours', tags: [], ...extra });

/** The references (first column) of the record rows of a list, in the order shown. */
const refsShown = (page, tbodyId = 'list-lit') => page.$$eval(`#${tbodyId} tr[data-i]`, (rows) => rows.map((r) => r.cells[0].textContent.trim()));

async function typeSearch(page, id, text) {
  await page.fill(`#${id}`, text);
}

test('the dispute search matches the lower-cased JSON of the whole record, but not the contents of attached files', async () => {
  const db = makeDb({ lit: [
    dispute('LIT-0001', { adv: 'SOCIÉTÉ MARTIN' }),
    dispute('LIT-0002', { events: [{ date: '2024-01-01', type: 'Audience', desc: 'Renvoi devant la Cour de Martinique', attachments: [] }] }),
    dispute('LIT-0003', { attachments: [{ id: 'pj-1', name: 'assignation.pdf', size: 9, data: 'data:application/pdf;base64,JVBERi0xLjQKmartin', date: '2024-01-01' }] }),
    dispute('LIT-0004', { events: [{ date: '2024-01-01', type: 'Audience', desc: 'x', attachments: [{ id: 'pj-2', name: 'pv.pdf', size: 9, data: 'data:application/pdf;base64,JVBERi0xLjQKmartin', date: '2024-01-01' }] }] }),
  ] });
  const page = await openRegisters(browser, db);
  await showPage(page, 'litiges');
  const cases = [
    ['martin', ['LIT-0001', 'LIT-0002']],
    ['obj', ['LIT-0001', 'LIT-0002', 'LIT-0003', 'LIT-0004']],
    ['jvberi0', []],
    ['base64', []],
    ['assignation.pdf', ['LIT-0003']],
    ['pv.pdf', ['LIT-0004']],
    ['', ['LIT-0001', 'LIT-0002', 'LIT-0003', 'LIT-0004']],
  ];
  for (const [text, refs] of cases) {
    await typeSearch(page, 'search-lit', text);
    assert.deepEqual(await refsShown(page), refs, `search "${text}"`);
  }
  // A record changed between two keystrokes is searched with its new text.
  await page.type('#search-lit', 'zet');
  assert.deepEqual(await refsShown(page), []);
  await page.evaluate(() => window._editLit(3));
  await page.fill('#l-adv', 'ZETA SA');
  await page.click('#btn-lit-save');
  assert.deepEqual(await refsShown(page), ['LIT-0004']);
  await page.fill('#search-lit', 'zeta');
  assert.deepEqual(await refsShown(page), ['LIT-0004']);
  await page.context().close();
});

test('company filters: search, form, status, country (rebuilt from the data) and the reset', async () => {
  const soc = (ref, nom, forme, pays, stat) => ({ ref, nom, forme, siren: '', pays, adresse: '', capital: '', stat, tags: [] });
  const db = makeDb({ soc: [
    soc('SOC-1', 'Alpha', 'SAS', 'France', 'Active'), soc('SOC-2', 'Beta', 'SA', 'Belgique', 'Dissoute'),
    soc('SOC-3', 'Gamma', 'SAS', 'Allemagne', 'Active'), soc('SOC-4', 'Delta', 'SARL', '', 'Active'),
  ] });
  const page = await openRegisters(browser, db);
  await showPage(page, 'societes');
  const names = () => columnTexts(page, 'list-soc', 1);
  assert.deepEqual(await page.$$eval('#filter-soc-pays option', (o) => o.map((x) => x.textContent)), ['Tous les pays', 'Allemagne', 'Belgique', 'France']);
  await page.selectOption('#filter-soc-forme', 'SAS');
  assert.deepEqual(await names(), ['Alpha', 'Gamma']);
  await page.selectOption('#filter-soc-pays', 'France');
  assert.deepEqual(await names(), ['Alpha']);
  await page.selectOption('#filter-soc-stat', 'Dissoute');
  assert.deepEqual(await columnTexts(page, 'list-soc', 1), ['Aucune société trouvée']);
  await page.click('#fadv-soc-reset');
  assert.deepEqual(await names(), ['Alpha', 'Beta', 'Gamma', 'Delta']);
  assert.deepEqual(await page.$$eval('#page-societes .sb select', (s) => s.map((x) => x.value)), ['', '', '']);

  // A company saved in a new country adds it to the choice, which keeps the country chosen.
  await page.selectOption('#filter-soc-pays', 'Belgique');
  await page.click('#btn-new-soc');
  await page.fill('#s-nom', 'Epsilon');
  await page.fill('#s-pays', 'Canada');
  await page.click('#btn-soc-save');
  assert.deepEqual(await page.$$eval('#filter-soc-pays option', (o) => o.map((x) => x.value)), ['', 'Allemagne', 'Belgique', 'Canada', 'France']);
  assert.equal(await page.inputValue('#filter-soc-pays'), 'Belgique');
  assert.deepEqual(await names(), ['Beta']);
  await page.context().close();
});

test('tag chips list every tag in order of first appearance and combine: a record must carry every selected tag', async () => {
  const db = makeDb({ lit: [
    dispute('LIT-0001', { tags: ['urgent', 'PI'] }), dispute('LIT-0002', { tags: ['PI'] }),
    dispute('LIT-0003', { tags: ['export', 'urgent', 'PI'] }), dispute('LIT-0004', { tags: ['urgent'] }),
  ] });
  const page = await openRegisters(browser, db);
  await showPage(page, 'litiges');
  const chip = (tag) => `#tag-filters-lit .tag-flt[data-tag="${tag}"]`;
  assert.deepEqual(await page.$$eval('#tag-filters-lit .tag-flt', (els) => els.map((e) => e.textContent)), ['urgent', 'PI', 'export']);
  await page.click(chip('urgent'));
  assert.deepEqual(await refsShown(page), ['LIT-0001', 'LIT-0003', 'LIT-0004']);
  await page.click(chip('PI'));
  assert.deepEqual(await refsShown(page), ['LIT-0001', 'LIT-0003']);
  assert.equal(await page.$eval(chip('PI'), (e) => getComputedStyle(e).backgroundColor), 'rgba(201, 168, 76, 0.4)');
  await page.click(chip('urgent'));
  assert.deepEqual(await refsShown(page), ['LIT-0001', 'LIT-0002', 'LIT-0003']);
  await page.context().close();
});

test('the advanced dispute filter: court, level and period combined with ET or OU; no opening date is not excluded', async () => {
  const db = makeDb({ lit: [
    dispute('LIT-0001', { jur: 'TC Paris', niv: 'Critique', date: '2024-03-01' }),
    dispute('LIT-0002', { jur: 'TC Paris', niv: 'Faible', date: '2023-06-01' }),
    dispute('LIT-0003', { jur: 'TJ Lyon', niv: 'Critique', date: '2022-01-10' }),
    dispute('LIT-0004', { jur: 'TJ Lyon', niv: 'Faible', date: '' }),
  ] });
  const page = await openRegisters(browser, db);
  await showPage(page, 'litiges');
  assert.deepEqual(await page.$$eval('#fadv-lit-jur option', (o) => o.map((x) => x.textContent)), ['Toutes', 'TC Paris', 'TJ Lyon']);
  const cases = [
    [{ jur: 'TC Paris', niv: 'Critique' }, 'ET', ['LIT-0001']],
    [{ jur: 'TC Paris', niv: 'Critique' }, 'OU', ['LIT-0001', 'LIT-0002', 'LIT-0003']],
    [{ from: '2023-01-01' }, 'ET', ['LIT-0001', 'LIT-0002', 'LIT-0004']],
    [{ from: '2023-01-01', to: '2023-12-31' }, 'ET', ['LIT-0002', 'LIT-0004']],
    [{ from: '2024-01-01', to: '2022-12-31' }, 'OU', ['LIT-0001', 'LIT-0003', 'LIT-0004']],
    [{ jur: 'TJ Lyon', to: '2021-12-31' }, 'ET', ['LIT-0004']],
  ];
  for (const [set, logic, refs] of cases) {
    await page.click('#fadv-lit-reset');
    assert.equal(await page.textContent('#fadv-lit-logic'), 'ET');
    if (set.jur) await page.selectOption('#fadv-lit-jur', set.jur);
    if (set.niv) await page.selectOption('#fadv-lit-niv2', set.niv);
    if (set.from) await page.fill('#fadv-lit-from', set.from);
    if (set.to) await page.fill('#fadv-lit-to', set.to);
    if (logic === 'OU') await page.click('#fadv-lit-logic');
    assert.equal(await page.textContent('#fadv-lit-logic'), logic);
    assert.deepEqual(await refsShown(page), refs, `${JSON.stringify(set)} ${logic}`);
  }
  await page.click('#fadv-lit-reset');
  assert.deepEqual(await refsShown(page), ['LIT-0001', 'LIT-0002', 'LIT-0003', 'LIT-0004']);
  await page.context().close();
});

test('the risk sort compares amounts as numbers, keeps equal ones in order, and reorders DB itself', async () => {
  const db = makeDb({ lit: [
    dispute('LIT-0001', { risque: '15000' }), dispute('LIT-0002', { risque: 'n/a' }), dispute('LIT-0003', { risque: '900' }),
    dispute('LIT-0004', { risque: '' }), dispute('LIT-0005', { risque: '900' }), dispute('LIT-0006', { risque: '2e3' }),
  ] });
  const page = await openRegisters(browser, db);
  await showPage(page, 'litiges');
  const header = '#page-litiges th[data-sort="risque"]';
  await page.click(header);
  assert.deepEqual(await refsShown(page), ['LIT-0002', 'LIT-0004', 'LIT-0003', 'LIT-0005', 'LIT-0006', 'LIT-0001']);
  assert.deepEqual(await rowPositions(page, 'list-lit'), [0, 1, 2, 3, 4, 5]);
  const marks = () => page.$$eval('#page-litiges th.sortable', (ths) => ths.map((th) => getComputedStyle(th.querySelector('.si'), '::after').content));
  assert.deepEqual(await marks(), ['"⇅"', '"⇅"', '"▲"', '"⇅"']);
  await page.click(header);
  assert.deepEqual(await refsShown(page), ['LIT-0001', 'LIT-0006', 'LIT-0003', 'LIT-0005', 'LIT-0002', 'LIT-0004']);
  assert.deepEqual(await marks(), ['"⇅"', '"⇅"', '"▼"', '"⇅"']);
  await page.click('#page-litiges th[data-sort="ref"]');
  assert.deepEqual(await marks(), ['"▲"', '"⇅"', '"⇅"', '"⇅"']);
  assert.deepEqual(await refsShown(page), ['LIT-0001', 'LIT-0002', 'LIT-0003', 'LIT-0004', 'LIT-0005', 'LIT-0006']);

  // The sorted order is what the next save stores.
  await page.click(header);
  await page.click('#list-lit tr[data-i="0"] [data-act="edit-lit"]');
  await page.click('#btn-lit-save');
  assert.deepEqual((await stored(page)).db.lit.map((l) => l.ref), ['LIT-0002', 'LIT-0004', 'LIT-0003', 'LIT-0005', 'LIT-0006', 'LIT-0001']);
  await page.context().close();
});

test('contracts without an end come last in ascending order and first in descending order', async () => {
  const db = makeDb({ ctr: [
    contract('CTR-0001', { fin: '' }), contract('CTR-0002', { fin: '2026-01-01' }), contract('CTR-0003'),
    contract('CTR-0004', { fin: '2025-06-30' }),
  ] });
  delete db.ctr[2].fin;
  const page = await openRegisters(browser, db);
  await showPage(page, 'contrats');
  await page.click('#page-contrats th[data-sort="fin"]');
  assert.deepEqual(await refsShown(page, 'list-ctr'), ['CTR-0004', 'CTR-0002', 'CTR-0001', 'CTR-0003']);
  await page.click('#page-contrats th[data-sort="fin"]');
  assert.deepEqual(await refsShown(page, 'list-ctr'), ['CTR-0001', 'CTR-0003', 'CTR-0002', 'CTR-0004']);
  await page.context().close();
});

test('pinned disputes come first whatever the sort, in sort order between them; pins are stored per profile', async () => {
  const db = makeDb({ lit: [
    dispute('LIT-0001', { risque: '500' }), dispute('LIT-0002', { risque: '100' }), dispute('LIT-0003', { risque: '300' }),
    dispute('LIT-0004', { risque: '200' }),
  ] });
  const page = await openRegisters(browser, db, { pins: ['LIT-0003', 'LIT-0999'] });
  await showPage(page, 'litiges');
  assert.deepEqual(await refsShown(page), ['LIT-0003', 'LIT-0001', 'LIT-0002', 'LIT-0004']);
  await page.click('#list-lit tr[data-i="3"] [data-act="pin-lit"]');
  assert.deepEqual(await refsShown(page), ['LIT-0003', 'LIT-0004', 'LIT-0001', 'LIT-0002']);
  assert.deepEqual(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), PINS_KEY)), ['LIT-0003', 'LIT-0999', 'LIT-0004']);
  const pinButton = (ref) => page.$eval(`#list-lit [data-act="pin-lit"][data-ref="${ref}"]`, (b) => [b.classList.contains('pinned'), b.title]);
  assert.deepEqual(await pinButton('LIT-0004'), [true, 'Desepingler']);
  assert.deepEqual(await pinButton('LIT-0001'), [false, 'Epingler']);
  for (const [clicks, refs] of [[1, ['LIT-0004', 'LIT-0003', 'LIT-0002', 'LIT-0001']], [1, ['LIT-0003', 'LIT-0004', 'LIT-0001', 'LIT-0002']]]) {
    for (let n = 0; n < clicks; n++) await page.click('#page-litiges th[data-sort="risque"]');
    assert.deepEqual(await refsShown(page), refs);
  }
  await page.click('#list-lit [data-act="pin-lit"][data-ref="LIT-0003"]');
  assert.deepEqual(await refsShown(page), ['LIT-0004', 'LIT-0001', 'LIT-0003', 'LIT-0002']);
  assert.equal(await page.$$eval('#list-lit .pin-mark', (m) => m.length), 1);
  assert.equal(page.dialogs.length, 0);
  await page.context().close();
});

test('delete asks "Supprimer ?": Cancel changes nothing, OK removes exactly that record and touches nothing else', async () => {
  const db = makeDb({
    ctr: [contract('CTR-0001'), contract('CTR-0002')],
    lit: [dispute('LIT-0001', { ctr: 'CTR-0002' }), dispute('LIT-0002'), dispute('LIT-0003'), dispute('LIT-0004')],
    cons: [{ ref: 'CONS-0001', obj: 'A', dem: '', pri: 'Normale', date: '', desc: '', stat: 'En attente', tags: [] }],
  });
  const page = await openRegisters(browser, db, { pins: ['LIT-0003'] });
  await showPage(page, 'litiges');
  page.confirmAnswers.push(false);
  await page.click('#list-lit tr[data-i="2"] [data-act="del-lit"]');
  assert.equal(page.dialogs.at(-1).message, 'Supprimer ?');
  assert.deepEqual(await refsShown(page), ['LIT-0003', 'LIT-0001', 'LIT-0002', 'LIT-0004']);
  assert.deepEqual((await stored(page)).db, db);

  page.confirmAnswers.push(true);
  await page.click('#list-lit tr[data-i="2"] [data-act="del-lit"]');
  assert.deepEqual(await refsShown(page), ['LIT-0001', 'LIT-0002', 'LIT-0004']);
  let saved = await stored(page);
  assert.deepEqual(saved.db.lit.map((l) => l.ref), ['LIT-0001', 'LIT-0002', 'LIT-0004']);
  assert.deepEqual(saved.pins, ['LIT-0003']);

  await showPage(page, 'contrats');
  page.confirmAnswers.push(true);
  await page.click('#list-ctr tr[data-i="1"] [data-act="del-ctr"]');
  saved = await stored(page);
  assert.deepEqual(saved.db.ctr.map((c) => c.ref), ['CTR-0001']);
  assert.equal(saved.db.lit[0].ctr, 'CTR-0002');

  await showPage(page, 'consultations');
  assert.equal(await page.$$eval('#list-cons tr[data-act-row]', (r) => r.length), 0);
  page.confirmAnswers.push(true);
  await page.click('#list-cons [data-act="del-cons"]');
  assert.deepEqual(await columnTexts(page, 'list-cons', 1), ['Aucune consultation']);
  assert.equal((await stored(page)).db.cons.length, 0);
  assert.equal(await page.textContent('#toast'), '');
  await page.context().close();
});

test('a row button does only its action; the edit buttons open the form of their own record', async () => {
  const db = makeDb({ lit: [dispute('LIT-0001'), dispute('LIT-0002', { obj: 'Deuxième' })] });
  const page = await openRegisters(browser, db);
  await page.evaluate(() => { window.__rowClicks = 0; document.addEventListener('click', (e) => { if (e.target.closest('tr[data-act-row]')) window.__rowClicks++; }); });
  await showPage(page, 'litiges');
  await page.click('#list-lit tr[data-i="1"] [data-act="edit-lit"]');
  assert.equal(await page.inputValue('#l-obj'), 'Deuxième');
  assert.equal(await page.evaluate(() => window.__rowClicks), 0);
  await page.context().close();
});

test('card views follow the filters at once, open the detail window, and show their empty texts', async () => {
  const db = makeDb({
    soc: [{ ref: 'SOC-1', nom: 'Alpha', forme: 'SA', siren: '', pays: 'France', capital: '1500000', stat: 'Active', tags: [] }],
    ctr: [contract('CTR-0001', { soc: 'Alpha', val: '12500.5' }), contract('CTR-0002', { soc: 'SOC-1' })],
    lit: [dispute('LIT-0001', { adv: 'Alpha', risque: '75000', tags: ['urgent'] }), dispute('LIT-0002', { obj: 'Autre affaire' })],
  });
  const page = await openRegisters(browser, db, { pins: ['LIT-0002'] });
  await showPage(page, 'litiges');
  await page.click('#lit-v-crd');
  assert.equal(await page.isVisible('#lit-tbl-wrap'), false);
  const cardTitles = () => page.$$eval('#lit-crd-wrap .cv-card .cv-title', (els) => els.map((e) => e.textContent));
  // Cards keep the array order (no pins first).
  assert.deepEqual(await cardTitles(), ['Objet LIT-0001', 'Autre affaire']);
  assert.match(await page.textContent('#lit-crd-wrap .cv-card[data-i="0"]'), /75\u202f000 €/);
  await typeSearch(page, 'search-lit', 'autre');
  assert.deepEqual(await cardTitles(), ['Autre affaire']);
  await typeSearch(page, 'search-lit', 'introuvable');
  assert.equal(await page.textContent('#lit-crd-wrap'), 'Aucun litige.');
  await page.click('#lit-v-tbl');
  assert.equal(await page.isVisible('#lit-crd-wrap'), false);
  assert.deepEqual(await columnTexts(page, 'list-lit', 1), ['Aucun litige']);

  await showPage(page, 'societes');
  await page.click('#soc-v-crd');
  const card = await page.textContent('#soc-crd-wrap .cv-card');
  assert.match(card, /Capital: 1\u202f500\u202f000/);
  assert.deepEqual(await page.$$eval('#soc-crd-wrap .cv-count', (els) => els.map((e) => e.textContent)), ['2', '1']);
  await page.click('#soc-crd-wrap .cv-card');
  assert.equal(page.errors.length, 0);
  await page.context().close();
});

test('empty registers show their empty-list texts over the right number of columns', async () => {
  const page = await openRegisters(browser, makeDb());
  const cases = [['list-soc', 7, 'Aucune société trouvée'], ['list-ctr', 9, 'Aucun contrat'], ['list-lit', 9, 'Aucun litige'], ['list-cons', 8, 'Aucune consultation']];
  for (const [id, span, text] of cases) {
    assert.deepEqual(await page.$eval(`#${id} td`, (td) => [td.colSpan, td.textContent]), [span, text], id);
  }
  await page.context().close();
});

test('record text holding markup shows as text in rows, cards, chips, choices and forms, and runs nothing', async () => {
  const evil = (label) => `<img src=x onerror="window.__pwned=(window.__pwned||0)+1">${label}"'&`;
  const db = makeDb({
    soc: [{ ref: evil('SOC'), nom: evil('nom'), forme: evil('forme'), siren: evil('siren'), pays: evil('pays'), adresse: '', capital: '', stat: evil('stat'), tags: [evil('tag')] }],
    ctr: [{ ref: evil('CTR'), titre: evil('titre'), type: evil('type'), partie: evil('partie'), soc: '', debut: '', fin: evil('fin'), val: '', stat: 'En cours', tags: [evil('ctag')], notes: '' }],
    lit: [{ ref: evil('LIT'), obj: evil('obj'), adv: evil('adv'), jur: evil('jur'), niv: evil('niv'), stat: evil('stat'), ctr: evil('CTR'), date: '', risque: '', tags: [evil('ltag')], events: [] }],
    cons: [{ ref: evil('CONS'), obj: evil('obj'), dem: evil('dem'), pri: evil('pri'), date: evil('date'), desc: '', stat: 'En attente', tags: [evil('ktag')] }],
  });
  const page = await openRegisters(browser, db, { pins: [evil('LIT')] });
  for (const [name, kind] of [['societes', 'soc'], ['contrats', 'ctr'], ['litiges', 'lit'], ['consultations', null]]) {
    await showPage(page, name);
    if (kind) await page.click(`#${kind}-v-crd`);
  }
  await page.evaluate(() => window._editLit(0));
  await page.evaluate(() => window._editSoc(0));
  await settle(page, 100);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.equal(await page.$$eval('#main img, .modal img', (imgs) => imgs.length), 0);
  const texts = await page.evaluate(() => ({
    socName: document.querySelector('#list-soc tr td').textContent,
    litRef: document.querySelector('#list-lit tr td').textContent,
    litChip: document.querySelector('#list-lit .lnk').textContent,
    ctrCard: document.querySelector('#ctr-crd-wrap .cv-title').textContent,
    tagChip: document.querySelector('#tag-filters-lit .tag-flt').textContent,
    jurOption: document.querySelector('#fadv-lit-jur option:last-child').value,
    paysOption: document.querySelector('#filter-soc-pays option:last-child').textContent,
    ctrOption: document.querySelector('#l-ctr-sel option:last-child').value,
    formTag: document.querySelector('#s-tw .tag').firstChild.textContent,
    heading: document.getElementById('m-lit-t').textContent,
  }));
  const shown = (label) => `<img src=x onerror="window.__pwned=(window.__pwned||0)+1">${label}"'&`;
  assert.deepEqual(texts, {
    socName: shown('nom'), litRef: shown('LIT'), litChip: shown('CTR'), ctrCard: shown('titre'), tagChip: shown('ltag'),
    jurOption: shown('jur'), paysOption: shown('pays'), ctrOption: shown('CTR'), formTag: `${shown('tag')} `, heading: 'Modifier Litige',
  });
  // The chip of a tag with quotes still filters by exactly that tag.
  await page.click('#btn-lit-cancel');
  await page.click('#btn-soc-cancel');
  await showPage(page, 'litiges');
  await page.click('#tag-filters-lit .tag-flt');
  assert.equal(await page.$$eval('#list-lit tr[data-i]', (r) => r.length), 1);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
