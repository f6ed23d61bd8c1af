import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, readStorage, buildPageCopy } from './harness.mjs';
import { buildShellTestPage, stopClock } from './shell-testpage.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildShellTestPage();
});
after(async () => { await browser.closeAll(); });

const NOW = '2025-03-10T10:00:00+01:00';

const NAV = [
  ['dashboard', 'Dashboard'], ['societes', 'Sociétés'], ['contrats', 'Contrats'], ['litiges', 'Litiges'],
  ['consultations', 'Consultations'], ['kanban', 'Pipeline Litiges'], ['calendrier', 'Calendrier'],
  ['previsionnel', 'Prévisionnel'], ['prescription', 'Prescription'], ['stats', 'Statistiques'],
  ['graphe', 'Graphe Relations'], ['vue360', 'Vue 360°'], ['recherche', 'Recherche'], ['ai', 'Assistant IA'],
  ['donnees', 'Données & Export'], ['journal', 'Journal'], ['settings', 'Apparence'],
];

/** Gives a register page a table body when its own markup has none yet. */
async function ensureTableBody(page, pageName, tbodyId) {
  await page.evaluate(([p, id]) => {
    if (document.getElementById(id)) return;
    document.getElementById('page-' + p).insertAdjacentHTML('beforeend', `<table><tbody id="${id}"></tbody></table>`);
  }, [pageName, tbodyId]);
}

/** Opens the test copy with the clock stopped; time then moves only by page.clock.runFor. */
async function openFrozen(options = {}) {
  const page = await openPage(browser, { pageDir, now: NOW, ...options });
  await stopClock(page);
  await page.evaluate(() => window.__shell.recordRenderers());
  return page;
}

/** Clicks a sidebar item from inside the page (a stopped clock would stall the pointer's checks). */
function clickNav(page, name) {
  return page.evaluate((n) => document.querySelector(`.nav-item[data-page="${n}"]`).click(), name);
}

function renderCalls(page) {
  return page.evaluate(() => window.__renderCalls.map((c) => c[0]));
}

async function activePage(page) {
  return page.evaluate(() => [...document.querySelectorAll('.page.active')].map((p) => p.id));
}

