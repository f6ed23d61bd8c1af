// The executive report: its dates, four figures, priority disputes, 30-day lists and spreads, computed from a
// worked table in two time zones whose clocks sit near local midnight (a day counted through UTC is off by
// one); opening, closing, and a fresh computation at each opening.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { ZONES, addDays, emptyDb, ctr, lit } from './dashboard-fixtures.mjs';
import { buildFiguresTestPage, openFigures, fr } from './figures-testpage.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildFiguresTestPage();
});
after(async () => { await browser.closeAll(); });

function readReport(page) {
  return page.evaluate(() => {
    const text = (e) => e.textContent.replace(/[ \t\n\r]+/g, ' ').trim();
    const bars = (id) => [...document.querySelectorAll(`#${id} .rapport-bar-row`)].map((r) => ({
      label: r.querySelector('.rapport-bar-label').textContent,
      width: parseFloat(r.querySelector('.rapport-bar-fill').style.width),
      color: r.querySelector('.rapport-bar-fill').style.background,
      count: r.querySelector('.rapport-bar-count').textContent,
    }));
    const items = (id) => [...document.querySelectorAll(`#${id} .rapport-ech-item`)].map((e) => [...e.children].map(text));
    return {
      date: document.getElementById('rapport-date').textContent,
      footer: document.getElementById('rapport-footer-date').textContent,
      kpis: [...document.querySelectorAll('#rapport-kpis .rapport-kpi-card')].map((c) => [
        c.querySelector('.rapport-kpi-lbl').textContent, c.querySelector('.rapport-kpi-val').textContent,
        c.querySelector('.rapport-kpi-sub').textContent]),
      rows: [...document.querySelectorAll('#rapport-lit-body tr')].map((tr) => [...tr.cells].map(text)),
      emptySpan: document.querySelector('#rapport-lit-body td[colspan]')?.colSpan ?? null,
      ech: items('rapport-ech'),
      echNone: document.querySelector('#rapport-ech .rapport-none')?.textContent ?? null,
      aud: items('rapport-aud'),
      audNone: document.querySelector('#rapport-aud .rapport-none')?.textContent ?? null,
      levels: bars('rapport-risk-bars'),
      statuses: bars('rapport-stat-bars'),
      shown: document.getElementById('rapport-overlay').style.display,
      bodyOverflow: document.body.style.overflow,
    };
  });
}

async function openReport(db, zone) {
  const page = await openFigures(browser, pageDir, { db, zone });
  await page.click('#btn-rapport');
  return page;
}

