// The hash of the page's inline script that the build embeds in the host, and that the host's script policy
// allows, checked against the browser: Chromium parses the built page, its script text is hashed here with
// node:crypto, and the page, served under the policy made of the embedded hashes, runs its script.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, BUILD_DIR, PAGE_DIR, ORIGIN } from './harness.mjs';

// The source the build generates and compiles into the host: the page, the bridge and the page's script hashes.
const EMBEDDED_SOURCE = path.join(BUILD_DIR, 'host/generated/embedded_assets.cpp');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

/** The hash sources ('sha256-…') written in the embedded source. */
async function embeddedHashSources() {
  return [...(await readFile(EMBEDDED_SOURCE, 'utf8')).matchAll(/'sha256-[A-Za-z0-9+/]+=*'/g)].map((m) => m[0]);
}

/** A page of its own serving the built page and the bridge, the page with `policy` as its script policy. */
async function servedPage(policy) {
  const context = await browser.newContext();
  await context.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== ORIGIN) return route.abort('blockedbyclient');
    const name = path.basename(url.pathname);
    const types = { 'index.html': 'text/html; charset=utf-8', 'host-bridge.js': 'text/javascript' };
    if (!types[name]) return route.fulfill({ status: 404, body: '' });
    const headers = { 'Content-Type': types[name], ...(name === 'index.html' ? { 'Content-Security-Policy': policy } : {}) };
    return route.fulfill({ status: 200, headers, body: await readFile(path.join(PAGE_DIR, name)) });
  });
  await context.addInitScript(() => {
    window.__refused = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__refused.push(`${e.violatedDirective} ${e.sample}`));
  });
  const page = await context.newPage();
  await page.goto(`${ORIGIN}/index.html`, { waitUntil: 'load' });
  return page;
}

test('the build embeds the hash of each inline script of the page as the browser reads it, and no other', async () => {
  const page = await servedPage("script-src 'self'");
  // The browser's own parser gives the scripts of the built page's markup, each with its text.
  const scripts = await page.evaluate(async () => {
    const markup = await (await fetch('/index.html')).text();
    return [...new DOMParser().parseFromString(markup, 'text/html').scripts].filter((s) => !s.src).map((s) => s.text);
  });
  assert.equal(scripts.length, 1, 'one inline script');
  const hashes = scripts.map((text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`);
  assert.deepEqual(await embeddedHashSources(), hashes);
  await page.context().close();
});

test('under the policy made of the embedded hashes the page runs its script; without them it is refused', async () => {
  const embedded = await embeddedHashSources();
  const cases = [
    { policy: `script-src 'self' ${embedded.join(' ')}`, runs: true },
    { policy: "script-src 'self'", runs: false },
  ];
  for (const c of cases) {
    const page = await servedPage(c.policy);
    // A refusal is told by an event of its own, which may come after the load.
    if (!c.runs) await page.waitForFunction(() => window.__refused.length > 0);
    const seen = await page.evaluate(() => ({ runs: typeof window._openTimeline === 'function', refused: window.__refused }));
    assert.equal(seen.runs, c.runs, c.policy);
    assert.equal(seen.refused.length, c.runs ? 0 : 1, `${c.policy}: ${seen.refused.join('; ')}`);
    await page.context().close();
  }
});
