// Column resizing of the register tables, and the start-up safety pass that closes stray overlays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { openRegisters, makeDb, showPage, stored, columnTexts } from './registers-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const TABLES = { 'list-soc': 7, 'list-ctr': 9, 'list-lit': 9, 'list-cons': 8 };

function contracts() {
  return ['CTR-0003', 'CTR-0001', 'CTR-0002'].map((ref, i) => ({
    ref, titre: `Contrat ${ref} au titre assez long pour se replier`, type: 'Prestation', soc: 'Alpha', cp: 'Beta',
    debut: '2025-01-01', fin: `2027-0${i + 1}-15`, montant: '1000', stat: 'En cours',
  }));
}

/** The handles and the header widths of the table whose body is tbodyId. */
function headerState(page, tbodyId) {
  return page.$eval(`#${tbodyId}`, (tbody) => {
    const ths = [...tbody.closest('table').querySelectorAll('thead th')];
    return {
      layout: tbody.closest('table').style.tableLayout,
      handles: ths.map((th) => th.querySelectorAll(':scope > .col-resize').length),
      widths: ths.map((th) => th.style.width),
      rendered: ths.map((th) => th.offsetWidth),
    };
  });
}

test('register tables start in the automatic layout, then get fixed widths and a handle on all but the last header', async () => {
  const page = await openRegisters(browser, makeDb({ ctr: contracts() }), {
    initScript: () => document.addEventListener('DOMContentLoaded', () => {
      window.__layoutAtParse = [...document.querySelectorAll('table')]
        .map((t) => [t.classList.contains('tbl-resizable'), getComputedStyle(t).tableLayout]);
    }),
  });
  const atParse = await page.evaluate(() => window.__layoutAtParse);
  assert.ok(atParse.filter(([r]) => r).length === 4 && atParse.filter(([r]) => r).every(([, l]) => l === 'auto'), JSON.stringify(atParse));

  await page.waitForFunction(() => document.querySelectorAll('.col-resize').length > 0);
  for (const [id, columns] of Object.entries(TABLES)) {
    const state = await headerState(page, id);
    assert.equal(state.layout, 'fixed', id);
    assert.deepEqual(state.handles, [...Array(columns - 1).fill(1), 0], id);
    assert.ok(state.widths.every((w) => /^\d+px$/.test(w)), `${id} ${state.widths}`);
  }
  await page.context().close();
});

/**
 * Shows the register page and waits until its handles have been built for the last time after the switch: once
 * the rows replaced the skeleton and once the page switch's own delay has passed. A drag started sooner would
 * have its handle rebuilt under the pointer.
 */
async function showSettled(page, name, tbodyId) {
  await page.evaluate((id) => {
    const tbody = document.getElementById(id);
    const thead = tbody.closest('table').tHead;
    window.__settle = { switchedAt: performance.now(), rowsAt: Infinity, builtAt: 0 };
    new MutationObserver(() => {
      if (window.__settle.rowsAt === Infinity && tbody.querySelector('tr[data-i]')) window.__settle.rowsAt = performance.now();
    }).observe(tbody, { childList: true, subtree: true });
    new MutationObserver(() => {
      if (thead.querySelector('.col-resize')) window.__settle.builtAt = performance.now();
    }).observe(thead, { childList: true, subtree: true });
  }, tbodyId);
  await showPage(page, name);
  await page.waitForFunction(() => {
    const { switchedAt, rowsAt, builtAt } = window.__settle;
    return builtAt > rowsAt && builtAt > switchedAt + COL_INIT_AFTER_NAV_MS;
  });
}

test('dragging a handle resizes the column and its right neighbour within 40 px, without sorting', async () => {
  const page = await openRegisters(browser, makeDb({ ctr: contracts() }));
  await showSettled(page, 'contrats', 'list-ctr');
  await page.waitForFunction(() => {
    const th = document.querySelector('#page-contrats thead th');
    return th.querySelector('.col-resize') && th.offsetWidth > 0 && th.style.width === th.offsetWidth + 'px';
  });
  const before = await headerState(page, 'list-ctr');
  const order = await columnTexts(page, 'list-ctr', 1);

  // Drag the handle of the second header ("Titre", sortable): a small move, then 30 px past the point where the
  // neighbour stops at 40 px (the column keeps growing), then 30 px past the point where the column stops at 40 px.
  const moves = [() => 60, (w1, w2) => w2 - 40 + 30, (w1) => -(w1 - 40 + 30)];
  for (const move of moves) {
    const start = await headerState(page, 'list-ctr');
    const box = await page.locator('#page-contrats thead th:nth-child(2) .col-resize').boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    const dx = move(start.rendered[1], start.rendered[2]);
    await page.mouse.move(x, y);
    await page.mouse.down();
    assert.ok(await page.$eval('#page-contrats thead th:nth-child(2) .col-resize', (h) => h.classList.contains('active')));
    await page.mouse.move(x + dx / 2, y, { steps: 3 });
    await page.mouse.move(x + dx, y, { steps: 3 });
    const during = await page.evaluate(() => [document.body.style.cursor, document.body.style.userSelect]);
    await page.mouse.up();
    const after = await headerState(page, 'list-ctr');
    const [w1, w2] = [start.rendered[1], start.rendered[2]];
    const styled = [parseFloat(after.widths[1]), parseFloat(after.widths[2])];
    assert.deepEqual(styled, [Math.max(40, w1 + dx), Math.max(40, w2 - dx)], `move by ${dx} from ${w1}/${w2}`);
    assert.deepEqual(during, ['col-resize', 'none']);
    assert.deepEqual(await page.evaluate(() => [document.body.style.cursor, document.body.style.userSelect,
      document.querySelectorAll('.col-resize.active').length]), ['', '', 0]);
  }
  assert.notDeepEqual((await headerState(page, 'list-ctr')).widths, before.widths);

  // No sort: no header marked, rows and stored order as they were.
  assert.equal(await page.$$eval('#page-contrats th.asc, #page-contrats th.desc', (els) => els.length), 0);
  assert.deepEqual(await columnTexts(page, 'list-ctr', 1), order);
  assert.deepEqual((await stored(page)).db.ctr.map((c) => c.ref), ['CTR-0003', 'CTR-0001', 'CTR-0002']);

  // A plain click on the header still sorts.
  await page.click('#page-contrats thead th:nth-child(2)', { position: { x: 10, y: 5 } });
  assert.equal(await page.$$eval('#page-contrats th.asc, #page-contrats th.desc', (els) => els.length), 1);
  await page.context().close();
});

