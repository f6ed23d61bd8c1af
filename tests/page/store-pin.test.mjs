// The PIN pad (buttons, keyboard, timings) and the profile editor.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readStorage } from './harness.mjs';
import { useProbedPage, profile } from './store-fixtures.mjs';

const { openProbed } = useProbedPage();

// Stored hashes of PINs, as profiles already on disk hold them: "1234" and "0000".
const HASH_1234 = 'hwcoy';
const HASH_0000 = 'hvo5c';

function twoProfiles() {
  return {
    'qv-profiles': JSON.stringify([profile('p1', 'Alice', { pin: HASH_1234 }), profile('p2', 'Bruno Carel', { color: '#8B5CF6' })]),
    'qvp-p1-data': '{"soc":[{"ref":"SOC-1","nom":"Alpha"}],"ctr":[],"lit":[],"cons":[]}',
  };
}

async function open(storage) {
  const page = await openProbed({ storage, now: '2025-03-10T09:00:00Z' });
  // From here on, time moves only when a test runs the clock (ten minutes ahead: later than any slow load).
  await page.clock.pauseAt(new Date('2025-03-10T09:10:00Z'));
  return page;
}

const active = (page) => page.evaluate(() => window.__storeProbe.active());
const has = (page, id, cls) => page.evaluate(([i, c]) => document.getElementById(i).classList.contains(c), [id, cls]);
const dots = (page) => page.$$eval('#pin-dots .pin-dot', (els) => els.map((el) => (el.classList.contains('err') ? 'x' : el.classList.contains('on') ? '*' : '.')).join(''));
const text = (page, id) => page.evaluate((i) => document.getElementById(i).textContent, id);

