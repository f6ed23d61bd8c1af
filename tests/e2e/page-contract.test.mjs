// What a page finds in Tarnivo's web view: the host-call object, the answers and refusals of calls, the
// served assets, links and new windows handed to the desktop, and blocking dialogs. A probe program runs
// the real web-view layer around a probe page (host/tests/platform) whose script reports what it saw.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import {
  BUILD_DIR, startDisplay, makeHome, launch, findWindow, visibleWindows, waitFor, sleep, x, closeByWindowManager,
  exitWithin, COLD_START,
} from './xvfb.mjs';

const PROBE = path.join(BUILD_DIR, 'host/tests/platform/tarnivo-contract-probe');
let display;
let home;
let app;

function reports() {
  return app.output.stdout.split('\n').filter((line) => line.startsWith('REPORT ')).map((line) => JSON.parse(line.slice(7)));
}
const reportOf = (stage) => waitFor(`the probe's ${stage} report`, async () => {
  const all = reports();
  const failed = all.find((r) => r.stage === 'error');
  if (failed) throw new Error(`probe page failed: ${failed.data}`);
  return all.find((r) => r.stage === stage);
}, { timeout: 60000 });

before(async () => {
  display = await startDisplay();
  home = await makeHome();
  app = launch({ display, home, executable: PROBE });
});
after(async () => {
  await app?.stop();
  await display?.stop();
  await home?.remove();
});

test('invoke answers in order with parsed JSON, and refuses with the bare error text', async () => {
  const { data: r, arrivals } = await reportOf('calls');
  const cases = [
    ['defined before the first page script', r.early, true],
    ['no __HOST__ object', r.hostGlobal, 'undefined'],
    ['not writable, not configurable', r.descriptor, { writable: false, configurable: false }],
    ['survives an assignment', r.kept, true],
    ['window title', r.title, { value: 'Tarnivo' }],
    ['file access refused', r.fileWrite,
      { error: 'command fs:write_file not allowed by the permission list', type: 'string' }],
    ['file dialog refused', r.saveDialog, { error: 'command dialog:save not allowed by the permission list', type: 'string' }],
    ['unknown name', r.unknown, { error: 'command no_such_command not found', type: 'string' }],
    ['arguments arrive as sent', r.echo, { value: { text: 'é "quoted"\n</script>', list: [1, 2.5, null, true] } }],
    ['arguments default to an empty object', r.echoDefault, { value: {} }],
    ['a raw byte payload', r.bytes, { value: [0, 1, 255] }],
    ['a command failure', r.failure, { error: 'failed: "quoted" reason', type: 'string' }],
    ['answers of every JSON kind', r.answers.map((a) => a.value), [true, null, 42, 'text', [1, 'a'], { k: { n: 1 } }]],
    ['calls in flight settle in sending order', r.settledOrder, Array.from({ length: 20 }, (_, n) => n)],
    ['calls reach the host in sending order', arrivals, Array.from({ length: 20 }, (_, n) => n)],
    ['a message posted on the channel itself', r.malformed, "refused: not a call of the application's page"],
    ['a call posted with a token of its own', r.guessedToken, "refused: not a call of the application's page"],
    ['a long text travels beside the JSON, unchanged', r.longTextSplit, { json: { n: 1 }, raw: { text: true } }],
    ['a short text stays in the JSON', r.shortTextSplit.raw, {}],
    ['a long text with a lone surrogate stays in the JSON', r.loneSurrogateSplit, { jsonHoldsIt: true, raw: {} }],
    ['framework commands keep their arguments in the JSON', r.framework,
      { error: 'command fs:write_file not allowed by the permission list', type: 'string' }],
    ['the opener refuses a file address', r.refusedAddress,
      { error: 'not allowed to open file:///etc/passwd: only web, mail and telephone addresses are opened', type: 'string' }],
    ['the bridge script is served as JavaScript', r.bridge, { type: 'text/javascript', loaded: true, sameText: true }],
    ['an unknown path receives the page', r.missing, { type: 'text/html', isPage: true }],
    ['the page comes from the application origin', r.origin, 'tarnivo://localhost'],
  ];
  for (const [what, actual, expected] of cases) assert.deepEqual(actual, expected, what);
});

test("a frame's script that posts on the host's channel itself is refused, and nothing runs", async () => {
  const { data } = await reportOf('frames');
  const refused = "refused: not a call of the application's page";
  // Without a token, with a token of its own, and with the call where the token goes.
  const expected = Array(3).fill(refused);
  assert.deepEqual(data, { sandboxed: expected, data: expected, blob: expected });
  assert.equal(reports().some((r) => r.stage === 'hostile'), false, 'no call of a frame ran');
});

test('web and mail links and window.open go to the default handler, never to a second window', async () => {
  const { data } = await reportOf('windows');
  assert.deepEqual(data, { openedIsNull: true, blobIsNull: true });
  const expected = ['https://example.org/from-link', 'https://example.org/from-window-open', 'mailto:juriste@example.fr'];
  const openedAddresses = async () => (await readFile(home.openedFile, 'utf8')).split('\n').filter(Boolean).sort();
  await waitFor('three addresses at the default handler', async () => (await openedAddresses()).length >= 3);
  await sleep(1000);  // the file and ftp links, and the blob window, must not follow late
  assert.deepEqual(await openedAddresses(), expected);
  // The probe's confirm, asked next, may already show: a dialog of this window, not a second window.
  const windows = await visibleWindows(display);
  const types = await Promise.all(windows.map((id) => x(display, 'xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'])));
  assert.equal(types.filter((type) => !type.includes('_NET_WM_WINDOW_TYPE_DIALOG')).length, 1, 'still one window');
});

test("the web view's confirm blocks the script until it is answered", async () => {
  await reportOf('windows');
  const id = await findWindow(display);
  // Once the dialog shows, the script has asked: it waits there at least as long as the dialog is left alone.
  await waitFor('the confirm dialog', async () => {
    const types = await Promise.all((await visibleWindows(display)).map((w) => x(display, 'xprop', ['-id', w, '_NET_WM_WINDOW_TYPE'])));
    return types.some((type) => type.includes('_NET_WM_WINDOW_TYPE_DIALOG'));
  }, { timeout: COLD_START, display });
  await sleep(1500);
  assert.equal(reports().some((r) => r.stage === 'confirm'), false, 'the script waits at confirm');
  await x(display, 'xdotool', ['windowfocus', '--sync', id]);
  await x(display, 'xdotool', ['key', 'Return']);
  const { data } = await reportOf('confirm');
  assert.equal(data.answer, true);
  assert.ok(data.waited >= 1000, `waited ${data.waited} ms`);

  await closeByWindowManager(display);
  assert.deepEqual(await exitWithin(app, COLD_START), { code: 0, signal: null });
});
