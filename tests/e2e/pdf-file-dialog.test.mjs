// The file dialog of a PDF drop zone in the real window offers the PDF filter first: in a folder holding other
// files too, the location field completes to the one PDF, and Return attaches it. The dialog is opened with one
// click of the pointer and kept as a screenshot. A click on the zone just after a wheel scroll opens the dialog
// every time: each try is one click, so a click the window lets go fails the test.
// Scripts run in the page through WebKitGTK's remote inspector (webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { waitFor, findWindow, windowGeometry, resizeWindow, screenshot, sleep, visibleWindows, x, COLD_START } from './xvfb.mjs';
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

/** Where the drop zone is in the window now ({top, middle: [x, y]}), and whether it is wholly in view. */
const zonePlace = () => page.evaluate(`(() => {
  const r = document.getElementById('pj-dropzone').getBoundingClientRect();
  return { top: Math.round(r.top), middle: [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)],
    shown: r.top >= 0 && r.bottom <= innerHeight };
})()`);

/** The zone's place once a scroll has come to rest (the same on two reads a moment apart). */
const zoneAtRest = () => waitFor('the page at rest after the wheel', async () => {
  const before = await zonePlace();
  await sleep(250);
  const after = await zonePlace();
  return JSON.stringify(before) === JSON.stringify(after) ? after : null;
}, { display });

/** Scrolls the page back to its top, by script: only the wheel down before the click is under test. */
const toTop = () => page.evaluate(`(() => {
  for (let el = document.getElementById('pj-dropzone'); el; el = el.parentElement) el.scrollTop = 0;
  scrollTo({ top: 0, behavior: 'instant' });
  return true;
})()`);

/** The screen rectangle of the tooltip GTK shows for the page, once one shows. */
const shownTooltip = () => waitFor('the zone\'s tooltip', async () => {
  const ids = (await x(display, 'xdotool', ['search', '--onlyvisible', '--class', '.']).catch(() => '')).split('\n');
  for (const id of ids.filter(Boolean)) {
    const type = await x(display, 'xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).catch(() => '');
    if (/_NET_WM_WINDOW_TYPE_TOOLTIP/.test(type)) return windowGeometry(display, id);
  }
  return null;
}, { display });

const inside = (r, [px, py]) => px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;

// As measured by hand: the wheel brings the zone under the resting pointer, its tooltip ("Place restante pour
// les PDF : …") shows under the pointer, over the middle of the zone's text, and the click aims at that text.
test('a click on the drop zone after a wheel scroll opens the file dialog every time, its tooltip shown or not', async () => {
  const events = Array.from({ length: 6 }, (_, i) => ({ date: `2026-0${1 + i}-10`, type: 'Audience', desc: `Étape ${i + 1}` }));
  const db = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0002', obj: 'Bail', stat: 'Actif', niv: 'Modere', tags: [], events }] };
  await seedDatabase(page, db, "typeof window._openTimeline === 'function'");
  await waitFor('the dispute page', () => page.evaluate(`(window._openTimeline(0),
    document.getElementById('tl-title').textContent.includes('LIT-0002'))`));
  // What the page saw of the pointer, told when a click brings no dialog.
  await page.evaluate(`(() => {
    const seen = window.__zonePointer = [];
    for (const type of ['pointerdown', 'pointerup', 'click', 'cancel', 'change']) {
      addEventListener(type, (e) => {
        const t = e.target;
        seen.push([type, t.id || t.className || t.tagName, Math.round(e.clientX ?? -1), Math.round(e.clientY ?? -1)].join(' '));
        if (seen.length > 30) seen.shift();
      }, true);
    }
    return true;
  })()`);
  // The largest window titled Tarnivo: a tooltip left by the test before may carry the title too.
  const ids = await visibleWindows(display);
  const sizes = await Promise.all(ids.map(async (id) => ({ id, g: await windowGeometry(display, id) })));
  const win = sizes.reduce((a, b) => (b.g.width * b.g.height > a.g.width * a.g.height ? b : a)).id;
  await x(display, 'xdotool', ['windowactivate', '--sync', win]).catch(() => {});
  // The window at its smallest: the dispute's panels above the zone fill more than its height.
  await resizeWindow(display, win, 900, 600);
  await waitFor('the window at its smallest', () => page.evaluate('innerWidth === 900 && innerHeight === 600'), { display });
  const g = await windowGeometry(display, win);
  const onScreen = ([px, py]) => [g.x + px, g.y + py];
  const move = ([px, py]) => x(display, 'xdotool', ['mousemove', '--sync', String(px), String(py)]);

  for (let attempt = 1; attempt <= 6; attempt++) {
    const withTooltip = attempt % 2 === 1;
    await toTop();
    await move(onScreen([Math.round(g.width / 2), Math.round(g.height / 2)]));
    let place = await zoneAtRest();
    assert.ok(!place.shown, 'the zone starts below the view');
    for (let notch = 0; notch < 30 && !place.shown; notch++) {
      await x(display, 'xdotool', ['click', '5']);
      place = await zoneAtRest();
    }
    assert.ok(place.shown, 'the wheel brings the zone into view');
    const middle = onScreen(place.middle);
    if (withTooltip) {
      // The pointer rests near the zone's top edge until its tooltip shows over the zone's middle.
      await move(onScreen([place.middle[0], place.top + 8]));
      assert.ok(inside(await shownTooltip(), middle), 'the tooltip covers the middle of the zone');
    }
    await x(display, 'xdotool', ['mousemove', '--sync', String(middle[0]), String(middle[1]), 'click', '1']);
    const dialog = await findWindow(display, '^Select Files$', { timeout: COLD_START,
      what: `the file dialog after click ${attempt}${withTooltip ? ', its tooltip shown' : ''}` }).catch(async (err) => {
      err.message += `\nthe page saw: ${JSON.stringify(await page.evaluate('window.__zonePointer'))}`;
      throw err;
    });
    await x(display, 'xdotool', ['windowfocus', '--sync', dialog]).catch(() => {});
    await x(display, 'xdotool', ['key', 'Escape']);
    await waitFor('the dialog closed', async () => (await visibleWindows(display, '^Select Files$')).length === 0, { display });
  }
});
