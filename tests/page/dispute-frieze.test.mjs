// The frieze of a dispute: geometry, zoom, node order and clicks, tooltip, legend, filter bar, drag to scroll.
// Expected figures are computed here from the layout rules: 160 px least spacing, 100 px margins, the date
// span widened by 8 % at each end, at least 3 px a day and 900 px in all.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { dispute, openWith, openDispute, storedDb, NOW } from './dispute-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const DAY = 86400000;
const PAD = 100;
const SPACING = 160;
const ev = (date, type, desc = '') => ({ date, type, desc, docs: [] });

/** The geometry the rules give for these events (dates as stored; '' for undated), with `now` in ms. */
function expected(dates, now) {
  const dated = dates.filter((d) => d).map((d) => Date.parse(d)).sort((a, b) => a - b);
  let min = dated.length ? dated[0] : now;
  let max = dated.length >= 2 ? dated.at(-1) : min + 365 * DAY;
  const span = max - min || 365 * DAY;
  min -= span * 0.08;
  max += span * 0.08;
  const total = Math.max(1, max - min);
  const days = total / DAY;
  const n = dates.length;
  const ppd = Math.max(3, SPACING / Math.max(1, days / Math.max(1, n - 1)));
  const width = Math.max(days * ppd + 2 * PAD, n * SPACING + 2 * PAD, 900);
  const xAt = (t, w) => PAD + Math.min(1, Math.max(0, (t - min) / total)) * (w - 2 * PAD);
  return { min, max, total, width, xAt, proportional: dated.length >= 2 };
}

/** Local midnight of 1 January in Paris (UTC+1 in winter). */
const parisJan1 = (year) => Date.UTC(year, 0, 1) - 3600000;

function frieze(page) {
  return page.evaluate(() => {
    const surface = document.querySelector('#tl-wrap .tl-horiz-inner');
    if (!surface) return null;
    return {
      width: parseFloat(surface.style.width),
      nodes: [...surface.querySelectorAll('.tl-h-node')].map((n) => ({
        x: parseFloat(n.style.left),
        side: n.classList.contains('above') ? 'above' : n.classList.contains('below') ? 'below' : '?',
        evI: Number(n.dataset.evI),
        type: n.querySelector('.tl-h-badge-type').textContent,
        date: n.querySelector('.tl-h-badge-date').textContent,
        desc: n.querySelector('.tl-h-badge-desc')?.textContent ?? null,
        order: [...n.children].map((c) => c.className),
      })),
      years: [...surface.querySelectorAll('.tl-h-year-lbl')].map((y) => ({ x: parseFloat(y.style.left), label: y.textContent })),
      ticks: surface.querySelectorAll('.tl-h-year-tick').length,
      caption: document.querySelector('#tl-wrap .tl-caption').textContent,
      legend: [...document.querySelectorAll('#tl-wrap .tl-legend-item')].map((i) => [i.textContent, getComputedStyle(i.querySelector('.tl-legend-dot')).backgroundColor]),
    };
  });
}

const close = (actual, wanted, what) => assert.ok(Math.abs(actual - wanted) < 0.01, `${what}: ${actual} ≠ ${wanted}`);

test('one undated event: one node above at 100 px, no year marks, 365 days widened at 3 px a day', async () => {
  const page = await openWith(browser, [dispute(1, { events: [ev('', 'Audience', 'Sans date')] })]);
  await openDispute(page, 0);
  const f = await frieze(page);
  const geo = expected([''], Date.parse(NOW));
  close(geo.width, 423.4 * 3 + 200, 'rule check');
  close(f.width, geo.width, 'width');
  assert.deepEqual(f.nodes.map((n) => [n.x, n.side, n.date]), [[100, 'above', '—']]);
  assert.deepEqual([f.years, f.ticks], [[], 0]);
  assert.equal(f.caption, '1 evt · glisser pour scroller');
  assert.deepEqual(f.nodes[0].order, ['tl-h-badge', 'tl-h-stem', 'tl-h-dot']);
  await page.context().close();
});

