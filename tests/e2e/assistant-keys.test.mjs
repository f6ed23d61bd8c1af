// The assistant's provider keys in the real executable: a key saved on the assistant page is back in its
// field after a restart, and no file of the throwaway home holds it in clear. Once with the key file (no
// Secret Service answers), once with a Secret Service of the test's own on a private session bus.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readdir, readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { TARNIVO, startDisplay, makeHome, launch, screenshot, findWindow, windowGeometry, closeByWindowManager, colourCount, waitFor, COLD_START } from './xvfb.mjs';
import { freePort, inspectorEnv, connectToPage, showPage } from './webkit-remote-console.mjs';

const PAGE_URL = 'tarnivo://localhost/index.html';

let display;
before(async () => { display = await startDisplay(); });
after(async () => { await display?.stop(); });

/** The home's environment with WebKit's inspector on `port`, so the test can drive the page. */
function inspectedEnv(home, port) {
  const env = home.env(display);
  return { ...env, ...inspectorEnv(port), XDG_DATA_DIRS: `${env.XDG_DATA_DIRS}:/usr/local/share:/usr/share` };
}

/** Shows the assistant page and saves `key` as the Anthropic key, as a user typing it would. */
function saveKeyScript(key) {
  return `(() => {
    document.querySelector('.nav-item[data-page="ai"]').click();
    const field = document.getElementById('ai-apikey-anthropic');
    field.value = ${JSON.stringify(key)};
    field.dispatchEvent(new Event('input', { bubbles: true }));
    document.getElementById('ai-save-key').click();
    return true;
  })()`;
}

/**
 * Every regular file under `dir` that holds `secret` in UTF-8 or UTF-16 (local storage keeps UTF-16). A
 * folder or file that disappears meanwhile (a daemon's socket folder going away) is passed over.
 */
async function filesHolding(dir, secret) {
  const needles = [Buffer.from(secret, 'utf8'), Buffer.from(secret, 'utf16le')];
  const found = [];
  const entries = await readdir(dir, { withFileTypes: true }).catch(() => []);
  for (const entry of entries) {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...await filesHolding(file, secret));
    if (!entry.isFile()) continue;
    const bytes = await readFile(file).catch(() => null);
    if (bytes && needles.some((n) => bytes.includes(n))) found.push(file);
  }
  return found;
}

/**
 * One run of the application: starts it (through `start`), waits for its page, runs `step(page)`, then
 * closes the window as a user would and waits for the end.
 */
async function runOnce(start, step) {
  const port = await freePort();
  const app = start(port);
  try {
    const page = await connectToPage(port, PAGE_URL);
    try {
      await step(page);
    } finally {
      page.close();
    }
    await closeByWindowManager(display);
    const ended = await Promise.race([app.exited, new Promise((r) => setTimeout(() => r(null), 15000))]);
    assert.ok(ended, 'the application ended after its window was closed');
  } finally {
    await app.stop();
  }
}

async function saveThenRestart(home, start, shotName) {
  const key = `sk-ant-api03-e2e-${randomBytes(12).toString('hex')}`;
  await runOnce(start, async (page) => {
    // The button is in the markup before the page's scripts have run; its handler is there once the page loaded.
    await waitFor('the page loaded', () => page.evaluate("document.readyState === 'complete'"), { timeout: COLD_START });
    await page.evaluate(saveKeyScript(key));
    const stored = await waitFor('the sealed keys in local storage',
      () => page.evaluate("localStorage.getItem('qv_ai_keys')"), { timeout: COLD_START });
    assert.match(stored, /^tv1:/);
    assert.ok(!stored.includes(key));
  });
  await runOnce(start, async (page) => {
    const value = await waitFor('the key back in its field',
      () => page.evaluate("document.getElementById('ai-apikey-anthropic').value"), { timeout: COLD_START });
    assert.equal(value, key);
    assert.equal(await page.evaluate("document.getElementById('ai-apikey-status-anthropic').textContent"), ' Format valide');
    await showPage(page, 'ai');
    const inside = await windowGeometry(display, await findWindow(display));
    await waitFor('the assistant page drawn in the window',
      async () => (await colourCount(await screenshot(display, shotName, inside))) > 100, { timeout: COLD_START, interval: 300 });
  });
  assert.deepEqual(await filesHolding(home.dir, key), [], 'a file holds the key in clear');
}

test('without a Secret Service: the key survives a restart, sealed with a key file only this user can read', async () => {
  const home = await makeHome();
  try {
    // Under the usual mask, so that the private modes below are the host's doing, not the runner's mask.
    await saveThenRestart(home, (port) => launch({ display, home: { ...home, env: () => inspectedEnv(home, port) }, umask: 0o022 }),
      'assistant-keys-file');
    const folder = path.join(home.dir, '.local/share/com.tarnivo.app/keys');
    assert.equal((await stat(folder)).mode & 0o777, 0o700);
    assert.equal((await stat(path.join(folder, 'seal.key'))).mode & 0o777, 0o600);
  } finally {
    await home.remove();
  }
});

/**
 * Starts the application on a private session bus with gnome-keyring's Secret Service, in its own group. The
 * bus ends with dbus-run-session's child; WebKit's storage process, which commits the last local-storage writes
 * in the moments after the window is gone, dies with the bus. So the child waits for WebKit's processes (at
 * most 5 s) before it ends, as a desktop session's bus would outlive them.
 */
function launchWithSecretService(home, port) {
  const script = 'printf throwaway | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null || exit 1; ' +
    '"$1"; status=$?; n=0; ' +
    'while [ $n -lt 100 ] && pgrep --runstates R,S,D -s 0 "^WebKit" >/dev/null; do sleep 0.05; n=$((n + 1)); done; ' +
    'exit $status';
  const child = spawn('dbus-run-session', ['--', 'sh', '-c', script, 'sh', TARNIVO],
    { env: inspectedEnv(home, port), stdio: 'ignore', detached: true });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return {
    exited,
    async stop() {
      // The bus and the keyring daemon go with the group.
      try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ }
      await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
    },
  };
}

test('with a Secret Service: the key survives a restart and no key file is written', async (t) => {
  const tools = await Promise.all(['dbus-run-session', 'gnome-keyring-daemon'].map((tool) =>
    new Promise((resolve) => spawn('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' }).once('exit', (c) => resolve(c === 0)))));
  if (!tools.every(Boolean)) return t.skip('dbus-run-session or gnome-keyring-daemon is missing');
  const home = await makeHome();
  try {
    await saveThenRestart(home, (port) => launchWithSecretService(home, port), 'assistant-keys-secret-service');
    await assert.rejects(stat(path.join(home.dir, '.local/share/com.tarnivo.app/keys')), { code: 'ENOENT' });
    const keyrings = await readdir(path.join(home.dir, '.local/share/keyrings'));
    assert.ok(keyrings.includes('login.keyring'), keyrings.join());
  } finally {
    await home.remove();
  }
});