test('a protected profile opens after its PIN: the pad confirms by itself 150 ms after the fourth digit', async () => {
  const page = await open(twoProfiles());
  await page.click('#pf-grid .pf-card[data-pid="p1"]');
  assert.equal(await has(page, 'pin-overlay', 'open'), true);
  assert.deepEqual([await text(page, 'pin-title'), await text(page, 'pin-sub'), await dots(page)], ['Alice', 'Entrez votre code PIN', '....']);
  for (const digit of '123') await page.click(`#pin-keys [data-key="${digit}"]`);
  assert.equal(await dots(page), '***.');
  await page.click('#pin-keys [data-key="⌫"]');
  assert.equal(await dots(page), '**..');
  await page.click('#pin-keys [data-key="3"]');
  await page.click('#pin-keys [data-key="4"]');
  assert.equal(await dots(page), '****');
  await page.clock.runFor(140);
  assert.equal(await active(page), null, 'not before 150 ms');
  await page.clock.runFor(20);
  assert.equal(await active(page), 'p1');
  assert.equal(await has(page, 'pin-overlay', 'open'), false);
  assert.equal(await has(page, 'profile-screen', 'visible'), false);
  assert.equal((await page.evaluate(() => window.__storeProbe.db())).soc[0].nom, 'Alpha');
  assert.equal((await readStorage(page))['qv-last-pf'], 'p1');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a wrong PIN: "PIN incorrect", red dots, digits cleared 600 ms later; a fifth digit meanwhile is ignored', async () => {
  const page = await open(twoProfiles());
  await page.click('#pf-grid .pf-card[data-pid="p1"]');
  await page.keyboard.type('9999');
  await page.clock.runFor(150);
  assert.equal(await text(page, 'pin-err'), 'PIN incorrect');
  assert.equal(await dots(page), 'xxxx');
  await page.keyboard.press('5');
  await page.clock.runFor(400);
  assert.equal(await dots(page), 'xxxx', 'the fifth digit changed nothing');
  await page.clock.runFor(200);
  assert.equal(await dots(page), '....');
  assert.equal(await text(page, 'pin-err'), 'PIN incorrect', 'the error line stays until erase');
  await page.keyboard.press('Backspace');
  assert.equal(await text(page, 'pin-err'), '');
  // Enter confirms only with four digits; Escape closes and forgets.
  await page.keyboard.type('12');
  await page.keyboard.press('Enter');
  assert.equal(await text(page, 'pin-err'), '');
  await page.keyboard.press('Escape');
  assert.equal(await has(page, 'pin-overlay', 'open'), false);
  assert.equal(await has(page, 'profile-screen', 'visible'), true);
  assert.equal(await active(page), null);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('closing the pad within 150 ms of the fourth digit cancels its confirmation; reopening starts afresh', async () => {
  const page = await open(twoProfiles());
  await page.click('#pf-grid .pf-card[data-pid="p1"]');
  await page.keyboard.type('1234');
  await page.click('#pin-x');
  await page.clock.runFor(1000);
  assert.equal(await active(page), null);
  await page.click('#pf-grid .pf-card[data-pid="p1"]');
  assert.deepEqual([await dots(page), await text(page, 'pin-err')], ['....', '']);
  // A wrong PIN, then closing before its 600 ms: the pending clear does not touch the next opening.
  await page.keyboard.type('0000');
  await page.clock.runFor(200);
  await page.keyboard.press('Escape');
  await page.click('#pf-grid .pf-card[data-pid="p1"]');
  await page.keyboard.type('12');
  await page.clock.runFor(800);
  assert.equal(await dots(page), '**..');
  await page.context().close();
});

test('while the pad is open its keys reach no other listener of the page', async () => {
  const page = await open(twoProfiles());
  await page.evaluate(() => {
    window.__seen = [];
    document.addEventListener('keydown', (e) => window.__seen.push(e.key));
  });
  await page.click('#pf-grid .pf-card[data-pid="p1"]');
  await page.keyboard.press('7');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.evaluate(() => window.__seen), []);
  await page.keyboard.press('7');
  assert.deepEqual(await page.evaluate(() => window.__seen), ['7'], 'after closing, keys reach the page again');
  await page.context().close();
});

test('the dashboard stays the page shown when a PIN typed on the keyboard opens the profile', async () => {
  const page = await open(twoProfiles());
  await page.click('#pf-grid .pf-card[data-pid="p1"]');
  await page.keyboard.type('1234');
  await page.clock.runFor(200);
  assert.equal(await active(page), 'p1');
  assert.equal(await page.evaluate(() => document.querySelector('.page.active').id), 'page-dashboard');
  await page.context().close();
});

const editorState = (page) => page.evaluate(() => ({
  open: document.getElementById('pf-modal-bg').classList.contains('open'),
  title: document.getElementById('pf-m-title').textContent,
  name: document.getElementById('pf-m-name').value,
  role: document.getElementById('pf-m-role').value,
  pin: document.getElementById('pf-m-pin').value,
  color: document.querySelector('#pf-m-colors .pf-col.sel')?.dataset.color || null,
  swatches: document.querySelectorAll('#pf-m-colors .pf-col').length,
  buttons: [...document.querySelectorAll('#pf-m-btns button')].filter((b) => !b.hidden).map((b) => b.textContent),
  nameRed: document.getElementById('pf-m-name').classList.contains('pf-invalid'),
  pinRed: document.getElementById('pf-m-pin').classList.contains('pf-invalid'),
  focused: document.activeElement && document.activeElement.id,
  modalBg: document.getElementById('pf-modal-bg').classList.contains('modal-bg'),
}));

test('"Nouveau" opens an empty editor with a colour among the ten and focuses the name 100 ms later', async () => {
  const page = await open(twoProfiles());
  await page.click('#pf-grid .pf-add');
  const state = await editorState(page);
  assert.equal(state.open, true);
  assert.equal(state.title, 'Nouveau profil');
  assert.deepEqual([state.name, state.role, state.pin], ['', '', '']);
  assert.equal(state.swatches, 10);
  assert.ok(['#2E7D52', '#C5963A', '#2E5090', '#8B5CF6', '#DC2626', '#059669', '#D97706', '#7C3AED', '#0891B2', '#BE185D'].includes(state.color));
  assert.deepEqual(state.buttons, ['Annuler', 'Créer']);
  assert.equal(state.modalBg, false);
  assert.notEqual(state.focused, 'pf-m-name');
  await page.clock.runFor(100);
  assert.equal((await editorState(page)).focused, 'pf-m-name');
  await page.context().close();
});

test('editor validation: an empty name or a malformed PIN marks the field red and saves nothing', async () => {
  const page = await open(twoProfiles());
  const before = await readStorage(page);
  await page.click('#pf-grid .pf-add');
  const cases = [
    { name: '   ', pin: '', red: 'nameRed' },
    { name: 'Chloé', pin: '12a4', red: 'pinRed' },
    { name: 'Chloé', pin: '123', red: 'pinRed' },
  ];
  for (const c of cases) {
    await page.fill('#pf-m-name', c.name);
    await page.fill('#pf-m-pin', c.pin);
    await page.click('#pf-m-ok');
    const state = await editorState(page);
    assert.equal(state.open, true, JSON.stringify(c));
    assert.equal(state[c.red], true, JSON.stringify(c));
    assert.deepEqual(await readStorage(page), before, JSON.stringify(c));
  }
  // Reopening clears the red marks.
  await page.click('#pf-m-no');
  await page.click('#pf-grid .pf-add');
  const reopened = await editorState(page);
  assert.deepEqual([reopened.nameRed, reopened.pinRed], [false, false]);
  await page.context().close();
});

test('creating a profile appends it with its PIN\'s hash and the chosen colour; the chooser shows it', async () => {
  const page = await open(twoProfiles());
  await page.click('#pf-grid .pf-add');
  await page.fill('#pf-m-name', '  Chloé Durand  ');
  await page.fill('#pf-m-role', ' Associée ');
  await page.fill('#pf-m-pin', '0000');
  await page.click('#pf-m-colors .pf-col[data-color="#0891B2"]');
  await page.click('#pf-m-ok');
  assert.equal((await editorState(page)).open, false);
  const list = JSON.parse((await readStorage(page))['qv-profiles']);
  assert.equal(list.length, 3);
  assert.match(list[2].id, /^p\d+$/);
  assert.deepEqual({ ...list[2], id: '' }, { id: '', name: 'Chloé Durand', role: 'Associée', color: '#0891B2', pin: HASH_0000 });
  assert.equal(await page.$$eval('#pf-grid .pf-card:not(.pf-add)', (els) => els.length), 3);
  await page.context().close();
});

test('editing keeps, removes or replaces the PIN by what the field holds', async () => {
  const cases = [
    { typed: '', pin: '' },
    { typed: '    ', pin: HASH_1234 },
    { typed: '0000', pin: HASH_0000 },
  ];
  for (const c of cases) {
    const page = await open({ 'qv-profiles': JSON.stringify([profile('p1', 'Alice', { pin: HASH_1234, role: 'Juriste' })]) });
    await page.click('#pf-grid .pf-card[data-pid="p1"]');
    await page.keyboard.type('1234');
    await page.clock.runFor(200);
    await page.click('#sb-pf-btn', { button: 'right' });
    const state = await editorState(page);
    assert.deepEqual([state.title, state.name, state.role, state.pin, state.color, state.buttons],
      ['Modifier le profil', 'Alice', 'Juriste', '', '#2E7D52', ['Supprimer', 'Annuler', 'Enregistrer']]);
    await page.fill('#pf-m-pin', c.typed);
    await page.click('#pf-m-ok');
    const [stored] = JSON.parse((await readStorage(page))['qv-profiles']);
    assert.equal(stored.pin, c.pin, JSON.stringify(c));
    assert.equal(stored.name, 'Alice');
    await page.context().close();
  }
});

const sidebar = (page) => page.evaluate(() => ({
  initials: document.getElementById('sbp-av').textContent,
  color: document.getElementById('sbp-av').style.backgroundColor,
  name: document.getElementById('sbp-name').textContent,
}));

test('the sidebar block shows "?" and "Profil" until a profile opens, then its initials, colour and name at once after an edit', async () => {
  const page = await open({
    'qv-profiles': JSON.stringify([profile('p1', 'Alice', { pin: HASH_1234 }), profile('p2', 'bruno  carel dupont', { color: '#8B5CF6' })]),
  });
  assert.deepEqual(await sidebar(page), { initials: '?', color: '', name: 'Profil' });
  await page.click('#pf-grid .pf-card[data-pid="p2"] .pf-name');
  assert.deepEqual(await sidebar(page), { initials: 'BC', color: 'rgb(139, 92, 246)', name: 'bruno  carel dupont' });
  await page.click('#sb-pf-btn', { button: 'right' });
  await page.fill('#pf-m-name', 'Zoé');
  await page.click('#pf-m-colors .pf-col[data-color="#DC2626"]');
  await page.click('#pf-m-ok');
  assert.deepEqual(await sidebar(page), { initials: 'Z', color: 'rgb(220, 38, 38)', name: 'Zoé' });
  assert.equal(await has(page, 'profile-screen', 'visible'), false, 'an edit from the sidebar does not show the chooser');
  await page.context().close();
});

test('closing the editor within its first 100 ms cancels the pending focus of the name field', async () => {
  const page = await open(twoProfiles());
  await page.click('#pf-grid .pf-add');
  await page.click('#pf-m-no');
  await page.clock.runFor(200);
  assert.notEqual((await editorState(page)).focused, 'pf-m-name');
  await page.context().close();
});
