// Page test harness: headless Debian Chromium driven by playwright-core, serving build/page under a routed
// origin. Every request that would leave the machine (the font service, the AI providers) is intercepted.
import { chromium } from 'playwright-core';
import { mkdtemp, readFile, writeFile, copyFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// Each developer may build elsewhere (TARNIVO_BUILD_DIR); the page and the command driver are found there.
export const BUILD_DIR = process.env.TARNIVO_BUILD_DIR ? path.resolve(process.env.TARNIVO_BUILD_DIR) : path.join(ROOT, 'build');
export const PAGE_DIR = path.join(BUILD_DIR, 'page');
export const ORIGIN = 'http://tarnivo.test';
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

/**
 * Starts one headless browser. Playwright gives every launch a fresh, throwaway user-data folder, and every
 * test gets its own context from openPage(), so nothing leaks from one test to the next.
 */
export async function launchBrowser() {
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
  browser.closeAll = () => browser.close();
  return browser;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

async function routeAll(context, pageDir) {
  await context.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== ORIGIN) {
      // Stylesheets of the font service get an empty sheet so the page falls back to its system faces;
      // everything else from outside is refused.
      if (route.request().resourceType() === 'stylesheet') {
        return route.fulfill({ status: 200, contentType: 'text/css', body: '' });
      }
      return route.abort('blockedbyclient');
    }
    if (url.pathname === '/__seed') {
      return route.fulfill({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html><title>seed</title>' });
    }
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    try {
      const body = await readFile(path.join(pageDir, path.basename(name)));
      return route.fulfill({ status: 200, contentType: TYPES[path.extname(name)] || 'application/octet-stream', body });
    } catch {
      return route.fulfill({ status: 404, body: '' });
    }
  });
}

/**
 * Opens the page in a new context.
 * options:
 *   storage   {key: text} put in local storage before the page loads
 *   timezone  IANA zone (default Europe/Paris)
 *   now       a fixed clock (Date or ISO text); timers still run
 *   viewport  {width, height} (default 1400 × 900)
 *   host      async (command, args) => answer; defines a __HOST_INTERNALS__ test double whose invoke
 *             resolves with the answer or rejects with the thrown text
 *   initScript  a function or text run before the page's scripts
 *   confirm   default answer of confirm dialogs (default false); push to page.confirmAnswers for per-dialog answers
 *   pageDir   folder holding index.html and host-bridge.js (default build/page)
 * The returned page has `errors` (page errors), `consoleLines`, `dialogs` ({type, message}) and
 * `confirmAnswers` (a queue).
 */
export async function openPage(browser, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 1400, height: 900 },
    timezoneId: options.timezone || 'Europe/Paris',
    locale: 'fr-FR',
  });
  await routeAll(context, options.pageDir || PAGE_DIR);
  if (options.host) {
    await context.exposeBinding('__tarnivoHostCall', async (_source, command, args) => {
      try {
        return { ok: await options.host(command, args) };
      } catch (err) {
        return { err: typeof err === 'string' ? err : String(err && err.message ? err.message : err) };
      }
    });
    await context.addInitScript(() => {
      const invoke = (command, args = {}) =>
        window.__tarnivoHostCall(command, args).then((r) => ('err' in r ? Promise.reject(r.err) : r.ok));
      Object.defineProperty(window, '__HOST_INTERNALS__', {
        value: Object.freeze({ invoke }), writable: false, configurable: false,
      });
    });
  }
  if (options.initScript) await context.addInitScript(options.initScript);
  const page = await context.newPage();
  page.errors = [];
  page.consoleLines = [];
  page.dialogs = [];
  page.confirmAnswers = [];
  page.on('pageerror', (err) => page.errors.push(err));
  page.on('console', (msg) => page.consoleLines.push(msg.text()));
  page.on('dialog', async (dialog) => {
    page.dialogs.push({ type: dialog.type(), message: dialog.message() });
    if (dialog.type() === 'confirm') {
      const yes = page.confirmAnswers.length ? page.confirmAnswers.shift() : Boolean(options.confirm);
      return yes ? dialog.accept() : dialog.dismiss();
    }
    return dialog.accept();
  });
  if (options.now) {
    await page.clock.install({ time: new Date(options.now) });
  }
  if (options.storage) {
    await page.goto(`${ORIGIN}/__seed`);
    await page.evaluate((items) => {
      for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
    }, options.storage);
  }
  await page.goto(`${ORIGIN}/index.html`, { waitUntil: 'load' });
  return page;
}

/**
 * Waits until the page's own timers due within `ms` from now have run: a timer of the page fires after every
 * timer that fell due before it, however slow the machine (a wait in the test's own time promises nothing of
 * the page's).
 */
export function settle(page, ms) {
  return page.evaluate((delay) => new Promise((resolve) => setTimeout(resolve, delay)), ms);
}

/** Local storage of the page as a plain object. */
export function readStorage(page) {
  return page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));
}

// The assembler writes the main script's opening as below and closes the closure with the marker line.
const MAIN_SCRIPT_START = "<script>\n(function () {\n'use strict';\n";
const CLOSURE_END_MARKER = '/* ~~ end of the main closure ~~ */\n';

/**
 * Writes a changed copy of the built page, with the bridge beside it, into a fresh temporary folder and
 * returns the folder, for openPage(browser, { pageDir }). The built page itself is left untouched.
 * options:
 *   insideClosure  script text put at the end of the page's main closure, where every name the page's
 *                  scripts share is in reach; or a function given the closure's own text that returns it
 *   bodyMarkup     markup put after the body's own markup, just before the page's script
 *   prefix         start of the temporary folder's name
 */
export async function buildPageCopy({ insideClosure = '', bodyMarkup = '', prefix = 'tarnivo-page-' } = {}) {
  const html = await readFile(path.join(PAGE_DIR, 'index.html'), 'utf8');
  const scriptStart = html.indexOf(MAIN_SCRIPT_START);
  const closureEnd = html.indexOf(CLOSURE_END_MARKER, scriptStart);
  if (scriptStart < 0 || closureEnd < 0) throw new Error(`the main closure was not found in ${PAGE_DIR}/index.html`);
  let hook = typeof insideClosure === 'function' ? insideClosure(html.slice(scriptStart, closureEnd)) : insideClosure;
  if (hook && !hook.endsWith('\n')) hook += '\n';
  const copy = html.slice(0, scriptStart) + bodyMarkup + html.slice(scriptStart, closureEnd) + hook + html.slice(closureEnd);
  const dir = await mkdtemp(path.join(tmpdir(), prefix));
  await writeFile(path.join(dir, 'index.html'), copy);
  await copyFile(path.join(PAGE_DIR, 'host-bridge.js'), path.join(dir, 'host-bridge.js'));
  return dir;
}