test('two events a year apart: 3 px a day, first node at 187.6 px, marks for 2023, 2024 and 2025', async () => {
  const dates = ['2024-12-31', '2024-01-01'];
  const page = await openWith(browser, [dispute(1, { events: [ev(dates[0], 'Jugement'), ev(dates[1], 'Assignation')] })]);
  await openDispute(page, 0);
  const f = await frieze(page);
  const geo = expected(dates, 0);
  close(f.width, geo.width, 'width');
  close(f.width, 423.4 * 3 + 200, 'width by the rule');
  close(f.nodes[0].x, geo.xAt(Date.parse('2024-01-01'), geo.width), 'first node');
  assert.equal(Math.round(f.nodes[0].x * 10) / 10, 187.6);
  close(f.nodes[1].x, geo.xAt(Date.parse('2024-12-31'), geo.width), 'second node');
  assert.deepEqual(f.nodes.map((n) => [n.type, n.side, n.evI, n.date]),
    [['Assignation', 'above', 1, '01/01/2024'], ['Jugement', 'below', 0, '31/12/2024']]);
  assert.deepEqual(f.nodes[1].order, ['tl-h-dot', 'tl-h-stem', 'tl-h-badge']);
  assert.deepEqual(f.years.map((y) => y.label), ['2023', '2024', '2025']);
  assert.equal(f.ticks, 3);
  close(f.years[0].x, 100, '2023 at the left margin');
  for (const y of f.years) close(y.x, geo.xAt(parisJan1(Number(y.label)), geo.width), y.label);
  assert.equal(f.caption, '2 evts · glisser pour scroller');
  await page.context().close();
});

test('two events on the same day: 900 px and both nodes at 450 px, one above and one below', async () => {
  const page = await openWith(browser, [dispute(1, { events: [ev('2025-06-15', 'Audience', 'A'), ev('2025-06-15', 'Jugement', 'B')] })]);
  await openDispute(page, 0);
  const f = await frieze(page);
  assert.equal(f.width, 900);
  assert.deepEqual(f.nodes.map((n) => [n.x, n.side, n.desc]), [[450, 'above', 'A'], [450, 'below', 'B']]);
  assert.deepEqual(f.years.map((y) => y.label), ['2025']);
  await page.context().close();
});

test('twenty events within a month: 3400 px, nodes in date order at their dates, alternating sides', async () => {
  const dates = Array.from({ length: 20 }, (_, i) => `2026-02-${String(20 - i).padStart(2, '0')}`);
  const page = await openWith(browser, [dispute(1, { events: dates.map((d) => ev(d, 'Audience')) })]);
  await openDispute(page, 0);
  const f = await frieze(page);
  const geo = expected(dates, 0);
  assert.equal(f.width, 3400);
  close(geo.width, 3400, 'rule check');
  const ascending = [...dates].reverse();
  f.nodes.forEach((n, i) => {
    close(n.x, geo.xAt(Date.parse(ascending[i]), f.width), 'node ' + i);
    assert.equal(n.side, i % 2 ? 'below' : 'above');
    assert.equal(n.evI, 19 - i);
  });
  await page.context().close();
});

test('year labels never overlap: a year that begins just after the start leaves room for the one before', async () => {
  // The widened start of each case lies in late December, a few days before the next 1 January.
  const cases = [
    { dates: ['2026-01-05', '2026-04-01'], years: ['2025', '2026'] },
    { dates: ['2025-12-30', '2026-01-03'], years: ['2025', '2026'] },
    { dates: ['2025-12-28', '2027-03-01'], years: ['2025', '2026', '2027'] },
  ];
  for (const { dates, years } of cases) {
    const page = await openWith(browser, [dispute(1, { events: dates.map((d) => ev(d, 'Audience')) })]);
    await openDispute(page, 0);
    for (const zoom of ['1', '0.4']) {
      if (zoom === '0.4') for (let i = 0; i < 2; i++) await page.click('#tl-zoom-out');
      const what = `${dates.join(' to ')} at zoom ${zoom}`;
      const labels = await page.$$eval('#tl-wrap .tl-h-year-lbl', (els) => els.map((el) => {
        const r = el.getBoundingClientRect();
        return { text: el.textContent, left: r.left, right: r.right, x: parseFloat(el.style.left) };
      }));
      const ticks = await page.$$eval('#tl-wrap .tl-h-year-tick', (els) => els.map((el) => parseFloat(el.style.left)));
      assert.deepEqual(labels.map((l) => l.text), years, what);
      for (let i = 1; i < labels.length; i++) {
        assert.ok(labels[i - 1].right + 4 <= labels[i].left, `${what}: ${labels[i - 1].text} runs into ${labels[i].text}`);
        close(labels[i].x, ticks[i], `${what}: ${labels[i].text} on its mark`);
      }
      assert.ok(labels[0].left >= await page.$eval('#tl-horiz-outer', (el) => el.getBoundingClientRect().left), `${what}: first label inside`);
    }
    await page.context().close();
  }
});

