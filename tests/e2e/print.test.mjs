// Printing in the real window: the executive report's "Imprimer / PDF" button, clicked as a user would,
// opens the desktop's print dialog; the dialog's "Print to File" printer writes the report into a PDF file,
// which holds the report's title and texts and nothing of the page behind the report.
// Positions of the page's buttons are read through WebKitGTK's remote inspector (webkit-remote-console.mjs);
// the clicks and keys go through the X server like a user's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { startDisplay, makeHome, findWindow, windowGeometry, screenshot, waitFor, visibleWindows, x } from './xvfb.mjs';
import { launchInspected } from './webkit-remote-console.mjs';

const run = promisify(execFile);

let display;
let home;
let app;
let page;
let documents;

before(async () => {
  display = await startDisplay();
  home = await makeHome();
  // The file printer writes output.pdf into the user's documents folder (else the working folder).
  documents = path.join(home.dir, 'Documents');
  await mkdir(documents, { recursive: true });
  await writeFile(path.join(home.dir, '.config/user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n');
  ({ app, page } = await launchInspected({ display, home, cwd: home.dir }));
  await waitFor('the page loaded', () => page.evaluate('document.readyState === "complete"'));
});
after(async () => {
  page?.close();
  await app?.stop();
  await display?.stop();
  await home?.remove();
});

/** Clicks the middle of the page element `id` in the real window, through the X server. */
async function clickElement(windowId, id) {
  const middle = await page.evaluate(`(() => { const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
    return r.width > 0 ? [r.x + r.width / 2, r.y + r.height / 2] : null; })()`);
  assert.ok(middle, `${id} is shown`);
  const inside = await windowGeometry(display, windowId);
  await x(display, 'xdotool', ['mousemove', '--sync', String(Math.round(inside.x + middle[0])), String(Math.round(inside.y + middle[1])),
    'click', '1']);
}

/** Resolves once the file exists and its size has stopped changing. */
async function settledFile(file) {
  let last = -1;
  return waitFor(`${file} written`, async () => {
    const { size } = await stat(file);
    const done = size > 0 && size === last;
    last = size;
    return done;
  }, { timeout: 60000, interval: 300 });
}

test('the report prints to a PDF file through the print dialog, alone', async () => {
  const windowId = await findWindow(display);
  await clickElement(windowId, 'btn-rapport');
  await waitFor('the report shown', () => page.evaluate('document.getElementById("rapport-overlay").style.display === "block"'));

  // While the dialog is open the page's script waits in window.print(); nothing is asked of the page then.
  await clickElement(windowId, 'rapport-print');
  const dialog = await findWindow(display, '^Print$', 30000);
  await screenshot(display, 'print-dialog');

  // With no printing service, the dialog's one printer is "Print to File", the first row of the printer list
  // (under the tab bar and the list's head); Print stays greyed until it is chosen, then Return prints.
  const box = await windowGeometry(display, dialog);
  await x(display, 'xdotool', ['mousemove', '--sync', String(box.x + 80), String(box.y + 100), 'click', '1']);
  await screenshot(display, 'print-dialog-file');
  await x(display, 'xdotool', ['key', 'Return']);
  await waitFor('the dialog closed', async () => (await visibleWindows(display, '^Print$')).length === 0, { timeout: 30000 });

  const file = path.join(documents, 'output.pdf');
  await settledFile(file);
  const bytes = await readFile(file);
  assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
  const { stdout: text } = await run('pdftotext', ['-layout', file, '-']);
  assert.match(text, /Rapport exécutif/);
  assert.match(text, /Tarnivo/);
  assert.match(text, /CONFIDENTIEL/);
  assert.match(text, /Litiges prioritaires/);
  assert.match(text, /Aucun litige actif\./);
  // Nothing of the page behind the report: no sidebar, no dashboard, no button row.
  for (const outside of ['Pipeline Litiges', "Vue d'ensemble juridique", 'Fermer', 'Imprimer / PDF']) {
    assert.equal(text.includes(outside), false, `"${outside}" is not printed`);
  }
  const { stdout: info } = await run('pdfinfo', [file]);
  assert.match(info, /Pages:\s+1\b/);

  // The page runs on after the dialog, the report still shown.
  assert.equal(await page.evaluate('document.getElementById("rapport-overlay").style.display'), 'block');
  await screenshot(display, 'print-after');
});
