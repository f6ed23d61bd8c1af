// The statistics page: ring charts, the fees budget and the financial risk block, from worked tables; the
// page is drawn when shown and follows the data.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { ZONES, emptyDb, ctr, lit } from './dashboard-fixtures.mjs';
import { buildFiguresTestPage, openFigures, fr } from './figures-testpage.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildFiguresTestPage();
});
after(async () => { await browser.closeAll(); });

const CIRCUMFERENCE = 2 * Math.PI * 35;

/** Shows the statistics page through the sidebar and waits for its drawing. */
async function openStats(db) {
  const page = await openFigures(browser, pageDir, { db, zone: ZONES[0] });
  await page.click('.nav-item[data-page="stats"]');
  await page.waitForFunction(() => document.getElementById('st-ctr-statut').childElementCount > 0);
  return page;
}

function readStats(page) {
  return page.evaluate(() => {
    const donut = (id) => {
      const el = document.getElementById(id);
      return {
        empty: el.querySelector('.donut-empty')?.textContent ?? null,
        total: el.querySelector('svg text')?.textContent ?? null,
        segments: [...el.querySelectorAll('circle')].map((c) => ({
          stroke: c.getAttribute('stroke'),
          dash: c.getAttribute('stroke-dasharray').split(/[ ,]+/).map(Number),
          offset: Number(c.getAttribute('stroke-dashoffset')),
          transform: c.getAttribute('transform'),
        })),
        legend: [...el.querySelectorAll('.donut-leg')].map((e) => e.textContent),
        dots: [...el.querySelectorAll('.donut-leg i')].map((e) => e.style.background),
      };
    };
    const bars = (id) => [...document.querySelectorAll(`#${id} .bar-row`)].map((r) => ({
      label: r.querySelector('.bar-lbl').textContent,
      width: r.querySelector('.bar-fill').style.width,
      color: r.querySelector('.bar-fill').style.background,
      inner: r.querySelector('.bar-fill').textContent,
      amount: r.querySelector('.bar-n').textContent,
    }));
    return {
      cards: [...document.querySelectorAll('#page-stats .stat-card > h4')].map((h) => h.textContent),
      statut: donut('st-ctr-statut'),
      niv: donut('st-lit-niv'),
      result: donut('st-lit-result'),
      type: donut('st-ctr-type'),
      budgetTotal: document.getElementById('st-budget-total').textContent,
      budget: bars('st-budget-list'),
      budgetNone: document.querySelector('#st-budget-list .stat-none')?.textContent ?? null,
      figures: ['st-risque-total', 'st-risque-count', 'st-risque-max-ref'].map((id) => document.getElementById(id).textContent),
      gauge: [...document.querySelectorAll('#st-risque-gauge-track .risk-gauge-seg')].map((s) => ({
        width: s.style.width, color: s.style.background, text: s.textContent, title: s.title,
      })),
      gaugeEmpty: Boolean(document.querySelector('#st-risque-gauge-track .risk-gauge-empty')),
      risk: bars('st-risque-list'),
      riskNone: document.querySelector('#st-risque-list .stat-none')?.textContent ?? null,
    };
  });
}

const rgb = (hex) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
};

/** The ring's segments worked out by hand: dash = share × circumference, each shifted by the dashes before it. */
function expectedRing(values, colors) {
  const total = values.reduce((a, b) => a + b, 0);
  let drawn = 0;
  const segments = [];
  values.forEach((v, i) => {
    if (!v) return;
    const dash = (v / total) * CIRCUMFERENCE;
    segments.push({ stroke: colors[i % colors.length], dash: [dash, CIRCUMFERENCE - dash], offset: -drawn, transform: 'rotate(-90 45 45)' });
    drawn += dash;
  });
  return segments;
}

function assertRing(actual, values, colors, labels) {
  const expected = expectedRing(values, colors);
  assert.equal(actual.total, String(values.reduce((a, b) => a + b, 0)));
  assert.equal(actual.segments.length, expected.length);
  actual.segments.forEach((s, i) => {
    const e = expected[i];
    assert.equal(s.stroke, e.stroke);
    assert.equal(s.transform, e.transform);
    assert.ok(Math.abs(s.dash[0] - e.dash[0]) < 1e-6 && Math.abs(s.dash[1] - e.dash[1]) < 1e-6, `dash ${s.dash} vs ${e.dash}`);
    assert.ok(Math.abs(s.offset - e.offset) < 1e-6, `offset ${s.offset} vs ${e.offset}`);
  });
  assert.deepEqual(actual.legend, labels);
}

