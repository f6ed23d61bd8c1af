// A small client of WebKitGTK's own remote inspector, so that an end-to-end test can run a script in the
// real window's page, as a page script would. The product knows nothing of it: WebKitGTK starts the
// inspector server when WEBKIT_INSPECTOR_HTTP_SERVER names an address in the program's environment.
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { waitFor, launch, startDisplay, makeHome, findWindow, windowGeometry, clickAt, sleep, COLD_START } from './xvfb.mjs';

const require = createRequire(import.meta.url);
const { ws: WebSocket } = require('playwright-core/lib/utilsBundle');

/** A free local port for the inspector server. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** The environment entry that makes WebKitGTK serve its inspector on the port. */
export const inspectorEnv = (port) => ({ WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` });

export const PAGE_URL = 'tarnivo://localhost/index.html';

/**
 * The throwaway home's environment with the inspector served on `port`. The inspector reads its settings
 * through GSettings, whose schemas lie in the system's data folders.
 */
export function inspectedHome(home, port) {
  const plainEnv = home.env.bind(home);
  return { ...home, env: (display) => {
    const env = plainEnv(display);
    return { ...env, ...inspectorEnv(port), XDG_DATA_DIRS: `${env.XDG_DATA_DIRS}:/usr/local/share:/usr/share` };
  } };
}

/**
 * Starts Tarnivo in `home` with its inspector on (`cwd` and `umask` as for launch), and resolves with the
 * process, the page's console and the inspector's port (to connect again after the page reloads).
 */
export async function launchInspected({ display, home, cwd, umask }) {
  const port = await freePort();
  const app = launch({ display, home: inspectedHome(home, port), cwd, umask });
  const page = await connectToPage(port, PAGE_URL, { display });
  return { app, page, port };
}

/**
 * A test file's window: a display, a throwaway home and Tarnivo in it with its inspector on, its page loaded.
 * `umask` as for launch.
 */
export async function startInspectedWindow({ umask } = {}) {
  const display = await startDisplay();
  const home = await makeHome();
  const started = await launchInspected({ display, home, umask });
  // The inspector lists the page as soon as it starts loading; the bridge script comes last.
  await waitFor('the page loaded', () => started.page.evaluate('document.readyState === "complete"'), { timeout: COLD_START, display });
  return { display, home, ...started };
}

/** Ends what startInspectedWindow started (any part of it may be missing when the start failed). */
export async function stopInspectedWindow({ display, home, app, page } = {}) {
  page?.close();
  await app?.stop();
  await display?.stop();
  await home?.remove();
}

/**
 * A real click on the page element `selector` of the window `windowId` (default: the window titled Tarnivo), for
 * actThenWait: {act, missed}. `act` scrolls the element into view at once and clicks its middle through the X
 * server (clickAt). `missed` is true only once the page has seen the pointer's move after the click but not the
 * click: the click certainly went elsewhere. Without that proof the click is never repeated, so a control that
 * swallows a first click cannot pass on a second one. A page that does not answer within two seconds (its
 * script waits in a dialog the click opened) has not missed it. `explain` tells, for a failed wait, what the
 * page last saw of the pointer.
 */
export function elementClick({ display, page, selector, windowId }) {
  let target = null;
  const act = async () => {
    target = await page.evaluate(`(() => {
      const el = document.querySelector(${JSON.stringify(selector)});
      if (!el) return null;
      el.scrollIntoView({ block: 'center', behavior: 'instant' });
      const r = el.getBoundingClientRect();
      if (!window.__pointerSeen) {
        const seen = window.__pointerSeen = {};
        addEventListener('click', () => { seen.clicks++; }, true);
        addEventListener('mousemove', (e) => { seen.at = [Math.round(e.clientX), Math.round(e.clientY)]; }, true);
      }
      Object.assign(window.__pointerSeen, { clicks: 0, at: null });
      return r.width > 0 ? [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)] : null;
    })()`);
    if (!target) throw new Error(`${selector} is not shown`);
    const inside = await windowGeometry(display, windowId ?? await findWindow(display));
    await clickAt(display, inside.x + target[0], inside.y + target[1]);
  };
  let lastSeen = null;
  const missed = async () => {
    const seen = await Promise.race([page.evaluate('window.__pointerSeen ?? null'), sleep(2000).then(() => null)]);
    if (seen) lastSeen = seen;
    if (!seen || !target || seen.clicks !== 0) return false;
    return seen.at?.[0] === target[0] + 1 && seen.at?.[1] === target[1];
  };
  const explain = async () => `the click aimed at ${JSON.stringify(target)} in the page, which last saw `
    + (lastSeen ? `${lastSeen.clicks} click(s), the pointer at ${JSON.stringify(lastSeen.at)}` : 'nothing it told');
  return { act, missed, explain };
}

/**
 * Shows the page `name` through its sidebar item and resolves once the switch has settled. The page scrolls
 * back to the top a frame and a timer after the switch, then draws the page's content on a second timer: an
 * element measured before that may have moved by the time a click arrives. The waits below are chained in the
 * page's own time after the page's ones, and no shorter, so they end after them however slow the machine.
 */
export function showPage(page, name) {
  return page.evaluate(`new Promise((settled) => {
    document.querySelector('.nav-item[data-page=${JSON.stringify(name)}]').click();
    requestAnimationFrame(() => setTimeout(() => setTimeout(() => settled(true), 250), 250));
  })`);
}

/**
 * Resolves once the page's dialog `id` (a .modal-bg) is open and still: fully shown, and done sliding into place,
 * so that a place measured in it is where a click will land.
 */
export function dialogSettled(page, id) {
  return waitFor(`${id} shown`, () => page.evaluate(`(() => {
    const m = document.querySelector('#${id} .modal');
    return document.getElementById('${id}').classList.contains('open') && getComputedStyle(m).opacity === '1'
      && m.getAnimations().length === 0;
  })()`));
}

/**
 * Puts `db` into the first profile's stored data, and `entries` ({key: text}) into local storage beside it, and
 * reloads the page on them; resolves with the profile's id once the page has loaded again and the expression
 * `ready` holds in it (see reloadPage).
 */
export async function seedDatabase(page, db, ready = 'true', { entries = {} } = {}) {
  const profile = await waitFor('the first profile', () => page.evaluate('localStorage.getItem("qv-last-pf")'));
  const items = { ...entries, [`qvp-${profile}-data`]: JSON.stringify(db) };
  await page.evaluate(`(Object.entries(${JSON.stringify(items)}).forEach(([k, v]) => localStorage.setItem(k, v)), true)`);
  await reloadPage(page, ready);
  return profile;
}

/**
 * Reloads the page and resolves once the new page has loaded and the expression `ready` holds in it. The reload
 * is asked of the inspector, after the page has marked itself; the mark tells the old page from the new one.
 */
export async function reloadPage(page, ready = 'true', { what = 'the page after the reload' } = {}) {
  await page.evaluate('(window.__beforeReload = true)');
  await page.reload();
  await waitFor(what, () => page.evaluate(`!window.__beforeReload && document.readyState === 'complete'
    && (${ready})`), { timeout: COLD_START });
}

/**
 * Connects to the page whose address starts with `pageUrl` (waiting for it as long as a cold start may take; with
 * `display`, a failed wait says what the screen showed) and resolves with
 * { evaluate(expression), evaluateInFrame(urlPrefix, expression), reload(), collectGarbage(), close() }.
 * evaluate resolves with the value of the expression (awaited when it is a promise) and rejects with
 * { thrown: value } when it throws or its promise rejects.
 */
export async function connectToPage(port, pageUrl, { display } = {}) {
  const socketPath = await waitFor('the page in the inspector', async () => {
    const listing = await (await fetch(`http://127.0.0.1:${port}/`)).text();
    return listing.includes(pageUrl) ? /\/socket\/\d+\/\d+\/WebPage/.exec(listing)?.[0] : null;
  }, { timeout: COLD_START, interval: 250, display });
  const socket = new WebSocket(`ws://127.0.0.1:${port}${socketPath}`);
  let target;
  let nextId = 0;
  const pending = new Map();
  const contexts = [];
  const targetCreated = new Promise((resolve, reject) => {
    socket.on('error', reject);
    socket.on('message', (data) => {
      const message = JSON.parse(String(data));
      if (message.method === 'Target.targetCreated') {
        target = message.params.targetInfo.targetId;
        resolve();
      } else if (message.method === 'Target.dispatchMessageFromTarget') {
        const inner = JSON.parse(message.params.message);
        if (inner.method === 'Runtime.executionContextCreated') contexts.push(inner.params.context);
        const waiter = pending.get(inner.id);
        if (waiter) {
          pending.delete(inner.id);
          waiter(inner);
        }
      }
    });
  });
  await targetCreated;

  // The page's own protocol travels inside the target messages of the inspector's connection.
  const send = (method, params) => new Promise((resolve, reject) => {
    const id = ++nextId;
    pending.set(id, (reply) => (reply.error ? reject(new Error(reply.error.message)) : resolve(reply.result)));
    socket.send(JSON.stringify({ id, method: 'Target.sendMessageToTarget',
      params: { targetId: target, message: JSON.stringify({ id, method, params }) } }));
  });

  /** The frames of the page, depth first: [{id, url}]. */
  const frames = async () => {
    const list = [];
    const walk = (tree) => {
      list.push(tree.frame);
      for (const child of tree.childFrames ?? []) walk(child);
    };
    walk((await send('Page.getResourceTree', {})).frameTree);
    return list;
  };

  /** The script context of the page's own world in the frame whose address starts with `urlPrefix`. */
  const frameContext = (urlPrefix) => waitFor(`a frame at ${urlPrefix}`, async () => {
    // The web view reports its script contexts only to a client that listens to both domains.
    if (!contexts.length) {
      await send('Page.enable', {});
      await send('Runtime.enable', {});
    }
    const frame = (await frames()).find((f) => f.url.startsWith(urlPrefix));
    return frame && contexts.findLast((c) => c.frameId === frame.id && (c.type ? c.type === 'normal' : c.isPageContext))?.id;
  }, { timeout: 30000, interval: 250 });

  const evaluateIn = async (contextId, expression) => {
    // Always a promise, so that one way of waiting serves values and promises alike.
    let outcome = await send('Runtime.evaluate', { expression: `Promise.resolve((${expression}))`, contextId });
    if (!outcome.wasThrown) {
      outcome = await send('Runtime.awaitPromise', { promiseObjectId: outcome.result.objectId, returnByValue: true });
    }
    if (outcome.wasThrown) throw { thrown: outcome.result.value ?? outcome.result.description };
    return outcome.result.value;
  };

  return {
    evaluate: (expression) => evaluateIn(undefined, expression),
    /** As evaluate, in the frame (at any depth) whose address starts with `urlPrefix`, once there is one. */
    evaluateInFrame: async (urlPrefix, expression) => evaluateIn(await frameContext(urlPrefix), expression),
    /** Reloads the page, as the browser's reload does; resolves once the reload has been asked. */
    reload: () => send('Page.reload', {}),
    /** A full garbage collection of the page's script heap (the inspector's Heap.gc). */
    async collectGarbage() {
      await send('Heap.enable', {});
      await send('Heap.gc', {});
    },
    close: () => socket.close(),
  };
}
