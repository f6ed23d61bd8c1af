// The page shell in the real window: the dashboard frame with its sidebar, drawn in the default palette.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { startDisplay, makeHome, launch, findWindow, windowGeometry, screenshot, waitFor } from './xvfb.mjs';

const run = promisify(execFile);
let display;
let home;

before(async () => {
  display = await startDisplay({ width: 1920, height: 1080 });
  home = await makeHome();
});
after(async () => {
  await display?.stop();
  await home?.remove();
});

const SIDEBAR = [0x0C, 0x1A, 0x2E]; // --navy2 of the default dark palette
const CONTENT = [0x08, 0x11, 0x1F]; // --navy of the default dark palette

/** Share of the pixels of a region of a picture within 3 per channel of a colour. */
async function shareOf(file, region, colour) {
  const { stdout } = await run('convert', [file, '-crop', `${region.width}x${region.height}+${region.x}+${region.y}`,
    '+repage', '-format', '%c', 'histogram:info:-'], { maxBuffer: 64 * 1024 * 1024 });
  let total = 0;
  let matching = 0;
  for (const line of stdout.split('\n')) {
    const m = /^\s*(\d+):\s*\(\s*([\d.]+),\s*([\d.]+),\s*([\d.]+)/.exec(line);
    if (!m) continue;
    const count = Number(m[1]);
    total += count;
    if ([m[2], m[3], m[4]].every((v, i) => Math.abs(Number(v) - colour[i]) <= 3)) matching += count;
  }
  return total ? matching / total : 0;
}

test('the window shows the dashboard frame: a 240-px sidebar beside the content area', async () => {
  const app = launch({ display, home });
  try {
    const id = await findWindow(display);
    const inside = await windowGeometry(display, id);
    const column = { x: 0, y: 0, width: 236, height: inside.height };
    // Just right of the sidebar lies the content area's inner margin, in the page background.
    const margin = { x: 244, y: 0, width: 20, height: inside.height };
    let last = null;
    await waitFor('the frame in the palette colours', async () => {
      const shot = await screenshot(display, 'shell-frame', inside);
      last = { sidebar: await shareOf(shot, column, SIDEBAR), margin: await shareOf(shot, margin, CONTENT),
        sidebarAsContent: await shareOf(shot, column, CONTENT) };
      return last.sidebar > 0.6 && last.margin > 0.8 && last.sidebarAsContent < 0.2;
    }, { timeout: 30000, interval: 500 }).catch((err) => {
      throw new Error(`${err.message}: ${JSON.stringify(last)}`);
    });
  } finally {
    await app.stop();
  }
});
