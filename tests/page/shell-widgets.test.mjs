import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, settle } from './harness.mjs';
import { buildShellTestPage, stopClock } from './shell-testpage.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildShellTestPage();
});
after(async () => { await browser.closeAll(); });

// 10:00 in Paris on the Friday before the spring daylight-saving change (Sunday 30 March 2025).
const NOW = '2025-03-28T10:00:00+01:00';

test('toast: classes, text, a 3000 ms life, and a second toast replaces the first with its own timer', async () => {
  const page = await openPage(browser, { pageDir, now: NOW });
  await stopClock(page);
  const state = () => page.evaluate(() => {
    const t = document.getElementById('toast');
    return [t.className, t.textContent, t.children.length];
  });
  assert.equal(await page.evaluate(() => document.getElementById('toast').className), '');

  for (const [type, cls] of [[undefined, 'show ok'], ['ok', 'show ok'], ['err', 'show err']]) {
    await page.evaluate((t) => window.__shell.toast('Litige <b>créé</b>', t), type);
    assert.deepEqual(await state(), [cls, 'Litige <b>créé</b>', 0], `type ${type}`);
    await page.clock.runFor(3000);
    assert.equal((await state())[0], '', `type ${type} hides after 3000 ms`);
  }

  await page.evaluate(() => window.__shell.toast('Premier'));
  await page.clock.runFor(1000);
  await page.evaluate(() => window.__shell.toast('Second', 'err'));
  assert.deepEqual(await state(), ['show err', 'Second', 0]);
  await page.clock.runFor(2900);
  assert.deepEqual(await state(), ['show err', 'Second', 0], 'the first timer no longer hides it');
  await page.clock.runFor(150);
  assert.equal((await state())[0], '');
  await page.context().close();
});

test('a toast kept until clicked: still shown 10 s later, gone at a click; the next toast has its 3000 ms again', async () => {
  const page = await openPage(browser, { pageDir, now: NOW });
  await stopClock(page);
  const state = () => page.evaluate(() => {
    const t = document.getElementById('toast');
    return [t.className, t.textContent, getComputedStyle(t).pointerEvents];
  });
  await page.evaluate(() => window.__shell.toast('Refus long', 'err', { untilClicked: true }));
  await page.clock.runFor(10000);
  assert.deepEqual(await state(), ['show err', 'Refus long', 'auto']);
  await page.click('#toast');
  assert.deepEqual(await state(), ['', 'Refus long', 'none']);

  // A kept toast that a new one replaces: the new one hides after its own 3000 ms and lets clicks through.
  await page.evaluate(() => window.__shell.toast('Refus long', 'err', { untilClicked: true }));
  await page.evaluate(() => window.__shell.toast('Enregistré'));
  assert.deepEqual(await state(), ['show ok', 'Enregistré', 'none']);
  await page.clock.runFor(3050);
  assert.equal((await state())[0], '');
  await page.context().close();
});

test('toast look: bottom right, above every dialog, letting clicks through', async () => {
  const page = await openPage(browser, { pageDir });
  await page.evaluate(() => window.__shell.toast('Enregistré'));
  const look = await page.evaluate(() => {
    const cs = getComputedStyle(document.getElementById('toast'));
    return [cs.position, cs.right, cs.bottom, cs.zIndex, cs.pointerEvents, cs.borderLeftWidth];
  });
  assert.deepEqual(look, ['fixed', '20px', '20px', '9999', 'none', '3px']);
  await page.context().close();
});

