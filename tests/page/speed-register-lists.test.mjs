// Long register lists drawn windowed: every row and card stays reachable by scrolling, clickable, in order
// (pins first), and drawn as soon as it scrolls into view.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { openRegisters, makeDb, showPage } from './registers-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const COUNT = 600;
const LONG_SUBJECT = 'Rupture brutale des relations commerciales établies depuis plus de douze ans avec un distributeur';

/** Disputes of unequal heights (one in three has a long subject and tags); every fifth opponent is ZEPHIR. */
function disputes(count = COUNT) {
  return Array.from({ length: count }, (_, k) => ({
    ref: `LIT-${String(k).padStart(4, '0')}`,
    obj: k % 3 === 0 ? `${LONG_SUBJECT} ${k}` : `Litige ${k}`,
    adv: k % 5 === 0 ? 'ZEPHIR Logistique' : `Partie ${k}`,
    jur: 'Tribunal de commerce de Paris', niv: 'Modere', stat: 'Actif', risque: String(k * 100),
    date: '2025-01-01', tags: k % 3 === 0 ? ['urgent', 'appel', 'groupe'] : [],
  }));
}

function open(options = {}) {
  return openRegisters(browser, makeDb({ lit: disputes() }), options);
}

/** Scrolls at once (no smooth scroll) and resolves after the next frame, when what is drawn is what is shown. */
function scrollAndFrame(page, y) {
  return page.evaluate((top) => new Promise((resolve) => {
    window.scrollTo({ top, behavior: 'instant' });
    requestAnimationFrame(() => resolve(window.scrollY));
  }), y);
}

/**
 * What the viewport shows of a list: the data-i of every drawn item crossing it, and whether the part of the
 * list's box inside the viewport is covered by drawn items without a hole.
 */
function viewportItems(page, containerId, selector) {
  return page.evaluate(({ id, sel }) => {
    const box = document.getElementById(id).getBoundingClientRect();
    const from = Math.max(0, box.top);
    const to = Math.min(window.innerHeight, box.bottom);
    const items = [...document.querySelectorAll(`#${id} > ${sel}`)]
      .map((el) => ({ i: Number(el.dataset.i ?? el.dataset.prescI), top: el.getBoundingClientRect().top, bottom: el.getBoundingClientRect().bottom }))
      .filter((r) => r.bottom > from && r.top < to);
    let reached = from;
    for (const r of items.sort((a, b) => a.top - b.top)) if (r.top <= reached + 16) reached = Math.max(reached, r.bottom);
    return { positions: items.map((r) => r.i), covered: to <= from || reached + 16 >= to, drawn: document.querySelectorAll(`#${id} > ${sel}`).length };
  }, { id: containerId, sel: selector });
}

/** Scrolls through the whole page a viewport at a time; returns the positions seen, in order, and any hole. */
async function scrollThrough(page, containerId, selector) {
  const seen = [];
  const holes = [];
  let y = 0;
  for (;;) {
    const at = await scrollAndFrame(page, y);
    const view = await viewportItems(page, containerId, selector);
    assert.ok(view.drawn < 150, `only the rows near the viewport are drawn (${view.drawn})`);
    if (!view.covered) holes.push(at);
    for (const i of view.positions) if (!seen.includes(i)) seen.push(i);
    const end = await page.evaluate(() => document.documentElement.scrollHeight - window.innerHeight);
    if (at >= end) break;
    y = at + 700;
  }
  return { seen, holes };
}

test('a long dispute list: bounded rows drawn, every row seen in order while scrolling, the last one opens its record', async () => {
  const page = await open();
  await showPage(page, 'litiges');
  const { seen, holes } = await scrollThrough(page, 'list-lit', 'tr[data-i]');
  assert.deepEqual(holes, [], 'no blank part of the list in the viewport');
  assert.deepEqual(seen, Array.from({ length: COUNT }, (_, k) => k));

  const last = page.locator(`#list-lit tr[data-i="${COUNT - 1}"]`);
  assert.equal(await last.getAttribute('data-act-row'), 'lit');
  assert.equal(await last.getAttribute('class'), 'clickable-row');
  await last.locator('td').nth(2).click();
  await page.waitForSelector('.fm-popover');
  assert.match(await page.textContent('.fm-popover'), new RegExp(`LIT-${String(COUNT - 1).padStart(4, '0')}`));

  await scrollAndFrame(page, 0);
  await page.locator('#list-lit tr[data-i="0"] [data-act="edit-lit"]').click();
  await page.waitForFunction(() => document.querySelector('.modal-bg.open'));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a search then a scroll reaches every match and nothing else; a new search while scrolled far shows its own rows', async () => {
  const page = await open();
  await showPage(page, 'litiges');
  await page.fill('#search-lit', 'zephir');
  const { seen, holes } = await scrollThrough(page, 'list-lit', 'tr[data-i]');
  assert.deepEqual(holes, []);
  assert.deepEqual(seen, Array.from({ length: COUNT / 5 }, (_, k) => k * 5));

  // Redraw while far down the page: the rows in view are rows of the new result, and scrolling finds no others.
  await page.fill('#search-lit', '');
  await scrollAndFrame(page, 12000);
  await page.fill('#search-lit', 'litige');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));
  for (const y of [0, 3000, 9000]) {
    await scrollAndFrame(page, y);
    const view = await viewportItems(page, 'list-lit', 'tr[data-i]');
    assert.ok(view.covered, `covered at ${y}`);
    assert.ok(view.positions.every((i) => i % 3 !== 0), `only matches at ${y}: ${view.positions}`);
  }
  await page.context().close();
});

