// The bridge in the host: QV_Files, QV_DB and the storage hook, with every call forwarded to the real command
// layer (build/tarnivo-commands), so that the mirror and the attachment store are the real files.
// The bridge runs here in a bare page of its own, so that these tests do not depend on the page's scripts.
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, access } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, openPage } from './harness.mjs';
import { createBareBridgePage, removeBareBridgePage } from './bridge-page.mjs';
import { startCommandDriver } from './command-driver.mjs';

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

let driver;
beforeEach(async () => { driver = await startCommandDriver(); });
afterEach(async () => { await driver.close(); });

/** Opens the bare page in host mode; `storage` is seeded before the bridge runs. */
function openInHost(storage) {
  return openPage(browser, { pageDir: bareDir, storage, host: (command, args) => driver.call(command, args) });
}

const mirrorPath = (profileId) => path.join(driver.dataDir, 'profiles', profileId, 'database.json');

async function exists(file) {
  try {
    await access(file);
    return true;
  } catch {
    return false;
  }
}

/**
 * Waits until the check passes (the hook sends without waiting, so its effect comes a little later); the bound
 * only tells an effect that never comes from a slow one.
 */
async function eventually(check, what) {
  const deadline = Date.now() + 60000;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/** Lets any send still in flight reach the driver, then the driver answer it. */
async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
  await driver.call('list_attachments', { profileId: 'settle' });
  driver.calls.pop();
}

test('the bridge announces the host and defines both objects as available', async () => {
  const page = await openInHost();
  assert.deepEqual(await page.evaluate(() => [QV_Files.available, QV_DB.available, typeof QV_Files.pickFile]),
    [true, true, 'function']);
  // Console events reach the test a little after the load.
  await eventually(() => page.consoleLines.length >= 2, 'the console lines');
  assert.ok(page.consoleLines[0].startsWith('[QV-Bridge]'));
  assert.ok(page.consoleLines[0].endsWith('initialisation du bridge fichiers'));
  assert.equal(page.consoleLines[1], '[QV-Bridge] Bridge initialisé — QV_Files et QV_DB disponibles');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a write of a profile data record is mirrored byte for byte into that profile', async () => {
  const page = await openInHost({ 'qv-last-pf': 'someone-else' });
  const cases = [
    { key: 'qvp-p1-data', profileId: 'p1', text: '{"soc":[{"nom":"Société Générale — “SG” 😀"}],"lit":[]}' },
    { key: 'qvp-p-2-data', profileId: 'p-2', text: '{"lit":[{"ref":"LIT-0001","obj":"a\\"b\\nc"}]}' },
    { key: 'qvp-p1-data', profileId: 'p1', text: '{}' },
  ];
  for (const c of cases) {
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [c.key, c.text]);
    await eventually(async () => (await exists(mirrorPath(c.profileId)))
      && (await readFile(mirrorPath(c.profileId), 'utf8')) === c.text, `the mirror of ${c.key}`);
    assert.deepEqual(driver.calls.at(-1), { command: 'save_database', args: { profileId: c.profileId, dataJson: c.text } });
  }
  assert.equal(await page.evaluate(() => localStorage.getItem('qvp-p1-data')), '{}');
  await page.context().close();
});

test('successive writes end with the last text in the mirror', async () => {
  const page = await openInHost();
  await page.evaluate(() => {
    for (let i = 0; i <= 30; i++) localStorage.setItem('qvp-p1-data', JSON.stringify({ n: i, pad: 'x'.repeat(1000 - i * 30) }));
  });
  await settle(page);
  assert.equal(await readFile(mirrorPath('p1'), 'utf8'), await page.evaluate(() => localStorage.getItem('qvp-p1-data')));
  assert.equal(driver.calls.filter((c) => c.command === 'save_database').length, 31);
  await page.context().close();
});

test('writes of other keys send nothing to the host', async () => {
  const page = await openInHost();
  const keys = ['qvp-p1-cnt', 'qvp-p1-act', 'qvp-p1-pins', 'qv-profiles', 'qv-last-pf', 'qv-theme', 'qv1-cnt',
    'qv1-act', 'qv1-pins', 'qvp-p1-DATA', 'qv1 '];
  for (const key of keys) {
    await page.evaluate((k) => localStorage.setItem(k, '{"x":1}'), key);
  }
  await page.evaluate(() => sessionStorage.setItem('qvp-p1-data', '{"session":true}'));
  await settle(page);
  assert.deepEqual(driver.calls, []);
  assert.equal(await exists(path.join(driver.dataDir, 'profiles')), false);
  await page.context().close();
});