test('an empty database: zero figures, the empty lines, four level rows at 0 and no status row', async () => {
  const page = await openReport(emptyDb(), ZONES[0]);
  const r = await readReport(page);
  assert.deepEqual(r.kpis, [
    ['Litiges ouverts', '0', '0 total'], ['Risque total', '0 €', 'Exposition'],
    ['Contrats actifs', '0', '0 total'], ['Échéances 30j', '0', 'À renouveler'],
  ]);
  assert.deepEqual([r.rows, r.emptySpan], [[['Aucun litige actif.']], 6]);
  assert.equal(r.echNone, 'Aucune échéance dans les 30 jours.');
  assert.equal(r.audNone, 'Aucune audience dans les 30 jours.');
  assert.deepEqual(r.levels.map((b) => [b.label, b.width, b.count]),
    [['Critique', 0, '0'], ['Eleve', 0, '0'], ['Modere', 0, '0'], ['Faible', 0, '0']]);
  assert.deepEqual(r.statuses, []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

function workedDb(today) {
  const d = (n) => addDays(today, n);
  const db = emptyDb();
  db.ctr = [
    ctr({ titre: 'Bail Lyon', stat: 'Résilié', fin: d(10) }),
    ctr({ titre: 'Exactement trente', stat: 'En cours', fin: d(30) }),
    ctr({ titre: 'Trente et un', stat: 'En cours', fin: d(31) }),
    ctr({ titre: 'Hier', stat: 'En cours', fin: d(-1) }),
    ctr({ titre: 'Ce jour', stat: 'Expiré', fin: d(0) }),
    ctr({ titre: '<b>Titre</b>', stat: 'En cours', fin: d(10) }),
    ctr({ titre: 'Sans fin', stat: 'En cours', fin: '' }),
    ctr({ titre: 'Suspendu', stat: 'Suspendu', fin: d(5) }),
    ctr({ titre: 'Négociation', stat: 'En négociation', fin: d(20) }),
  ];
  const row = (n, stat, niv, risque, aud = '') => lit({ ref: `LIT-${String(n).padStart(2, '0')}`, obj: `Objet ${n}`, adv: `Adv ${n}`, stat, niv, risque, aud });
  db.lit = [
    row(1, 'Actif', 'Critique', '5000', d(5)),
    row(2, 'En appel', 'Eleve', ''),
    row(3, 'Actif', 'Modere', '12000.5'),
    row(4, 'Actif', 'Faible', '300'),
    row(5, 'En appel', 'Eleve', '5000'),
    row(6, 'Actif', 'Critique', 'abc'),
    row(7, 'Actif', 'Modere', '800'),
    row(8, 'Cloture - gagne', 'Faible', '99999', d(5)),
    row(9, 'Expertise', 'Modere', '100', d(31)),
    row(10, 'Transactionnel', 'Eleve', '50', d(0)),
    row(11, 'Cloture - perdu', 'Faible', '', d(-1)),
  ];
  db.lit[2].obj = '<script>x</script>';
  return db;
}

const FR_DATES = {
  '2025-03-15': ['samedi 15 mars 2025', 'Edité le 15/03/2025'],
  '2025-10-20': ['lundi 20 octobre 2025', 'Edité le 20/10/2025'],
};

const shown = (iso) => iso.split('-').reverse().join('/');
const badge = (n) => (n === 0 ? "Aujourd'hui" : `J-${n}`);

for (const zone of ZONES) {
  test(`worked table in ${zone.timezone}: dates, figures, priority disputes, 30-day lists and spreads`, async () => {
    const page = await openReport(workedDb(zone.today), zone);
    const r = await readReport(page);
    const d = (n) => addDays(zone.today, n);
    assert.deepEqual([r.date, r.footer], FR_DATES[zone.today]);
    assert.deepEqual(r.kpis, [
      ['Litiges ouverts', '7', '11 total'], ['Risque total', fr('123 249,5 €'), 'Exposition'],
      ['Contrats actifs', '5', '9 total'], ['Échéances 30j', '6', 'À renouveler'],
    ]);
    // Seven open disputes, largest risk first, equal risks in DB order; the empty risk shows "–" and sorts as 0,
    // before the unreadable one, which is left out as the seventh.
    assert.deepEqual(r.rows, [
      ['LIT-03', '<script>x</script>', 'Adv 3', fr('12 000,5 €'), 'Modere', 'Actif'],
      ['LIT-01', 'Objet 1', 'Adv 1', fr('5 000 €'), 'Critique', 'Actif'],
      ['LIT-05', 'Objet 5', 'Adv 5', fr('5 000 €'), 'Eleve', 'En appel'],
      ['LIT-07', 'Objet 7', 'Adv 7', '800 €', 'Modere', 'Actif'],
      ['LIT-04', 'Objet 4', 'Adv 4', '300 €', 'Faible', 'Actif'],
      ['LIT-02', 'Objet 2', 'Adv 2', '–', 'Eleve', 'En appel'],
    ]);
    // Any status, nearest first, equal days in DB order; exactly 30 days is in, 31 and yesterday are out.
    assert.deepEqual(r.ech, [
      ['Ce jour', `${shown(d(0))} ${badge(0)}`],
      ['Suspendu', `${shown(d(5))} ${badge(5)}`],
      ['Bail Lyon', `${shown(d(10))} ${badge(10)}`],
      ['<b>Titre</b>', `${shown(d(10))} ${badge(10)}`],
      ['Négociation', `${shown(d(20))} ${badge(20)}`],
      ['Exactement trente', `${shown(d(30))} ${badge(30)}`],
    ]);
    // Hearings of any status, a closed dispute's included.
    assert.deepEqual(r.aud, [
      ['LIT-10 — Objet 10', `${shown(d(0))} ${badge(0)}`],
      ['LIT-01 — Objet 1', `${shown(d(5))} ${badge(5)}`],
      ['LIT-08 — Objet 8', `${shown(d(5))} ${badge(5)}`],
    ]);
    const rgb = ['rgb(252, 129, 129)', 'rgb(246, 173, 85)', 'rgb(99, 179, 237)', 'rgb(72, 187, 120)'];
    assert.deepEqual(r.levels.map((b) => [b.label, Number(b.width.toFixed(3)), b.color, b.count]), [
      ['Critique', 66.667, rgb[0], '2'], ['Eleve', 100, rgb[1], '3'], ['Modere', 100, rgb[2], '3'], ['Faible', 100, rgb[3], '3'],
    ]);
    // Expertise has no row of its own.
    assert.deepEqual(r.statuses.map((b) => [b.label, b.width, b.count]), [
      ['Actif', 100, '5'], ['En appel', 40, '2'], ['Transactionnel', 20, '1'], ['Cloture - gagne', 20, '1'], ['Cloture - perdu', 20, '1'],
    ]);
    assert.equal(await page.locator('#rapport-overlay b, #rapport-overlay script').count(), 0);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test('opening shows the overlay and stops the page scrolling; Fermer gives both back', async () => {
  const page = await openReport(emptyDb(), ZONES[0]);
  let r = await readReport(page);
  assert.deepEqual([r.shown, r.bodyOverflow], ['block', 'hidden']);
  assert.equal(await page.isVisible('#rapport-body'), true);
  await page.click('#rapport-close');
  r = await readReport(page);
  assert.deepEqual([r.shown, r.bodyOverflow], ['none', '']);
  assert.equal(await page.evaluate(() => document.body.classList.contains('rapport-open')), false);
  await page.context().close();
});

test('each opening computes the report again from the live data', async () => {
  const db = emptyDb();
  db.lit = [lit({ ref: 'LIT-1', stat: 'Actif', risque: '10' })];
  const page = await openReport(db, ZONES[1]);
  assert.deepEqual((await readReport(page)).kpis[1], ['Risque total', '10 €', 'Exposition']);
  await page.click('#rapport-close');
  await page.evaluate(() => {
    const data = window.__fig.db();
    data.lit[0].risque = '25.75';
    data.lit.push({ ref: 'LIT-2', obj: 'Nouveau', adv: '', stat: 'En appel', niv: 'Critique', risque: '4' });
  });
  await page.click('#btn-rapport');
  const r = await readReport(page);
  assert.deepEqual(r.kpis.slice(0, 2), [['Litiges ouverts', '2', '2 total'], ['Risque total', '29,75 €', 'Exposition']]);
  assert.deepEqual(r.rows.map((row) => row[0]), ['LIT-1', 'LIT-2']);
  await page.context().close();
});