test('jxBadge counts local calendar days', async () => {
  const page = await openPage(browser, { pageDir, now: NOW });
  const cases = [
    ['2025-03-27', 'jx jx-exp', 'EXPIRÉ'],
    ['2025-03-28', 'jx jx-crit', "Aujourd'hui"],
    ['2025-03-31', 'jx jx-crit', 'J-3'], // across the daylight-saving change
    ['2025-04-04', 'jx jx-crit', 'J-7'],
    ['2025-04-05', 'jx jx-warn', 'J-8'],
    ['2025-04-27', 'jx jx-warn', 'J-30'],
    ['2025-04-28', 'jx jx-ok', 'J-31'],
    ['2024-01-01', 'jx jx-exp', 'EXPIRÉ'],
  ];
  const got = await page.evaluate((dates) => dates.map((d) => {
    const holder = document.createElement('div');
    holder.innerHTML = window.__shell.jxBadge(d);
    const span = holder.firstElementChild;
    return [d, span.className, span.textContent, holder.children.length];
  }), cases.map((c) => c[0]));
  assert.deepEqual(got, cases.map(([d, cls, text]) => [d, cls, text, 1]));
  for (const missing of ['', null, undefined, 'pas une date', '28/03/2025']) {
    assert.equal(await page.evaluate((d) => window.__shell.jxBadge(d), missing), '', `jxBadge(${missing})`);
  }
  await page.context().close();
});

test('jxBadge just before local midnight still counts today', async () => {
  const page = await openPage(browser, { pageDir, now: '2025-03-28T23:30:00+01:00' });
  const texts = await page.evaluate(() => ['2025-03-28', '2025-03-29'].map((d) => window.__shell.jxBadge(d)));
  assert.deepEqual(texts, ['<span class="jx jx-crit">Aujourd\'hui</span>', '<span class="jx jx-crit">J-1</span>']);
  await page.context().close();
});

test('fmtDate', async () => {
  const page = await openPage(browser, { pageDir });
  const cases = [
    ['2025-03-07', '07/03/2025'], ['2025-13-45', '45/13/2025'], ['07/03/2025', '07/03/2025'],
    ['', '–'], [null, '–'], [undefined, '–'], ['2025-03', '2025-03'], ['a-b-c', 'c/b/a'], ['2025-03-07-1', '2025-03-07-1'],
  ];
  const got = await page.evaluate((inputs) => inputs.map((t) => window.__shell.fmtDate(t)), cases.map((c) => c[0]));
  assert.deepEqual(got, cases.map((c) => c[1]));
  await page.context().close();
});

test('status, risk and priority badges: class from the table, neutral otherwise, value as text', async () => {
  const page = await openPage(browser, { pageDir });
  const cases = [
    ['sb', 'Actif', 'br'], ['sb', 'En appel', 'by'], ['sb', 'Transactionnel', 'bb'], ['sb', 'Cloture - gagne', 'bg'],
    ['sb', 'Cloture - perdu', 'br'], ['sb', 'En cours', 'bg'], ['sb', 'En négociation', 'bb'], ['sb', 'Expiré', 'bx'],
    ['sb', 'Résilié', 'bx'], ['sb', 'En attente', 'by'], ['sb', 'Répondu', 'bg'], ['sb', 'Clôturé', 'bx'],
    ['sb', 'Active', 'bg'], ['sb', 'En liquidation', 'by'], ['sb', 'Dissoute', 'bx'], ['sb', 'Suspendu', 'bx'],
    ['sb', 'Expertise', 'bx'], ['sb', 'constructor', 'bx'], ['sb', '<img src=x>', 'bx'],
    ['rb', 'Faible', 'bg'], ['rb', 'Modere', 'by'], ['rb', 'Eleve', 'br'], ['rb', 'Critique', 'br'], ['rb', 'Actif', 'bx'],
    ['pb', 'Normale', 'bb'], ['pb', 'Urgente', 'by'], ['pb', 'Critique', 'br'], ['pb', '', 'bx'],
  ];
  const got = await page.evaluate((list) => list.map(([fn, value]) => {
    const holder = document.createElement('div');
    holder.innerHTML = window.__shell[fn](value);
    const span = holder.firstElementChild;
    return [fn, value, span.className, span.textContent, span.children.length, holder.childNodes.length];
  }), cases);
  assert.deepEqual(got, cases.map(([fn, value, cls]) => [fn, value, `badge ${cls}`, value, 0, 1]));
  await page.context().close();
});