test('undated events follow the dated ones by place; ties keep the stored order; the legend lists each type once', async () => {
  const events = [
    ev('', 'Ordonnance', 'Sans date 1'), ev('2025-03-01', 'Audience', 'Tard'), ev('2024-03-01', 'Audience', 'Tot'),
    ev('2024-03-01', 'Jugement', 'Tot bis'), ev('', 'Appel', 'Sans date 2'),
  ];
  const page = await openWith(browser, [dispute(1, { events })]);
  await openDispute(page, 0);
  const f = await frieze(page);
  assert.deepEqual(f.nodes.map((n) => n.desc), ['Tot', 'Tot bis', 'Tard', 'Sans date 1', 'Sans date 2']);
  assert.deepEqual(f.nodes.map((n) => n.evI), [2, 3, 1, 0, 4]);
  close(f.nodes[3].x, 100 + 3 * 160, 'undated by place');
  close(f.nodes[4].x, 100 + 4 * 160, 'undated by place');
  assert.equal(f.nodes[4].side, 'above');
  assert.deepEqual(f.legend, [
    ['Audience', 'rgb(246, 173, 85)'], ['Jugement', 'rgb(201, 168, 76)'],
    ['Ordonnance', 'rgb(160, 174, 192)'], ['Appel', 'rgb(183, 148, 244)'],
  ]);
  await page.context().close();
});

test('two dated and one undated: the undated node at 420 px above; zoom steps, bounds and reset', async () => {
  const events = [ev('2025-01-01', 'Audience'), ev('', 'Autre'), ev('2025-07-01', 'Jugement')];
  const page = await openWith(browser, [dispute(1, { events })]);
  await openDispute(page, 0);
  const geo = expected(events.map((e) => e.date), 0);
  const check = async (zoom, what) => {
    const f = await frieze(page);
    close(f.width, geo.width * zoom, what + ' width');
    close(f.nodes[0].x, geo.xAt(Date.parse('2025-01-01'), geo.width * zoom), what + ' dated node');
    close(f.nodes[2].x, 100 + 2 * 160 * zoom, what + ' undated node');
    assert.equal(f.nodes.length, 3, what);
    assert.equal(f.ticks, f.years.length, what);
    return f;
  };
  const first = await check(1, 'zoom 1');
  assert.deepEqual([first.nodes[2].x, first.nodes[2].side], [420, 'above']);

  const zoomIn = [1.35, 1.7, 2.05, 2.4, 2.75, 3.1, 3.45, 3.8, 4, 4];
  for (const z of zoomIn) {
    await page.click('#tl-zoom-in');
    await check(z, 'in ' + z);
  }
  await page.evaluate(() => { document.getElementById('tl-horiz-outer').scrollLeft = 500; });
  await page.click('#tl-zoom-reset');
  await check(1, 'reset');
  assert.equal(await page.evaluate(() => document.getElementById('tl-horiz-outer').scrollLeft), 0);
  for (const z of [0.65, 0.4, 0.4]) {
    await page.click('#tl-zoom-out');
    await check(z, 'out ' + z);
  }
  await openDispute(page, 0);
  await check(1, 'a new drawing starts at zoom 1');
  await page.context().close();
});

test('a click on a node opens the editor on its event, found by its place in the record', async () => {
  const events = [
    ev('2025-05-01', 'Jugement', 'Second'), ev('2024-01-01', 'Assignation', 'Premier'),
    ev('', 'Autre', 'Sans date'), ev('2024-01-01', 'Audience', 'Meme jour'),
  ];
  const page = await openWith(browser, [dispute(1, { events })]);
  await openDispute(page, 0);
  const shownOrder = ['Premier', 'Meme jour', 'Second', 'Sans date'];
  for (const [i, desc] of shownOrder.entries()) {
    await page.locator('#tl-wrap .tl-h-node').nth(i).click();
    assert.equal(await page.inputValue('#evm-desc'), desc);
    await page.click('#evm-cancel');
  }
  await page.locator('#tl-wrap .tl-h-node').nth(1).click();
  await page.fill('#evm-desc', 'Meme jour modifie');
  await page.click('#evm-save');
  const stored = (await storedDb(page)).lit[0].events;
  assert.deepEqual(stored.map((e) => e.desc), ['Second', 'Premier', 'Sans date', 'Meme jour modifie']);
  assert.equal(await page.locator('#tl-wrap .tl-h-node').nth(1).locator('.tl-h-badge-desc').textContent(), 'Meme jour modifie');
  await page.context().close();
});