test('pinned disputes come first and only once, with their mark, in a long list', async () => {
  const page = await open({ pins: ['LIT-0599', 'LIT-0300'] });
  await showPage(page, 'litiges');
  const { seen } = await scrollThrough(page, 'list-lit', 'tr[data-i]');
  assert.deepEqual(seen.slice(0, 2), [300, 599]);
  assert.equal(seen.length, COUNT);
  assert.equal(new Set(seen).size, COUNT);
  await scrollAndFrame(page, 0);
  assert.equal(await page.locator('#list-lit tr[data-i="599"] .pin-mark').count(), 1);
  assert.equal(await page.locator('#list-lit tr[data-i="0"] .pin-mark').count(), 0);
  await page.context().close();
});

test('the card grid of a long list: several cards a line, every card reachable, the last one opens its detail', async () => {
  const page = await open();
  await showPage(page, 'litiges');
  await page.click('#lit-v-crd');
  await page.waitForSelector('#lit-crd-wrap .cv-card');
  const tops = await page.$$eval('#lit-crd-wrap > .cv-card', (cards) => cards.slice(0, 3).map((c) => c.getBoundingClientRect().top));
  assert.equal(new Set(tops).size, 1, 'the first cards share a line');
  const { seen, holes } = await scrollThrough(page, 'lit-crd-wrap', '.cv-card');
  assert.deepEqual(holes, []);
  assert.deepEqual(seen, Array.from({ length: COUNT }, (_, k) => k));
  await page.locator(`#lit-crd-wrap .cv-card[data-i="${COUNT - 1}"]`).click();
  await page.waitForSelector('.detail-modal');
  assert.match(await page.textContent('.detail-modal'), /LIT-0599/);
  await page.context().close();
});

test('rows drawn while scrolling keep the column widths the user dragged', async () => {
  const page = await open({ now: '2026-06-01T10:00:00Z' });
  await showPage(page, 'litiges');
  await page.waitForFunction(() => document.querySelector('#page-litiges thead th .col-resize'));
  await page.clock.runFor(1000);
  await page.evaluate(() => {
    const th = document.querySelector('#page-litiges thead th');
    th.style.width = '333px';
    th.querySelector('.col-resize').dataset.kept = 'yes';
  });
  for (const y of [4000, 9000, 15000]) {
    await scrollAndFrame(page, y);
    await page.clock.runFor(200);
  }
  assert.deepEqual(await page.evaluate(() => {
    const th = document.querySelector('#page-litiges thead th');
    return [th.style.width, th.querySelector('.col-resize').dataset.kept];
  }), ['333px', 'yes']);
  // A redraw of the list itself measures the columns again, as before.
  await page.fill('#search-lit', 'litige');
  await page.clock.runFor(200);
  assert.equal(await page.evaluate(() => document.querySelector('#page-litiges thead th .col-resize').dataset.kept), undefined);
  await page.context().close();
});

test('the prescription page, cards and table: bounded drawing, every open dispute reachable, the last one opens its view', async () => {
  const page = await open();
  await page.click('.nav-item[data-page="prescription"]');
  await page.waitForSelector('#presc-grid .presc-card');
  const cards = await scrollThrough(page, 'presc-grid', '.presc-card');
  assert.deepEqual(cards.holes, []);
  // data-presc-i numbers the disputes shown (none is closed here).
  assert.deepEqual(cards.seen, Array.from({ length: COUNT }, (_, k) => k));
  await page.locator(`#presc-grid .presc-card[data-presc-i="${COUNT - 1}"]`).click();
  await page.waitForSelector('.detail-modal');
  assert.match(await page.textContent('.detail-modal'), /LIT-0599/);
  await page.click('.detail-modal button:has-text("Fermer")');
  await page.waitForFunction(() => !document.querySelector('.detail-modal'));

  await scrollAndFrame(page, 0);
  await page.click('#presc-v-tbl');
  await page.waitForSelector('#presc-tbody tr[data-presc-i]');
  const rows = await scrollThrough(page, 'presc-tbody', 'tr[data-presc-i]');
  assert.deepEqual(rows.holes, []);
  assert.deepEqual(rows.seen, Array.from({ length: COUNT }, (_, k) => k));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the board: each column draws the cards near the viewport, a card placed by scrolling drags and opens its dispute', async () => {
  const page = await open();
  await page.click('.nav-item[data-page="kanban"]');
  await page.waitForSelector('#kanban-board .kanban-card');
  const drawn = await page.$$eval('.kanban-col-body[data-stat="Actif"] > .kanban-card', (cards) => cards.length);
  assert.ok(drawn > 5 && drawn < 150, `drawn ${drawn}`);
  assert.equal(await page.textContent('.kanban-col[data-stat="Actif"] .kanban-col-badge'), String(COUNT));

  await page.evaluate(() => window.scrollTo({ top: document.documentElement.scrollHeight, behavior: 'instant' }));
  const last = page.locator('.kanban-card', { hasText: 'LIT-0599' });
  await last.waitFor();
  await last.click();
  await page.waitForSelector('.detail-modal');
  assert.match(await page.textContent('.detail-modal'), /LIT-0599/);
  await page.click('.detail-modal button:has-text("Fermer")');
  await page.waitForFunction(() => !document.querySelector('.detail-modal'));

  // The drag's own events, sent where they land: the two columns are too far apart to be in view together.
  await last.dispatchEvent('dragstart');
  await page.locator('.kanban-col-body[data-stat="En appel"]').dispatchEvent('drop');
  await page.waitForFunction(() => document.querySelector('.kanban-col[data-stat="En appel"] .kanban-col-badge').textContent === '1');
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('qvp-p1-data')).lit.filter((l) => l.stat === 'En appel').map((l) => l.ref)), ['LIT-0599']);
  await page.context().close();
});