test('the legacy key is mirrored into the last activated profile, else into "default"', async () => {
  const cases = [
    { name: 'with qv-last-pf', storage: { 'qv-last-pf': 'p7' }, profileId: 'p7' },
    { name: 'without qv-last-pf', storage: undefined, profileId: 'default' },
    { name: 'with an empty qv-last-pf', storage: { 'qv-last-pf': '' }, profileId: 'default' },
  ];
  for (const c of cases) {
    const page = await openInHost(c.storage);
    await page.evaluate(() => localStorage.setItem('qv1', '{"legacy":true}'));
    await eventually(() => exists(mirrorPath(c.profileId)), `${c.name}: the mirror`);
    assert.equal(await readFile(mirrorPath(c.profileId), 'utf8'), '{"legacy":true}', c.name);
    await page.context().close();
  }
});

test('a write that local storage refuses reaches the caller and sends nothing', async () => {
  const page = await openInHost();
  const outcome = await page.evaluate(() => {
    try {
      localStorage.setItem('qvp-p1-data', 'x'.repeat(12 * 1024 * 1024));
      return 'written';
    } catch (err) {
      return err.name;
    }
  });
  assert.equal(outcome, 'QuotaExceededError');
  await settle(page);
  assert.deepEqual(driver.calls, []);
  assert.equal(await exists(mirrorPath('p1')), false);
  await page.context().close();
});

test('a mirror failure is silent and leaves the page working', async () => {
  const page = await openInHost();
  const result = await page.evaluate(() => {
    localStorage.setItem('qvp-..-data', '{"refused":true}');
    return localStorage.getItem('qvp-..-data');
  });
  assert.equal(result, '{"refused":true}');
  await settle(page);
  assert.equal(driver.calls.length, 1);
  assert.deepEqual(page.errors, []);
  assert.ok(!page.consoleLines.some((l) => l.includes('Invalid profile id')));
  await page.context().close();
});

test('QV_DB saves and loads through the mirror of the last activated profile', async () => {
  const page = await openInHost({ 'qv-last-pf': 'p3' });
  const results = await page.evaluate(async () => {
    const beforeSave = await QV_DB.load();
    const savedObject = await QV_DB.save({ lit: [{ ref: 'LIT-0001' }] });
    const loadedObject = await QV_DB.load();
    await QV_DB.save('{"as":"text"}');
    const loadedText = await QV_DB.load();
    return { beforeSave, savedObject, loadedObject, loadedText };
  });
  assert.deepEqual(results, {
    beforeSave: null, savedObject: true, loadedObject: { lit: [{ ref: 'LIT-0001' }] }, loadedText: { as: 'text' },
  });
  assert.equal(await readFile(mirrorPath('p3'), 'utf8'), '{"as":"text"}');
  await page.context().close();
});

test('QV_DB.load turns an empty or unparsable mirror into null with a console line', async () => {
  const page = await openInHost();
  for (const text of ['not JSON {', '']) {
    await page.evaluate((t) => QV_DB.save(t), text);
    assert.equal(await page.evaluate(() => QV_DB.load()), null, JSON.stringify(text));
  }
  assert.equal(page.consoleLines.filter((l) => l.startsWith('[QV-Bridge] Erreur parsing database:')).length, 1);
  assert.equal(await readFile(mirrorPath('default'), 'utf8'), '');
  await page.context().close();
});

test('QV_Files.save fills in the defaults for a bare file and stores its bytes', async () => {
  const page = await openInHost();
  const record = await page.evaluate(() => QV_Files.save({ file: new Blob(['foo']) }));
  assert.deepEqual(driver.calls[0], {
    command: 'save_attachment',
    args: {
      profileId: 'default', litigeRef: 'unknown', eventId: '', fileName: 'document.pdf', fileDataBase64: 'Zm9v',
      mimeType: 'application/pdf',
    },
  });
  assert.equal(record.original_name, 'document.pdf');
  assert.match(record.stored_name, /^unknown_[0-9a-f]{8}\.pdf$/);
  assert.equal(record.size, 3);
  const stored = path.join(driver.dataDir, 'attachments', 'default', record.stored_name);
  assert.equal(await readFile(stored, 'utf8'), 'foo');
  await page.context().close();
});