test('an empty database: every empty text, an empty gauge and the dashes', async () => {
  const page = await openStats(emptyDb());
  const s = await readStats(page);
  assert.deepEqual(s.cards, ['Contrats par statut', 'Litiges par niveau de risque', 'Litiges : taux de succes',
    'Contrats par type', 'Budget juridique total', 'Risque financier global — litiges actifs']);
  for (const ring of [s.statut, s.niv, s.result, s.type]) assert.deepEqual([ring.empty, ring.segments], ['Aucune donnee', []]);
  assert.equal(s.budgetTotal, '0 EUR');
  assert.equal(s.budgetNone, 'Aucun honoraire saisi');
  assert.deepEqual(s.figures, ['—', '0', '—']);
  assert.deepEqual([s.gauge, s.gaugeEmpty], [[], true]);
  assert.deepEqual([s.risk, s.riskNone], [[], 'Aucun litige actif avec montant de risque saisi']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

function workedDb() {
  const db = emptyDb();
  db.ctr = [
    ctr({ stat: 'En cours', type: 'Fourniture' }), ctr({ stat: 'Expiré', type: 'NDA' }), ctr({ stat: 'En cours', type: 'NDA' }),
    ctr({ stat: 'Résilié', type: 'Cession' }), ctr({ stat: 'Suspendu', type: 'Autre' }), ctr({ stat: 'En négociation', type: '' }),
    ctr({ stat: 'Brouillon', type: 'Bail commercial' }),
  ];
  const row = (n, stat, niv, risque, honoraires) => lit({ ref: `LIT-${String(n).padStart(2, '0')}`, stat, niv, risque, honoraires });
  db.lit = [
    row(1, 'Actif', 'Critique', '700', '1000'),
    row(2, 'En appel', 'Eleve', '600', '0'),
    row(3, 'Transactionnel', 'Modere', '500', 'abc'),
    row(4, 'Expertise', 'Faible', '400', '500'),
    row(5, 'Actif', 'Autre', '300', '2500'),
    row(6, 'Actif', 'Eleve', '200', '500'),
    row(7, 'Actif', 'Faible', '100', '250.5'),
    row(8, 'Cloture - gagne', 'Faible', '0', '100'),
    row(9, 'Cloture - gagne', 'Modere', '', ''),
    row(10, 'Cloture - perdu', 'Critique', '999', ''),
  ];
  return db;
}

test('ring charts: distinct statuses with colours reused, levels, outcomes and types', async () => {
  const page = await openStats(workedDb());
  const s = await readStats(page);
  const statusColors = ['#48bb78', '#63b3ed', '#a0aec0', '#fc8181', '#f6ad55'];
  assertRing(s.statut, [2, 1, 1, 1, 1, 1], statusColors,
    ['En cours (2)', 'Expiré (1)', 'Résilié (1)', 'Suspendu (1)', 'En négociation (1)', 'Brouillon (1)']);
  assert.equal(s.statut.segments[5].stroke, '#48bb78', 'the sixth status takes the first colour again');
  assert.deepEqual(s.statut.dots, [...statusColors, statusColors[0]].map(rgb));
  assertRing(s.niv, [3, 2, 2, 2], ['#48bb78', '#f6ad55', '#fc8181', '#e53e3e'],
    ['Faible (3)', 'Modere (2)', 'Eleve (2)', 'Critique (2)']);
  // Expertise counts as in progress: 10 disputes − 2 won − 1 lost − 1 settled.
  assertRing(s.result, [2, 1, 6, 1], ['#48bb78', '#fc8181', '#63b3ed', '#f6ad55'],
    ['Gagne (2)', 'Perdu (1)', 'En cours (6)', 'Transaction (1)']);
  assertRing(s.type, [1, 0, 0, 1, 2, 0, 1], ['#63b3ed', '#48bb78', '#f6ad55', '#b794f4', '#fc8181', '#c9a84c', '#4fd1c5'],
    ['Fourniture (1)', 'Bail commercial (1)', 'NDA (2)', 'Cession (1)']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('fees budget: total of all disputes, the five largest with their share of the total', async () => {
  const page = await openStats(workedDb());
  const s = await readStats(page);
  assert.equal(s.budgetTotal, fr('4 850,5 EUR'));
  // 2500, 1000, then the two equal 500 in DB order, then 250.5; the sixth (100) is left out; '0' and 'abc' are not listed.
  assert.deepEqual(s.budget.map((b) => [b.label, b.width, b.amount, b.inner]), [
    ['LIT-05', '52%', fr('2 500 €'), ''],
    ['LIT-01', '21%', fr('1 000 €'), ''],
    ['LIT-04', '10%', '500 €', ''],
    ['LIT-06', '10%', '500 €', ''],
    ['LIT-07', '5%', '250,5 €', ''],
  ]);
  await page.context().close();
});

test('risk block of seven disputes not closed: six segments leaving the seventh share empty, six bars', async () => {
  const page = await openStats(workedDb());
  const s = await readStats(page);
  assert.deepEqual(s.figures, [fr('2 800 EUR'), '7', 'LIT-01']);
  const colors = ['#e53e3e', '#fc8181', '#f6ad55', '#48bb78', '#48bb78', '#fc8181'].map(rgb);
  assert.deepEqual(s.gauge.map((g) => [g.width, g.color, g.text]), [
    ['25%', colors[0], 'LIT-01'],
    ['21.43%', colors[1], 'LIT-02'],
    ['17.86%', colors[2], 'LIT-03'],
    ['14.29%', colors[3], 'LIT-04'],
    ['10.71%', colors[4], 'LIT-05'],
    ['7.14%', colors[5], '·'],
  ]);
  assert.deepEqual(s.gauge.map((g) => g.title), [
    'LIT-01 — 700\u00a0EUR (25%) | Niveau: Critique',
    'LIT-02 — 600\u00a0EUR (21%) | Niveau: Eleve',
    'LIT-03 — 500\u00a0EUR (18%) | Niveau: Modere',
    'LIT-04 — 400\u00a0EUR (14%) | Niveau: Faible',
    'LIT-05 — 300\u00a0EUR (11%) | Niveau: Autre',
    'LIT-06 — 200\u00a0EUR (7%) | Niveau: Eleve',
  ]);
  assert.deepEqual(s.risk.map((b) => [b.label, b.width, b.color, b.inner, b.amount]), [
    ['LIT-01', '100%', colors[0], '', '700 €'],
    ['LIT-02', '86%', colors[1], '', '600 €'],
    ['LIT-03', '71%', colors[2], '', '500 €'],
    ['LIT-04', '57%', colors[3], '', '400 €'],
    ['LIT-05', '43%', colors[4], '', '300 €'],
    ['LIT-06', '29%', colors[5], '', '200 €'],
  ]);
  await page.context().close();
});

test('risks of 92, 5 and 3: labels by width; a lost dispute with a risk stays out; references stay text', async () => {
  const db = emptyDb();
  db.lit = [
    lit({ ref: '<i>R1</i>', stat: 'Actif', niv: 'Critique', risque: '92' }),
    lit({ ref: 'R2', stat: 'En appel', niv: 'Modere', risque: '5' }),
    lit({ ref: 'R3', stat: 'Expertise', niv: 'Faible', risque: '3' }),
    lit({ ref: 'R4', stat: 'Cloture - perdu', niv: 'Critique', risque: '50' }),
    lit({ ref: 'R5', stat: 'Actif', niv: 'Critique', risque: '0' }),
  ];
  const page = await openStats(db);
  const s = await readStats(page);
  assert.deepEqual(s.figures, ['100 EUR', '3', '<i>R1</i>']);
  assert.deepEqual(s.gauge.map((g) => [g.width, g.text]), [['92%', '<i>R1</i>'], ['5%', '·'], ['3%', '']]);
  assert.deepEqual(s.risk.map((b) => [b.label, b.width]), [['<i>R1</i>', '100%'], ['R2', '5%'], ['R3', '3%']]);
  assert.equal(await page.locator('#page-stats i:not([style]):not(.fig-ico)').count(), 0);
  await page.context().close();
});

test('the page is drawn again from the live data each time it is shown', async () => {
  const db = emptyDb();
  db.lit = [lit({ ref: 'LIT-1', risque: '10', honoraires: '4' })];
  const page = await openStats(db);
  assert.deepEqual((await readStats(page)).figures, ['10 EUR', '1', 'LIT-1']);
  await page.evaluate(() => { window.__fig.db().lit.push({ ref: 'LIT-2', stat: 'Actif', niv: 'Eleve', risque: '30', honoraires: '6' }); });
  await page.click('.nav-item[data-page="dashboard"]');
  await page.click('.nav-item[data-page="stats"]');
  await page.waitForFunction(() => document.getElementById('st-risque-count').textContent === '2');
  const s = await readStats(page);
  assert.deepEqual(s.figures, ['40 EUR', '2', 'LIT-2']);
  assert.equal(s.budgetTotal, '10 EUR');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
