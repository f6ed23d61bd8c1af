// What a start does to the folders under the user's data home: it removes the temporary files that a killed
// copy left in the store's own folders and makes its two data folders private, and it changes nothing through
// a symbolic link. A start without a display does both before it ends with 101, so no screen is needed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, mkdir, mkdtemp, readdir, rm, stat, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeHome, launch, exitWithin } from './xvfb.mjs';

const modeOf = async (folder) => (await stat(folder)).mode & 0o777;

/** Makes the folder with the mode given, whatever this process's mask. */
async function folderWithMode(folder, mode) {
  await mkdir(folder, { recursive: true });
  await chmod(folder, mode);
}

/** Starts Tarnivo without a display in the home and waits for it to end as it must. */
async function startWithoutDisplay(home) {
  const app = launch({ display: null, home });
  try {
    assert.deepEqual(await exitWithin(app, 60000), { code: 101, signal: null }, app.output.stderr);
    assert.match(app.output.stderr, /^error while running Tarnivo: cannot open display/m);
  } finally {
    await app.stop();
  }
}

// Measured before: with `profiles` and `attachments` links to folders elsewhere, a start removed files there
// named like temporary files, and with the web view's folder a link it narrowed the folder it pointed to.
for (const linked of ['profiles', 'attachments']) {
  test(`a start follows no link: \`${linked}\` and the web view's folder as links to folders elsewhere`, async () => {
    const home = await makeHome();
    const elsewhere = await mkdtemp(path.join(tmpdir(), 'tarnivo-elsewhere-'));
    try {
      const share = path.join(home.dir, '.local/share');
      const data = path.join(share, 'com.tarnivo.app');
      await folderWithMode(data, 0o755);  // as an earlier build left it

      const outsideFiles = [path.join(elsewhere, 'store/p1/.notes.tmp-0123abcd'),
        path.join(elsewhere, 'store/p2/.report.tmp-89abcdef')];
      for (const file of outsideFiles) {
        await mkdir(path.dirname(file), { recursive: true });
        await writeFile(file, "the user's own");
      }
      await symlink(path.join(elsewhere, 'store'), path.join(data, linked));
      // The other store folder is the store's own: what a killed copy left there goes, which shows the clean-up ran.
      const own = path.join(data, linked === 'profiles' ? 'attachments' : 'profiles', 'p1');
      await mkdir(own, { recursive: true });
      await writeFile(path.join(own, '.partial.tmp-0a1b2c3d'), 'left by a killed copy');

      const webViewTarget = path.join(elsewhere, 'web-view');
      await folderWithMode(webViewTarget, 0o755);
      await symlink(webViewTarget, path.join(share, 'tarnivo'));

      await startWithoutDisplay(home);

      for (const file of outsideFiles) assert.ok(await stat(file).catch(() => null), `${file} is still there`);
      assert.deepEqual(await readdir(own), [], 'the stale file in the store was removed');
      assert.equal((await modeOf(webViewTarget)).toString(8), '755', "the linked web view folder's mode");
      assert.equal((await modeOf(data)).toString(8), '700', "the data folder's own mode");
    } finally {
      await home.remove();
      await rm(elsewhere, { recursive: true, force: true });
    }
  });
}