test('the document: head, sidebar items and sections, one active page', async () => {
  const page = await openPage(browser);
  assert.equal(await page.title(), 'QV – Tarnivo');
  const doc = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    items: [...document.querySelectorAll('#nav .nav-item')].map((i) => [
      i.dataset.page, i.querySelector('.nav-label').textContent, Boolean(i.querySelector('.nav-icon svg'))]),
    sections: [...document.querySelectorAll('#nav .sb-section-label')].map((s) => s.textContent),
    dividers: document.querySelectorAll('#nav .sb-section-divider').length,
    meta: Object.fromEntries([...document.querySelectorAll('meta[name]')].map((m) => [m.name, m.content])),
    styles: [...document.querySelectorAll('style')].map((s) => s.id),
    fontLink: document.querySelector('link[rel="stylesheet"]').href,
    activeItems: [...document.querySelectorAll('.nav-item.active')].map((i) => i.dataset.page),
    containers: [...document.querySelectorAll('#main > .page')].map((p) => p.id),
  }));
  assert.equal(doc.lang, 'fr');
  assert.deepEqual(doc.items, NAV.map(([p, l]) => [p, l, true]));
  assert.deepEqual(doc.sections, ['Principal', 'Gestion', 'Analyse', 'Outils']);
  assert.equal(doc.dividers, 3);
  assert.equal(doc.meta['theme-color'], '#1a1a1a');
  assert.equal(doc.meta['application-name'], 'Tarnivo');
  assert.equal(doc.meta['apple-mobile-web-app-title'], 'QV – Tarnivo');
  assert.equal(doc.meta.viewport, 'width=device-width, initial-scale=1.0');
  assert.deepEqual(doc.styles, ['qv-unified']);
  assert.match(doc.fontLink, /Libre\+Baskerville.*Source\+Sans\+3.*display=swap/);
  assert.deepEqual(doc.activeItems, ['dashboard']);
  assert.deepEqual(await activePage(page), ['page-dashboard']);
  assert.deepEqual(doc.containers.slice(0, 17), [
    'page-dashboard', 'page-societes', 'page-contrats', 'page-litiges', 'page-timeline', 'page-calendrier',
    'page-stats', 'page-kanban', 'page-vue360', 'page-consultations', 'page-recherche', 'page-donnees',
    'page-journal', 'page-graphe', 'page-previsionnel', 'page-prescription', 'page-settings']);
  const leaked = await page.evaluate(() => ['goPage', 'toast', 'openM', 'closeM', 'fmtDate', 'jxBadge', 'sb', 'rb', 'pb',
    'emptyRow', 'skeletonTable', 'fmPopShow', 'fmPopClose', 'applyHue', 'applyPalette', 'esc']
    .filter((n) => typeof window[n] === 'function'));
  assert.deepEqual(leaked, [], 'the shell functions stay inside the page script');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the body regions come in order, with the toast after the main script and the bridge last', async () => {
  const page = await openPage(browser);
  const order = await page.evaluate(() => {
    const ids = ['mobile-menu-btn', 'sb-overlay', 'sidebar', 'profile-screen', 'pin-overlay', 'pf-modal-bg',
      'cmd-overlay', 'notif-banner', 'fab-note', 'note-panel', 'main', 'm-tpl', 'chk-tpl-modal', 'm-soc', 'm-ctr',
      'm-lit', 'm-cons', 'ev-modal-overlay', 'MAIN-SCRIPT', 'toast', 'rapport-overlay', 'kb-help-overlay', 'BRIDGE'];
    const mainScript = [...document.scripts].find((s) => !s.src);
    const bridge = [...document.scripts].find((s) => s.getAttribute('src') === 'host-bridge.js');
    const at = (id) => (id === 'MAIN-SCRIPT' ? mainScript : id === 'BRIDGE' ? bridge : document.getElementById(id));
    const present = ids.filter((id) => at(id));
    const all = [...document.body.querySelectorAll('*')];
    return { present, sorted: [...present].sort((a, b) => all.indexOf(at(a)) - all.indexOf(at(b))) };
  });
  for (const id of ['mobile-menu-btn', 'sb-overlay', 'sidebar', 'main', 'MAIN-SCRIPT', 'toast', 'BRIDGE']) {
    assert.ok(order.present.includes(id), `${id} is in the document`);
  }
  assert.deepEqual(order.sorted, order.present);
  const hamburger = await page.evaluate(() => {
    const b = document.getElementById('mobile-menu-btn');
    return [b.title, b.getAttribute('aria-label')];
  });
  assert.deepEqual(hamburger, ['Menu', 'Ouvrir le menu']);
  await page.context().close();
});

test('a nav click marks the item, shows the page at once and fades it in; load shows no fade', async () => {
  const page = await openPage(browser);
  const atLoad = await page.evaluate(() => getComputedStyle(document.getElementById('page-dashboard')).animationName);
  assert.equal(atLoad, 'none');
  const after = await page.evaluate(() => {
    document.querySelector('.nav-item[data-page="stats"]').click();
    const p = document.getElementById('page-stats');
    const cs = getComputedStyle(p);
    return {
      active: [...document.querySelectorAll('.page.active')].map((e) => e.id),
      items: [...document.querySelectorAll('.nav-item.active')].map((i) => i.dataset.page),
      display: cs.display, dashDisplay: getComputedStyle(document.getElementById('page-dashboard')).display,
      animation: [cs.animationName, cs.animationDuration, cs.animationTimingFunction],
    };
  });
  assert.deepEqual(after.active, ['page-stats']);
  assert.deepEqual(after.items, ['stats']);
  assert.equal(after.display, 'block');
  assert.equal(after.dashDisplay, 'none');
  assert.deepEqual(after.animation, ['pageFadeIn', '0.12s', 'ease']);
  // Once played, the fade mark goes, so a page shown again by other means (the dispute page) does not fade.
  await page.waitForFunction(() => !document.getElementById('page-stats').classList.contains('page-enter'),
    null, { timeout: 5000 });
  await page.context().close();
});