test('QV_Files.save takes the given names and the file\'s own name and type', async () => {
  const page = await openInHost({ 'qv-last-pf': 'p1' });
  const records = await page.evaluate(async () => {
    const file = new File([new Uint8Array([0, 1, 2, 255])], 'Décision.PDF', { type: 'application/x-pdf' });
    return [
      await QV_Files.save({ file, litigeRef: 'LIT-0002', eventId: 'ev9' }),
      await QV_Files.save({ file, litigeRef: 'LIT-0002', fileName: 'autre.txt' }),
    ];
  });
  assert.deepEqual(records.map((r) => [r.original_name, r.mime_type, r.litige_ref, r.event_id, r.size]), [
    ['Décision.PDF', 'application/x-pdf', 'LIT-0002', 'ev9', 4],
    ['autre.txt', 'application/x-pdf', 'LIT-0002', '', 4],
  ]);
  const bytes = await readFile(path.join(driver.dataDir, 'attachments', 'p1', records[0].stored_name));
  assert.deepEqual([...bytes], [0, 1, 2, 255]);
  assert.equal(await page.evaluate((name) => QV_Files.read(name), records[0].stored_name), 'AAEC/w==');
  await page.context().close();
});

test('QV_Files.save without a file rejects with "Fichier manquant" and sends nothing', async () => {
  const page = await openInHost();
  const outcomes = await page.evaluate(async () => {
    const attempts = [() => QV_Files.save(), () => QV_Files.save({}), () => QV_Files.save({ file: null, litigeRef: 'L' })];
    const results = [];
    for (const attempt of attempts) results.push(await attempt().then(() => 'resolved', (err) => err));
    return results;
  });
  assert.deepEqual(outcomes, ['Fichier manquant', 'Fichier manquant', 'Fichier manquant']);
  assert.deepEqual(driver.calls, []);
  await page.context().close();
});

test('QV_Files.list lists every record, or those of one dispute', async () => {
  const page = await openInHost({ 'qv-last-pf': 'p1' });
  const counts = await page.evaluate(async () => {
    const file = new Blob(['x'], { type: 'text/plain' });
    await QV_Files.save({ file, litigeRef: 'LIT-0001' });
    await QV_Files.save({ file, litigeRef: 'LIT-0002' });
    await QV_Files.save({ file, litigeRef: 'LIT-0001' });
    return [(await QV_Files.list()).length, (await QV_Files.list('')).length, (await QV_Files.list('LIT-0001')).length,
      (await QV_Files.list('lit-0001')).length];
  });
  assert.deepEqual(counts, [3, 3, 2, 0]);
  assert.deepEqual(driver.calls.filter((c) => c.command === 'list_attachments').map((c) => c.args.litigeRef),
    [null, null, 'LIT-0001', 'lit-0001']);
  await page.context().close();
});

test('QV_Files.remove, stats and openFolder reach the store; host errors arrive unchanged', async () => {
  const page = await openInHost({ 'qv-last-pf': 'p1' });
  const results = await page.evaluate(async () => {
    const record = await QV_Files.save({ file: new Blob(['abc']), litigeRef: 'LIT-0001' });
    const statsBefore = await QV_Files.stats();
    const removed = await QV_Files.remove(record.stored_name, record.id);
    const left = await QV_Files.list();
    const missing = await QV_Files.read(record.stored_name).then(() => 'resolved', (err) => err);
    const opened = await QV_Files.openFolder();
    return { statsBefore, removed, left, missing, opened };
  });
  const folder = path.join(driver.dataDir, 'attachments', 'p1');
  assert.equal(results.statsBefore.total_files, 2);
  assert.equal(results.statsBefore.attachments_path, folder);
  assert.equal(results.statsBefore.data_path, driver.dataDir);
  assert.equal(results.removed, true);
  assert.deepEqual(results.left, []);
  assert.match(results.missing, /^File not found: LIT-0001_[0-9a-f]{8}\.pdf$/);
  assert.equal(results.opened, true);
  // The command answers once the opener is started; the opener's record comes when it has run.
  assert.equal(await driver.openedRecord(), folder);
  await page.context().close();
});

test('in this host, exportTo and pickFile reject with "Dialog non disponible" and send nothing', async () => {
  const page = await openInHost();
  const outcomes = await page.evaluate(async () => [
    await QV_Files.exportTo('x.pdf', 'x.pdf').then(() => 'resolved', (err) => err),
    await QV_Files.pickFile().then(() => 'resolved', (err) => err),
    await QV_Files.pickFile({ multiple: true }).then(() => 'resolved', (err) => err),
  ]);
  assert.deepEqual(outcomes, ['Dialog non disponible', 'Dialog non disponible', 'Dialog non disponible']);
  assert.deepEqual(driver.calls, []);
  await page.context().close();
});

test('the profile id of a call is read afresh from qv-last-pf every time', async () => {
  const page = await openInHost({ 'qv-last-pf': 'first' });
  await page.evaluate(async () => {
    await QV_Files.list();
    localStorage.setItem('qv-last-pf', 'second');
    await QV_Files.list();
    localStorage.removeItem('qv-last-pf');
    await QV_Files.stats();
  });
  assert.deepEqual(driver.calls.map((c) => c.args.profileId), ['first', 'second', 'default']);
  await page.context().close();
});