test('tooltip: type, date as stored or N/A, description cut at 250; badges cut descriptions at 40', async () => {
  const d41 = 'a'.repeat(40) + 'b';
  const d260 = 'c'.repeat(250) + 'd'.repeat(10);
  const events = [ev('2024-02-03', 'Expertise', d41), ev('', 'Appel', d260), ev('2024-01-01', 'Audience', '<b>x</b>')];
  const page = await openWith(browser, [dispute(1, { events })]);
  await openDispute(page, 0);
  const f = await frieze(page);
  assert.deepEqual(f.nodes.map((n) => n.desc), ['<b>x</b>', 'a'.repeat(40) + '…', 'c'.repeat(40) + '…']);
  const tip = () => page.evaluate(() => {
    const t = document.getElementById('tl-h-tooltip');
    return { visible: t.classList.contains('visible'), inBody: t.parentElement === document.body, rows: [...t.children].map((c) => c.textContent) };
  });
  await page.locator('#tl-wrap .tl-h-node').nth(1).hover();
  assert.deepEqual(await tip(), { visible: true, inBody: true, rows: ['Expertise', '2024-02-03', d41] });
  await page.locator('#tl-wrap .tl-h-node').nth(2).hover();
  assert.deepEqual((await tip()).rows, ['Appel', 'N/A', 'c'.repeat(250) + '…']);
  await page.mouse.move(5, 5);
  assert.equal((await tip()).visible, false);
  assert.equal(await page.locator('#tl-wrap b').count(), 0, 'descriptions are text');
  await openDispute(page, 0);
  assert.equal(await page.locator('#tl-h-tooltip').count(), 1, 'each drawing replaces the tooltip');
  await page.context().close();
});

test('filter bar: type, text and range narrow the frieze; each change redraws', async () => {
  // Today is 2026-03-10.
  const events = [
    ev('2026-03-01', 'Audience', 'Plaidoiries'), ev('2026-05-01', 'Jugement', 'Delibere'),
    ev('2025-01-10', 'Audience', 'Ancienne audience'), ev('', 'Autre', 'Sans date'),
  ];
  const page = await openWith(browser, [dispute(1, { events })]);
  await openDispute(page, 0);
  const shown = async () => (await frieze(page))?.nodes.map((n) => n.desc) ?? [];
  await page.selectOption('#tl-search-type', 'Audience');
  assert.deepEqual(await shown(), ['Ancienne audience', 'Plaidoiries']);
  await page.fill('#tl-search-input', 'ANCIEN');
  assert.deepEqual(await shown(), ['Ancienne audience']);
  await page.fill('#tl-search-input', 'rien de tel');
  assert.equal((await page.textContent('#tl-wrap')).trim(), 'Aucun evenement');
  await page.fill('#tl-search-input', '');
  await page.selectOption('#tl-search-type', '');
  assert.equal((await shown()).length, 4);

  const ranges = [['7j', []], ['30j', ['Plaidoiries']], ['90j', ['Plaidoiries', 'Delibere']], ['Tout', ['Ancienne audience', 'Plaidoiries', 'Delibere', 'Sans date']]];
  for (const [label, descs] of ranges) {
    await page.click(`.tl-zoom-btn:text-is("${label}")`);
    assert.deepEqual(await shown(), descs, label);
    assert.deepEqual(await page.$$eval('.tl-zoom-btn.active', (b) => b.map((x) => x.textContent)), [label]);
  }
  await page.context().close();
});

test('drag to scroll: the area follows the pointer while pressed, and stops at release anywhere', async () => {
  const events = Array.from({ length: 20 }, (_, i) => ev('', 'Autre', 'Etape ' + i));
  const page = await openWith(browser, [dispute(1, { events })]);
  await openDispute(page, 0);
  await page.locator('#tl-horiz-outer').scrollIntoViewIfNeeded();
  const box = await page.locator('#tl-horiz-outer').boundingBox();
  const y = box.y + 20;
  const scroll = () => page.evaluate(() => document.getElementById('tl-horiz-outer').scrollLeft);
  await page.mouse.move(box.x + 600, y);
  await page.mouse.down();
  await page.mouse.move(box.x + 400, y);
  assert.equal(await scroll(), 200);
  await page.mouse.move(box.x + 300, y);
  assert.equal(await scroll(), 300);
  await page.mouse.move(box.x + 300, 5);
  await page.mouse.up();
  await page.mouse.move(box.x + 100, y);
  assert.equal(await scroll(), 300, 'no drag after the release');
  await page.context().close();
});
