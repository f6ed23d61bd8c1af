// The page "Calcul de prescription": which disputes it lists, the search and the two filters, the cards and
// rows with their colours, the view switch, record text shown as text and the clicks to the detail window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { ZONES, lit, openDeadlines, showPage, tokenColor, settle } from './deadlines-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const LONG_OBJ = 'Vices cachés chaudière — bâtiment B, escalier C et D';
const MARKUP_OBJ = '<img src=x onerror="window.__pwned=1">Brevet';

// The clock of ZONES[0] reads 9 March 2026, 23:30 UTC; every date below is far from that instant's midnight.
const DB = {
  soc: [], ctr: [], cons: [],
  lit: [
    lit({ ref: 'LIT-0000', obj: 'Clos gagné', stat: 'Cloture - gagne', date: '2020-01-01' }),
    lit({ ref: 'LIT-0001', obj: 'Licenciement abusif', jur: "Conseil de prud'hommes", date: '2025-01-15',
      events: [{ date: '2026-04-01', type: 'Audience', desc: 'plaidoirie Bobigny',
        attachments: [{ name: 'note.pdf', data: 'UVVBU0FSIFFVQVNBUg==' }] }] }),
    lit({ ref: 'LIT-0002', obj: LONG_OBJ, stat: 'En appel', date: '2024-06-01', date_dec: '2024-09-01',
      hist: [{ txt: 'Relance expert Zorglub', date: '2026-01-01' }] }),
    lit({ ref: 'LIT-0003', obj: 'Escroquerie', stat: 'Transactionnel', type_presc: 'Pénal', date: '2019-01-01',
      attachments: [{ name: 'constat.pdf', data: 'WkVOSVRIIFpFTklUSA==' }] }),
    lit({ ref: 'LIT-0004', obj: 'Sans date', stat: '' }),
    lit({ ref: 'LIT-0005', obj: 'Clos perdu', stat: 'Cloture - perdu', date: '2025-01-01' }),
    lit({ ref: 'LIT-0006', obj: MARKUP_OBJ, notes: 'contrefaçon', type_presc: 'Penal', date: '2025-06-01' }),
    lit({ ref: 'LIT-0007', obj: 'Rupture conventionnelle', jur: "Conseil de prud'hommes", date: '2023-01-01', date_dec: '2024-12-01' }),
  ],
};

async function openPrescription(options = {}) {
  const page = await openDeadlines(browser, { db: DB, ...options });
  await showPage(page, 'prescription');
  return page;
}

function readCards(page) {
  return page.evaluate(() => [...document.querySelectorAll('#presc-grid .presc-card')].map((c) => ({
    head: c.querySelector('.presc-card-h').textContent,
    meta: [...c.querySelectorAll('.presc-meta > span')].map((s) => s.textContent.trim()),
    rem: c.querySelector('.presc-rem-val')?.textContent ?? null,
    pct: c.querySelector('.presc-pct')?.textContent ?? null,
    fill: c.querySelector('.presc-pfill')?.style.width ?? null,
    fillColor: c.querySelector('.presc-pfill') ? getComputedStyle(c.querySelector('.presc-pfill')).backgroundColor : null,
    remColor: c.querySelector('.presc-rem-val') ? getComputedStyle(c.querySelector('.presc-rem-val')).color : null,
    border: getComputedStyle(c).borderLeftColor,
    icons: [...c.querySelectorAll('.dl-ico')].map((i) => [...i.classList].find((k) => k !== 'dl-ico')),
  })));
}

function readRows(page) {
  return page.evaluate(() => [...document.querySelectorAll('#presc-tbody tr')].map((tr) => ({
    cells: [...tr.cells].map((td) => td.textContent.trim()),
    star: Boolean(tr.cells[2].querySelector('.dl-star')),
    refTag: tr.cells[0].querySelector('.tag')?.textContent ?? null,
    remColor: getComputedStyle(tr.cells[5]).color,
    fill: tr.querySelector('.presc-tfill').style.width,
    bar: [tr.querySelector('.presc-tbar').offsetWidth, tr.querySelector('.presc-tbar').offsetHeight],
  })));
}

const shownRefs = (page) => page.evaluate(() => [...document.querySelectorAll('#presc-grid .presc-card')]
  .map((c) => c.querySelector('.presc-card-h').textContent.split(' — ')[0]));

