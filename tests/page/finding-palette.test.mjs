// The command palette, the keyboard shortcuts and the help overlay, driven by real key presses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { settle } from './harness.mjs';
import { useFindingPage, makeDb, calls, hasClass, focusNothing, storageFor } from './finding-fixture.mjs';

const { open } = useFindingPage();

const DB = makeDb({
  lit: [
    { ref: 'LIT-0001', obj: 'Bail Alpha', adv: 'Alpha SA', stat: 'Actif', events: [{ date: '2026-01-01', type: 'Audience', desc: 'x' }] },
    { ref: 'LIT-0002', obj: 'Rupture', adv: 'Beta', stat: 'En appel', events: [] },
  ],
  ctr: [{ ref: 'CTR-0001', titre: 'Distribution', type: 'Distribution', stat: 'En cours' }, { ref: 'CTR-0002', titre: 'Bail <b>gras</b>', type: 'Bail commercial', stat: 'En cours' }],
  soc: [{ ref: 'SOC-1', nom: 'Gamma SAS', forme: 'SAS' }],
});

const titles = (page) => page.$$eval('#cmd-results .cmd-item-title', (els) => els.map((e) => e.textContent));
const selected = (page) => page.$$eval('#cmd-results .cmd-item', (els) => els.findIndex((e) => e.classList.contains('selected')));

async function openPalette(page) {
  await page.keyboard.press('Control+k');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'cmd-input');
}

