// A second start with the same home while Tarnivo runs: it brings the running window to the front and ends
// with 0, so that two copies never save over each other's records; nothing written in the running window
// is lost, whatever is done to the data folder meanwhile. A copy that was killed leaves nothing that stops
// the next start. What other local programs send to the running copy never ends its window nor grows it.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, readdir, readlink, rename, rm, writeFile } from 'node:fs/promises';
import { connect } from 'node:net';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import {
  startDisplay, makeHome, launch, exitWithin, visibleWindows, findWindow, frameGeometry, screenshot,
  closeByWindowManager, waitFor, x, sleep,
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
const mirrorFile = (profile, inHome = home) => path.join(inHome.dir, '.local/share/com.tarnivo.app/profiles', profile, 'database.json');

/** Starts Tarnivo in the home with its inspector on and waits for the page; resolves with {app, page}. */
async function startWindow(inHome = home) {
  const started = await launchInspected({ display, home: inHome });
  await waitFor('the page loaded', () => started.page.evaluate('document.readyState === "complete"'), { timeout: 60000 });
  return started;
}

/** The references of the disputes stored for the profile, read in the page. */
const storedRefs = (page, profile) =>
  page.evaluate(`(JSON.parse(localStorage.getItem(${JSON.stringify(dataKey(profile))}) || '{}').lit || []).map((l) => l.ref)`);

/**
 * Adds a dispute to the profile's stored database, as the page's save does, and waits for the host's mirror
 * unless told not to (a data folder where nothing can be written).
 */
async function addRecord(page, profile, ref, { inHome = home, mirrored = true } = {}) {
  await page.evaluate(`(() => {
    const key = ${JSON.stringify(dataKey(profile))};
    const db = JSON.parse(localStorage.getItem(key) || '{"soc":[],"ctr":[],"lit":[],"cons":[]}');
    db.lit = [...(db.lit || []), ${JSON.stringify(RECORD(ref))}];
    localStorage.setItem(key, JSON.stringify(db));
    return true;
  })()`);
  if (!mirrored) return;
  await waitFor(`${ref} in the mirror file`, async () => (await readFile(mirrorFile(profile, inHome), 'utf8').catch(() => '')).includes(ref));
}

const activeWindow = async () => (await x(display, 'xdotool', ['getactivewindow'])).trim();

test('a second start brings the running window to the front and ends with 0; nothing written is lost', async () => {
  let first = await startWindow();
  try {
    const profile = await waitFor('the first profile', () => first.page.evaluate('localStorage.getItem("qv-last-pf")'));
    await addRecord(first.page, profile, 'LIT-AVANT');
    const id = await findWindow(display);
    await x(display, 'xdotool', ['windowminimize', '--sync', id]);
    await waitFor('the window minimised', async () => !(await visibleWindows(display)).includes(id));

    const second = launch({ display, home });
    const ended = await exitWithin(second, 20000);
    await second.stop();
    assert.deepEqual(ended, { code: 0, signal: null }, second.output.stderr);
    assert.match(second.output.stderr,
      /^Tarnivo is already running with the data folder \S+com\.tarnivo\.app; its window was brought to the front\.$/m);

    assert.equal(first.app.child.exitCode, null, 'the first copy still runs');
    await waitFor('the first window shown again', async () => (await visibleWindows(display)).includes(id));
    await waitFor('the first window active', async () => (await activeWindow()) === id);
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
  await waitFor('no window left', async () => (await visibleWindows(display)).length === 0);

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


const dataFolder = (h) => path.join(h.dir, '.local/share/com.tarnivo.app');
const lockFile = (h) => path.join(dataFolder(h), 'instance.lock');
const asRoot = process.getuid() === 0;

/** Makes a folder read-only; for root, whom permissions do not stop, also immutable. */
async function makeReadOnly(folder) {
  await mkdir(folder, { recursive: true });
  await chmod(folder, 0o500);
  if (asRoot) await promisify(execFile)('chattr', ['+i', folder]);
}
async function makeWritable(folder) {
  if (asRoot) await promisify(execFile)('chattr', ['-i', folder]).catch(() => {});
  await chmod(folder, 0o700).catch(() => {});
}

// What is done to the data folder before the first start, or while it runs.
const FOLDER_CASES = [
  { name: 'the lock file deleted', whileRunning: (h) => rm(lockFile(h)) },
  { name: 'the lock file replaced', whileRunning: async (h) => { await rm(lockFile(h)); await writeFile(lockFile(h), ''); } },
  { name: 'the data folder renamed', whileRunning: (h) => rename(dataFolder(h), `${dataFolder(h)}.old`) },
  { name: 'a read-only data folder', mirrored: false, before: (h) => makeReadOnly(dataFolder(h)), cleanUp: (h) => makeWritable(dataFolder(h)) },
  { name: 'instance.lock a folder', before: (h) => mkdir(lockFile(h), { recursive: true }) },
  { name: 'a plain file in place of the data folder', mirrored: false,
    before: async (h) => { await mkdir(path.dirname(dataFolder(h)), { recursive: true }); await writeFile(dataFolder(h), 'not a folder'); } },
];

for (const c of FOLDER_CASES) {
  test(`${c.name}: a second start opens no second window and the first keeps its records`, async () => {
    const caseHome = await makeHome();
    await c.before?.(caseHome);
    let first;
    try {
      first = await startWindow(caseHome);
      const profile = await waitFor('the first profile', () => first.page.evaluate('localStorage.getItem("qv-last-pf")'));
      await addRecord(first.page, profile, 'LIT-AVANT', { inHome: caseHome, mirrored: c.mirrored !== false });
      const id = await findWindow(display);
      await c.whileRunning?.(caseHome);

      const second = launch({ display, home: caseHome });
      const ended = await exitWithin(second, 20000);
      await second.stop();
      assert.deepEqual(ended, { code: 0, signal: null }, `the second start still runs: ${second.output.stderr}`);
      assert.match(second.output.stderr, /its window was brought to the front\.$/m);
      assert.deepEqual(await visibleWindows(display), [id], 'still one window');
      assert.doesNotMatch(first.app.output.stderr, /second copy/, 'the first copy is guarded');

      await addRecord(first.page, profile, 'LIT-APRES', { mirrored: false });
      first.page.close();
      await closeByWindowManager(display);
      assert.deepEqual(await exitWithin(first.app, 10000), { code: 0, signal: null }, first.app.output.stderr);
      first = await startWindow(caseHome);
      assert.deepEqual(await storedRefs(first.page, profile), ['LIT-AVANT', 'LIT-APRES']);
    } finally {
      first?.page.close();
      await first?.app.stop();
      await c.cleanUp?.(caseHome);
      await caseHome.remove();
    }
  });
}

/** The Unix sockets on which the process listens for later starts; an abstract name begins with "\0". */
async function instanceSockets(pid) {
  const inodes = new Set();
  for (const fd of await readdir(`/proc/${pid}/fd`)) {
    const target = await readlink(`/proc/${pid}/fd/${fd}`).catch(() => '');
    const inode = /^socket:\[(\d+)\]$/.exec(target)?.[1];
    if (inode) inodes.add(inode);
  }
  return (await readFile('/proc/net/unix', 'utf8')).split('\n').slice(1).map((line) => line.trim().split(/\s+/))
    .filter(([, , , flags, , state, inode, name]) => inodes.has(inode) && state === '01' && (parseInt(flags, 16) & 0x10000) && /instance/.test(name ?? ''))
    .map(([, , , , , , , name]) => (name.startsWith('@') ? `\0${name.slice(1)}` : name));
}

/** The process's peak resident memory, in MiB. */
const peakMemory = async (pid) => Number(/VmHWM:\s+(\d+) kB/.exec(await readFile(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;

/**
 * Connects to the socket, lets `send` write to it, and resolves once the other end has closed the connection
 * (null when it has not after `timeout` ms) with what it answered.
 */
function talk(address, send, timeout = 60000) {
  return new Promise((resolve) => {
    const socket = connect({ path: address });
    let answer = '';
    const timer = setTimeout(() => { socket.destroy(); resolve(null); }, timeout);
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('error', () => {});  // the running copy hangs up on what it refuses
    socket.on('close', () => { clearTimeout(timer); resolve({ answer }); });
    socket.on('connect', () => send(socket));
  });
}

/** Writes `total` bytes in blocks of 1 MiB, waiting for the reader, then `tail`, unless hung up on first. */
function stream(socket, total, tail = '') {
  const block = Buffer.alloc(1 << 20, 'x');
  let sent = 0;
  const more = () => {
    while (sent < total && !socket.destroyed) {
      sent += block.length;
      if (!socket.write(block)) return socket.once('drain', more);
    }
    if (!socket.destroyed) socket.end(tail);
  };
  more();
}

const HOSTILE_CLIENTS = [
  { name: 'one line of 16 MiB', send: (s) => stream(s, 16 << 20, '\n') },
  { name: '512 MiB without a line break', send: (s) => stream(s, 512 << 20) },
  { name: 'a token with control characters', send: (s) => s.end('\x1b]0;pris\x07\n') },
  { name: 'a client that says nothing', send: () => {} },
];

test('what other programs send on the one-copy socket never ends the window nor grows its memory', async () => {
  const app = launch({ display, home });
  try {
    const id = await findWindow(display);
    const [address] = await waitFor('the one-copy socket', async () => {
      const found = await instanceSockets(app.child.pid);
      return found.length ? found : null;
    });
    await sleep(3000);  // the page loaded and the window settled
    const before = await peakMemory(app.child.pid);
    for (const client of HOSTILE_CLIENTS) {
      const heard = await talk(address, client.send, 30000);
      assert.notEqual(heard, null, `${client.name}: the running copy never hung up`);
      assert.equal(heard.answer, '', `${client.name}: the running copy answered`);
      assert.equal(app.child.exitCode, null, `${client.name}: the window ended: ${app.output.stderr}`);
      const grown = (await peakMemory(app.child.pid)) - before;
      assert.ok(grown < 64, `${client.name}: the running copy grew by ${grown.toFixed(0)} MiB`);
    }
    assert.deepEqual(await visibleWindows(display), [id]);

    // A proper later start is still heard, even while a silent client holds a connection open.
    const silent = connect({ path: address });
    silent.on('error', () => {});
    const later = launch({ display, home });
    assert.deepEqual(await exitWithin(later, 20000), { code: 0, signal: null }, later.output.stderr);
    assert.match(later.output.stderr, /its window was brought to the front\.$/m);
    silent.destroy();
    await closeByWindowManager(display);
    assert.deepEqual(await exitWithin(app, 10000), { code: 0, signal: null }, app.output.stderr);
  } finally {
    await app.stop();
  }
});
