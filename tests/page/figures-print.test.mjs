// Printing: the report's button and the dispute sheet's two buttons reach window.print (replaced here by a
// recorder), the sheet's print date is written before each print, and the print media rules keep the report
// alone, or the dispute page alone with its header, checked with the page emulating print media.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { ZONES, emptyDb, lit } from './dashboard-fixtures.mjs';
import { stopClock } from './shell-testpage.mjs';
import { buildFiguresTestPage, openFigures } from './figures-testpage.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildFiguresTestPage();
});
after(async () => { await browser.closeAll(); });

function oneDispute() {
  const db = emptyDb();
  db.lit = [lit({ ref: 'LIT-0001', obj: 'Rupture', adv: 'Durand', risque: '1200', niv: 'Critique' })];
  return db;
}

/** The attachment list's controls as the attachments layer draws them, put into the dispute page for the rules. */
function addAttachmentControls(page) {
  return page.evaluate(() => {
    document.getElementById('pj-panel').insertAdjacentHTML('beforeend',
      '<div class="lit-dropzone" id="t-drop">Déposer</div><div class="att-item"><button class="att-open" id="t-open">Ouvrir</button>'
      + '<button class="att-dl" id="t-dl">Télécharger</button><button class="att-del" id="t-del">x</button></div>');
    document.getElementById('ev-form-panel').insertAdjacentHTML('beforeend', '<div class="evm-dropzone" id="t-evm-drop">Déposer</div>');
  });
}

/**
 * Computed style values of elements by selector: {selector: {property: value, rendered}}, `rendered` telling whether
 * the element has a box at all (its own display and its ancestors'); a missing element gives null.
 */
function styles(page, wanted) {
  return page.evaluate((w) => Object.fromEntries(Object.entries(w).map(([sel, props]) => {
    const el = document.querySelector(sel);
    if (!el) return [sel, null];
    const cs = getComputedStyle(el);
    return [sel, { ...Object.fromEntries(props.map((p) => [p, cs.getPropertyValue(p)])), rendered: el.getClientRects().length > 0 }];
  })), wanted);
}

const shownIn = (s) => s.rendered;
const only = ({ rendered, ...values }) => values;

