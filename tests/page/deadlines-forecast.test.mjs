// The forecast page: month buckets of contract ends over 6, 12 and 24 months, the bar heights and colours,
// the contract and dispute tables, the four tiles, the timeline view and the clicks to the detail window.
// Day counts are local calendar days: each clock sits near local midnight, where the UTC day is another one.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { ZONES, addDays, ctr, lit, emptyDb, openDeadlines, showPage, tokenColor } from './deadlines-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

// 31 January, local: stepping months through the day of the month would skip February.
const JAN31_ZONES = [
  { timezone: 'Europe/Paris', now: '2026-01-31T00:30:00+01:00', today: '2026-01-31' },
  { timezone: 'America/New_York', now: '2026-01-31T22:30:00-05:00', today: '2026-01-31' },
];

const SHORT_MONTHS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];

function dbOf({ ctrs = [], lits = [] } = {}) {
  return { ...emptyDb(), ctr: ctrs, lit: lits };
}

async function openForecast(options) {
  const page = await openDeadlines(browser, options);
  await showPage(page, 'previsionnel');
  return page;
}

/** The chart's columns; the bar's colour named from its gradient (or "border" for an empty month). */
async function readChart(page) {
  const border = await tokenColor(page, '--border');
  const cols = await page.evaluate(() => [...document.querySelectorAll('#fc-chart .fc-bw')].map((c) => {
    const bar = c.querySelector('.fc-bar');
    const style = getComputedStyle(bar);
    return {
      title: c.title, val: c.querySelector('.fc-val').textContent, lbl: c.querySelector('.fc-lbl').textContent,
      first: c.querySelector('.fc-lbl').classList.contains('first'), height: parseFloat(style.height),
      image: style.backgroundImage, color: style.backgroundColor,
    };
  }));
  const NAMES = [['rgb(229, 62, 62)', 'red'], ['rgb(201, 168, 76)', 'gold'], ['rgb(72, 187, 120)', 'green']];
  return cols.map((c) => ({
    ...c,
    tone: c.image === 'none' ? (c.color === border ? 'border' : c.color) : (NAMES.find(([rgb]) => c.image.includes(rgb)) || [0, c.image])[1],
  }));
}

// Layout keeps heights in 1/64 px steps.
const round1 = (n) => Math.round(n * 10) / 10;

for (const zone of JAN31_ZONES) {
  test(`contract ends are counted by calendar month over 6, 12 and 24 months (${zone.timezone})`, async () => {
    const ends = ['2026-01-31', '2026-01-30', '2026-01-01', '2026-02-01', '2026-02-28', '2026-03-31', '2026-03-30',
      '2026-06-30', '2026-12-31', '2027-01-01', '2027-12-31', '2028-01-01', '2025-12-31'];
    const page = await openForecast({ zone, db: dbOf({ ctrs: ends.map((fin, i) => ctr({ titre: 'C' + i, fin })) }) });
    const counts24 = new Array(24).fill(0);
    Object.assign(counts24, { 0: 3, 1: 2, 2: 2, 5: 1, 11: 1, 12: 1, 23: 1 });

    const twelve = await readChart(page);
    assert.deepEqual(twelve.map((c) => Number(c.val)), counts24.slice(0, 12));
    assert.deepEqual(twelve.map((c) => c.lbl), SHORT_MONTHS.map((m) => m + '26'));
    assert.deepEqual(twelve.map((c) => c.first), [true, ...new Array(11).fill(false)]);
    assert.equal(twelve[0].title, 'janvier 2026 : 3 échéance(s)');
    assert.equal(twelve[1].title, 'février 2026 : 2 échéance(s)');

    await page.click('.fcr-btn[data-r="6"]');
    const six = await readChart(page);
    assert.deepEqual(six.map((c) => Number(c.val)), counts24.slice(0, 6));
    assert.deepEqual(six.map((c) => round1(c.height)), [130, 86.7, 86.7, 3, 3, 43.3]);
    assert.deepEqual(six.map((c) => c.tone), ['red', 'gold', 'gold', 'border', 'border', 'green']);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.fcr-btn')].map((b) => b.className.includes('btn-g'))), [true, false, false]);

    await page.click('.fcr-btn[data-r="24"]');
    const all = await readChart(page);
    assert.deepEqual(all.map((c) => Number(c.val)), counts24);
    assert.deepEqual(all.map((c) => c.lbl), [...SHORT_MONTHS.map((m) => m + '26'), ...SHORT_MONTHS.map((m) => m + '27')]);
    assert.equal(all[23].title, 'décembre 2027 : 1 échéance(s)');
  });
}