test('the palette lists pages and records for the typed text, pages first in their fixed order', async () => {
  const page = await open(DB);
  await openPalette(page);
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), true);
  assert.deepEqual(await titles(page), ['Dashboard', 'Societes', 'Contrats', 'Litiges', 'Calendrier', 'Apparence', 'Prescription',
    'Prévisionnel', 'Relations (Graphe)', 'Statistiques', 'Kanban', 'Vue 360']);
  assert.equal(await selected(page), 0);
  const cases = [
    ['prev', []],
    ['prév', ['Prévisionnel']],
    ['lit', ['Litiges', 'Kanban', 'LIT-0001 — Bail Alpha', 'LIT-0002 — Rupture']],
    ['BAIL', ['LIT-0001 — Bail Alpha', 'CTR-0002 — Bail <b>gras</b>']],
    ['gamma', ['Gamma SAS']],
    ['zzz', []],
  ];
  for (const [text, expected] of cases) {
    await page.keyboard.press('Control+a');
    await page.keyboard.type(text);
    assert.deepEqual(await titles(page), expected, text);
  }
  assert.equal(await page.textContent('#cmd-results'), 'Aucun resultat');
  await page.keyboard.press('Enter');
  assert.deepEqual((await calls(page)).goPage, [], 'Enter with no item does nothing');
  await page.keyboard.press('Control+a');
  await page.keyboard.type('bail');
  assert.deepEqual(await page.$$eval('#cmd-results .cmd-item-sub', (els) => els.map((e) => e.textContent)), ['Alpha SA | Actif', 'Bail commercial | En cours']);
  assert.equal(await page.locator('#cmd-results b').count(), 0, 'record text is placed as text');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('arrows move the selection within the list; Enter, a click and the backdrop close the palette', async () => {
  const page = await open(DB);
  await openPalette(page);
  await page.keyboard.press('ArrowUp');
  assert.equal(await selected(page), 0, 'stays on the first');
  for (let i = 0; i < 14; i += 1) await page.keyboard.press('ArrowDown');
  assert.equal(await selected(page), 11, 'stays on the last');
  await page.keyboard.press('Control+a');
  await page.keyboard.type('a');
  assert.equal(await selected(page), 0, 'a drawing selects the first item again');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowUp');
  assert.equal((await titles(page))[await selected(page)], 'Contrats');
  await page.keyboard.press('Enter');
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), false);
  assert.deepEqual((await calls(page)).goPage, ['contrats']);

  // A dispute item opens its page; a contract item its edit form; both found by identity after a re-sort.
  await openPalette(page);
  await page.keyboard.type('rupture');
  await page.evaluate(() => window.__finding.change((d) => d.lit.reverse()));
  await page.keyboard.press('Enter');
  assert.deepEqual((await calls(page)).openTimeline, ['LIT-0002']);
  assert.equal(await page.textContent('#tl-title'), 'Timeline — LIT-0002');
  await openPalette(page);
  await page.keyboard.type('ctr-0002');
  await page.evaluate(() => window.__finding.change((d) => d.ctr.reverse()));
  await page.click('#cmd-results .cmd-item');
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), false);
  assert.equal(await hasClass(page, 'm-ctr', 'open'), true);
  assert.equal(await page.inputValue('#c-titre'), 'Bail <b>gras</b>');
  await page.click('#btn-ctr-cancel');

  await openPalette(page);
  await page.mouse.click(10, 880);
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), false, 'a click on the backdrop closes it');
  await openPalette(page);
  await page.click('#cmd-hint');
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), true, 'a click inside the box does not');
  await page.focus('#cmd-input');
  await page.keyboard.press('Escape');
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), false);
  await openPalette(page);
  assert.equal(await page.inputValue('#cmd-input'), '', 'it opens empty');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('each key of the key map acts once, on a single key without Ctrl, Cmd or Alt', async () => {
  const page = await open(DB);
  const cases = [
    ['1', ['dashboard']], ['2', ['societes']], ['3', ['contrats']], ['4', ['litiges']], ['5', ['consultations']],
    ['6', ['recherche']], ['7', ['calendrier']], ['8', ['stats']], ['9', ['kanban']],
    ['d', ['dashboard']], ['Shift+D', ['dashboard']], ['c', ['contrats']], ['k', ['kanban']], ['a', ['calendrier']], ['s', ['stats']],
    ['0', []], ['x', []], ['Control+d', []], ['Control+l', []], ['Control+n', []], ['Control+1', []], ['Alt+c', []], ['Meta+s', []],
  ];
  for (const [key, pages] of cases) {
    await focusNothing(page);
    await page.evaluate(() => { window.__calls.goPage.length = 0; });
    await page.keyboard.press(key);
    assert.deepEqual((await calls(page)).goPage, pages, key);
  }
  assert.deepEqual((await calls(page)).newButtons, []);
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), false);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('L and N open the new-record forms once; N stays on a register page that has its own form', async () => {
  const page = await open(DB);
  const reset = () => page.evaluate(() => { window.__calls.goPage.length = 0; window.__calls.newButtons.length = 0; });
  const cases = [
    // [page shown, key, pages switched to, buttons pressed, dialog open]
    ['dashboard', 'l', ['litiges'], ['btn-new-lit'], 'm-lit'],
    ['dashboard', 'n', ['contrats'], ['btn-new-ctr'], 'm-ctr'],
    ['litiges', 'n', [], ['btn-new-lit'], 'm-lit'],
    ['contrats', 'N', [], ['btn-new-ctr'], 'm-ctr'],
    ['societes', 'n', [], ['btn-new-soc'], 'm-soc'],
    ['stats', 'n', ['contrats'], ['btn-new-ctr'], 'm-ctr'],
  ];
  for (const [shown, key, pages, buttons, dialog] of cases) {
    await page.evaluate((name) => document.querySelector(`.nav-item[data-page="${name}"]`).click(), shown);
    await page.evaluate(() => document.querySelectorAll('.modal-bg.open').forEach((m) => m.classList.remove('open')));
    await focusNothing(page);
    await reset();
    await page.keyboard.press(key);
    await page.waitForFunction((id) => document.getElementById(id).classList.contains('open'), dialog);
    await settle(page, 250);
    const seen = await calls(page);
    assert.deepEqual([seen.goPage, seen.newButtons], [pages, buttons], `${key} on ${shown}`);
    assert.equal(await page.evaluate(() => document.querySelector('.page.active').id), 'page-' + (pages[0] || shown));
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('while typing in a field only Ctrl+K and Escape act; "?" toggles the help, not the palette', async () => {
  const page = await open(DB);
  await page.click('.nav-item[data-page="contrats"]');
  await page.click('#search-ctr');
  await page.keyboard.type('dLn?1');
  assert.equal(await page.inputValue('#search-ctr'), 'dLn?1');
  assert.deepEqual([(await calls(page)).goPage, (await calls(page)).newButtons], [['contrats'], []]);
  assert.equal(await hasClass(page, 'kb-help-overlay', 'show'), false);

  await page.evaluate(() => window.__finding.popover());
  await page.focus('#search-ctr');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.__finding.popoverOpen()), false, 'Escape in a field closes the popover');
  assert.equal(await page.inputValue('#search-ctr'), 'dLn?1', 'and leaves the text alone');
  await page.keyboard.press('Control+k');
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), true, 'Ctrl+K from a field');
  await page.keyboard.press('Escape');

  await focusNothing(page);
  await page.keyboard.press('?');
  assert.deepEqual([await hasClass(page, 'kb-help-overlay', 'show'), await hasClass(page, 'cmd-overlay', 'show')], [true, false]);
  assert.deepEqual(await page.$$eval('#kb-help-overlay .kb-row', (rows) => rows.map((r) => Array.from(r.children).map((c) => c.textContent.replace(/\s+/g, ' ').trim()).join(' '))), [
    'Aller au Dashboard D', 'Aller aux Contrats C', 'Aller aux Litiges L', 'Aller au Kanban K', 'Aller au Calendrier A',
    'Recherche globale F', 'Nouveau contrat sur la page Contrats N', 'Nouveau litige sur la page Litiges N',
    'Fermer popup / modal Echap', 'Aide raccourcis ?']);
  await page.keyboard.press('?');
  assert.equal(await hasClass(page, 'kb-help-overlay', 'show'), false);
  await page.keyboard.press('?');
  await page.click('#kb-help-close');
  assert.equal(await hasClass(page, 'kb-help-overlay', 'show'), false, 'the close button');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('Escape closes the palette, the popover, the help and the event editor at once, and no record dialog', async () => {
  const page = await open(DB);
  await page.evaluate(() => window._openTimeline(0));
  await page.evaluate(() => window.openEvModal(0, 0));
  await page.evaluate(() => window.__finding.popover());
  await page.evaluate(() => document.getElementById('kb-help-overlay').classList.add('show'));
  await page.evaluate(() => document.getElementById('m-soc').classList.add('open'));
  await page.focus('#evm-desc');
  // The start-up pass closes the editor once at load, through the same operation: count from here.
  await page.evaluate(() => { window.__calls.closeEvModal = 0; });
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.evaluate(() => ({
    editor: document.getElementById('ev-modal-overlay').classList.contains('open'),
    popover: window.__finding.popoverOpen(),
    help: document.getElementById('kb-help-overlay').classList.contains('show'),
    dialog: document.getElementById('m-soc').classList.contains('open'),
    closes: window.__calls.closeEvModal,
  })), { editor: false, popover: false, help: false, dialog: true, closes: 1 });
  await focusNothing(page);
  await page.keyboard.press('Escape');
  assert.equal((await calls(page)).closeEvModal, 1, 'nothing to close: the editor is not closed again');
  assert.equal(await hasClass(page, 'm-soc', 'open'), true);

  // Escape has one handler, the key map's, so it leaves the editor alone while the profile screen is shown.
  await page.evaluate(() => window.openEvModal(0, 0));
  await page.evaluate(() => document.getElementById('profile-screen').classList.add('visible'));
  await page.keyboard.press('Escape');
  assert.equal(await hasClass(page, 'ev-modal-overlay', 'open'), true);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// pfHash of "1234", as a stored profile holds it.
const HASH_1234 = 'hwcoy';

test('no shortcut acts while the profile screen or the PIN pad is shown; a typed PIN changes no page', async () => {
  const profiles = [
    { id: 'p1', name: 'Alice', role: '', color: '#2E7D52', pin: HASH_1234 },
    { id: 'p2', name: 'Bruno', role: '', color: '#2E7D52', pin: '' },
  ];
  const page = await open(null, { storage: { ...storageFor(DB, profiles), 'qv-last-pf': '' }, waitForDashboard: false });
  assert.equal(await hasClass(page, 'profile-screen', 'visible'), true);
  for (const key of ['d', '2', 'Control+k', '?']) await page.keyboard.press(key);
  await page.click('#pf-grid .pf-card[data-pid="p1"]');
  assert.equal(await hasClass(page, 'pin-overlay', 'open'), true);
  for (const key of ['?', 'Control+k', 'f']) await page.keyboard.press(key);
  await page.keyboard.type('1234');
  await page.waitForFunction(() => !document.getElementById('pin-overlay').classList.contains('open'));
  assert.deepEqual((await calls(page)).goPage, []);
  assert.equal(await hasClass(page, 'cmd-overlay', 'show'), false);
  assert.equal(await hasClass(page, 'kb-help-overlay', 'show'), false);
  assert.equal(await page.evaluate(() => document.querySelector('.page.active').id), 'page-dashboard');
  await focusNothing(page);
  await page.keyboard.press('c');
  assert.deepEqual((await calls(page)).goPage, ['contrats'], 'the shortcuts act once the profile is open');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
