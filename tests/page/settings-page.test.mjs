// The settings page: theme and palette buttons, accent swatches and slider, and the dashboard tile chips.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, readStorage } from './harness.mjs';
import { openRegisters, makeDb } from './registers-fixtures.mjs';
import { rgbOf, hexRgb, hslRgb, assertColour } from './shell-testpage.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

async function openSettings(storage = {}) {
  const page = await openRegisters(browser, makeDb(), {});
  if (Object.keys(storage).length) {
    await page.evaluate((items) => Object.entries(items).forEach(([k, v]) => localStorage.setItem(k, v)), storage);
    await page.reload();
    await page.waitForFunction(() => document.getElementById('list-soc').children.length > 0);
  }
  await page.click('.nav-item[data-page="settings"]');
  await page.waitForFunction(() => document.querySelectorAll('#accent-sw button').length === 8);
  return page;
}

/** What the page shows now: theme, palette colour of the body, visible theme icon, selected swatches. */
function shown(page) {
  return page.evaluate(() => {
    document.body.style.transition = 'none';
    return {
      light: document.body.classList.contains('light'),
      navy: document.documentElement.style.getPropertyValue('--navy'),
      icon: getComputedStyle(document.querySelector('#theme-btn .ic-sun')).display === 'none' ? 'moon' : 'sun',
      selected: [...document.querySelectorAll('#accent-sw button.sel')].map((b) => b.title),
      checks: [...document.querySelectorAll('#accent-sw button')]
        .filter((b) => getComputedStyle(b.querySelector('.sw-check')).display !== 'none').map((b) => b.title),
      hueVal: document.getElementById('hue-val').textContent,
      slider: document.getElementById('hue-slider').value,
    };
  });
}

test('the page shows its sections, the eight swatches in order with their hues, and the current hue', async () => {
  const page = await openSettings({ 'qv-hue': '270' });
  const view = await page.evaluate(() => ({
    title: document.querySelector('#page-settings .ph h2').textContent.trim(),
    headings: [...document.querySelectorAll('#page-settings .set-section h4')].map((h) => h.textContent),
    swatches: [...document.querySelectorAll('#accent-sw button')].map((b) => [b.title, b.dataset.h]),
    keys: [...document.querySelectorAll('.set-key-row')].map((r) => [...r.children].map((c) => c.textContent).join(' | ')),
  }));
  assert.equal(view.title, 'Apparence & Configuration');
  assert.deepEqual(view.headings, ['Thème', "Couleur d'accent", 'Widgets du Dashboard', 'Raccourcis clavier']);
  assert.deepEqual(view.swatches, [['Or (défaut)', '43'], ['Indigo', '230'], ['Émeraude', '160'], ['Rose', '340'],
    ['Cyan', '190'], ['Violet', '270'], ['Corail', '15'], ['Forêt', '145']]);
  assert.deepEqual(view.keys, ['Palette de commandes | Ctrl/⌘ + K', 'Fermer les modales | Echap', 'Aide raccourcis | ?']);
  const s = await shown(page);
  assert.deepEqual([s.selected, s.checks, s.hueVal, s.slider], [['Violet'], ['Violet'], '270°', '270']);
  await page.context().close();
});

test('theme buttons switch theme and palette, store them, and keep the sidebar icon in step', async () => {
  // Each case: stored keys before, the buttons clicked in order, then theme, palette colour, icon and stored keys.
  const cases = [
    [{ 'qv-theme': 'light' }, ['#set-blue'], { light: false, navy: '#08111F', icon: 'moon', theme: 'dark', palette: 'blue' }],
    [{ 'qv-palette': 'grey' }, ['#set-light'], { light: true, navy: '#1a1a1a', icon: 'sun', theme: 'light', palette: 'grey' }],
    [{ 'qv-palette': 'grey' }, ['#set-light', '#set-dark'], { light: false, navy: '#1a1a1a', icon: 'moon', theme: 'dark', palette: 'grey' }],
    [{}, ['#set-grey'], { light: false, navy: '#1a1a1a', icon: 'moon', theme: 'dark', palette: 'grey' }],
    [{ 'qv-palette': 'grey', 'qv-theme': 'light' }, ['#set-blue', '#set-dark'], { light: false, navy: '#08111F', icon: 'moon', theme: 'dark', palette: 'blue' }],
  ];
  for (const [storage, clicks, want] of cases) {
    const what = `${JSON.stringify(storage)} ${clicks.join(' ')}`;
    const page = await openSettings(storage);
    // Each drawing rebinds the buttons: drawing twice must not make one click act twice.
    await page.click('.nav-item[data-page="settings"]');
    for (const sel of clicks) await page.click(sel);
    const s = await shown(page);
    const items = await readStorage(page);
    assert.deepEqual({ light: s.light, navy: s.navy.toUpperCase(), icon: s.icon, theme: items['qv-theme'], palette: items['qv-palette'] },
      { ...want, navy: want.navy.toUpperCase() }, what);
    const bg = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    if (!want.light) assertColour(assert, rgbOf(bg), hexRgb(want.navy), `${what} body`);
    await page.context().close();
  }
});