test('bar heights and colours follow the largest count; empty notices', async () => {
  const [zone] = ZONES; // today 10 March 2026
  const months = [['2026-03-15', 4], ['2026-04-15', 3], ['2026-05-15', 2], ['2026-06-15', 1]];
  const ctrs = months.flatMap(([fin, n]) => Array.from({ length: n }, (_, i) => ctr({ titre: fin + i, fin })));
  let page = await openForecast({ zone, db: dbOf({ ctrs }) });
  const bars = (await readChart(page)).slice(0, 5);
  assert.deepEqual(bars.map((b) => [round1(b.height), b.tone]), [[130, 'red'], [97.5, 'red'], [65, 'gold'], [32.5, 'green'], [3, 'border']]);
  assert.equal(bars[4].val, '0');
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.fc-val.zero')).color), 'rgba(0, 0, 0, 0)');

  page = await openForecast({ zone, db: dbOf({ ctrs: [ctr({ titre: 'Ancien', fin: '2020-01-01' })] }) });
  const flat = await readChart(page);
  assert.ok(flat.every((b) => b.height === 3 && b.tone === 'border' && b.val === '0'));
  assert.equal(await page.isVisible('#fc-empty'), false);

  page = await openForecast({ zone, db: dbOf({ ctrs: [ctr({ titre: 'Sans fin', fin: '' })] }) });
  const empty = await page.evaluate(() => ({
    notice: getComputedStyle(document.getElementById('fc-empty')).display !== 'none',
    noticeText: document.getElementById('fc-empty').textContent,
    chart: document.getElementById('fc-chart').textContent,
    table: [...document.querySelectorAll('#fc-tbody td')].map((td) => [td.textContent, td.colSpan]),
  }));
  assert.deepEqual(empty, {
    notice: true,
    noticeText: 'Aucun contrat avec date de fin. Ajoutez des contrats avec des échéances pour voir le prévisionnel.',
    chart: 'Aucun contrat avec échéance',
    table: [['Aucun contrat', 3]],
  });
});

