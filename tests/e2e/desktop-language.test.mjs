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
import { startDisplay, makeHome, visibleWindows, screenshot, waitFor, actThenWait, x, COLD_START } from './xvfb.mjs';
import { launchInspected, elementClick, showPage } from './webkit-remote-console.mjs';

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
  await waitFor('the page loaded', () => started.page.evaluate('document.readyState === "complete"'), { timeout: COLD_START, display });
});
after(async () => {
  started?.page.close();
  await started?.app.stop();
  await display?.stop();
  await home?.remove();
});

test("on a French desktop the data page's file dialog is GTK's French one", async () => {
  const { page } = started;
  await showPage(page, 'donnees');
  const dialog = await actThenWait('the file dialog', {
    ...elementClick({ display, page, selector: '#json-dropzone' }),
    effect: async () => (await visibleWindows(display, '^Sélectionner'))[0],
    display,
  });
  await screenshot(display, 'french-desktop-file-dialog');
  // GTK's own words for it; under LANG=C the same dialog is "Select File" (exchange.test.mjs).
  assert.match((await x(display, 'xdotool', ['getwindowname', dialog])).trim(), /^Sélectionner (le fichier|des fichiers)$/);
  await x(display, 'xdotool', ['key', '--window', dialog, 'Escape']);
});
