import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

test('the assembled page loads with no page error and loads the bridge last', async () => {
  const page = await openPage(browser);
  assert.deepEqual(page.errors, []);
  const lastScript = await page.evaluate(() => [...document.scripts].at(-1).getAttribute('src'));
  assert.equal(lastScript, 'host-bridge.js');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
  await page.context().close();
});