for (const zone of ZONES) {
  test(`the contract table counts local calendar days and colours them (${zone.timezone})`, async () => {
    const t = zone.today;
    const offsets = [180, -10, 1, 0, 120, 89, -1, 90, 179, 1027, 4000, 600, 5000, 3389]; // day counts are plain numbers: "1027 j"
    const ctrs = offsets.map((d) => ctr({ titre: `<i>C${d}</i>`, fin: addDays(t, d) }));
    ctrs.push(ctr({ titre: 'Sans fin' }));
    const page = await openForecast({ zone, db: dbOf({ ctrs }) });
    const [danger, warning, success] = await Promise.all(['--danger', '--warning', '--success'].map((k) => tokenColor(page, k)));
    const rows = await page.evaluate(() => [...document.querySelectorAll('#fc-tbody tr')].map((tr) => ({
      cells: [...tr.cells].map((td) => td.textContent), color: getComputedStyle(tr.cells[2]).color,
      bold: Boolean(tr.cells[0].querySelector('strong')),
    })));
    const shown = [...offsets].sort((a, b) => a - b).slice(0, 12);
    const fmt = (iso) => iso.split('-').reverse().join('/');
    assert.deepEqual(rows.map((r) => r.cells), shown.map((d) => [`<i>C${d}</i>`, fmt(addDays(t, d)), d > 0 ? `${d} j` : 'Expiré']));
    const tone = (d) => (d < 90 ? danger : d < 180 ? warning : success);
    assert.deepEqual(rows.map((r) => r.color), shown.map(tone));
    assert.ok(rows.every((r) => r.bold));
  });

  test(`the four tiles count on local calendar days (${zone.timezone})`, async () => {
    const t = zone.today;
    const ctrs = [-10, -1, 0, 30, 31, 90, 91].map((d) => ctr({ titre: 'C' + d, fin: addDays(t, d), stat: 'Expiré' }));
    ctrs.push(ctr({ titre: 'Sans fin' }));
    const ev = (d, type = 'Audience') => ({ date: addDays(t, d), type, desc: '' });
    const lits = [
      lit({ ref: 'LIT-0001', events: [ev(-1), ev(0), ev(90, 'Expertise'), ev(91)] }),
      lit({ ref: 'LIT-0002', stat: 'Cloture - gagne', events: [ev(5, 'Conclusions'), { type: 'Sans date' }] }),
    ];
    const page = await openForecast({ zone, db: dbOf({ ctrs, lits }) });
    const tiles = await page.evaluate(() => [...document.querySelectorAll('#ech-kpis .kpi')].map((k) => [
      k.className, k.querySelector('.kpi-lbl').textContent, k.querySelector('.kpi-val').textContent,
      k.querySelector('.kpi-sub').textContent, getComputedStyle(k).cursor,
    ]));
    assert.deepEqual(tiles, [
      ['kpi r fc-kpi', 'Contrats expirés', '2', 'Action requise', 'default'],
      ['kpi o fc-kpi', 'Échéances 30j', '2', 'À renouveler', 'default'],
      ['kpi b fc-kpi', 'Échéances 90j', '4', 'À anticiper', 'default'],
      ['kpi r fc-kpi', 'Audiences 90j', '3', 'À préparer', 'default'],
    ]);
  });

  test(`the dispute table lists each dispute's next dates (${zone.timezone})`, async () => {
    const t = zone.today;
    const ev = (d, type) => ({ date: addDays(t, d), type, desc: 'desc ' + type });
    const longObj = 'Audience et événement le même jour, objet long';
    const lits = [
      lit({ ref: 'LIT-0001', obj: longObj, aud: addDays(t, 5), events: [ev(20, 'Expertise'), ev(5, 'Plaidoirie')] }),
      lit({ ref: 'LIT-0002', obj: '', events: [ev(3, 'Mise en état'), ev(-1, 'Passé'), ev(0, 'Conclusions')] }),
      lit({ ref: 'LIT-0003', obj: 'Tout est passé', aud: addDays(t, -1), events: [ev(-3, 'Passé')] }),
      lit({ ref: 'LIT-0004', obj: '<b>gras</b>', events: [ev(1, 'Médiation')] }),
      lit({ ref: 'LIT-0005', obj: 'Cinq', events: [ev(2, 'Référé')] }),
      lit({ ref: 'LIT-0006', obj: 'Six', events: [ev(6, 'Délibéré')] }),
      lit({ ref: 'LIT-0007', obj: 'Sept', events: [ev(7, 'Jugement')] }),
      lit({ ref: 'LIT-0008', obj: 'Huit', events: [ev(40, 'Appel')] }),
    ];
    const page = await openForecast({ zone, db: dbOf({ lits }) });
    const rows = await page.evaluate(() => [...document.querySelectorAll('#fc-lit-tbody tr')].map((tr) => ({
      cells: [...tr.cells].map((td) => td.textContent), tag: tr.querySelector('.tag')?.textContent,
      obj: tr.querySelector('strong')?.textContent ?? null,
    })));
    const when = (d) => `${addDays(t, d).split('-').reverse().join('/')} (J-${d})`;
    assert.deepEqual(rows.map((r) => r.cells), [
      ['LIT-0002', when(0), 'Conclusions'],
      ['LIT-0004 <b>gras</b>', when(1), 'Médiation'],
      ['LIT-0005 Cinq', when(2), 'Référé'],
      ['LIT-0001 ' + longObj.slice(0, 30), when(5), 'Audience'],
      ['LIT-0006 Six', when(6), 'Délibéré'],
      ['LIT-0007 Sept', when(7), 'Jugement'],
    ]);
    assert.deepEqual(rows.map((r) => r.obj), [null, '<b>gras</b>', 'Cinq', longObj.slice(0, 30), 'Six', 'Sept']);

    const none = await openForecast({ zone, db: dbOf({ lits: [lits[2]] }) });
    assert.deepEqual(await none.evaluate(() => [...document.querySelectorAll('#fc-lit-tbody td')].map((td) => [td.textContent, td.colSpan])),
      [['Aucune date future', 3]]);
  });

  test(`the timeline view lists contract ends and coming steps by date (${zone.timezone})`, async () => {
    const t = zone.today;
    const ctrs = [30, -1, 0, 29].map((d) => ctr({ titre: `C${d}`, fin: addDays(t, d) }));
    for (let i = 0; i < 30; i++) ctrs.push(ctr({ titre: `Loin ${i}`, fin: addDays(t, 200 + i) }));
    const lits = [lit({ ref: 'LIT-0009', events: [
      { date: addDays(t, 3), type: 'Audience' }, { date: addDays(t, -2), type: 'Passé' }, { date: t, type: 'Conclusions' },
    ] })];
    const page = await openForecast({ zone, db: dbOf({ ctrs, lits }) });
    await page.click('.fcr-view[data-fv="timeline"]');
    const [danger, warning, success] = await Promise.all(['--danger', '--warning', '--success'].map((k) => tokenColor(page, k)));
    const cards = await page.evaluate(() => [...document.querySelectorAll('#fc-timeline-view .fc-tl-card')].map((c) => [
      c.querySelector('.fc-tl-label').textContent, c.querySelector('.fc-tl-date').textContent,
      c.querySelector('.fc-tl-days').textContent, getComputedStyle(c.querySelector('.fc-tl-days')).color,
    ]));
    const fmt = (d) => addDays(t, d).split('-').reverse().join('/');
    assert.equal(cards.length, 30);
    assert.deepEqual(cards.slice(0, 6), [
      ['C-1', fmt(-1), 'Expiré', danger],
      ['C0', fmt(0), 'Aujourd\'hui', warning],
      ['LIT-0009 — Conclusions', fmt(0), 'Aujourd\'hui', warning],
      ['LIT-0009 — Audience', fmt(3), 'J-3', warning],
      ['C29', fmt(29), 'J-29', warning],
      ['C30', fmt(30), 'J-30', success],
    ]);
    assert.equal(cards[29][0], 'Loin 23');
    const views = await page.evaluate(() => ['fc-chart-view', 'fc-timeline-view'].map((id) => getComputedStyle(document.getElementById(id)).display !== 'none'));
    assert.deepEqual(views, [false, true]);

    // A range switch redraws the hidden chart and leaves the timeline as it was drawn.
    const before = await page.evaluate(() => document.getElementById('fc-timeline-view').innerHTML);
    await page.click('.fcr-btn[data-r="24"]');
    assert.equal(await page.evaluate(() => document.querySelectorAll('#fc-chart .fc-bw').length), 24);
    assert.equal(await page.evaluate(() => document.getElementById('fc-timeline-view').innerHTML), before);

    await page.click('.fcr-view[data-fv="chart"]');
    assert.deepEqual(await page.evaluate(() => ['fc-chart-view', 'fc-timeline-view'].map((id) => getComputedStyle(document.getElementById(id)).display !== 'none')), [true, false]);
  });
}

