// The helpers' waits: one that fails says what the screen showed (the visible windows with their names, sizes
// and places, and a screenshot), so that a failure on a machine nobody watches can be understood afterwards.
// The virtual screen itself: it keeps its state when its last client leaves, and a window manager that ends at
// once is told with what it said, and a key held down is typed once.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { access, chmod, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { startDisplay, makeHome, launch, findWindow, waitFor, actThenWait, describeScreen, x, sleep } from './xvfb.mjs';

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

  // Only the last check is quoted: a reason that has changed, or a check that failed and then just said no.
  const last = async (outcomes) => {
    let n = 0;
    return waitFor('a changing check', async () => {
      const outcome = outcomes[Math.min(n++, outcomes.length - 1)];
      if (outcome instanceof Error) throw outcome;
      return outcome;
    }, { timeout: 300, interval: 10 }).then(() => null, (err) => err.message);
  };
  assert.equal(await last([new Error('old reason'), new Error('new reason')]),
    'timed out waiting for a changing check (0.3 s); last check failed: new reason');
  assert.equal(await last([new Error('old reason'), false]), 'timed out waiting for a changing check (0.3 s)');
});

test('an action whose effect never comes is told with how often it was done and what its explanation says', async () => {
  let acts = 0;
  const failure = await actThenWait('an effect', {
    act: async () => { acts++; },
    effect: async () => false,
    missed: async () => acts < 2,
    explain: async () => 'the page saw $1 nothing',
    timeout: 300,
  }).then(() => null, (err) => err.message);
  assert.equal(failure, 'timed out waiting for an effect (0.3 s); the action was done 2 time(s); the page saw $1 nothing');
});

test('a program started with a mask runs under that mask, whatever the runner\'s, and keeps its arguments', async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'tarnivo-mask-'));
  const program = path.join(dir, 'say-mask');
  await writeFile(program, '#!/bin/sh\necho "$(umask) $$ $#:$1:$2"\n');
  await chmod(program, 0o755);
  const bare = { env: () => ({ PATH: process.env.PATH }) };
  try {
    for (const mask of [0o022, 0o077, 0o002]) {
      const started = launch({ home: bare, executable: program, args: ['a b', '$HOME'], umask: mask });
      assert.deepEqual(await started.exited, { code: 0, signal: null });
      // The shell that sets the mask becomes the program: the process is the one the caller holds.
      assert.equal(started.output.stdout, `0${mask.toString(8).padStart(3, '0')} ${started.child.pid} 2:a b:$HOME\n`);
    }
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

/** Runs `run` with a stand-in program `name` (a shell script's body) first on the PATH. */
async function withStandIn(name, body, run) {
  const dir = await mkdtemp(path.join(tmpdir(), 'tarnivo-stand-in-'));
  await writeFile(path.join(dir, name), `#!/bin/sh\n${body}\n`);
  await chmod(path.join(dir, name), 0o755);
  const kept = process.env.PATH;
  process.env.PATH = `${dir}:${kept}`;
  try {
    return await run();
  } finally {
    process.env.PATH = kept;
    await rm(dir, { recursive: true, force: true });
  }
}

test('the virtual screen keeps its state when its last client leaves, and an empty one is told as empty', async () => {
  const bare = await startDisplay({ windowManager: false });
  try {
    // A reset, when the last client leaves, would clear the root window's properties.
    await x(bare, 'xprop', ['-root', '-f', 'TARNIVO_MARK', '8s', '-set', 'TARNIVO_MARK', 'kept']);
    assert.match(await x(bare, 'xprop', ['-root', 'TARNIVO_MARK']), /TARNIVO_MARK\(STRING\) = "kept"/);
    const told = await describeScreen(bare, 'empty-screen');
    assert.match(told, /no visible window with a name/);
    assert.doesNotMatch(told, /cannot be read/);
  } finally {
    await bare.stop();
  }
});

test('a key held down longer than the repeat delay is typed once: the server repeats no key', async () => {
  const bare = await startDisplay({ windowManager: false });
  const events = spawn('xev', ['-name', 'key-probe', '-event', 'keyboard'], { env: { ...process.env, DISPLAY: bare.name } });
  let said = '';
  events.stdout.on('data', (chunk) => { said += chunk; });
  try {
    const probe = await waitFor('the probe window', async () => (await x(bare, 'xdotool', ['search', '--name', '^key-probe$'])).trim());
    await x(bare, 'xdotool', ['windowfocus', '--sync', probe]);
    // Longer than any repeat delay a server starts with (660 ms by default), as a busy xdotool may hold a key.
    await x(bare, 'xdotool', ['keydown', 'a']);
    await sleep(1500);
    await x(bare, 'xdotool', ['keyup', 'a']);
    await x(bare, 'xdotool', ['key', 'b']);
    await waitFor('the last key seen', () => said.includes('(keysym 0x62, b)'));
    const presses = said.split('\n\n').filter((e) => e.startsWith('KeyPress') && e.includes('(keysym 0x61, a)'));
    assert.equal(presses.length, 1);
  } finally {
    events.kill();
    await bare.stop();
  }
});

test('a window manager that ends at once is told with its status and what it said, without the whole wait', async () => {
  const failure = await withStandIn('openbox', 'echo "Openbox-Message: stand-in ended" >&2; exit 3', () => startDisplay())
    .then((display) => display.stop(), (err) => err);
  assert.ok(failure instanceof Error, 'the start fails');
  // Told as soon as it ended: the wait for it did not run out (which would say "timed out").
  assert.match(failure.message, /^the window manager ended \(3\); it said: Openbox-Message: stand-in ended/);
  assert.doesNotMatch(failure.message, /timed out/);
});
