// A small client of WebKitGTK's own remote inspector, so that an end-to-end test can run a script in the
// real window's page, as a page script would. The product knows nothing of it: WebKitGTK starts the
// inspector server when WEBKIT_INSPECTOR_HTTP_SERVER names an address in the program's environment.
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { waitFor, launch, startDisplay, makeHome } from './xvfb.mjs';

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
 * Starts Tarnivo in `home` with its inspector on, and resolves with the process, the page's console and the
 * inspector's port (to connect again after the page reloads).
 */
export async function launchInspected({ display, home, cwd }) {
  const port = await freePort();
  const app = launch({ display, home: inspectedHome(home, port), cwd });
  const page = await connectToPage(port, PAGE_URL);
  return { app, page, port };
}

/** A test file's window: a display, a throwaway home and Tarnivo in it with its inspector on, its page loaded. */
export async function startInspectedWindow() {
  const display = await startDisplay();
  const home = await makeHome();
  const started = await launchInspected({ display, home });
  // The inspector lists the page as soon as it starts loading; the bridge script comes last.
  await waitFor('the page loaded', () => started.page.evaluate('document.readyState === "complete"'), { timeout: 60000 });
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
 * Puts `db` into the first profile's stored data and reloads the page on it; resolves once the page has loaded
 * again and the expression `ready` holds in it.
 */
export async function seedDatabase(page, db, ready = 'true') {
  const profile = await waitFor('the first profile', () => page.evaluate('localStorage.getItem("qv-last-pf")'));
  // The reload comes after this call has had its answer; the marker tells the old page from the new one.
  await page.evaluate(`(localStorage.setItem(${JSON.stringify(`qvp-${profile}-data`)}, ${JSON.stringify(JSON.stringify(db))}),
    window.__beforeReload = true, setTimeout(() => location.reload(), 1000), true)`);
  await waitFor('the seeded page', () => page.evaluate(`!window.__beforeReload && document.readyState === 'complete'
    && (${ready})`), { timeout: 60000 });
  return profile;
}

/**
 * Connects to the page whose address starts with `pageUrl` and resolves with
 * { evaluate(expression), collectGarbage(), close() }. evaluate resolves with the value of the expression (awaited when it is a
 * promise) and rejects with { thrown: value } when it throws or its promise rejects.
 */
export async function connectToPage(port, pageUrl) {
  const socketPath = await waitFor('the page in the inspector', async () => {
    const listing = await (await fetch(`http://127.0.0.1:${port}/`)).text();
    return listing.includes(pageUrl) ? /\/socket\/\d+\/\d+\/WebPage/.exec(listing)?.[0] : null;
  }, { timeout: 60000, interval: 250 });
  const socket = new WebSocket(`ws://127.0.0.1:${port}${socketPath}`);
  let target;
  let nextId = 0;
  const pending = new Map();
  const targetCreated = new Promise((resolve, reject) => {
    socket.on('error', reject);
    socket.on('message', (data) => {
      const message = JSON.parse(String(data));
      if (message.method === 'Target.targetCreated') {
        target = message.params.targetInfo.targetId;
        resolve();
      } else if (message.method === 'Target.dispatchMessageFromTarget') {
        const inner = JSON.parse(message.params.message);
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

  return {
    async evaluate(expression) {
      // Always a promise, so that one way of waiting serves values and promises alike.
      let outcome = await send('Runtime.evaluate', { expression: `Promise.resolve((${expression}))` });
      if (!outcome.wasThrown) {
        outcome = await send('Runtime.awaitPromise', { promiseObjectId: outcome.result.objectId, returnByValue: true });
      }
      if (outcome.wasThrown) throw { thrown: outcome.result.value ?? outcome.result.description };
      return outcome.result.value;
    },
    /** A full garbage collection of the page's script heap (the inspector's Heap.gc). */
    async collectGarbage() {
      await send('Heap.enable', {});
      await send('Heap.gc', {});
    },
    close: () => socket.close(),
  };
}
