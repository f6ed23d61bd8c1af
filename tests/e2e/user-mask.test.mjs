// The application keeps its own files private (creation mask 077), but what it starts or makes for the user is
// the user's: the desktop's default handler for a web address and the folder opener run under the mask Tarnivo
// was started with, and a download folder that Tarnivo creates has the user's modes, as the downloads in it
// do. Tarnivo is started under the usual 022 here, so that the user's modes differ from the private ones.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, lstat } from 'node:fs/promises';
import path from 'node:path';
import { waitFor } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow } from './webkit-remote-console.mjs';

const USER_MASK = 0o022;

let display;
let home;
let app;
let page;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow({ umask: USER_MASK }));
});
after(() => stopInspectedWindow({ display, home, app, page }));

const modeOf = async (file) => ((await lstat(file)).mode & 0o7777).toString(8).padStart(4, '0');

/** The mask the default handler (the home's recorder) ran under for `address`, once it has run. */
const handlerMask = (address) => waitFor(`${address} at the default handler`, async () => {
  const lines = (await readFile(home.maskFile, 'utf8').catch(() => '')).split('\n');
  return lines.find((line) => line.slice(5) === address)?.slice(0, 4);
});

/** Every folder and file under `folder` (itself included), with its mode. */
async function modesUnder(folder) {
  const entries = [[folder, await modeOf(folder)]];
  for (const name of await readdir(folder, { recursive: true })) {
    const file = path.join(folder, name);
    entries.push([file, await modeOf(file)]);
  }
  return entries;
}

test("the default handler and the folder opener run under the user's mask; the application's files stay private", async () => {
  // A web address the page opens goes to the desktop's browser, through GIO.
  await page.evaluate("(window.open('https://example.org/dossier-partage', '_blank'), true)");
  assert.equal(await handlerMask('https://example.org/dossier-partage'), '0022');

  // A folder the page opens goes to xdg-open, which hands it to the file manager.
  const folder = path.join(home.dir, 'Dossier partagé');
  await mkdir(folder);
  assert.equal(await page.evaluate(`__HOST_INTERNALS__.invoke('open_in_explorer', { path: ${JSON.stringify(folder)} })`), true);
  assert.equal(await handlerMask(folder), '0022');

  // The host's own files and the web view's storage, written by the web view's own processes, stay private.
  const share = path.join(home.dir, '.local/share');
  const storage = path.join(share, 'tarnivo');
  await waitFor('the web view\'s storage written', async () => (await modesUnder(storage).catch(() => []))
    .some(([, mode]) => mode === '0600'));
  const own = [...await modesUnder(path.join(share, 'com.tarnivo.app')), ...await modesUnder(storage)];
  for (const [file, mode] of own) {
    const isFolder = (await lstat(file)).isDirectory();
    assert.equal(mode, isFolder ? '0700' : '0600', file);
  }
  assert.ok(own.some(([file]) => file.endsWith('instance.lock')), 'the host\'s lock is among them');
});

test('a download folder that Tarnivo creates is the user\'s, like the downloads in it', async () => {
  const downloads = path.join(home.dir, 'Downloads');
  await page.evaluate(`(() => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob(['%PDF-1.4 relevé'], { type: 'application/pdf' }));
    a.download = 'Relevé.pdf';
    document.body.appendChild(a);
    a.click();
    a.remove();
    return true;
  })()`);
  const file = path.join(downloads, 'Relevé.pdf');
  // The download is given the user's mode once it has ended.
  await waitFor(`${file} with mode 0644`, async () => (await modeOf(file).catch(() => null)) === '0644');
  assert.equal(await modeOf(downloads), '0755');
});
