// The bridge under the whole page: the first start with legacy data moves it into a new first profile, and
// that move is mirrored by the real command layer into the new profile's mirror file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, openPage, readStorage } from './harness.mjs';
import { startCommandDriver } from './command-driver.mjs';

let browser;
let driver;
before(async () => {
  browser = await launchBrowser();
  driver = await startCommandDriver();
});
after(async () => {
  await browser.closeAll();
  await driver.close();
});

test('the move of the legacy data is mirrored into the new first profile only', async () => {
  const legacy = '{"soc":[{"ref":"SOC-0001","nom":"Société Ancienne"}],"ctr":[],"lit":[],"cons":[]}';
  const page = await openPage(browser, {
    storage: { qv1: legacy, 'qv-last-pf': 'p1500000000000' },
    host: (command, args) => driver.call(command, args),
  });
  const profiles = path.join(driver.dataDir, 'profiles');
  const deadline = Date.now() + 60000;
  let mirrored = [];
  while (mirrored.length === 0 && Date.now() < deadline) {
    mirrored = await readdir(profiles).catch(() => []);
    if (mirrored.length === 0) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const [first] = JSON.parse((await readStorage(page))['qv-profiles']);
  assert.ok(mirrored.includes(first.id), `mirrored into ${mirrored.join(', ')}`);
  assert.ok(!mirrored.includes('default') && !mirrored.includes('p1500000000000'));
  // Later saves of the start-up may still be on their way: the mirror ends with the last text stored.
  const mirrorFile = path.join(profiles, first.id, 'database.json');
  let stored;
  let inMirror;
  do {
    stored = (await readStorage(page))[`qvp-${first.id}-data`];
    inMirror = await readFile(mirrorFile, 'utf8');
    if (inMirror !== stored) await new Promise((resolve) => setTimeout(resolve, 50));
  } while (inMirror !== stored && Date.now() < deadline);
  assert.equal(inMirror, stored);
  assert.deepEqual(JSON.parse(inMirror).soc, JSON.parse(legacy).soc);
  await page.context().close();
});