test('cards list every dispute not closed, in stored order, with their type, dates, days left and colour', async () => {
  const page = await openPrescription();
  const [danger, warning, success] = await Promise.all(['--danger', '--warning', '--success'].map((t) => tokenColor(page, t)));
  const cards = await readCards(page);
  assert.deepEqual(cards.map((c) => c.head), [
    'LIT-0001 — Licenciement abusif', `LIT-0002 — ${LONG_OBJ.slice(0, 40)}`, 'LIT-0003 — Escroquerie',
    'LIT-0004 — Sans date', `LIT-0006 — ${MARKUP_OBJ.slice(0, 40)}`, 'LIT-0007 — Rupture conventionnelle',
  ]);
  const [social, vice, penal, undated, pi, discovered] = cards;

  assert.deepEqual(social.meta, ['Type : Social — 2 ans — L.1471-1 C.trav. (contestation rupture)', 'Ouverture : 15/01/2025 15/01/2027']);
  assert.deepEqual([social.rem, social.pct], ['312 jours restants', '57%']);
  assert.equal(parseFloat(social.fill).toFixed(2), '57.39'); // 418.98 of 730 days
  assert.deepEqual([social.border, social.remColor, social.fillColor], [warning, warning, warning]);
  assert.deepEqual(social.icons, ['dl-clock']);

  assert.equal(vice.meta[1], 'Découverte : 01/09/2024 01/09/2026');
  assert.deepEqual([vice.rem, vice.pct, vice.border], ['176 jours restants', '76%', warning]);

  assert.deepEqual([penal.rem, penal.pct, penal.fill], ['PRESCRIT', '100%', '100%']);
  assert.deepEqual([penal.border, penal.remColor, penal.fillColor], [danger, danger, danger]);
  assert.deepEqual(penal.icons, ['dl-clock', 'dl-stop']);

  assert.deepEqual(undated.meta, ['Type : Civil — 5 ans — art. 2224 C.civ. (droit commun)', 'Date manquante']);
  assert.deepEqual([undated.rem, undated.pct, undated.fill, undated.border], [null, null, null, success]);
  assert.deepEqual(undated.icons, ['dl-warn']);

  assert.equal(pi.meta[0], 'Type : PI — 5 ans — L.615-8 CPI (brevet/marque)');
  assert.deepEqual([pi.rem, pi.border, pi.remColor], ['1545 jours restants', success, success]);

  // The discovery date, not the opening date two years earlier, decides: urgent, not prescribed.
  assert.deepEqual([discovered.meta[1], discovered.rem, discovered.border], ['Découverte : 01/12/2024 01/12/2026', '267 jours restants', warning]);
});

test('table rows show the reference, subject, type with its star, dates, days left and bar', async () => {
  const page = await openPrescription();
  const [danger, warning, success] = await Promise.all(['--danger', '--warning', '--success'].map((t) => tokenColor(page, t)));
  const rows = await readRows(page);
  assert.deepEqual(rows.map((r) => r.cells.slice(0, 6)), [
    ['LIT-0001', 'Licenciement abusif', 'Social', '15/01/2025', '15/01/2027', '312 j'],
    ['LIT-0002', LONG_OBJ.slice(0, 35), 'ViceCache', 'Déc: 01/09/2024', '01/09/2026', '176 j'],
    ['LIT-0003', 'Escroquerie', 'Pénal', '01/01/2019', '01/01/2025', 'PRESCRIT'],
    ['LIT-0004', 'Sans date', 'Civil', '–', '–', '–'],
    ['LIT-0006', MARKUP_OBJ.slice(0, 35), 'PI', '01/06/2025', '01/06/2030', '1545 j'],
    ['LIT-0007', 'Rupture conventionnelle', 'Social', 'Déc: 01/12/2024', '01/12/2026', '267 j'],
  ]);
  assert.deepEqual(rows.map((r) => r.refTag), ['LIT-0001', 'LIT-0002', 'LIT-0003', 'LIT-0004', 'LIT-0006', 'LIT-0007']);
  // The star marks a type forced with a valid key only; "Penal" is ignored, so LIT-0006's type was detected.
  assert.deepEqual(rows.map((r) => r.star), [false, false, true, false, false, false]);
  assert.deepEqual(rows.map((r) => r.remColor), [warning, warning, danger, success, success, warning]);
  assert.equal(rows[2].fill, '100%');
  assert.equal(rows[3].fill, '0%');
  await page.click('#presc-v-tbl');
  const bar = (await readRows(page))[0].bar;
  assert.deepEqual(bar, [80, 6]);
});

const SEARCHES = [
  ['plaidoirie', ['LIT-0001'], 'an event description'],
  ['zorglub', ['LIT-0002'], 'a history line, in lower case'],
  ['ESCROQUERIE', ['LIT-0003'], 'upper case typed'],
  ['constat.pdf', ['LIT-0003'], 'the name of an attached file'],
  ['wkvosvri', [], 'only inside the contents of a dispute\'s file'],
  ['uvvbu0fs', [], 'only inside the contents of an event\'s file'],
  ['clos', [], 'only in closed disputes'],
  ['lit-000', ['LIT-0001', 'LIT-0002', 'LIT-0003', 'LIT-0004', 'LIT-0006', 'LIT-0007'], 'every reference'],
];