test('the report prints alone: the page behind, the button row and the backgrounds are left out', async () => {
  const page = await openFigures(browser, pageDir, { db: oneDispute(), zone: ZONES[0] });
  // The dispute page is shown behind the report: a print must still hold the report only.
  await page.evaluate(() => window._openTimeline(0));
  await page.waitForFunction(() => document.getElementById('page-timeline').classList.contains('active'));
  await page.evaluate(() => window.__fig.openRapport());
  await page.click('#rapport-print');
  // The desktop names the PDF file after the title the document has when the print starts.
  await page.waitForFunction(() => window.__prints.length > 0);
  assert.deepEqual(await page.evaluate(() => window.__prints), [{ printDate: '', report: true, title: 'Rapport exécutif 2025-03-15' }]);
  assert.equal(await page.evaluate(() => document.title), 'QV – Tarnivo');

  const screen = await styles(page, { '#rapport-overlay': ['position'], '.print-header': ['display'] });
  assert.equal(screen['#rapport-overlay'].position, 'fixed');
  await page.emulateMedia({ media: 'print' });
  const s = await styles(page, {
    '#sidebar': ['display'], '#main': ['display'], '#toast': ['display'], '#page-timeline': ['display'],
    '#rapport-overlay': ['display', 'position', 'background-color', 'overflow-y'],
    '.rapport-actions': ['display'],
    '.rapport-brand': ['color'],
    '.rapport-kpi-card': ['background-color', 'border-top-color', 'break-inside'],
    '.rapport-kpi-val': ['color', 'font-size'],
    '.rapport-table': ['break-inside'],
    '.rapport-table th': ['font-size', 'border-bottom-width', 'color'],
    '.rapport-table td': ['font-size', 'padding-top', 'padding-left', 'border-bottom-width', 'border-bottom-color'],
    '.rapport-h': ['font-size', 'border-bottom-width', 'padding-bottom', 'color'],
    '.rapport-bar-row': ['border-bottom-width', 'margin-bottom'],
    '.rapport-bar-label': ['font-size', 'color'],
    '.rapport-bar-count': ['font-size'],
    '.rapport-bar-track': ['background-color'],
    '#rapport-risk-bars .rapport-bar-fill': ['background-color', 'print-color-adjust'],
    '#rapport-lit-body .badge': ['background-color', 'color'],
  });
  for (const sel of ['#sidebar', '#main', '#toast', '#page-timeline', '.rapport-actions']) {
    assert.equal(shownIn(s[sel]), false, `${sel} is left out of the print`);
  }
  assert.deepEqual(only(s['#rapport-overlay']), { display: 'block', position: 'static', 'background-color': 'rgb(255, 255, 255)', 'overflow-y': 'visible' });
  for (const sel of ['.rapport-brand', '.rapport-kpi-val', '.rapport-table th', '.rapport-h', '.rapport-bar-label', '#rapport-lit-body .badge']) {
    assert.equal(s[sel].color, 'rgb(17, 17, 17)', `${sel} prints near-black`);
  }
  assert.equal(s['.rapport-kpi-card']['background-color'], 'rgba(0, 0, 0, 0)');
  assert.equal(s['#rapport-lit-body .badge']['background-color'], 'rgba(0, 0, 0, 0)');
  assert.equal(s['.rapport-kpi-card']['border-top-color'], 'rgb(221, 221, 221)');
  assert.equal(s['.rapport-kpi-card']['break-inside'], 'avoid');
  assert.equal(s['.rapport-table']['break-inside'], 'avoid');
  assert.equal(s['.rapport-kpi-val']['font-size'], '22.4px');
  assert.deepEqual(only(s['.rapport-table th']), { 'font-size': '10.4px', 'border-bottom-width': '2px', color: 'rgb(17, 17, 17)' });
  assert.deepEqual(only(s['.rapport-table td']), {
    'font-size': '11.2px', 'padding-top': '4px', 'padding-left': '7px', 'border-bottom-width': '1px', 'border-bottom-color': 'rgb(221, 221, 221)',
  });
  assert.equal(s['.rapport-h']['font-size'], '13.6px');
  // 1.5 px, which Chromium draws on whole device pixels at this scale.
  assert.ok(parseFloat(s['.rapport-h']['border-bottom-width']) >= 1);
  assert.equal(s['.rapport-h']['padding-bottom'], '8px');
  assert.deepEqual(only(s['.rapport-bar-row']), { 'border-bottom-width': '1px', 'margin-bottom': '4px' });
  assert.equal(s['.rapport-bar-label']['font-size'], '11.2px');
  assert.equal(s['.rapport-bar-count']['font-size'], '11.2px');
  assert.equal(s['.rapport-bar-track']['background-color'], 'rgb(238, 238, 238)');
  // The fills keep their own colour (Critique's) and print it exactly.
  assert.deepEqual(only(s['#rapport-risk-bars .rapport-bar-fill']), { 'background-color': 'rgb(252, 129, 129)', 'print-color-adjust': 'exact' });
  await page.context().close();
});

test('a print while the report was hidden by another part of the page prints the page, not an empty report', async () => {
  const page = await openFigures(browser, pageDir, { db: oneDispute(), zone: ZONES[0] });
  await page.evaluate(() => window.__fig.openRapport());
  // As the start-up safety pass does: the overlay is hidden without going through closeRapport.
  await page.evaluate(() => { document.getElementById('rapport-overlay').style.display = 'none'; window.dispatchEvent(new Event('beforeprint')); });
  await page.emulateMedia({ media: 'print' });
  const s = await styles(page, { '#main': ['display'], '#rapport-overlay': ['display'] });
  assert.deepEqual([shownIn(s['#main']), shownIn(s['#rapport-overlay'])], [true, false]);
  await page.context().close();
});

