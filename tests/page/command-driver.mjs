// A long-lived build/tarnivo-commands process for page tests: the real command layer behind a
// __HOST_INTERNALS__ test double. One call per line out, one answer per line back, in order.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, readFile, writeFile, chmod, rm } from 'node:fs/promises';
import { createInterface } from 'node:readline';
import os from 'node:os';
import path from 'node:path';
import { BUILD_DIR } from './harness.mjs';

export const APP_IDENTIFIER = 'com.tarnivo.app';

/**
 * How long the stand-in opener may take to leave its record. The command answers as soon as the opener is
 * started, and a shell started on a busy machine has been seen to take seconds; a record still missing after
 * this long means the opener was never started.
 */
const OPENER_RECORD_WAIT = 60000;

/**
 * Starts the driver with XDG_DATA_HOME in a fresh temporary folder and a stand-in `xdg-open` first in PATH
 * (it records its argument in `<bin>/opened` and succeeds), so no test opens a real file manager.
 * Returns { dataDir, binDir, calls, call(command, args), openedRecord(), close() }; `calls` lists every call
 * sent. openedRecord() waits for the stand-in's record and resolves with the argument it was given.
 */
export async function startCommandDriver() {
  const root = await mkdtemp(path.join(os.tmpdir(), 'tarnivo-bridge-'));
  const dataHome = path.join(root, 'data');
  const binDir = path.join(root, 'bin');
  await mkdir(binDir, { recursive: true });
  const opener = path.join(binDir, 'xdg-open');
  const record = path.join(binDir, 'opened');
  // Written aside and then renamed: a record that exists is whole.
  await writeFile(opener, `#!/bin/sh\nprintf '%s' "$1" > '${record}.part' && mv '${record}.part' '${record}'\n`);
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
  const openerStarted = () => calls.some((c) => c.command === 'open_in_explorer');
  async function openedRecord() {
    const end = Date.now() + OPENER_RECORD_WAIT;
    for (;;) {
      const text = await readFile(record, 'utf8').catch((err) => (err.code === 'ENOENT' ? null : Promise.reject(err)));
      if (text !== null) return text;
      if (Date.now() > end) {
        throw new Error(`the stand-in opener left no record in ${OPENER_RECORD_WAIT / 1000} s: it was never started`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  return {
    dataDir: path.join(dataHome, APP_IDENTIFIER),
    binDir,
    calls,
    openedRecord,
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
      // A stand-in opener still on its way would otherwise run in a folder that is gone.
      if (openerStarted()) await openedRecord().catch(() => {});
      await rm(root, { recursive: true, force: true });
    },
  };
}