test('switching to the dispute list rebuilds its handles after the skeleton and after the rows', async () => {
  const lit = [{ ref: 'LIT-0001', obj: 'Litige', stat: 'Actif', niv: 'Faible', events: [] }];
  const page = await openRegisters(browser, makeDb({ lit }));
  await page.waitForFunction(() => document.querySelectorAll('#list-lit ~ * , .col-resize').length > 0);
  // Hidden at start, the dispute table measured nothing.
  assert.ok((await headerState(page, 'list-lit')).rendered.every((w) => w === 0));
  await page.evaluate(() => {
    window.__inits = [];
    const thead = document.getElementById('list-lit').closest('table').tHead;
    new MutationObserver(() => {
      if (thead.querySelector('.col-resize')) window.__inits.push(document.querySelector('#list-lit .skel-row') ? 'skeleton' : 'rows');
    }).observe(thead, { childList: true, subtree: true });
  });
  await showPage(page, 'litiges');
  await page.waitForFunction(() => window.__inits.includes('rows'));
  assert.equal((await page.evaluate(() => window.__inits))[0], 'skeleton');
  const state = await headerState(page, 'list-lit');
  assert.ok(state.rendered.every((w) => w > 0), JSON.stringify(state.rendered));
  assert.deepEqual(state.widths.map((w) => parseInt(w, 10)), state.rendered);
  await page.context().close();
});

test('the start-up pass closes every overlay left open before the load, and each opens again afterwards', async () => {
  const page = await openRegisters(browser, makeDb(), {
    initScript: () => document.addEventListener('DOMContentLoaded', () => {
      for (const [id, tag] of [['cmd-overlay', 'div'], ['rapport-overlay', 'div']]) {
        if (!document.getElementById(id)) document.body.appendChild(Object.assign(document.createElement(tag), { id }));
      }
      document.getElementById('cmd-overlay').classList.add('show');
      document.getElementById('rapport-overlay').style.display = 'block';
      document.getElementById('ev-modal-overlay').classList.add('open');
      document.querySelectorAll('.modal-bg').forEach((m) => m.classList.add('open'));
      document.body.style.overflow = 'hidden';
    }),
  });
  await page.waitForFunction(() => document.readyState === 'complete');
  const state = await page.evaluate(() => ({
    palette: document.getElementById('cmd-overlay').classList.contains('show'),
    report: document.getElementById('rapport-overlay').style.display,
    editor: document.getElementById('ev-modal-overlay').classList.contains('open'),
    dialogs: document.querySelectorAll('.modal-bg.open').length,
    overflow: document.body.style.overflow,
    profileScreen: getComputedStyle(document.getElementById('profile-screen')).display,
  }));
  assert.deepEqual(state, { palette: false, report: 'none', editor: false, dialogs: 0, overflow: '', profileScreen: 'none' });

  await page.click('.nav-item[data-page="societes"]');
  await page.click('#btn-new-soc');
  assert.ok(await page.$eval('#m-soc', (m) => m.classList.contains('open')));
  await page.context().close();
});

test('a protected profile keeps its PIN pad through the start-up pass', async () => {
  const { openPage } = await import('./harness.mjs');
  const profiles = [{ id: 'p1', name: 'Un', role: '', color: '#c9a84c', pin: '1234' }];
  const page = await openPage(browser, { storage: { 'qv-profiles': JSON.stringify(profiles) } });
  await page.waitForFunction(() => document.readyState === 'complete');
  assert.notEqual(await page.$eval('#profile-screen', (el) => getComputedStyle(el).display), 'none');
  await page.context().close();
});
