// The file dialog of a PDF drop zone in the real window offers the PDF filter first: in a folder holding other
// files too, the location field completes to the one PDF, and Return attaches it. The dialog is opened with one
// click of the pointer and kept as a screenshot.
// Scripts run in the page through WebKitGTK's remote inspector (webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { waitFor, findWindow, windowGeometry, screenshot, sleep, visibleWindows, x } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, seedDatabase } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow());
});
after(() => stopInspectedWindow({ display, home, app, page }));

test('the drop zone\'s file dialog offers the PDF filter first', async () => {
  const folder = path.join(home.dir, 'Pieces');
  await mkdir(folder);
  await writeFile(path.join(folder, 'a-notes.txt'), 'notes');
  await writeFile(path.join(folder, 'b-courrier.odt'), 'courrier');
  await writeFile(path.join(folder, 'c-jugement.pdf'), '%PDF-1.4\n%%EOF\n');

  const db = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0001', obj: 'Bail', stat: 'Actif', niv: 'Modere', tags: [], events: [] }] };
  await seedDatabase(page, db, "typeof window._openTimeline === 'function'");
  await waitFor('the dispute page', () => page.evaluate(`(window._openTimeline(0),
    document.getElementById('tl-title').textContent.includes('LIT-0001'))`));

  const win = await findWindow(display);
  await x(display, 'xdotool', ['windowactivate', '--sync', win]).catch(() => {});
  const [cx, cy] = await page.evaluate(`(() => {
    const el = document.getElementById('pj-dropzone');
    el.scrollIntoView({ block: 'center', behavior: 'instant' });
    const r = el.getBoundingClientRect();
    return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
  })()`);
  const g = await windowGeometry(display, win);
  await x(display, 'xdotool', ['mousemove', '--sync', String(g.x + cx), String(g.y + cy), 'click', '1']);
  const dialog = await findWindow(display, '^Select Files$', 60000).catch(async (err) => {
    await screenshot(display, 'pdf-file-dialog-not-shown');
    throw err;
  });
  await screenshot(display, 'pdf-file-dialog');

  // The location field completes the folder's path to the files the chosen filter shows: the PDF alone.
  await x(display, 'xdotool', ['windowfocus', '--sync', dialog]);
  await x(display, 'xdotool', ['key', 'ctrl+l']);
  await x(display, 'xdotool', ['type', '--delay', '10', `${folder}/`]);
  await sleep(1500);
  await screenshot(display, 'pdf-file-dialog-completed');
  await x(display, 'xdotool', ['windowfocus', '--sync', dialog]);
  await x(display, 'xdotool', ['key', 'Return']);
  const attached = await waitFor('the PDF attached', () => page.evaluate(
    "document.querySelector('#pj-list .lit-attach-name')?.textContent"), { timeout: 15000 }).catch(async (err) => {
    await screenshot(display, 'pdf-file-dialog-nothing-chosen');
    throw err;
  });
  assert.equal(attached, 'c-jugement.pdf');
  await waitFor('the dialog closed', async () => (await visibleWindows(display, '^Select Files$')).length === 0);
});
