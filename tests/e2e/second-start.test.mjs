// A second start with the same home while Tarnivo runs: it brings the running window to the front and ends
// with 0, so that two copies never save over each other's records; nothing written in the running window
// is lost, whatever is done to the data folder meanwhile. A copy that was killed leaves nothing that stops
// the next start. What other local programs send to the running copy never ends its window nor grows it.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, cp, mkdir, readFile, readdir, readlink, rename, rm, symlink, writeFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import {
  startDisplay, makeHome, launch, exitWithin, visibleWindows, findWindow, frameGeometry, screenshot,
  closeByWindowManager, waitFor, x, sleep, colourCount, COLD_START,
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
  await waitFor('the page loaded', () => started.page.evaluate('document.readyState === "complete"'), { timeout: COLD_START, display });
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

/** The visible windows titled Tarnivo but the web view's tooltips (the pointer may rest on the page). */
async function ownWindows() {
  const ids = await visibleWindows(display);
  const types = await Promise.all(ids.map((id) => x(display, 'xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).catch(() => '')));
  return ids.filter((id, i) => !types[i].includes('_NET_WM_WINDOW_TYPE_TOOLTIP'));
}

const activeWindow = async () => (await x(display, 'xdotool', ['getactivewindow'])).trim();

test('a second start brings the running window to the front and ends with 0; nothing written is lost', async () => {
  let first = await startWindow();
  try {
    const profile = await waitFor('the first profile', () => first.page.evaluate('localStorage.getItem("qv-last-pf")'));
    await addRecord(first.page, profile, 'LIT-AVANT');
    const id = await findWindow(display);
    await x(display, 'xdotool', ['windowminimize', '--sync', id]);
    await waitFor('the window minimised', async () => !(await visibleWindows(display)).includes(id), { display });

    const second = launch({ display, home });
    const ended = await exitWithin(second, 20000);
    await second.stop();
    assert.deepEqual(ended, { code: 0, signal: null }, second.output.stderr);
    assert.match(second.output.stderr,
      /^Tarnivo is already running with the data folder \S+com\.tarnivo\.app; its window was brought to the front\.$/m);

    assert.equal(first.app.child.exitCode, null, 'the first copy still runs');
    await waitFor('the first window shown again', async () => (await visibleWindows(display)).includes(id), { display });
    await waitFor('the first window active', async () => (await activeWindow()) === id, { display });
    assert.deepEqual(await ownWindows(), [id], 'still one window');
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
  await waitFor('no window left', async () => (await visibleWindows(display)).length === 0, { display });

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
const webViewFolder = (h) => path.join(h.dir, '.local/share/tarnivo');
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
  // The web view's folder, which holds the local storage, stays where it was: both windows would write it.
  { name: 'the data folder replaced by a link to its copy',
    whileRunning: async (h) => {
      await cp(dataFolder(h), `${dataFolder(h)}.copy`, { recursive: true });
      await rm(dataFolder(h), { recursive: true });
      await symlink(`${dataFolder(h)}.copy`, dataFolder(h));
    } },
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
      assert.deepEqual(await ownWindows(), [id], 'still one window');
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

/**
 * The Unix sockets on which the process listens for later starts, as /proc/net/unix names them: a path, or
 * "@" and an abstract name.
 */
async function instanceSockets(pid) {
  const inodes = new Set();
  for (const fd of await readdir(`/proc/${pid}/fd`)) {
    const target = await readlink(`/proc/${pid}/fd/${fd}`).catch(() => '');
    const inode = /^socket:\[(\d+)\]$/.exec(target)?.[1];
    if (inode) inodes.add(inode);
  }
  return (await readFile('/proc/net/unix', 'utf8')).split('\n').slice(1).map((line) => line.trim().split(/\s+/))
    .filter(([, , , flags, , state, inode, name]) => inodes.has(inode) && state === '01' && (parseInt(flags, 16) & 0x10000) && /instance/.test(name ?? ''))
    .map(([, , , , , , , name]) => name);
}

/** The process's peak resident memory, in MiB. */
const peakMemory = async (pid) => Number(/VmHWM:\s+(\d+) kB/.exec(await readFile(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;

// Debian's Python (scripts/install-deps.sh), which another user may run too.
const PYTHON = '/usr/bin/python3';

// Python speaks to abstract names byte for byte (Node pads them to the whole address): a client that
// connects to ADDRESS, sends SIZE bytes "x" in blocks of 1 MiB then TAIL (JSON), and prints what it heard
// until the other end hung up or 30 s passed: {"answer": …, "closed": …}. It fails when it cannot connect.
const CLIENT = `
import json, socket, sys
address, size, tail = sys.argv[1], int(sys.argv[2]), json.loads(sys.argv[3]).encode('latin-1')
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(30)
s.connect('\\0' + address[1:] if address.startswith('@') else address)
block = b'x' * (1 << 20)
try:
    while size > 0:
        s.sendall(block[:size])
        size -= len(block)
    s.sendall(tail)
except OSError:
    pass
answer, closed = b'', False
try:
    while True:
        got = s.recv(4096)
        if not got:
            closed = True
            break
        answer += got
except socket.timeout:
    pass
except OSError:
    closed = True
print(json.dumps({'answer': answer.decode('latin-1'), 'closed': closed}))
`;

/** Runs the client; resolves with what it heard. */
async function talk(address, size, tail) {
  const { stdout } = await promisify(execFile)(PYTHON, ['-c', CLIENT, address, String(size), JSON.stringify(tail)]);
  return JSON.parse(stdout);
}

const HOSTILE_CLIENTS = [
  { name: 'one line of 16 MiB', size: 16 << 20, tail: '\n' },
  { name: '512 MiB without a line break', size: 512 << 20, tail: '' },
  { name: 'a token with control characters', size: 0, tail: '\x1b]0;pris\x07\n' },
  { name: 'a client that says nothing', size: 0, tail: '' },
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
      const heard = await talk(address, client.size, client.tail);
      assert.deepEqual(heard, { answer: '', closed: true }, `${client.name}: the running copy answered or never hung up`);
      assert.equal(app.child.exitCode, null, `${client.name}: the window ended: ${app.output.stderr}`);
      const grown = (await peakMemory(app.child.pid)) - before;
      assert.ok(grown < 64, `${client.name}: the running copy grew by ${grown.toFixed(0)} MiB`);
    }
    assert.deepEqual(await ownWindows(), [id]);

    // A proper later start is still heard, even while a silent client holds a connection open.
    const silent = talk(address, 0, '');
    await sleep(500);
    const later = launch({ display, home });
    assert.deepEqual(await exitWithin(later, 20000), { code: 0, signal: null }, later.output.stderr);
    assert.match(later.output.stderr, /its window was brought to the front\.$/m);
    await silent;
    await closeByWindowManager(display);
    assert.deepEqual(await exitWithin(app, 10000), { code: 0, signal: null }, app.output.stderr);
  } finally {
    await app.stop();
  }
});

// Where another user's process holds the socket's name, whether it accepts nothing or its backlog is full,
// the locks guard alone; where no lock can be had either, the process table keeps a later start from opening
// a second window. Changing to another user needs root.
const SQUATTED_CASES = [
  { name: 'accepting nothing, the locks alone',
    warning: /^A later start cannot bring this window forward: the one-copy socket is held by a process of another user$/m },
  { name: 'its backlog full, the locks alone', fillBacklog: true,
    warning: /^A later start cannot bring this window forward: the one-copy socket is held by a process that accepts no connection$/m },
  { name: 'accepting nothing, no guard at all',
    before: async (h) => {
      for (const folder of [dataFolder(h), webViewFolder(h)]) {
        await rm(folder, { recursive: true, force: true });
        await writeFile(folder, 'not a folder');
      }
    },
    warning: /^Tarnivo cannot keep a second copy off its data folder: the one-copy socket is held by a process of another user; cannot create \S+com\.tarnivo\.app: .*; cannot create \S+tarnivo: /m },
];

// Binds the abstract name (argv[1], as /proc/net/unix shows it) with a backlog of none and, when argv[2] is
// "fill", fills that backlog with connections of its own, then holds the name without accepting anything.
const SQUATTER = `
import socket, sys, time
name = '\\0' + sys.argv[1][1:]
s = socket.socket(socket.AF_UNIX)
s.bind(name)
s.listen(0)
clients = []
while sys.argv[2] == 'fill':
    c = socket.socket(socket.AF_UNIX)
    c.setblocking(False)
    try:
        c.connect(name)
    except BlockingIOError:
        break
    clients.append(c)
print('bound', flush=True)
time.sleep(600)
`;

for (const c of SQUATTED_CASES) {
  test(`another user's process on the socket's name, ${c.name}: the window opens, says why, and a second start opens none`,
    { skip: !asRoot && 'needs root to run a process as another user' }, async () => {
      const caseHome = await makeHome();
      const probe = launch({ display, home: caseHome });
      let squatter;
      let first;
      try {
        await findWindow(display);
        const [address] = await waitFor('the one-copy socket', async () => {
          const found = (await instanceSockets(probe.child.pid)).filter((a) => a.startsWith('@'));
          return found.length ? found : null;
        });
        await probe.stop();
        await waitFor('no window left', async () => (await visibleWindows(display)).length === 0);
        squatter = launch({ display, home: caseHome, executable: 'setpriv', args: ['--reuid=65534', '--regid=65534', '--clear-groups',
          PYTHON, '-c', SQUATTER, address, c.fillBacklog ? 'fill' : 'none'] });
        await waitFor('the name taken by another user', async () => squatter.output.stdout.includes('bound'))
          .catch((e) => { throw new Error(`${e.message}: ${squatter.output.stderr}`); });
        await c.before?.(caseHome);

        first = launch({ display, home: caseHome });
        const id = await findWindow(display);
        await waitFor('the reason on standard error', async () => c.warning.test(first.output.stderr)).catch((e) => { throw new Error(`${e.message}: ${first.output.stderr} / squatter: ${squatter.output.stderr}`); });
        const shot = `second-start-squatted-${SQUATTED_CASES.indexOf(c)}`;
        await waitFor('the page drawn in the window',
          async () => (await colourCount(await screenshot(display, shot, await frameGeometry(display, id)))) > 1000,
          { timeout: COLD_START, display });
        const second = launch({ display, home: caseHome });
        const ended = await exitWithin(second, 20000);
        await second.stop();
        assert.deepEqual(ended, { code: 0, signal: null }, `the second start still runs: ${second.output.stderr}`);
        assert.match(second.output.stderr, /^Tarnivo is already running with the data folder \S+; its window did not answer\.$/m);
        assert.deepEqual(await ownWindows(), [id], 'still one window');
      } finally {
        await probe.stop();
        await first?.stop();
        await squatter?.stop();
        await caseHome.remove();
      }
    });
}
