// A second start with the same home while Tarnivo runs: it brings the running window to the front and ends
// with 0, so that two copies never save over each other's records; nothing written in the running window
// is lost. A copy that was killed leaves nothing that stops the next start, and a data folder that cannot be
// locked does not stop the window either.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import {
  startDisplay, makeHome, launch, exitWithin, visibleWindows, findWindow, frameGeometry, screenshot,
  closeByWindowManager, waitFor, x, COLD_START,
} from './xvfb.mjs';
import { launchInspected } from './webkit-remote-console.mjs';

let display;
let home;

before(async () => {
  display = await startDisplay();
  home = await makeHome();
});
after(async () => {
  await display?.stop();
  await home?.remove();
});

const RECORD = (ref) => ({ ref, obj: `Dossier ${ref}`, adv: 'SCI Les Tilleuls', stat: 'Actif', niv: 'Modere', tags: [], events: [] });
const dataKey = (profile) => `qvp-${profile}-data`;
const mirrorFile = (profile) => path.join(home.dir, '.local/share/com.tarnivo.app/profiles', profile, 'database.json');

/** Starts Tarnivo in the home with its inspector on and waits for the page; resolves with {app, page}. */
async function startWindow() {
  const started = await launchInspected({ display, home });
  await waitFor('the page loaded', () => started.page.evaluate('document.readyState === "complete"'), { timeout: COLD_START, display });
  return started;
}

/** The references of the disputes stored for the profile, read in the page. */
const storedRefs = (page, profile) =>
  page.evaluate(`(JSON.parse(localStorage.getItem(${JSON.stringify(dataKey(profile))}) || '{}').lit || []).map((l) => l.ref)`);

/** Adds a dispute to the profile's stored database, as the page's save does, and waits for the host's mirror. */
async function addRecord(page, profile, ref) {
  await page.evaluate(`(() => {
    const key = ${JSON.stringify(dataKey(profile))};
    const db = JSON.parse(localStorage.getItem(key) || '{"soc":[],"ctr":[],"lit":[],"cons":[]}');
    db.lit = [...(db.lit || []), ${JSON.stringify(RECORD(ref))}];
    localStorage.setItem(key, JSON.stringify(db));
    return true;
  })()`);
  await waitFor(`${ref} in the mirror file`, async () => (await readFile(mirrorFile(profile), 'utf8').catch(() => '')).includes(ref));
}

const activeWindow = async () => (await x(display, 'xdotool', ['getactivewindow'])).trim();

test('a second start brings the running window to the front and ends with 0; nothing written is lost', async () => {
  let first = await startWindow();
  try {
    const profile = await waitFor('the first profile', () => first.page.evaluate('localStorage.getItem("qv-last-pf")'));
    await addRecord(first.page, profile, 'LIT-AVANT');
    const id = await findWindow(display);
    await x(display, 'xdotool', ['windowminimize', '--sync', id]);
    await waitFor('the window minimised', async () => !(await visibleWindows(display)).includes(id), { display });

    const second = launch({ display, home });
    const ended = await exitWithin(second, 20000);
    await second.stop();
    assert.deepEqual(ended, { code: 0, signal: null }, second.output.stderr);
    assert.match(second.output.stderr,
      /^Tarnivo is already running with the data folder \S+com\.tarnivo\.app; its window was brought to the front\.$/m);

    assert.equal(first.app.child.exitCode, null, 'the first copy still runs');
    await waitFor('the first window shown again', async () => (await visibleWindows(display)).includes(id), { display });
    await waitFor('the first window active', async () => (await activeWindow()) === id, { display });
    assert.deepEqual(await visibleWindows(display), [id], 'still one window');
    await screenshot(display, 'second-start-front', await frameGeometry(display, id));

    // The running window goes on saving; after it is closed, a new start finds everything.
    await addRecord(first.page, profile, 'LIT-APRES');
    first.page.close();
    await closeByWindowManager(display);
    assert.deepEqual(await exitWithin(first.app, 10000), { code: 0, signal: null }, first.app.output.stderr);
    first = await startWindow();
    assert.deepEqual(await storedRefs(first.page, profile), ['LIT-AVANT', 'LIT-APRES']);
    assert.deepEqual(JSON.parse(await readFile(mirrorFile(profile), 'utf8')).lit.map((l) => l.ref), ['LIT-AVANT', 'LIT-APRES']);
  } finally {
    first.page.close();
    await first.app.stop();
  }
});

test('after a copy is killed, the next start opens its window and still answers a later start', async () => {
  const killed = launch({ display, home });
  await findWindow(display);
  await killed.stop();  // SIGKILL: no chance to clean up
  await waitFor('no window left', async () => (await visibleWindows(display)).length === 0, { display });

  const next = launch({ display, home });
  try {
    await findWindow(display);
    assert.equal(next.child.exitCode, null, next.output.stderr);
    const later = launch({ display, home });
    assert.deepEqual(await exitWithin(later, 20000), { code: 0, signal: null }, later.output.stderr);
    assert.match(later.output.stderr, /its window was brought to the front\.$/m);
    await closeByWindowManager(display);
    assert.deepEqual(await exitWithin(next, 10000), { code: 0, signal: null }, next.output.stderr);
  } finally {
    await next.stop();
  }
});

test('where the data folder cannot be locked, the window still opens and standard error says why', async () => {
  const blocked = await makeHome();
  await writeFile(path.join(blocked.dir, '.local/share/com.tarnivo.app'), 'not a folder');
  const app = launch({ display, home: blocked });
  try {
    await findWindow(display);
    assert.match(app.output.stderr, /^Tarnivo cannot keep a second copy off its data folder: cannot create \S+com\.tarnivo\.app: /m);
    await closeByWindowManager(display);
    assert.deepEqual(await exitWithin(app, 10000), { code: 0, signal: null }, app.output.stderr);
  } finally {
    await app.stop();
    await blocked.remove();
  }
});
