// The desktop's own dialogs follow the desktop's language, whatever the page's: on a French desktop the
// file dialog that a file input opens is GTK's French one. The French locale is built for the test into the
// throwaway home (localedef, from the `locales` package's sources) and found through LOCPATH, so the
// machine needs no French locale of its own.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { startDisplay, makeHome, findWindow, windowGeometry, screenshot, waitFor, x } from './xvfb.mjs';
import { launchInspected } from './webkit-remote-console.mjs';

let display;
let home;
let started;

before(async () => {
  display = await startDisplay();
  home = await makeHome();
  const locales = path.join(home.dir, 'locale');
  await mkdir(locales);
  await promisify(execFile)('localedef', ['-i', 'fr_FR', '-f', 'UTF-8', path.join(locales, 'fr_FR.UTF-8')]);
  const plainEnv = home.env.bind(home);
  home.env = (on) => ({ ...plainEnv(on), LANG: 'fr_FR.UTF-8', LOCPATH: locales });
  started = await launchInspected({ display, home });
  await waitFor('the page loaded', () => started.page.evaluate('document.readyState === "complete"'), { timeout: 60000 });
});
after(async () => {
  started?.page.close();
  await started?.app.stop();
  await display?.stop();
  await home?.remove();
});

test("on a French desktop the data page's file dialog is GTK's French one", async () => {
  const { page } = started;
  await page.evaluate("document.querySelector('.nav-item[data-page=\"donnees\"]').click(), true");
  await waitFor('the data page', () => page.evaluate("document.getElementById('page-donnees').classList.contains('active')"));
  const [cx, cy] = await page.evaluate(`(() => {
    const zone = document.getElementById('json-dropzone');
    zone.scrollIntoView({ block: 'center', behavior: 'instant' });
    const r = zone.getBoundingClientRect();
    return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
  })()`);
  const inside = await windowGeometry(display, await findWindow(display));
  // The first click may go to the window manager, which gives the window the focus.
  const dialog = await waitFor('the file dialog', async () => {
    await x(display, 'xdotool', ['mousemove', String(inside.x + cx), String(inside.y + cy), 'click', '1']);
    return findWindow(display, '^Sélectionner', 3000).catch(() => null);
  }, { timeout: 30000, interval: 0 });
  await screenshot(display, 'french-desktop-file-dialog');
  // GTK's own words for it; under LANG=C the same dialog is "Select File" (exchange.test.mjs).
  assert.match((await x(display, 'xdotool', ['getwindowname', dialog])).trim(), /^Sélectionner (le fichier|des fichiers)$/);
  await x(display, 'xdotool', ['key', '--window', dialog, 'Escape']);
});
