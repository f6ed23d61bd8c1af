// A long-lived build/tarnivo-commands process for page tests: the real command layer behind a
// __HOST_INTERNALS__ test double. One call per line out, one answer per line back, in order.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, writeFile, chmod, rm } from 'node:fs/promises';
import { createInterface } from 'node:readline';
import os from 'node:os';
import path from 'node:path';
import { BUILD_DIR } from './harness.mjs';

export const APP_IDENTIFIER = 'com.tarnivo.app';

/**
 * Starts the driver with XDG_DATA_HOME in a fresh temporary folder and a stand-in `xdg-open` first in PATH
 * (it records its argument in `<bin>/opened` and succeeds), so no test opens a real file manager.
 * Returns { dataDir, binDir, calls, call(command, args), close() }; `calls` lists every call sent.
 */
export async function startCommandDriver() {
  const root = await mkdtemp(path.join(os.tmpdir(), 'tarnivo-bridge-'));
  const dataHome = path.join(root, 'data');
  const binDir = path.join(root, 'bin');
  await mkdir(binDir, { recursive: true });
  const opener = path.join(binDir, 'xdg-open');
  await writeFile(opener, `#!/bin/sh\nprintf '%s' "$1" > '${path.join(binDir, 'opened')}'\n`);
  await chmod(opener, 0o755);

  const child = spawn(path.join(BUILD_DIR, 'tarnivo-commands'), [], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, PATH: `${binDir}:${process.env.PATH}` },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const pending = [];
  const lines = createInterface({ input: child.stdout });
  lines.on('line', (line) => {
    const waiter = pending.shift();
    if (!waiter) return;
    const answer = JSON.parse(line);
    if ('ok' in answer) waiter.resolve(answer.ok);
    else waiter.reject(answer.err);
  });
  child.on('exit', () => {
    for (const waiter of pending.splice(0)) waiter.reject('tarnivo-commands ended');
  });

  const calls = [];
  return {
    dataDir: path.join(dataHome, APP_IDENTIFIER),
    binDir,
    calls,
    call(command, args) {
      calls.push({ command, args });
      return new Promise((resolve, reject) => {
        pending.push({ resolve, reject });
        child.stdin.write(`${JSON.stringify({ command, args })}\n`);
      });
    },
    async close() {
      child.stdin.end();
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
      await rm(root, { recursive: true, force: true });
    },
  };
}

