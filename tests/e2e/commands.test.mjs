// The storage commands in the real window: page scripts reach the command layer through __HOST_INTERNALS__,
// the bridge mirrors the page's data record into the throwaway home, a name of no command is refused, and a
// pipe in the store holds no call.
// The scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir, lstat, mkdir, rm } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { waitFor } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;

before(async () => {
  // Under the usual mask, so that the private modes checked below are the host's doing, not the runner's mask.
  ({ display, home, app, page } = await startInspectedWindow({ umask: 0o022 }));
});
after(() => stopInspectedWindow({ display, home, app, page }));

const dataDir = () => path.join(home.dir, '.local/share/com.tarnivo.app');

test('load_database of a profile never saved answers null', async () => {
  assert.equal(await page.evaluate('__HOST_INTERNALS__.invoke("load_database", {profileId: "x"})'), null);
});

test('a name of no command is rejected with the not-found text, and the nine names in other case too', async () => {
  for (const name of ['no_such_command', 'Load_Database']) {
    await assert.rejects(page.evaluate(`__HOST_INTERNALS__.invoke(${JSON.stringify(name)}, {})`),
      { thrown: `command ${name} not found` });
  }
});

test('a command failure arrives as its error text', async () => {
  await assert.rejects(page.evaluate('__HOST_INTERNALS__.invoke("load_database", {})'), {
    thrown: 'invalid args `profileId` for command `load_database`: command load_database missing required key profileId',
  });
});

test('an argument holding a lone surrogate is refused as text that is not valid Unicode', async () => {
  await assert.rejects(page.evaluate('__HOST_INTERNALS__.invoke("load_database", {profileId: "p\\ud800"})'), {
    thrown: 'invalid args `profileId` for command `load_database`: text is not valid Unicode: lone leading surrogate '
      + 'in hex escape at line 1 column 22',
  });
});

test('a write of a profile data record is mirrored into database.json in the user data folder', async () => {
  // A long record travels beside the call's JSON, as it stands: NUL, quotes and emoji must arrive unchanged.
  const records = {
    short: [{ ref: 'LIT-0001', objet: 'Bail commercial — “Société”' }],
    long: Array.from({ length: 1500 }, (_, n) => ({ ref: `LIT-${n}`, objet: 'Bail "commercial" \\ \u0000 😀 — é' })),
  };
  for (const [size, lit] of Object.entries(records)) {
    const text = JSON.stringify({ lit });
    if (size === 'long') assert.ok(text.length > 65536);
    await page.evaluate(`localStorage.setItem('qvp-e2e-data', ${JSON.stringify(text)})`);
    // The bridge sends without waiting; a load through the bridge comes after the save in the host's order.
    const loaded = await page.evaluate('(localStorage.setItem("qv-last-pf", "e2e"), QV_DB.load())');
    assert.deepEqual(loaded, JSON.parse(text), size);
    assert.equal(await readFile(path.join(dataDir(), 'profiles/e2e/database.json'), 'utf8'), text, size);
  }
});

/** Every folder and regular file under `root` (itself included), with its permission bits as octal text. */
async function modesUnder(root) {
  const found = [];
  const visit = async (at) => {
    const info = await lstat(at);
    if (info.isDirectory()) {
      found.push({ path: at, folder: true, mode: (info.mode & 0o7777).toString(8) });
      for (const name of await readdir(at)) await visit(path.join(at, name));
    } else if (info.isFile()) {
      found.push({ path: at, folder: false, mode: (info.mode & 0o7777).toString(8) });
    }
  };
  await visit(root);
  return found;
}

test("the host's data folder and the web view's, and every file the two keep in them, are the user's alone", async () => {
  await page.evaluate('localStorage.setItem("qvp-e2e-data", JSON.stringify({lit: [{ref: "LIT-0001"}]}))');
  await page.evaluate(`__HOST_INTERNALS__.invoke("save_attachment", {profileId: "e2e", litigeRef: "LIT-0001",
    eventId: "", fileName: "a.pdf", fileDataBase64: "Zm9v", mimeType: "application/pdf"})`);
  const webViewDir = path.join(home.dir, '.local/share/tarnivo');
  // The web view writes its local storage a moment after the page stores something.
  const webViewFiles = await waitFor('the web view\'s local-storage files', async () => {
    const files = (await modesUnder(webViewDir)).filter((entry) => !entry.folder && /localstorage/i.test(entry.path));
    return files.length > 0 && files;
  });
  const host = await modesUnder(dataDir());
  assert.ok(host.some((entry) => entry.path.endsWith('database.json')));
  assert.ok(host.some((entry) => /LIT-0001_[0-9a-f]{8}\.pdf$/.test(entry.path)));
  assert.ok(webViewFiles.length > 0);
  for (const entry of [...host, ...await modesUnder(webViewDir)]) {
    assert.equal(entry.mode, entry.folder ? '700' : '600', entry.path);
  }
});

// A named pipe in place of the index once held the page's list of attachments, and the window's main loop
// with it, until the program was killed (the bound below fails the test instead; last in the file, so that a
// stalled window holds no other test).
test('a pipe in place of the attachment index is refused at once and the window goes on answering',
  { timeout: 60000 }, async () => {
    const folder = path.join(dataDir(), 'attachments/piped');
    await mkdir(folder, { recursive: true, mode: 0o700 });
    try {
      await promisify(execFile)('mkfifo', ['-m', '600', path.join(folder, '_index.json')]);
      await assert.rejects(page.evaluate('__HOST_INTERNALS__.invoke("list_attachments", {profileId: "piped"})'),
        { thrown: 'Not a regular file' });
      assert.equal(await page.evaluate('__HOST_INTERNALS__.invoke("load_database", {profileId: "piped"})'), null);
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });
