// End-to-end helpers: a virtual X screen with a window manager, the real executable started in it with a
// throwaway home folder, and the X tools to find, measure, resize, photograph and close its window.
// Nothing here knows what a test checks; tests/e2e/*.test.mjs build on these helpers.
import { spawn, execFile } from 'node:child_process';
import { mkdtemp, mkdir, rm, writeFile, chmod } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// Each developer may build elsewhere (TARNIVO_BUILD_DIR), as for the page tests.
export const BUILD_DIR = process.env.TARNIVO_BUILD_DIR ? path.resolve(process.env.TARNIVO_BUILD_DIR) : path.join(ROOT, 'build');
export const TARNIVO = path.join(BUILD_DIR, 'tarnivo');
/** Screenshots are kept here so that a person can look at them after a run. */
export const SHOTS_DIR = path.join(BUILD_DIR, 'e2e-shots');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * How long a wait for the first window or the first GTK dialog of a run may take. On a cold machine (nothing of
 * GTK, WebKit or their icons and fonts in the page cache) with every core busy, a first dialog has been seen to
 * take tens of seconds where a warm one takes under one; two minutes covers a cold start on two busy cores and
 * costs nothing when the dialog comes at once.
 */
export const COLD_START = 120000;

/**
 * Polls `probe` until it returns a truthy value (returned) or `timeout` ms pass. The error then names `what`,
 * how long it waited and, when the last check threw, what it threw; with `display` it also says what the
 * screen showed (see describeScreen).
 */
export async function waitFor(what, probe, { timeout = 30000, interval = 100, display } = {}) {
  const end = Date.now() + timeout;
  let failure;
  for (;;) {
    let value;
    try {
      value = await probe();
      // Only the last check speaks: an earlier failure says nothing of why the wait ran out.
      failure = undefined;
    } catch (err) {
      failure = err;
    }
    if (value) return value;
    if (Date.now() > end) throw await timedOut(what, timeout, failure, display);
    await sleep(interval);
  }
}

async function timedOut(what, timeout, failure, display) {
  let message = `timed out waiting for ${what} (${timeout / 1000} s)`;
  const reason = failure?.message ?? failure?.thrown ?? failure;
  if (reason) message += `; last check failed: ${String(reason).split('\n')[0]}`;
  if (display) message += `\n${await describeScreen(display, `timeout-${what}`)}`;
  return new Error(message);
}

/**
 * What the display shows, for a failure's message: each visible window that has a name (id, name, size and
 * place, which one has the focus), and a screenshot of the whole screen saved as SHOTS_DIR/<shot>.png.
 */
export async function describeScreen(display, shot = 'screen') {
  const lines = [`on the screen ${display.name}:`];
  try {
    const active = (await x(display, 'xdotool', ['getactivewindow']).catch(() => '')).trim();
    // xdotool's search ends with status 1 when nothing matches: an empty screen, not an unreadable one.
    const ids = (await x(display, 'xdotool', ['search', '--onlyvisible', '--name', '.'])
      .catch((err) => (err.code === 1 && !err.stderr ? '' : Promise.reject(err)))).split('\n').filter(Boolean);
    for (const id of ids) {
      const name = (await x(display, 'xdotool', ['getwindowname', id]).catch(() => '?')).trim();
      const g = await windowGeometry(display, id).catch(() => null);
      const place = g ? `${g.width}x${g.height}+${g.x}+${g.y}` : 'gone';
      lines.push(`  window ${id} "${name}" ${place}${id === active ? ' (focused)' : ''}`);
    }
    if (ids.length === 0) lines.push('  no visible window with a name');
    const file = await screenshot(display, shot.replace(/[^\p{L}\p{N}]+/gu, '-').replace(/^-|-$/g, '').slice(0, 80));
    lines.push(`  screenshot: ${file}`);
  } catch (err) {
    lines.push(`  (the display cannot be read: ${String(err.message ?? err).split('\n')[0]})`);
  }
  return lines.join('\n');
}

/**
 * Does `act` once, then waits for its visible effect: `effect` is polled and its first truthy value returned.
 * The action is done again only when `missed` (a probe) says it certainly did not land, at most `attempts`
 * times in all: a repeated click could otherwise land on whatever the first one opened. A failed wait adds what
 * `explain` (optional) says.
 */
export async function actThenWait(what, { act, effect, missed = async () => false, explain, attempts = 3,
  timeout = COLD_START, display }) {
  let done = 1;
  await act();
  try {
    return await waitFor(what, async () => {
      const value = await effect();
      if (value) return value;
      if (done < attempts && await missed()) {
        done++;
        await act();
      }
      return null;
    }, { timeout, interval: 200, display });
  } catch (err) {
    const why = explain ? await explain().then((text) => `; ${text}`, () => '') : '';
    err.message = err.message.replace(/^([^\n]*)/, (line) => `${line}; the action was done ${done} time(s)${why}`);
    throw err;
  }
}

// The X server and the X tools that stand in for the user's hands run ahead of the rest of the machine where the
// runner may raise them (as root). The server stamps each key with its own clock as it takes it, and the web view
// reads two digits more than a second apart as the start of a new number: a server or xdotool held up that long
// by the test's own load would type a date that no user typed.
const mayRaise = process.getuid?.() === 0;
const ahead = (program, args) => (mayRaise ? ['nice', ['-n', '-10', program, ...args]] : [program, args]);

/** Runs an X tool on the display; resolves with its standard output. */
export async function x(display, tool, args) {
  const { stdout } = await run(...ahead(tool, args), { env: { ...process.env, DISPLAY: display.name } });
  return stdout;
}

const hasEnded = (child) => child.exitCode !== null || child.signalCode !== null;

function exitOf(child) {
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
}

/**
 * Starts Xvfb on a free display number (Xvfb picks it and tells through -displayfd) and, unless
 * windowManager is false, openbox on it. Returns {name, stop()}.
 * The server never resets: by default Xvfb resets whenever its last client leaves, and a window manager that
 * connects while a reset is under way on a loaded machine may never come up.
 * Keys do not repeat (-r): xdotool presses and releases each key itself, and on a loaded machine it may be held
 * up between the two longer than the repeat delay, so that the server would type the key again on its own.
 */
export async function startDisplay({ width = 1920, height = 1080, windowManager = true } = {}) {
  const xvfb = spawn(...ahead('Xvfb', ['-displayfd', '3', '-noreset', '-r', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp']), {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  const display = { name: `:${number}`, processes: [xvfb] };
  display.stop = async () => {
    for (const child of [...display.processes].reverse()) {
      if (!hasEnded(child)) {
        const ended = exitOf(child);
        child.kill('SIGTERM');
        await ended;
      }
    }
  };
  if (windowManager) {
    const openbox = spawn('openbox', ['--sm-disable'], {
      env: { ...process.env, DISPLAY: display.name }, stdio: ['ignore', 'ignore', 'pipe'],
    });
    let said = '';
    openbox.stderr.on('data', (chunk) => { said = (said + chunk).slice(-1000); });
    display.processes.push(openbox);
    try {
      await waitFor('the window manager', async () => hasEnded(openbox) || x(display, 'wmctrl', ['-m']),
        { timeout: COLD_START, display });
      if (hasEnded(openbox)) {
        throw new Error(`the window manager ended (${openbox.exitCode ?? openbox.signalCode}); it said: ${said.trim() || 'nothing'}`);
      }
    } catch (err) {
      // Nothing else would stop them: the caller never gets the display.
      await display.stop();
      throw err;
    }
  }
  return display;
}

/**
 * A throwaway home folder. Its desktop settings send web, mail and telephone addresses, and folders, to a
 * recorder instead of a real program: every address handed to the default handler is appended to `openedFile`
 * (a folder as its path), and to `maskFile` after the creation mask the recorder ran under ("0022 <address>").
 * Returns {dir, openedFile, maskFile, env(display), remove()}.
 */
export async function makeHome() {
  const dir = await mkdtemp(path.join(tmpdir(), 'tarnivo-home-'));
  const applications = path.join(dir, '.local/share/applications');
  await mkdir(applications, { recursive: true });
  await mkdir(path.join(dir, '.config'), { recursive: true });
  const openedFile = path.join(dir, 'opened-addresses.txt');
  const maskFile = path.join(dir, 'handler-masks.txt');
  const recorder = path.join(dir, 'record-address.sh');
  // The mask first: a test that has seen the address can read its mask at once.
  await writeFile(recorder, `#!/bin/sh\nprintf '%s %s\\n' "$(umask)" "$1" >> '${maskFile}'\n`
    + `printf '%s\\n' "$1" >> '${openedFile}'\n`);
  await chmod(recorder, 0o755);
  const types = [...['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}`), 'inode/directory'];
  await writeFile(path.join(applications, 'record-address.desktop'),
    `[Desktop Entry]\nType=Application\nName=Record address\nExec=${recorder} %u\nMimeType=${types.join(';')};\n`);
  await writeFile(path.join(dir, '.config/mimeapps.list'),
    `[Default Applications]\n${types.map((s) => `${s}=record-address.desktop`).join('\n')}\n`);
  return {
    dir,
    openedFile,
    maskFile,
    /** The whole environment of a program run in this home (no variable of the caller leaks in). */
    env(display) {
      const env = {
        PATH: process.env.PATH,
        HOME: dir,
        LANG: 'C.UTF-8',
        // The system's data folders stay reachable: without the GSettings schemas the web view's network
        // process stops on the first outside request and the page's load event never comes. The home's own
        // mimeapps.list still decides the default handlers.
        XDG_DATA_DIRS: `${path.join(dir, '.local/share')}:/usr/local/share:/usr/share`,
        XDG_CONFIG_DIRS: path.join(dir, '.config'),
        XDG_RUNTIME_DIR: dir,
        NO_AT_BRIDGE: '1',
      };
      if (display) env.DISPLAY = display.name;
      return env;
    },
    remove: () => rm(dir, { recursive: true, force: true }),
  };
}

/**
 * Starts a program (default: build/tarnivo) in the home on the display (none: no DISPLAY at all), in the
 * working folder `cwd` (default: this process's). With `umask` (a number, e.g. 0o022) the program starts under
 * that file mode mask instead of this process's: a test of the modes of the files it writes then knows what
 * the user's mask allows, whatever mask the test runner has.
 * Returns {child, output: {stdout, stderr} (growing texts), exited: Promise<{code, signal}>, stop()}.
 */
export function launch({ display, home, executable = TARNIVO, args = [], cwd, umask }) {
  const options = { env: home.env(display), cwd, stdio: ['ignore', 'pipe', 'pipe'] };
  // The shell sets the mask and then becomes the program (same process), so the process and its id are the
  // program's as without a mask.
  const child = umask === undefined ? spawn(executable, args, options)
    : spawn('/bin/sh', ['-c', `umask ${umask.toString(8).padStart(3, '0')} && exec "$0" "$@"`, executable, ...args], options);
  const output = { stdout: '', stderr: '' };
  child.stdout.on('data', (chunk) => { output.stdout += chunk; });
  child.stderr.on('data', (chunk) => { output.stderr += chunk; });
  const exited = exitOf(child);
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGKILL');
      await exited;
    }
  };
  return { child, output, exited, stop };
}

/**
 * Resolves with what the process ended with, or null when it still runs after `timeout` ms. The timer goes
 * once the process has ended, so a long bound does not keep the test file running.
 */
export async function exitWithin(app, timeout) {
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(resolve, timeout, null); });
  try {
    return await Promise.race([app.exited, late]);
  } finally {
    clearTimeout(timer);
  }
}

/** The ids of the visible windows whose title matches the regular expression `title` (xdotool syntax). */
export async function visibleWindows(display, title = '^Tarnivo$') {
  const out = await x(display, 'xdotool', ['search', '--onlyvisible', '--name', title]).catch(() => '');
  return out.split('\n').filter(Boolean);
}

/**
 * Waits for the first visible window titled `title`; resolves with its id. `options` is the longest wait in
 * ms (default COLD_START) or {timeout, what}; a failed wait says what the screen showed.
 */
export async function findWindow(display, title = '^Tarnivo$', options = COLD_START) {
  const { timeout = COLD_START, what = `a visible window titled ${title}` } = typeof options === 'number' ? { timeout: options } : options;
  const ids = await waitFor(what, async () => {
    const found = await visibleWindows(display, title);
    return found.length ? found : null;
  }, { timeout, interval: 200, display });
  return ids[0];
}

/**
 * A real click through the X server at (x, y) on the screen, then a move of the pointer one pixel to the right:
 * a program that sees that later move but not the click knows the click went elsewhere (X delivers a window's
 * pointer events in order).
 */
export async function clickAt(display, x0, y0) {
  await x(display, 'xdotool', ['mousemove', '--sync', String(x0), String(y0), 'click', '1',
    'mousemove', String(x0 + 1), String(y0)]);
}

/**
 * In a GTK file dialog (the window `dialog`): opens its location field, types `file` and accepts it with Return,
 * every key sent to the dialog's window alone. Resolves once `chosen` (a probe) is true. A Return that comes
 * while the field is still completing what was typed is lost; so while the dialog is still there `retryAfter`
 * ms after a Return, Return is pressed again, as often as the wait allows (on a loaded machine the field may
 * take a while). The dialog's window is destroyed once it has answered, so a Return sent to it can never reach
 * the window behind.
 */
export async function chooseInFileDialog(display, dialog, file, { chosen, timeout = COLD_START, retryAfter = 5000 } = {}) {
  await x(display, 'xdotool', ['windowfocus', '--sync', dialog]).catch(() => {});
  await x(display, 'xdotool', ['key', '--window', dialog, 'ctrl+l']);
  await x(display, 'xdotool', ['type', '--window', dialog, '--delay', '10', file]);
  const exists = () => x(display, 'xdotool', ['getwindowname', dialog]).then(() => true, () => false);
  let pressed = 0;
  await actThenWait(`${file} taken from the file dialog`, {
    act: async () => {
      pressed = Date.now();
      await x(display, 'xdotool', ['key', '--window', dialog, 'Return']).catch(() => {});
    },
    effect: chosen ?? (async () => !(await exists())),
    missed: async () => Date.now() - pressed > retryAfter && exists(),
    attempts: Infinity,
    timeout,
    display,
  });
}

/** The window's inside (without the window manager's frame): {x, y, width, height} on the screen. */
export async function windowGeometry(display, id) {
  const info = await x(display, 'xwininfo', ['-id', id]);
  const read = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: read('Absolute upper-left X'), y: read('Absolute upper-left Y'), width: read('Width'), height: read('Height') };
}