test('swatches, the slider and the reset button apply, store and mark the hue', async () => {
  const page = await openSettings();
  await page.click('#accent-sw button[title="Indigo"]');
  let s = await shown(page);
  assert.deepEqual([s.selected, s.hueVal], [['Indigo'], '230°']);
  assert.equal((await readStorage(page))['qv-hue'], '230');

  for (const [value, marked] of [[160, ['Émeraude']], [161, []], [43, ['Or (défaut)']]]) {
    await page.$eval('#hue-slider', (el, v) => { el.value = String(v); el.dispatchEvent(new Event('input')); }, value);
    s = await shown(page);
    assert.deepEqual([s.selected, s.checks, s.hueVal], [marked, marked, value + '°'], `slider at ${value}`);
    assert.equal((await readStorage(page))['qv-hue'], String(value));
    const gold = await page.evaluate(() => document.documentElement.style.getPropertyValue('--gold'));
    assert.equal(gold.replace(/\s/g, ''), `hsl(${value},55%,54%)`);
  }

  await page.click('#accent-sw button[title="Rose"]');
  await page.click('#reset-accent');
  s = await shown(page);
  assert.deepEqual([s.selected, s.hueVal, s.slider], [['Or (défaut)'], '43°', '43']);
  assert.equal((await readStorage(page))['qv-hue'], '43');
  const accent = await page.evaluate(() => {
    const probe = document.createElement('button');
    probe.className = 'btn btn-g';
    probe.style.transition = 'none';
    document.getElementById('main').appendChild(probe);
    return getComputedStyle(probe).backgroundColor;
  });
  assertColour(assert, rgbOf(accent), hslRgb(43, 55, 54), 'accent after reset');
  await page.context().close();
});

test('tile chips follow the visible tiles, change them in the dashboard, and survive a reload', async () => {
  const page = await openSettings({ 'qv-kpi-vis': JSON.stringify(['la', 'ca']) });
  const chips = () => page.$$eval('#kpi-cfg .kpi-toggle-chip', (els) => els.map((c) => [c.dataset.kc, c.classList.contains('on')]));
  assert.deepEqual(await chips(), [['ca', true], ['la', true], ['e30', false], ['rt', false], ['soc', false],
    ['crit', false], ['cons', false], ['hon', false]]);
  assert.equal(await page.textContent('#kpi-cfg .kpi-toggle-chip[data-kc="soc"]'), 'Sociétés');

  await page.click('#kpi-cfg [data-kc="soc"]');
  await page.click('#kpi-cfg [data-kc="ca"]');
  assert.deepEqual(JSON.parse((await readStorage(page))['qv-kpi-vis']), ['la', 'soc']);
  assert.deepEqual((await chips()).filter(([, on]) => on).map(([id]) => id), ['la', 'soc']);

  await page.click('.nav-item[data-page="dashboard"]');
  // The dashboard's next drawing shows the chosen tiles.
  await page.waitForFunction(() => [...document.querySelectorAll('#page-dashboard [data-kid]')]
    .map((t) => t.dataset.kid).join() === 'la,soc');

  await page.reload();
  await page.waitForFunction(() => document.getElementById('list-soc').children.length > 0);
  await page.click('.nav-item[data-page="settings"]');
  await page.waitForFunction(() => document.querySelectorAll('#kpi-cfg button').length === 8);
  assert.deepEqual((await chips()).filter(([, on]) => on).map(([id]) => id), ['la', 'soc']);

  for (const id of ['la', 'soc']) await page.click(`#kpi-cfg [data-kc="${id}"]`);
  assert.deepEqual(JSON.parse((await readStorage(page))['qv-kpi-vis']), []);
  await page.context().close();
});