test('register pages show 4 skeleton rows of the right width at once, replaced by the renderer', async () => {
  const page = await openFrozen();
  const cases = [['societes', 'list-soc', 7], ['contrats', 'list-ctr', 9], ['litiges', 'list-lit', 9],
    ['consultations', 'list-cons', 8]];
  for (const [pageName, tbodyId, columns] of cases) {
    await ensureTableBody(page, pageName, tbodyId);
    await page.evaluate((id) => { document.getElementById(id).innerHTML = '<tr><td>old</td></tr>'; }, tbodyId);
    const shape = await page.evaluate(([p, id]) => {
      document.querySelector(`.nav-item[data-page="${p}"]`).click();
      const body = document.getElementById(id);
      return [...body.rows].map((r) => [...r.cells].map((c) => {
        const bars = c.querySelectorAll('span.skel.skel-line');
        return bars.length === 1 && c.children.length === 1 ? bars[0].style.width : 'bad';
      }));
    }, [pageName, tbodyId]);
    assert.equal(shape.length, 4, `${pageName}: rows`);
    for (const row of shape) {
      assert.equal(row.length, columns, `${pageName}: cells per row`);
      for (const width of row) {
        const w = /^(\d+)%$/.exec(width);
        assert.ok(w && Number(w[1]) >= 40 && Number(w[1]) <= 89, `${pageName}: bar width ${width}`);
      }
    }
    await page.clock.runFor(500);
    assert.ok(await page.evaluate((id) => document.querySelector(`#${id} tr.rendered`), tbodyId), `${pageName}: rendered`);
  }
  await page.context().close();
});