/** The window with the window manager's frame around it: {x, y, width, height} on the screen. */
export async function frameGeometry(display, id) {
  const inside = await windowGeometry(display, id);
  const extents = await x(display, 'xprop', ['-id', id, '_NET_FRAME_EXTENTS']);
  const [left, right, top, bottom] = (/=\s*(.*)/.exec(extents)?.[1] ?? '0, 0, 0, 0').split(',').map(Number);
  return { x: inside.x - left, y: inside.y - top, width: inside.width + left + right, height: inside.height + top + bottom };
}

/** Asks for a new size of the window's inside, as a user dragging its border would. */
export async function resizeWindow(display, id, width, height) {
  await x(display, 'xdotool', ['windowsize', '--sync', id, String(width), String(height)]).catch(() => {});
}

/**
 * Takes a screenshot of the whole screen into SHOTS_DIR/<name>.png; with `region` ({x, y, width, height})
 * the picture is cut to it. Resolves with the file's path.
 */
export async function screenshot(display, name, region) {
  await mkdir(SHOTS_DIR, { recursive: true });
  const file = path.join(SHOTS_DIR, `${name}.png`);
  const crop = region ? ['-crop', `${region.width}x${region.height}+${region.x}+${region.y}`, '+repage'] : [];
  await x(display, 'import', ['-window', 'root', ...crop, file]);
  return file;
}

/** The number of distinct colours in a picture (1 for a blank one). */
export async function colourCount(file) {
  const { stdout } = await run('identify', ['-format', '%k', file]);
  return Number(stdout.trim());
}

/** Asks the window manager to close the windows titled `title`, as the close button does. */
export async function closeByWindowManager(display, title = 'Tarnivo') {
  await x(display, 'wmctrl', ['-c', title]);
}

/** The direct child processes of `pid`: [{pid, name}] (name as the kernel reports it, 15 characters at most). */
export async function childProcesses(pid) {
  const { stdout } = await run('ps', ['-o', 'pid=,comm=', '--ppid', String(pid)]).catch(() => ({ stdout: '' }));
  return stdout.split('\n').filter((line) => line.trim()).map((line) => {
    const [child, name] = line.trim().split(/\s+/, 2);
    return { pid: Number(child), name };
  });
}
