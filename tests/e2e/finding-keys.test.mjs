// The keyboard shortcuts in the real window: keys typed on the X keyboard reach the page's key map through
// WebKitGTK (nothing of the window or its toolkit takes them first). The page is read through WebKitGTK's
// own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { findWindow, windowGeometry, screenshot, waitFor, x, sleep } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;
let windowId;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow());
  windowId = await findWindow(display);
  await waitFor('the active profile', () => page.evaluate("document.readyState === 'complete' && document.getElementById('sbp-name').textContent !== 'Profil'"), { timeout: 60000 });
});
after(() => stopInspectedWindow({ display, home, app, page }));

const key = (...names) => x(display, 'xdotool', ['key', ...names]);

/** A screenshot for people to look at; a pointer move first makes the web view repaint under Xvfb. */
async function shot(name, inside) {
  await x(display, 'xdotool', ['mousemove', '--sync', String(inside.x + 700), String(inside.y + 860)]);
  await sleep(500);
  await screenshot(display, name, inside);
}

test('F, Ctrl+K, Escape and "?" typed on the keyboard act in the real window', async () => {
  const inside = await windowGeometry(display, windowId);
  await x(display, 'xdotool', ['windowfocus', '--sync', windowId]);
  // A click on the page heading gives the web view the keyboard.
  await x(display, 'xdotool', ['mousemove', '--sync', String(inside.x + 300), String(inside.y + 40), 'click', '1']);

  await key('f');
  await waitFor('the search page with the caret in its field', () => page.evaluate(
    "document.querySelector('.page.active').id === 'page-recherche' && document.activeElement.id === 'search-global'"));
  await x(display, 'xdotool', ['type', '--delay', '30', 'ab']);
  await waitFor('the typed letters', () => page.evaluate("document.getElementById('search-global').value === 'ab'"));

  await key('ctrl+k');
  await waitFor('the palette', () => page.evaluate("document.getElementById('cmd-overlay').classList.contains('show') && document.activeElement.id === 'cmd-input'"));
  await shot('finding-palette', inside);
  await key('Escape');
  await waitFor('the palette closed', () => page.evaluate("!document.getElementById('cmd-overlay').classList.contains('show')"));

  await page.evaluate('document.activeElement.blur()');
  await key('question');
  await waitFor('the keyboard help', () => page.evaluate("document.getElementById('kb-help-overlay').classList.contains('show')"));
  await shot('finding-help', inside);
  await key('Escape');
  await waitFor('the help closed', () => page.evaluate("!document.getElementById('kb-help-overlay').classList.contains('show')"));
  await key('2');
  await waitFor('the companies page', () => page.evaluate("document.querySelector('.page.active').id === 'page-societes'"));
  assert.equal(await page.evaluate("document.getElementById('search-global').value"), 'ab', 'Escape outside the field leaves it');
});