test('an empty timeline says so', async () => {
  const page = await openForecast({ db: dbOf({ lits: [lit({ ref: 'LIT-0001', events: [{ date: '2020-01-01', type: 'Passé' }] })] }) });
  await page.click('.fcr-view[data-fv="timeline"]');
  assert.equal(await page.textContent('#fc-timeline-view'), 'Aucune échéance');
});

test('rows and timeline cards open the detail window of the record they show', async () => {
  const t = ZONES[0].today;
  const ctrs = [
    ctr({ ref: 'CTR-0001', titre: 'Même titre', fin: addDays(t, 50) }),
    ctr({ ref: 'CTR-0002', titre: 'Autre', fin: addDays(t, 5) }),
    ctr({ ref: 'CTR-0003', titre: 'Même titre', fin: addDays(t, 20) }),
  ];
  const lits = [
    lit({ ref: 'LIT-0001', events: [{ date: addDays(t, 9), type: 'Audience' }] }),
    lit({ ref: 'LIT-0002', events: [{ date: addDays(t, 1), type: 'Expertise' }] }),
  ];
  const page = await openForecast({ db: dbOf({ ctrs, lits }) });
  // Table order: Autre (2), Même titre (3 → position 2), Même titre (1 → position 0).
  await page.click('#fc-tbody tr:nth-child(2)');
  await page.click('#fc-tbody tr:nth-child(3)');
  await page.click('#fc-lit-tbody tr:nth-child(1)');
  await page.click('.fcr-view[data-fv="timeline"]');
  await page.click('#fc-timeline-view .fc-tl-card:nth-child(1)'); // LIT-0002's step tomorrow
  await page.click('#fc-timeline-view .fc-tl-card:nth-child(2)'); // Autre
  assert.deepEqual(await page.evaluate(() => window.__detailCalls), [['ctr', 2], ['ctr', 0], ['lit', 1], ['lit', 1], ['ctr', 1]]);
  const pointers = await page.evaluate(() => [...document.querySelectorAll('#fc-tbody tr, #fc-lit-tbody tr')].map((tr) => getComputedStyle(tr).cursor));
  assert.ok(pointers.every((c) => c === 'pointer'), pointers.join());
});