test('the search reads every member of the record but not the contents of attached files', async () => {
  const page = await openPrescription();
  for (const [text, want, why] of SEARCHES) {
    await page.fill('#presc-search', text);
    assert.deepEqual(await shownRefs(page), want, why);
  }
});

const FILTERS = [
  [{ type: 'Social' }, ['LIT-0001', 'LIT-0007']],
  [{ urgency: 'expired' }, ['LIT-0003']],
  [{ urgency: 'urgent' }, ['LIT-0001', 'LIT-0002', 'LIT-0007']],
  [{ urgency: 'ok' }, ['LIT-0004', 'LIT-0006']],
  [{ type: 'Civil', urgency: 'ok' }, ['LIT-0004']],
  [{ type: 'ViceCache', urgency: 'urgent' }, ['LIT-0002']],
  [{ type: 'Social', urgency: 'expired' }, []],
  [{ type: 'PI', search: 'brevet', urgency: 'ok' }, ['LIT-0006']],
  [{ type: 'GarantieDecennale' }, []],
  [{ search: 'rupture', urgency: 'urgent' }, ['LIT-0007']],
];

test('the type and urgency filters, alone and with the search', async () => {
  const page = await openPrescription();
  for (const [f, want] of FILTERS) {
    await page.fill('#presc-search', f.search || '');
    await page.selectOption('#presc-filter-type', f.type || '');
    await page.selectOption('#presc-filter-urgency', f.urgency || '');
    assert.deepEqual(await shownRefs(page), want, JSON.stringify(f));
  }
});

test('nothing left: "Aucun litige trouvé." across the grid and an empty table', async () => {
  const page = await openPrescription();
  await page.selectOption('#presc-filter-type', 'GarantieDecennale');
  const got = await page.evaluate(() => {
    const grid = document.getElementById('presc-grid');
    const empty = grid.querySelector('.presc-empty');
    return {
      text: grid.textContent, spans: empty.offsetWidth === grid.clientWidth,
      rows: document.getElementById('presc-tbody').children.length,
    };
  });
  assert.deepEqual(got, { text: 'Aucun litige trouvé.', spans: true, rows: 0 });
});

test('the view switch shows the table or the cards', async () => {
  const page = await openPrescription();
  const state = () => page.evaluate(() => ({
    grid: getComputedStyle(document.getElementById('presc-grid')).display !== 'none',
    table: getComputedStyle(document.getElementById('presc-tbl-wrap')).display !== 'none',
    list: document.getElementById('presc-v-tbl').classList.contains('active'),
    cards: document.getElementById('presc-v-crd').classList.contains('active'),
  }));
  assert.deepEqual(await state(), { grid: true, table: false, list: false, cards: true });
  await page.click('#presc-v-tbl');
  assert.deepEqual(await state(), { grid: false, table: true, list: true, cards: false });
  await page.click('#presc-v-crd');
  assert.deepEqual(await state(), { grid: true, table: false, list: false, cards: true });
});

test('markup in a subject is shown as text', async () => {
  const page = await openPrescription();
  await settle(page, 50);
  const got = await page.evaluate(() => ({
    imgs: document.querySelectorAll('#page-prescription img').length,
    pwned: window.__pwned === 1,
  }));
  assert.deepEqual(got, { imgs: 0, pwned: false });
});

test('a click on a card or a row opens the prescription view of that dispute', async () => {
  const page = await openPrescription();
  await page.click('#presc-grid .presc-card:nth-child(2)');
  await page.click('#presc-v-tbl');
  await page.click('#presc-tbody tr:nth-child(5) td:nth-child(2)');
  await page.click('#presc-tbody tr:nth-child(4)');
  assert.deepEqual(await page.evaluate(() => window.__detailCalls), [['presc', 2], ['presc', 6], ['presc', 4]]);
});

test('a dispute whose period ends at midnight UTC reads the same in both zones at the same instant', async () => {
  for (const zone of ZONES) {
    const page = await openPrescription({ zone, now: '2026-03-10T00:01:00Z' });
    await page.fill('#presc-search', 'lit-0001');
    const [card] = await readCards(page);
    assert.deepEqual([card.meta[1], card.rem], ['Ouverture : 15/01/2025 15/01/2027', '311 jours restants'], zone.timezone);
  }
});
