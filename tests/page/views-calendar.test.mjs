import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import {
  TODAY, MARKUP, ctr, lit, ev, emptyDb, addDays, openViews, showPage, readPopover, buildViewsTestPage, removeTestPage,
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

const calendarReady = () => document.querySelectorAll('#cal-grid .cal-cell').length >= 28;

async function openCalendar(db, options = {}) {
  const page = await openViews(browser, db, { pageDir, ...options });
  await showPage(page, 'calendrier', calendarReady);
  return page;
}

function readGrid(page) {
  return page.evaluate(() => {
    const cells = [...document.querySelectorAll('#cal-grid .cal-cell')];
    const days = cells.filter((c) => !c.classList.contains('other-month'));
    const leading = cells.indexOf(days[0]);
    return {
      title: document.getElementById('cal-title').textContent,
      names: [...document.querySelectorAll('#cal-grid .cal-day-name')].map((d) => d.textContent),
      leading,
      trailing: cells.length - leading - days.length,
      days: days.length,
      today: days.filter((c) => c.classList.contains('today')).map((c) => c.querySelector('.cal-num').textContent),
      filled: Object.fromEntries(days.filter((c) => c.querySelector('.cal-event')).map((c) => [c.querySelector('.cal-num').textContent, {
        chips: [...c.querySelectorAll('.cal-event')].map((e) => [e.className, e.textContent, e.title]),
        more: c.querySelector('.cal-more')?.textContent ?? null,
        mark: [...c.classList].find((k) => k.startsWith('cal-mark-')),
      }])),
    };
  });
}

function readUpcoming(page) {
  return page.evaluate(() => [...document.querySelectorAll('#cal-upcoming > *')].map((e) => {
    if (e.classList.contains('cal-side-month')) return e.textContent;
    if (!e.classList.contains('cal-side-item')) return ['none', e.textContent];
    const cd = e.querySelector('.cal-cd');
    return [e.querySelector('.cal-si-date').textContent, cd ? cd.textContent : '', cd ? cd.classList[1] : '',
      e.querySelector('.cal-si-label').textContent, e.querySelector('.cal-si-type').textContent];
  }));
}

/** Clicks the day cell of the month shown whose number is `day`. */
function clickDay(page, day) {
  return page.evaluate((d) => [...document.querySelectorAll('#cal-grid .cal-cell:not(.other-month)')][d - 1]
    .querySelector('.cal-num').click(), day);
}

test('a month: blanks, today, five items on the last day and one on the first, and that day\'s popover', async () => {
  const db = emptyDb({
    ctr: [ctr(1, { titre: 'Maintenance des installations de Lyon', fin: '2026-03-31' }), ctr(2, { fin: '2026-03-31' })],
    lit: [
      lit(1, { aud: '2026-03-31', events: [ev('2026-03-31', 'Audience'), ev('2026-03-31', 'Conclusions'), ev('2026-03-01', 'Assignation')] }),
      lit(2, { aud: '2026-03-15' }),
    ],
  });
  const page = await openCalendar(db);
  const grid = await readGrid(page);
  assert.equal(grid.title, 'Mars 2026');
  assert.deepEqual(grid.names, ['Lun', 'Mar', 'Mer', 'Jeu', 'Ven', 'Sam', 'Dim']);
  assert.deepEqual([grid.leading, grid.days, grid.trailing, grid.today], [6, 31, 5, ['10']]);
  assert.deepEqual(grid.filled, {
    1: { chips: [['cal-event proc', 'Assignation LIT-0001', 'Assignation — Objet 1 (LIT-0001)']], more: null, mark: 'cal-mark-proc' },
    15: { chips: [['cal-event lit', 'Audience LIT-0002', 'Audience — Objet 2']], more: null, mark: 'cal-mark-lit' },
    31: {
      chips: [['cal-event ctr', 'Maintenance des instal', 'Maintenance des installations de Lyon (CTR-0001)'],
        ['cal-event ctr', 'Contrat 2', 'Contrat 2 (CTR-0002)'], ['cal-event lit', 'Audience LIT-0001', 'Audience — Objet 1']],
      more: '+2 autres',
      mark: 'cal-mark-lit',
    },
  });

  await clickDay(page, 31);
  const label = 'mardi 31 mars 2026';
  assert.deepEqual(await readPopover(page), {
    title: label,
    rows: [['Date', label, 'c-gold'], ['Contrat', 'Maintenance des installation', 'c-blue'],
      ['Contrat', 'Contrat 2', 'c-blue'], ['Audience', 'LIT-0001 — Objet 1', 'c-red'], ['Audience', 'LIT-0001 — Objet 1', 'c-red'],
      ['Conclusions', 'LIT-0001 — Objet 1', 'c-warn']],
    actions: ['Ouvrir dossier LIT-0001', 'Voir contrats'],
  });

  await clickDay(page, 15);
  assert.deepEqual(await readPopover(page), {
    title: 'dimanche 15 mars 2026', rows: [['Date', 'dimanche 15 mars 2026', 'c-gold'], ['Audience', 'LIT-0002 — Objet 2', 'c-red']],
    actions: ['Ouvrir dossier LIT-0002'],
  });
  await clickDay(page, 20);
  assert.deepEqual(await readPopover(page), { title: 'vendredi 20 mars 2026', rows: [['Aucun événement', '—', null]], actions: [] });
  await page.evaluate(() => document.querySelector('.fm-pop-x').click());
  await page.evaluate(() => document.querySelector('#cal-grid .cal-cell.other-month').click());
  assert.equal(await readPopover(page), null);

  // "Ouvrir dossier" opens the page of the dispute the popover listed.
  await clickDay(page, 15);
  await page.click('.fm-pop-btn');
  await page.waitForFunction(() => document.getElementById('page-timeline').classList.contains('active'));
  assert.match(await page.evaluate(() => document.getElementById('page-timeline').textContent), /LIT-0002/);
  assert.deepEqual(page.errors, []);
});

test('moving between months: across the year end, a daylight-saving change, and back to today', async () => {
  const page = await openCalendar(emptyDb({ lit: [lit(1, { events: [ev('2026-03-29', 'Audience'), ev('2026-03-30', 'Jugement')] })] }),
    { now: '2026-01-15T12:00:00+01:00' });
  const step = async (button) => {
    await page.click(button);
    return readGrid(page);
  };
  let grid = await readGrid(page);
  assert.deepEqual([grid.title, grid.leading, grid.days, grid.trailing, grid.today], ['Janvier 2026', 3, 31, 1, ['15']]);
  grid = await step('#btn-cal-prev');
  assert.deepEqual([grid.title, grid.leading, grid.days, grid.trailing, grid.today], ['Decembre 2025', 0, 31, 4, []]);
  grid = await step('#btn-cal-next');
  assert.equal(grid.title, 'Janvier 2026');
  grid = await step('#btn-cal-next');
  assert.deepEqual([grid.title, grid.leading, grid.days, grid.trailing], ['Fevrier 2026', 6, 28, 1]);
  grid = await step('#btn-cal-next'); // clocks go forward on 29 March in Paris
  assert.deepEqual([grid.title, grid.leading, grid.days, grid.trailing], ['Mars 2026', 6, 31, 5]);
  assert.deepEqual(Object.keys(grid.filled), ['29', '30']);
  grid = await step('#btn-cal-next');
  assert.deepEqual([grid.title, grid.leading, grid.days, grid.trailing], ['Avril 2026', 2, 30, 3]);
  for (let i = 0; i < 8; i++) await page.click('#btn-cal-next');
  grid = await step('#btn-cal-next');
  assert.deepEqual([grid.title, grid.leading, grid.days, grid.trailing], ['Janvier 2027', 4, 31, 0]);
  grid = await step('#btn-cal-next');
  assert.deepEqual([grid.title, grid.leading, grid.days, grid.trailing], ['Fevrier 2027', 0, 28, 0]);
  grid = await step('#btn-cal-today');
  assert.deepEqual([grid.title, grid.today], ['Janvier 2026', ['15']]);

  // The month shown is kept across visits to the page.
  await page.click('#btn-cal-next');
  await showPage(page, 'dashboard');
  await showPage(page, 'calendrier', () => document.getElementById('cal-title').textContent === 'Fevrier 2026');
});

// Clocks near local midnight, so that the local day differs from the UTC day.
const ZONES = [['Europe/Paris', `${TODAY}T00:20:00+01:00`], ['America/New_York', `${TODAY}T23:10:00-04:00`]];

for (const [timezone, now] of ZONES) {
  test(`the next 15 items from today on, in date order, one line per date and label (${timezone})`, async () => {
    const future = (n) => addDays(TODAY, n);
    const db = emptyDb({
      ctr: [ctr(1, { titre: 'Contrat qui finit aujourd\'hui', fin: TODAY }), ctr(2, { fin: addDays(TODAY, -1) }),
        ctr(3, { titre: 'Un titre de contrat bien plus long que trente-cinq lettres', fin: future(40) })],
      lit: [
        lit(1, { aud: future(1), events: [ev(future(1), 'Audience'), ev(future(1), 'Expertise'), ev(addDays(TODAY, -1), 'Jugement')] }),
        lit(2, { events: [7, 8, 30, 31, 22, 60, 61, 62, 63, 64, 65, 66].map((n) => ev(future(n), 'Conclusions')) }),
      ],
    });
    const page = await openCalendar(db, { timezone, now });
    const upcoming = await readUpcoming(page);
    const fr = (n) => future(n).split('-').reverse().join('/');
    const conclusions = (n) => [n, 'Conclusions LIT-0002', 'Procédure'];
    const items = [[0, 'Contrat qui finit aujourd\'hui', 'Contrat'], [1, 'Audience LIT-0001', 'Audience'],
      [1, 'Expertise LIT-0001', 'Procédure'], conclusions(7), conclusions(8), conclusions(22), conclusions(30), conclusions(31),
      [40, 'Un titre de contrat bien plus long que trente-cinq lettres'.slice(0, 35), 'Contrat'], ...[60, 61, 62, 63, 64, 65].map(conclusions)];
    const countdown = (n) => (n === 0 ? ['Aujourd\'hui', 'cal-cd-today'] : ['J-' + n,
      n <= 7 ? 'cal-cd-soon' : n <= 30 ? 'cal-cd-month' : 'cal-cd-later']);
    const months = ['Janvier', 'Fevrier', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet'];
    const expected = [];
    items.forEach(([n, label, kind], i) => {
      const heading = months[Number(future(n).slice(5, 7)) - 1] + ' ' + future(n).slice(0, 4);
      if (i === 0 || future(n).slice(0, 7) !== future(items[i - 1][0]).slice(0, 7)) expected.push(heading);
      expected.push([fr(n), ...countdown(n), label, kind]);
    });
    assert.deepEqual(upcoming, expected);
    assert.equal(upcoming.filter((l) => Array.isArray(l)).length, 15);
    assert.doesNotMatch(await page.evaluate(() => document.getElementById('cal-upcoming').textContent), /-0\b/);
  });
}

test('with nothing dated from today on, the list says so', async () => {
  const page = await openCalendar(emptyDb({ ctr: [ctr(1, { fin: addDays(TODAY, -1) })] }));
  assert.deepEqual(await readUpcoming(page), [['none', 'Aucun événement à venir']]);
});

test('record texts holding markup are shown as text in the grid, the list and the popover', async () => {
  const db = emptyDb({
    ctr: [ctr(1, { titre: MARKUP, ref: MARKUP, fin: TODAY })],
    lit: [lit(1, { ref: MARKUP, obj: MARKUP, aud: TODAY, events: [ev(TODAY, MARKUP)] })],
  });
  const page = await openCalendar(db);
  const grid = await readGrid(page);
  assert.deepEqual(grid.filled[10].chips.map((c) => c[1]), [MARKUP.slice(0, 22), 'Audience ' + MARKUP, (MARKUP + ' ' + MARKUP).slice(0, 22)]);
  assert.equal(grid.filled[10].chips[0][2], MARKUP + ' (' + MARKUP + ')');
  assert.deepEqual((await readUpcoming(page)).slice(1).map((l) => l[3]), [MARKUP.slice(0, 35), ('Audience ' + MARKUP).slice(0, 35),
    (MARKUP + ' ' + MARKUP).slice(0, 35)]);
  await clickDay(page, 10);
  const pop = await readPopover(page);
  assert.deepEqual(pop.rows.slice(1), [['Contrat', MARKUP.slice(0, 28), 'c-blue'],
    ['Audience', MARKUP + ' — ' + MARKUP.slice(0, 20), 'c-red'], [MARKUP, MARKUP + ' — ' + MARKUP.slice(0, 20), 'c-warn']]);
  assert.deepEqual(pop.actions, ['Ouvrir dossier ' + MARKUP, 'Voir contrats']);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#page-calendrier img, .fm-popover img, .fm-popover b').length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});