test('emptyRow spans the columns and shows the message', async () => {
  const page = await openPage(browser, { pageDir });
  const row = await page.evaluate(() => {
    const body = document.createElement('tbody');
    body.innerHTML = window.__shell.emptyRow(9, 'Aucun litige');
    const cell = body.rows[0].cells[0];
    const cs = (document.body.appendChild(document.createElement('table')).appendChild(body), getComputedStyle(cell));
    return [body.rows.length, body.rows[0].cells.length, cell.colSpan, cell.textContent, cs.textAlign, cs.paddingTop];
  });
  assert.deepEqual(row, [1, 1, 9, 'Aucun litige', 'center', '18px']);
  await page.context().close();
});

test('dialogs open and close by id; the backdrop closes on itself, not from inside', async () => {
  const page = await openPage(browser, { pageDir });
  const isOpen = () => page.evaluate(() => document.getElementById('m-shell-test').classList.contains('open'));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('m-shell-test')).display), 'none');
  await page.evaluate(() => window.__shell.openM('m-shell-test'));
  assert.equal(await isOpen(), true);
  const look = await page.evaluate(() => {
    const cs = getComputedStyle(document.getElementById('m-shell-test'));
    return [cs.display, cs.position, cs.zIndex];
  });
  assert.deepEqual(look, ['flex', 'fixed', '200']);
  await page.click('#m-shell-inside');
  assert.equal(await isOpen(), true, 'a click inside the dialog keeps it open');
  await page.mouse.click(5, 5);
  assert.equal(await isOpen(), false, 'a click on the backdrop closes it');
  await page.evaluate(() => { window.__shell.openM('m-shell-test'); window.__shell.closeM('m-shell-test'); });
  assert.equal(await isOpen(), false);
  await page.evaluate(() => { window.__shell.openM('no-such-id'); window.__shell.closeM('no-such-id'); });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

/** Shows a popover for a fixed anchor at the given place and returns the popover's rectangle. */
async function popoverAt(page, anchorRect, rowCount = 3) {
  return page.evaluate(([r, n]) => {
    let a = document.getElementById('anchor');
    if (!a) {
      a = document.createElement('button');
      a.id = 'anchor';
      a.style.position = 'fixed';
      document.body.appendChild(a);
    }
    Object.assign(a.style, { left: r.left + 'px', top: r.top + 'px', width: r.width + 'px', height: r.height + 'px' });
    const rows = Array.from({ length: n }, (_, i) => ({ l: 'Ligne ' + i, v: String(i), c: '' }));
    window.__shell.fmPopShow(a, 'Titre', rows, []);
    const box = document.querySelector('.fm-popover').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  }, [anchorRect, rowCount]);
}

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) < 0.5, `${what}: ${actual} vs ${expected}`);
}

test('popover placement: below, above, centred when neither fits, pulled in from the right edge', async () => {
  const page = await openPage(browser, { pageDir, viewport: { width: 1000, height: 600 } });
  const W = 1000;
  const H = 600;

  let p = await popoverAt(page, { left: 100, top: 50, width: 80, height: 20 });
  near(p.left, 100, 'below the anchor: left');
  near(p.top, 78, 'below the anchor: top');

  p = await popoverAt(page, { left: 100, top: 560, width: 80, height: 20 });
  near(p.left, 100, 'above the anchor: left');
  near(p.top, 560 - p.height - 8, 'above the anchor');

  p = await popoverAt(page, { left: 950, top: 50, width: 40, height: 20 });
  near(p.left, W - p.width - 12, 'pulled left to end 12 px from the edge');

  p = await popoverAt(page, { left: 100, top: 250, width: 80, height: 20 }, 14);
  assert.ok(p.height + 8 > 250 - 12 && 270 + 8 + p.height > H - 12, `fits neither way (height ${p.height})`);
  near(p.top, Math.max(12, Math.min((H - p.height) / 2, H - p.height - 12)), 'centred vertically');

  p = await popoverAt(page, { left: 100, top: 250, width: 80, height: 20 }, 40);
  near(p.top, 12, 'never closer than 12 px to the top');
  await page.context().close();

  const narrow = await openPage(browser, { pageDir, viewport: { width: 290, height: 600 } });
  p = await popoverAt(narrow, { left: 200, top: 50, width: 40, height: 20 });
  assert.ok(p.width + 24 > 290, `narrower than the popover (${p.width})`);
  near(p.left, 12, 'starts 12 px from the left edge');
  await narrow.context().close();
});