for (const zone of ZONES) {
  test(`the dispute sheet's buttons write today's date (${zone.timezone}) and print 120 ms later; each print its own day`, async () => {
    const page = await openFigures(browser, pageDir, { db: oneDispute(), zone });
    await page.evaluate(() => window._openTimeline(0));
    await page.evaluate(() => { window.__pjCalls = []; });
    await stopClock(page);
    const expected = { 'Europe/Paris': ['15 mars 2025', '16 mars 2025'], 'America/New_York': ['20 octobre 2025', '21 octobre 2025'] }[zone.timezone];

    // "Imprimer la fiche" first: the header already carries the date when the dialog opens.
    await page.click('#btn-tl-print');
    await page.clock.runFor(119);
    assert.deepEqual(await page.evaluate(() => window.__prints), []);
    await page.clock.runFor(1);
    assert.deepEqual(await page.evaluate(() => window.__prints), [{ printDate: expected[0], report: false, title: 'Fiche LIT-0001' }]);
    assert.equal(await page.evaluate(() => document.title), 'QV – Tarnivo', 'the page title is back after the print');
    // The sheet lists the open dispute's files as they are at the print.
    assert.deepEqual(await page.evaluate(() => window.__pjCalls), [[0]]);

    // The next day, "Exporter PDF" carries the new day.
    const next = new Date(Date.parse(zone.now) + 24 * 3600 * 1000);
    await page.clock.setSystemTime(next);
    await page.click('#btn-tl-export');
    await page.clock.runFor(120);
    assert.deepEqual((await page.evaluate(() => window.__prints)).map((p) => p.printDate), expected);
    assert.equal(await page.evaluate(() => typeof window.printFiche), 'function');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test('the sheet prints the dispute page alone, with its print header and without drop zones or navigation', async () => {
  const page = await openFigures(browser, pageDir, { db: oneDispute(), zone: ZONES[0] });
  await page.evaluate(() => window._openTimeline(0));
  await page.waitForFunction(() => document.getElementById('page-timeline').classList.contains('active'));
  await addAttachmentControls(page);
  const screen = await styles(page, { '.print-header': ['display'] });
  assert.equal(screen['.print-header'].display, 'none');

  await page.emulateMedia({ media: 'print' });
  const s = await styles(page, {
    '#sidebar': ['display'], '#mobile-menu-btn': ['display'], '#toast': ['display'], '#rapport-overlay': ['display'],
    '#m-lit': ['display'], '#page-dashboard': ['display'],
    '#main': ['display', 'margin-left'], '#page-timeline': ['display'],
    '.print-header': ['display'], '.print-title': ['font-size', 'font-weight'], '.print-sub': ['font-size', 'color'],
    '.print-conf': ['text-align', 'color'],
    '#btn-tl-export': ['display'], '#btn-tl-back': ['display'], '#btn-tl-print': ['display'],
    '#t-drop': ['display'], '#t-evm-drop': ['display'], '#t-del': ['display'], '#t-open': ['display'], '#t-dl': ['display'],
    '#tl-wrap': ['display'], '#checklist-panel': ['display'], '#tl-info': ['display'],
    '.info-card': ['print-color-adjust'],
  });
  for (const sel of ['#sidebar', '#mobile-menu-btn', '#toast', '#rapport-overlay', '#m-lit', '#page-dashboard',
    '#btn-tl-export', '#btn-tl-back', '#t-drop', '#t-evm-drop', '#t-del']) {
    assert.equal(shownIn(s[sel]), false, `${sel} is left out of the sheet`);
  }
  for (const sel of ['#main', '#page-timeline', '#btn-tl-print', '#t-open', '#t-dl', '#tl-wrap', '#checklist-panel', '#tl-info']) {
    assert.equal(shownIn(s[sel]), true, `${sel} prints`);
  }
  assert.equal(s['#main']['margin-left'], '0px');
  assert.equal(s['.print-header'].display, 'flex');
  assert.deepEqual(only(s['.print-title']), { 'font-size': '22.4px', 'font-weight': '800' });
  assert.deepEqual(only(s['.print-sub']), { 'font-size': '12px', color: 'rgb(102, 102, 102)' });
  assert.deepEqual(only(s['.print-conf']), { 'text-align': 'right', color: 'rgb(102, 102, 102)' });
  assert.equal(s['.info-card']['print-color-adjust'], 'exact');
  assert.match((await page.textContent('.print-header')).replace(/\s+/g, ' '), /QV — Tarnivo Fiche litige — imprimee le .*Confidentiel/);
  await page.context().close();
});

test('on paper the sheet fits the page width: whole frieze, notes and history, text in one ink', async () => {
  const db = emptyDb();
  const events = [['2023-02-01', 'Assignation'], ['2023-09-12', 'Audience'], ['2024-05-20', 'Expertise'], ['2025-11-03', 'Jugement']]
    .map(([date, type]) => ({ date, type, desc: `${type} du ${date}`, docs: [] }));
  const notes = Array.from({ length: 12 }, (_, i) => `Ligne ${i + 1} des notes`).join('\n');
  db.lit = [lit({ ref: 'LIT-0001', obj: 'Rupture', adv: 'Durand', risque: '1200', niv: 'Critique', events, notes })];
  // A wide window: the frieze and the tiles are drawn for it, not for the paper.
  const page = await openFigures(browser, pageDir, { db, zone: ZONES[0], viewport: { width: 1900, height: 1000 } });
  await page.evaluate(() => window._openTimeline(0));
  await page.waitForFunction(() => document.querySelectorAll('#tl-wrap .tl-h-node').length === 4);
  const screenWidth = await page.evaluate(() => document.querySelector('#tl-wrap .tl-horiz-inner').offsetWidth);
  assert.ok(screenWidth > 1000, `the frieze on screen is ${screenWidth} px wide`);

  await page.evaluate(() => { window.__undoPaper = window.__fig.layOutSheetForPaper(); });
  await page.emulateMedia({ media: 'print' });
  // A4 between 12 mm margins is laid out about 660 px wide.
  const paper = await page.evaluate(() => {
    const W = 660;
    document.documentElement.style.width = `${W}px`;
    const shown = (el) => el.getClientRects().length > 0;
    const sheet = [...document.querySelectorAll('#page-timeline *')].filter(shown);
    const frieze = document.querySelector('#tl-wrap .tl-paper-frieze');
    const box = frieze.getBoundingClientRect();
    const nodes = [...frieze.querySelectorAll('.tl-h-node')].map((n) => n.getBoundingClientRect());
    const inks = new Set(sheet.filter((el) => [...el.childNodes].some((c) => c.nodeType === 3 && c.textContent.trim()))
      .map((el) => getComputedStyle(el).color));
    const notes = document.querySelector('#page-timeline .notes-print');
    return {
      beyond: sheet.filter((el) => el.getBoundingClientRect().right > W + 0.5).map((el) => el.className || el.id),
      screenFriezeShown: shown(document.querySelector('#tl-wrap .tl-horiz-outer:not(.tl-paper-frieze)')),
      nodesInside: nodes.length === 4 && nodes.every((r) => r.left >= box.left && r.right <= box.right && r.bottom <= box.bottom + 1),
      notes: notes && shown(notes) ? notes.textContent : null,
      notesField: shown(document.getElementById('tl-notes-area')),
      history: getComputedStyle(document.getElementById('tl-hist-list')).maxHeight,
      inks: [...inks].sort(),
    };
  });
  assert.deepEqual(paper, {
    beyond: [], screenFriezeShown: false, nodesInside: true, notes, notesField: false, history: 'none',
    inks: ['rgb(102, 102, 102)', 'rgb(17, 17, 17)'],
  });

  // After the print the page is as it was.
  await page.emulateMedia({ media: 'screen' });
  await page.evaluate(() => window.__undoPaper());
  assert.deepEqual(await page.evaluate(() => [document.querySelectorAll('.tl-paper-frieze, .notes-print').length,
    document.getElementById('tl-notes-area').value]), [0, notes]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
