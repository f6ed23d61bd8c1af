// The helpers' waits: one that fails says what the screen showed (the visible windows with their names, sizes
// and places, and a screenshot), so that a failure on a machine nobody watches can be understood afterwards.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import { startDisplay, makeHome, launch, findWindow, waitFor } from './xvfb.mjs';

let display;
let home;
let app;
after(async () => {
  await app?.stop();
  await display?.stop();
  await home?.remove();
});

test('a wait for a window that never comes lists the windows shown and keeps a screenshot', async () => {
  display = await startDisplay();
  home = await makeHome();
  app = launch({ display, home });
  const main = await findWindow(display);
  const failure = await findWindow(display, '^Select File$', 1000).then(() => null, (err) => err);
  assert.ok(failure, 'the wait fails');
  assert.match(failure.message, /^timed out waiting for a visible window titled \^Select File\$ \(1 s\)/);
  assert.match(failure.message, new RegExp(`window ${main} "Tarnivo" 1400x900\\+\\d+\\+\\d+`));
  const shot = /screenshot: (\S+\.png)/.exec(failure.message)?.[1];
  assert.ok(shot, failure.message);
  await access(shot);

  // A probe that fails gives its reason.
  const reason = await waitFor('a check that throws', async () => { throw new Error('no such element'); }, { timeout: 200 })
    .then(() => null, (err) => err.message);
  assert.equal(reason, 'timed out waiting for a check that throws (0.2 s); last check failed: no such element');
});
