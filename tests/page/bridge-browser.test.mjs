// The bridge outside the host (the page opened in an ordinary browser): inert QV_Files and QV_DB, no hook.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from './harness.mjs';
import { createBareBridgePage, removeBareBridgePage } from './bridge-page.mjs';

let browser;
let bareDir;
before(async () => {
  browser = await launchBrowser();
  bareDir = await createBareBridgePage();
});
after(async () => {
  await browser.closeAll();
  await removeBareBridgePage(bareDir);
});

test('outside the host the bridge says so and defines inert objects', async () => {
  const page = await openPage(browser, { pageDir: bareDir });
  // Console events reach the test a little after the load.
  const deadline = Date.now() + 60000;
  while (page.consoleLines.length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
  assert.equal(page.consoleLines.length, 1);
  assert.ok(page.consoleLines[0].startsWith('[QV-Bridge] Mode navigateur détecté'));
  const state = await page.evaluate(async () => {
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
    return {
      available: [QV_Files.available, QV_DB.available],
      pickFile: 'pickFile' in QV_Files,
      list: await settle(QV_Files.list()),
      listOne: await settle(QV_Files.list('LIT-0001')),
      stats: await settle(QV_Files.stats()),
      load: await settle(QV_DB.load()),
      rejected: await Promise.all([
        settle(QV_Files.save({ file: new Blob(['x']) })), settle(QV_Files.read('a.pdf')),
        settle(QV_Files.remove('a.pdf', 'id')), settle(QV_Files.exportTo('a.pdf', 'a.pdf')),
        settle(QV_Files.openFolder()), settle(QV_DB.save('{}')),
      ]),
    };
  });
  assert.deepEqual(state.available, [false, false]);
  assert.equal(state.pickFile, false);
  assert.deepEqual(state.list, { value: [] });
  assert.deepEqual(state.listOne, { value: [] });
  assert.deepEqual(state.stats, { value: { total_files: 0, total_size_bytes: 0 } });
  assert.deepEqual(state.load, { value: null });
  const texts = new Set(state.rejected.map((r) => r.error));
  assert.equal(texts.size, 1, 'one text for every refusal');
  const [text] = texts;
  assert.equal(typeof text, 'string');
  assert.match(text, /non disponible/);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('outside the host local-storage writes are not wrapped', async () => {
  const page = await openPage(browser, { pageDir: bareDir });
  const native = await page.evaluate(() => {
    localStorage.setItem('qvp-p1-data', '{}');
    return [Storage.prototype.setItem.toString().includes('[native code]'), localStorage.getItem('qvp-p1-data')];
  });
  assert.deepEqual(native, [true, '{}']);
  await page.context().close();
});

test('in the host the storage prototype gets exactly one wrapper', async () => {
  const page = await openPage(browser, { pageDir: bareDir, host: async () => true });
  const wrapped = await page.evaluate(() => Storage.prototype.setItem.toString().includes('[native code]'));
  assert.equal(wrapped, false);
  await page.context().close();
});
