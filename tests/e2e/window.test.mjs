// The real executable under a virtual screen: its one window, its size limits, the page in it, how it ends.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startDisplay, makeHome, launch, exitWithin, visibleWindows, findWindow, windowGeometry, frameGeometry,
  resizeWindow, screenshot, colourCount, closeByWindowManager, waitFor, sleep, childProcesses, x, COLD_START,
} from './xvfb.mjs';

const SCREEN = { width: 1920, height: 1080 };
let display;
let home;

before(async () => {
  display = await startDisplay(SCREEN);
  home = await makeHome();
});
after(async () => {
  await display?.stop();
  await home?.remove();
});

// Resolves with the number of colours once the window shows more than a blank surface (one or two colours).
function pageDrawn(region) {
  return waitFor('the page to be drawn', async () => {
    const count = await colourCount(await screenshot(display, 'window', region));
    return count > 20 ? count : null;
  }, { timeout: COLD_START, interval: 500, display });
}

const webProcessOf = (app) => waitFor('the web process', async () =>
  (await childProcesses(app.child.pid)).find((child) => child.name.startsWith('WebKitWebProces')), { timeout: COLD_START });

test('shows one centred 1400 x 900 window with the page, at least 900 x 600, and ends with 0 on close', async () => {
  const app = launch({ display, home, args: ['--unknown-option', 'ignored.txt'] });
  try {
    const id = await findWindow(display);
    await sleep(300);
    assert.deepEqual(await visibleWindows(display), [id], 'exactly one visible window titled Tarnivo');

    const inside = await windowGeometry(display, id);
    assert.deepEqual([inside.width, inside.height], [1400, 900]);
    // Centred: the frame (title bar included) sits in the middle of the screen, to a few pixels.
    const frame = await frameGeometry(display, id);
    const centre = { x: frame.x + frame.width / 2, y: frame.y + frame.height / 2 };
    assert.ok(Math.abs(centre.x - SCREEN.width / 2) <= 30, `horizontal centre ${centre.x}`);
    assert.ok(Math.abs(centre.y - SCREEN.height / 2) <= 30, `vertical centre ${centre.y}`);

    assert.ok(await pageDrawn(inside) > 20);
    assert.match(await x(display, 'xprop', ['-id', id, '_NET_WM_ICON']), /Icon \(32 x 32\)/, 'the window icon');

    await resizeWindow(display, id, 500, 400);
    const shrunk = await waitFor('the window resized', async () => {
      const now = await windowGeometry(display, id);
      return now.width !== inside.width || now.height !== inside.height ? now : null;
    });
    assert.deepEqual([shrunk.width, shrunk.height], [900, 600], 'the window stops at its minimum size');

    await closeByWindowManager(display);
    const ended = await exitWithin(app, COLD_START);
    assert.deepEqual(ended, { code: 0, signal: null }, app.output.stderr);
  } finally {
    await app.stop();
  }
});

// A second start with the same home: tests/e2e/second-start.test.mjs.

test('without a display it ends with 101 and says why on standard error', async () => {
  const app = launch({ display: null, home });
  const ended = await exitWithin(app, COLD_START);
  assert.deepEqual(ended, { code: 101, signal: null });
  assert.match(app.output.stderr, /^error while running Tarnivo: cannot open display/m);
});

test("when the web view's process dies, it ends with 101 and says why on standard error", async () => {
  const app = launch({ display, home });
  try {
    await pageDrawn(await windowGeometry(display, await findWindow(display)));
    process.kill((await webProcessOf(app)).pid, 'SIGKILL');
    assert.deepEqual(await exitWithin(app, COLD_START), { code: 101, signal: null }, app.output.stderr);
    assert.match(app.output.stderr, /^error while running Tarnivo: the web view's process ended unexpectedly$/m);
  } finally {
    await app.stop();
  }
});

test("when the web view's process dies while starting, it ends with 101 as well", async () => {
  const app = launch({ display, home });
  try {
    process.kill((await webProcessOf(app)).pid, 'SIGKILL');
    assert.deepEqual(await exitWithin(app, COLD_START), { code: 101, signal: null }, app.output.stderr);
    // Depending on the moment, the web view reports the helper's early end itself or the host sees the
    // process end; either way the run fails the same way.
    assert.match(app.output.stderr, /^error while running Tarnivo: \S/m);
  } finally {
    await app.stop();
  }
});
