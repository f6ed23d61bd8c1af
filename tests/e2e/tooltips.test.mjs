// GTK's tooltips over the real window's page, on a desktop without a compositor (Xvfb with openbox): a tooltip
// that goes while the page waits in one of its dialogs leaves no picture of itself behind. The tooltip is a
// window of its own; where it was, the screen shows only what the window below draws again, and the page's
// own drawing is held while it waits for the answer.
// Scripts run in the page through WebKitGTK's remote inspector (webkit-remote-console.mjs); the pointer and the
// keys go through the X server. The screenshots are kept to be looked at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, findWindow, windowGeometry, screenshot, visibleWindows, sleep, x } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, seedDatabase, showPage } from './webkit-remote-console.mjs';
import { pixels, luminance } from './pixels.mjs';

let display;
let home;
let app;
let page;
let win;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow());
  win = await findWindow(display);
  const db = { soc: [{ ref: 'SOC-1', nom: 'Alpha SAS', forme: 'SAS', pays: 'France', stat: 'Active', tags: [] }],
    ctr: [], cons: [], lit: [] };
  // The dark theme, chosen here: the page under the tooltip is dark, a box left where it was is light.
  await seedDatabase(page, db, "typeof window._editSoc === 'function'", { entries: { 'qv-theme': 'dark' } });
});
after(() => stopInspectedWindow({ display, home, app, page }));

const isTooltip = async (id) => /_NET_WM_WINDOW_TYPE_TOOLTIP/.test(
  await x(display, 'xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).catch(() => ''));

/** The ids of the tooltip windows shown now. */
async function shownTooltips() {
  const ids = (await x(display, 'xdotool', ['search', '--onlyvisible', '--class', '.']).catch(() => '')).split('\n');
  const found = [];
  for (const id of ids.filter(Boolean)) if (await isTooltip(id)) found.push(id);
  return found;
}

/** The pixels of a screen region once they are still (two screenshots in a row alike); the last one is kept. */
async function stillPixels(name, region) {
  let last = null;
  return waitFor(`the screen still for ${name}`, async () => {
    const file = await screenshot(display, name, region);
    const now = (await pixels(file, { x: 0, y: 0, width: region.width, height: region.height })).map((p) => p.rgb);
    const still = last !== null && JSON.stringify(last) === JSON.stringify(now);
    last = now;
    await sleep(150);
    return still ? now : null;
  }, { display, interval: 200 });
}

const lightPixels = (rgbs) => rgbs.filter((rgb) => luminance(rgb) > 0.8).length;

test('a tooltip that goes while the page waits in a confirmation leaves no box over the page', async () => {
  await showPage(page, 'societes');
  const pencil = '#list-soc [data-act="edit-soc"]';
  const at = await waitFor('the companies list', () => page.evaluate(`(() => {
    const r = document.querySelector(${JSON.stringify(pencil)})?.getBoundingClientRect();
    return r && r.width > 0 ? [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)] : null;
  })()`), { display });
  const g = await windowGeometry(display, win);
  const button = [g.x + at[0], g.y + at[1]];

  // The pointer rests on a row's pencil until its tooltip ("Modifier") shows.
  await x(display, 'xdotool', ['mousemove', '--sync', String(button[0] - 1), String(button[1])]);
  await x(display, 'xdotool', ['mousemove', '--sync', String(button[0]), String(button[1])]);
  const [tooltipId] = await waitFor('the pencil\'s tooltip', async () => {
    const shown = await shownTooltips();
    return shown.length ? shown : null;
  }, { display });
  const tooltip = await windowGeometry(display, tooltipId);
  const shown = await stillPixels('tooltip-shown', tooltip);
  assert.ok(lightPixels(shown) > 0, 'the tooltip shows light text or a light box');

  // The page asks a confirmation, as a row's bin does, and waits for the answer; its evaluation ends only then.
  const asked = page.evaluate("new Promise((resolve) => setTimeout(() => resolve(confirm('Supprimer ?')), 0))");
  const dialog = await waitFor('the confirmation', async () => {
    for (const id of await visibleWindows(display)) if (id !== win && !(await isTooltip(id))) return id;
    return null;
  }, { display });
  // The pointer goes to the confirmation to answer it: the tooltip goes while the page waits.
  const d = await windowGeometry(display, dialog);
  await x(display, 'xdotool', ['mousemove', '--sync', String(d.x + Math.round(d.width / 2)), String(d.y + 10)]);
  await waitFor('the tooltip gone', async () => (await shownTooltips()).length === 0, { display });
  const left = await stillPixels('tooltip-gone-confirmation-open', tooltip);
  await screenshot(display, 'tooltip-gone-window', g);

  await waitFor('the confirmation focused', async () => (await x(display, 'xdotool', ['getactivewindow'])).trim() === dialog, { display });
  await x(display, 'xdotool', ['key', 'Escape']);
  assert.equal(await asked, false, 'the confirmation was refused');

  assert.equal(lightPixels(left), 0,
    `${lightPixels(left)} of the ${left.length} pixels where the tooltip was are still light after it went`);
});
