import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, readStorage } from './harness.mjs';
import { rgbOf, hexRgb, hslRgb, assertColour } from './shell-testpage.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

/** Colours after load, once the theme transition of the body has ended. */
async function loadedColours(page) {
  await page.waitForFunction(() => document.getAnimations().every((a) => !(a instanceof CSSTransition)));
  return page.evaluate(() => {
    const probe = document.createElement('button');
    probe.className = 'btn btn-g';
    probe.style.transition = 'none';
    document.getElementById('main').appendChild(probe);
    const btn = getComputedStyle(probe);
    const body = getComputedStyle(document.body);
    const sidebar = getComputedStyle(document.getElementById('sidebar'));
    const icons = ['.ic-moon', '.ic-sun'].map((s) => getComputedStyle(document.querySelector('#theme-btn ' + s)).display);
    return { body: body.backgroundColor, text: body.color, accent: btn.backgroundColor, sidebar: sidebar.backgroundColor,
      light: document.body.classList.contains('light'), icons };
  });
}

const DARK_ICONS = ['block', 'none'];
const LIGHT_ICONS = ['none', 'block'];

test('stored theme, palette and hue give the body background and the accent after load', async () => {
  const cases = [
    // [stored, body background, sidebar, accent, light]
    [{}, '#08111F', '#0C1A2E', hslRgb(43, 55, 54), false],
    [{ 'qv-palette': 'blue' }, '#08111F', '#0C1A2E', hslRgb(43, 55, 54), false],
    [{ 'qv-palette': 'grey' }, '#1a1a1a', '#242424', hslRgb(43, 55, 54), false],
    [{ 'qv-palette': 'violet' }, '#1a1a1a', '#242424', hslRgb(43, 55, 54), false],
    [{ 'qv-hue': '230' }, '#08111F', '#0C1A2E', hslRgb(230, 55, 54), false],
    [{ 'qv-hue': '160', 'qv-palette': 'grey' }, '#1a1a1a', '#242424', hslRgb(160, 55, 54), false],
    [{ 'qv-hue': 'pas un nombre' }, '#08111F', '#0C1A2E', hslRgb(43, 55, 54), false],
    [{ 'qv-theme': 'light' }, '#F4F6F9', '#FFFFFF', hexRgb('#9A7B2F'), true],
    [{ 'qv-theme': 'light', 'qv-palette': 'grey', 'qv-hue': '340' }, '#F4F6F9', '#FFFFFF', hexRgb('#9A7B2F'), true],
    [{ 'qv-theme': 'dark', 'qv-hue': '15' }, '#08111F', '#0C1A2E', hslRgb(15, 55, 54), false],
    [{ 'qv-theme': 'sombre' }, '#08111F', '#0C1A2E', hslRgb(43, 55, 54), false],
  ];
  for (const [storage, bg, side, accent, light] of cases) {
    const what = JSON.stringify(storage);
    const page = await openPage(browser, { storage });
    const c = await loadedColours(page);
    assertColour(assert, rgbOf(c.body), hexRgb(bg), `${what} body`);
    assertColour(assert, rgbOf(c.sidebar), hexRgb(side), `${what} sidebar`);
    assertColour(assert, rgbOf(c.accent), accent, `${what} accent`);
    assert.equal(c.light, light, `${what} light`);
    assert.deepEqual(c.icons, light ? LIGHT_ICONS : DARK_ICONS, `${what} theme icon`);
    await page.context().close();
  }
});

test('start-up stores the hue again (43 when absent or unreadable) and the palette at load', async () => {
  const cases = [
    [{}, '43', 'blue'],
    [{ 'qv-hue': 'abc' }, '43', 'blue'],
    [{ 'qv-hue': '270', 'qv-palette': 'grey' }, '270', 'grey'],
  ];
  for (const [storage, hue, palette] of cases) {
    const page = await openPage(browser, { storage });
    const stored = await readStorage(page);
    assert.deepEqual([stored['qv-hue'], stored['qv-palette']], [hue, palette], JSON.stringify(storage));
    assert.equal(stored['qv-theme'], storage['qv-theme']);
    await page.context().close();
  }
});

test('the hue is on the root at script run; palette and theme wait for the window load', async () => {
  const page = await openPage(browser, {
    storage: { 'qv-hue': '190', 'qv-palette': 'grey', 'qv-theme': 'light' },
    initScript: () => {
      document.addEventListener('DOMContentLoaded', () => {
        const root = document.documentElement.style;
        window.__atParse = [root.getPropertyValue('--gold'), root.getPropertyValue('--navy'),
          document.body.classList.contains('light')];
      });
    },
  });
  const [gold, navy, light] = await page.evaluate(() => window.__atParse);
  assertColour(assert, rgbOf(await page.evaluate((g) => {
    const d = document.createElement('div');
    d.style.color = g;
    document.body.appendChild(d);
    return getComputedStyle(d).color;
  }, gold)), hslRgb(190, 55, 54), 'accent at parse');
  assert.deepEqual([navy, light], ['', false]);
  await page.context().close();
});

test('the theme button switches the theme without storing it, and the palette shows again in the dark', async () => {
  const page = await openPage(browser, { storage: { 'qv-palette': 'grey' } });
  assert.equal(await page.getAttribute('#theme-btn', 'title'), 'Changer le thème');
  await page.click('#theme-btn');
  let c = await loadedColours(page);
  assert.equal(c.light, true);
  assert.deepEqual(c.icons, LIGHT_ICONS);
  assertColour(assert, rgbOf(c.body), hexRgb('#F4F6F9'), 'light body');
  await page.click('#theme-btn');
  c = await loadedColours(page);
  assert.equal(c.light, false);
  assert.deepEqual(c.icons, DARK_ICONS);
  assertColour(assert, rgbOf(c.body), hexRgb('#1a1a1a'), 'grey palette back');
  const stored = await readStorage(page);
  assert.equal(stored['qv-theme'], undefined);
  assert.equal(stored['qv-palette'], 'grey');
  await page.context().close();
});

test('the shared classes take their stacking levels and the theme moves over 0.3 s', async () => {
  const page = await openPage(browser);
  const got = await page.evaluate(() => {
    const z = (id) => getComputedStyle(document.getElementById(id)).zIndex;
    const body = getComputedStyle(document.body);
    return { sidebar: z('sidebar'), veil: z('sb-overlay'), hamburger: z('mobile-menu-btn'), toast: z('toast'),
      transition: [body.transitionProperty, body.transitionDuration] };
  });
  assert.deepEqual(got, { sidebar: '100', veil: '900', hamburger: '1100', toast: '9999',
    transition: ['background-color, color', '0.3s, 0.3s'] });
  await page.context().close();
});