test('popover content, actions, one at a time, and closing by outside click', async () => {
  const page = await openPage(browser, { pageDir });
  const shown = await page.evaluate(() => {
    window.__ran = [];
    const a = document.createElement('button');
    a.id = 'a1';
    a.textContent = 'ancre';
    document.getElementById('main').prepend(a);
    window.__shell.fmPopShow(a, 'Contrat', [
      { l: 'Statut', v: 'En cours', c: 'c-green' }, { l: 'Montant', v: '1 200', c: '' }, { l: 'Pièce', v: 'x', c: 'bogus' },
    ], [{ label: 'Ouvrir', fn: () => window.__ran.push(['open', document.querySelectorAll('.fm-popover').length]) },
      { label: 'Modifier', fn: () => window.__ran.push(['edit']) }]);
    const pop = document.querySelector('.fm-popover');
    return {
      parentIsBody: pop.parentElement === document.body && document.body.lastElementChild === pop,
      title: pop.querySelector('.fm-pop-header h4').textContent,
      close: Boolean(pop.querySelector('.fm-pop-header .fm-pop-x')),
      rows: [...pop.querySelectorAll('.fm-pop-body .fm-pop-row')].map((r) =>
        [r.querySelector('.fm-pop-lbl').textContent, r.querySelector('.fm-pop-val').textContent,
          r.querySelector('.fm-pop-val').className]),
      buttons: [...pop.querySelectorAll('.fm-pop-footer .fm-pop-btn')].map((b) => b.textContent),
      style: [getComputedStyle(pop).position, getComputedStyle(pop).zIndex],
    };
  });
  assert.deepEqual(shown, {
    parentIsBody: true, title: 'Contrat', close: true,
    rows: [['Statut', 'En cours', 'fm-pop-val c-green'], ['Montant', '1 200', 'fm-pop-val'], ['Pièce', 'x', 'fm-pop-val']],
    buttons: ['Ouvrir', 'Modifier'], style: ['fixed', '9500'],
  });

  const count = () => page.evaluate(() => document.querySelectorAll('.fm-popover').length);
  await page.click('.fm-pop-btn >> text=Ouvrir');
  assert.equal(await count(), 0);
  assert.deepEqual(await page.evaluate(() => window.__ran), [['open', 0]], 'the action runs after the popover closed');

  const noFooter = await page.evaluate(() => {
    window.__shell.fmPopShow(document.getElementById('a1'), 'Sans actions', [{ l: 'a', v: 'b' }]);
    return document.querySelector('.fm-popover .fm-pop-footer');
  });
  assert.equal(noFooter, null);
  await page.evaluate(() => window.__shell.fmPopShow(document.getElementById('a1'), 'Second', []));
  assert.equal(await count(), 1, 'a second popover replaces the first');
  await settle(page, 80);
  await page.click('.fm-pop-body');
  await page.click('.fm-pop-header h4');
  assert.equal(await count(), 1, 'clicks inside keep it open');
  await page.mouse.click(900, 600);
  assert.equal(await count(), 0, 'a click outside closes it');

  await page.evaluate(() => window.__shell.fmPopShow(document.getElementById('a1'), 'X', []));
  await page.click('.fm-pop-x');
  assert.equal(await count(), 0, 'the close button closes it');

  // The outside click still reaches its target: a click on another anchor closes this popover and opens its own.
  await page.evaluate(() => {
    const b = document.createElement('button');
    b.id = 'a2';
    b.textContent = 'autre';
    b.addEventListener('click', () => window.__shell.fmPopShow(b, 'Autre', []));
    document.getElementById('main').prepend(b);
    window.__shell.fmPopShow(document.getElementById('a1'), 'Premier', []);
  });
  await settle(page, 80);
  await page.click('#a2');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.fm-popover h4')].map((h) => h.textContent)), ['Autre']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