test('a register page without a table body still switches; pages without a renderer run none', async () => {
  const page = await openFrozen();
  await page.evaluate(() => document.getElementById('page-contrats').replaceChildren());
  for (const name of ['contrats', 'recherche', 'donnees']) {
    await clickNav(page, name);
    assert.deepEqual(await activePage(page), [`page-${name}`]);
    await page.clock.runFor(400);
  }
  assert.deepEqual(await renderCalls(page), ['contrats']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the renderer runs a frame plus 190 ms after a change of page, 80 ms after the same page', async () => {
  const page = await openFrozen();
  const calls = () => renderCalls(page);

  await page.evaluate(() => document.querySelector('.nav-item[data-page="stats"]').click());
  await page.clock.runFor(185);
  assert.deepEqual(await calls(), [], 'not before frame + 110 + 80 ms');
  await page.clock.runFor(40);
  assert.deepEqual(await calls(), ['stats']);

  await page.evaluate(() => document.querySelector('.nav-item[data-page="stats"]').click());
  await page.clock.runFor(75);
  assert.deepEqual(await calls(), ['stats'], 'not before 80 ms');
  await page.clock.runFor(10);
  assert.deepEqual(await calls(), ['stats', 'stats']);

  // Two quick switches each run their own renderer; nothing cancels the first.
  await page.evaluate(() => {
    document.querySelector('.nav-item[data-page="journal"]').click();
    document.querySelector('.nav-item[data-page="settings"]').click();
  });
  await page.clock.runFor(300);
  assert.deepEqual((await calls()).slice(2), ['journal', 'settings']);
  await page.context().close();
});

test('renderers are looked up when the switch happens, so a later rebinding is reached', async () => {
  const page = await openPage(browser, { pageDir, now: NOW });
  await stopClock(page);
  await clickNav(page, 'stats');
  await page.clock.runFor(400);
  assert.deepEqual(await renderCalls(page), []);
  await page.evaluate(() => window.__shell.recordRenderers());
  await clickNav(page, 'kanban');
  await page.clock.runFor(400);
  assert.deepEqual(await renderCalls(page), ['kanban']);
  await page.context().close();
});

// Names that markup handlers and the global blocks call, each with harmless arguments (the database is empty).
const WINDOW_NAMES = [
  ['showDetailModal', ['soc', 0]],
  ['_openTimeline', [0]],
  ['renderRiskRadar', []],
  ['_qvLog', ['note', 'Titre', 'Texte']],
];

test('the window names reach the function bound at call time, so a layer installed later is reached', async () => {
  const layers = WINDOW_NAMES.map(([name]) => `${name} = (function (previous) {
  return function () { window.__layered.push([${JSON.stringify(name)}, [...arguments]]); return previous.apply(this, arguments); };
})(${name});`).join('\n');
  const layeredDir = await buildPageCopy({ insideClosure: `window.__layered = [];\n${layers}`, prefix: 'tarnivo-names-' });
  const page = await openPage(browser, { pageDir: layeredDir, now: NOW });
  for (const [name, args] of WINDOW_NAMES) {
    const reached = await page.evaluate(([n, a]) => {
      window.__layered = [];
      if (typeof window[n] !== 'function') return 'no window name';
      window[n](...a);
      return window.__layered;
    }, [name, args]);
    assert.deepEqual(reached, [[name, args]], name);
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('an unknown page name changes nothing', async () => {
  const page = await openFrozen();
  await clickNav(page, 'litiges');
  await page.clock.runFor(400);
  await page.waitForFunction(() => !document.querySelector('.page-enter')); // the fade plays in real time
  const before = await page.evaluate(() => document.body.innerHTML);
  for (const name of ['nope', '', 'constructor', 'toString']) {
    await page.evaluate((n) => window.__shell.goPage(n), name);
  }
  await page.clock.runFor(400);
  assert.equal(await page.evaluate(() => document.body.innerHTML), before);
  assert.deepEqual(await renderCalls(page), ['litiges']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the dispute page is left through the change path and the window scrolls to the top', async () => {
  const page = await openFrozen();
  await page.evaluate(() => {
    document.querySelectorAll('.page').forEach((p) => p.classList.remove('active'));
    const tl = document.getElementById('page-timeline');
    tl.classList.add('active');
    document.getElementById('main').style.minHeight = '5000px';
    document.documentElement.style.scrollBehavior = 'auto';
    window.scrollTo(0, 1500);
  });
  await clickNav(page, 'journal');
  await page.clock.runFor(100);
  assert.deepEqual(await page.evaluate(() => [window.__renderCalls.length, window.scrollY > 0]), [0, true]);
  await page.clock.runFor(125);
  assert.deepEqual(await page.evaluate(() => [window.__renderCalls.map((c) => c[0]), window.scrollY]), [['journal'], 0]);
  await page.context().close();
});

async function sidebarBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('sidebar').getBoundingClientRect();
    return { left: Math.round(r.left), width: Math.round(r.width),
      margin: parseFloat(getComputedStyle(document.getElementById('main')).marginLeft) };
  });
}

/** Waits until the sidebar's width, margin and slide transitions have ended. */
async function settle(page) {
  await page.waitForFunction(() => document.getAnimations().every((a) => !(a instanceof CSSTransition)));
}

test('collapse is stored and restored', async () => {
  for (const [stored, width] of [[null, 240], ['0', 240], ['1', 62], ['true', 240]]) {
    const storage = stored === null ? undefined : { 'qv-sb-collapsed': stored };
    const page = await openPage(browser, { storage });
    await settle(page);
    assert.deepEqual(await sidebarBox(page), { left: 0, width, margin: width }, `stored ${stored}`);
    const classes = await page.evaluate(() => [document.body.classList.contains('sb-collapsed'),
      document.getElementById('sidebar').classList.contains('collapsed')]);
    assert.deepEqual(classes, [width === 62, width === 62]);
    await page.context().close();
  }

  const page = await openPage(browser);
  await page.click('#collapse-btn');
  await settle(page);
  assert.deepEqual(await sidebarBox(page), { left: 0, width: 62, margin: 62 });
  assert.equal((await readStorage(page))['qv-sb-collapsed'], '1');
  const hidden = await page.evaluate(() => ['.logo-text', '.logo-icon', '.sb-section-label', '.nav-label', '.sbp-text']
    .map((s) => getComputedStyle(document.querySelector('#sidebar ' + s)).display));
  assert.deepEqual(hidden, ['none', 'none', 'none', 'none', 'none']);
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#collapse-btn svg')).transform),
    'matrix(-1, 0, 0, -1, 0, 0)');
  await page.click('#collapse-btn');
  await settle(page);
  assert.deepEqual(await sidebarBox(page), { left: 0, width: 240, margin: 240 });
  assert.equal((await readStorage(page))['qv-sb-collapsed'], '0');
  await page.context().close();
});

test('at 900 px the sidebar is a 62-px rail whatever the stored state; the button still stores', async () => {
  for (const stored of ['0', '1']) {
    const page = await openPage(browser, { viewport: { width: 900, height: 700 }, storage: { 'qv-sb-collapsed': stored } });
    await settle(page);
    assert.deepEqual(await sidebarBox(page), { left: 0, width: 62, margin: 62 }, `stored ${stored}`);
    const shown = await page.evaluate(() => ['.nav-label', '.sb-section-label', '.logo-text', '#mobile-menu-btn']
      .map((s) => getComputedStyle(document.querySelector(s)).display));
    assert.deepEqual(shown, ['none', 'none', 'none', 'none']);
    await page.click('#collapse-btn');
    await settle(page);
    assert.deepEqual(await sidebarBox(page), { left: 0, width: 62, margin: 62 });
    assert.equal((await readStorage(page))['qv-sb-collapsed'], stored === '1' ? '0' : '1');
    await page.setViewportSize({ width: 1200, height: 700 });
    await settle(page);
    assert.equal((await sidebarBox(page)).width, stored === '1' ? 240 : 62);
    await page.context().close();
  }
});

test('at 700 px the sidebar is a drawer behind the hamburger', async () => {
  for (const stored of ['0', '1']) {
    const page = await openPage(browser, { viewport: { width: 700, height: 800 }, storage: { 'qv-sb-collapsed': stored } });
    await settle(page);
    const closedState = await page.evaluate(() => {
      const r = document.getElementById('sidebar').getBoundingClientRect();
      const b = document.getElementById('mobile-menu-btn').getBoundingClientRect();
      return { right: r.right, hamburger: [b.left, b.top, b.width, b.height],
        collapseShown: getComputedStyle(document.getElementById('collapse-btn')).display !== 'none',
        margin: getComputedStyle(document.getElementById('main')).marginLeft,
        veil: getComputedStyle(document.getElementById('sb-overlay')).display };
    });
    assert.ok(closedState.right <= 0, `drawer off-screen (right ${closedState.right})`);
    assert.deepEqual(closedState.hamburger, [12, 12, 38, 38]);
    assert.equal(closedState.collapseShown, false);
    assert.equal(closedState.margin, '0px');
    assert.equal(closedState.veil, 'none');

    await page.click('#mobile-menu-btn');
    await settle(page);
    assert.deepEqual(await sidebarBox(page), { left: 0, width: 230, margin: 0 });
    const open = await page.evaluate(() => ({
      labels: getComputedStyle(document.querySelector('.nav-label')).display,
      veil: document.getElementById('sb-overlay').classList.contains('open'),
      overflow: document.body.style.overflow,
      z: getComputedStyle(document.getElementById('sidebar')).zIndex,
    }));
    assert.notEqual(open.labels, 'none');
    assert.deepEqual([open.veil, open.overflow, open.z], [true, 'hidden', '1000']);

    await page.click('.nav-item[data-page="calendrier"]');
    await settle(page);
    assert.ok((await sidebarBox(page)).left < 0, 'choosing a page closes the drawer');
    assert.deepEqual(await activePage(page), ['page-calendrier']);
    assert.deepEqual(await page.evaluate(() => [document.getElementById('sb-overlay').className, document.body.style.overflow]), ['', '']);
    await page.context().close();
  }

  const page = await openPage(browser, { viewport: { width: 700, height: 800 } });
  await page.click('#mobile-menu-btn');
  await settle(page);
  await page.mouse.click(600, 400); // on the veil
  await settle(page);
  assert.ok((await sidebarBox(page)).left < 0, 'a click on the veil closes the drawer');
  await page.click('#mobile-menu-btn');
  await page.setViewportSize({ width: 1000, height: 800 });
  await settle(page);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('sidebar').classList.contains('mobile-open'),
    document.getElementById('sb-overlay').classList.contains('open'), document.body.style.overflow]), [false, false, '']);
  assert.deepEqual(await sidebarBox(page), { left: 0, width: 62, margin: 62 });
  await page.context().close();
});
