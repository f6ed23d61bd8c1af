// Opening and saving a file: the requests to the host and their fallbacks (the in-page viewer, the web view's
// download), the same outside the host, and stored data that is not a PDF running nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { launchBrowser } from './harness.mjs';
import { dispute, openDispute, toastShown, openWithAttachments, attachment, pdfBytes } from './attachments-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const FILE = pdfBytes('décision');
const withFile = (a = attachment('pj-1-aaaaaa', 'Décision <b>TC</b>.pdf', FILE)) => [dispute(1, { attachments: [a] })];

/**
 * A host double for the framework's requests: answers from `answers[command]` (a value, or a function of the
 * args) and refuses the rest; `calls` records them. The storage commands of the bridge's mirror get null.
 */
function hostDouble(answers = {}) {
  const calls = [];
  const host = async (command, args) => {
    if (!command.includes(':')) return null;
    calls.push({ command, args });
    if (!(command in answers)) throw `command ${command} not allowed by the permission list`;
    const answer = answers[command];
    return typeof answer === 'function' ? answer(args) : answer;
  };
  return { host, calls };
}

async function openFileList(options) {
  const page = await openWithAttachments(browser, options.lit || withFile(), options);
  await openDispute(page, 0);
  return page;
}

/** What the viewer shows: its name, and the type and bytes behind its frame's address. */
function viewer(page) {
  return page.evaluate(async () => {
    const overlay = document.getElementById('pj-viewer-overlay');
    if (!overlay) return null;
    const src = overlay.querySelector('iframe').src;
    const blob = await (await fetch(src)).blob();
    return {
      name: overlay.querySelector('.pj-viewer-name').textContent, src, type: blob.type,
      bytes: Array.from(new Uint8Array(await blob.arrayBuffer())), zIndex: getComputedStyle(overlay).zIndex,
    };
  });
}

/** Polls a condition of the test's own state (the host double's calls) until it holds. */
async function until(what, predicate, timeout = 60000) {
  const end = Date.now() + timeout;
  while (!predicate()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

/** Lets the page finish what an answer started, before checking that something did NOT happen. */
const settle = (page) => page.evaluate(() => new Promise((r) => setTimeout(r, 300)));

const urlAlive = (page, url) => page.evaluate((u) => fetch(u).then(() => true, () => false), url);

test('inside the host, "Ouvrir" asks to write and open the file, and on refusal shows it in the viewer', async () => {
  const { host, calls } = hostDouble();
  const page = await openFileList({ host });
  await page.click('#pj-list .att-open');
  await page.waitForSelector('#pj-viewer-overlay');
  assert.deepEqual(calls.map((c) => c.command), ['fs:write_file']);
  assert.match(calls[0].args.path, /^pj_temp_\d+\.pdf$/);
  assert.deepEqual(calls[0].args.contents, Array.from(FILE));
  assert.deepEqual(calls[0].args.options, { baseDir: 'AppCache' });

  const shown = await viewer(page);
  assert.deepEqual([shown.name, shown.type, shown.zIndex], ['Décision <b>TC</b>.pdf', 'application/pdf', '10000']);
  assert.match(shown.src, /^blob:/);
  assert.deepEqual(shown.bytes, Array.from(FILE));

  await page.keyboard.press('Escape');
  assert.equal(await page.$('#pj-viewer-overlay'), null);
  assert.equal(await urlAlive(page, shown.src), false, 'the address was released');

  await page.click('#pj-list .att-open');
  await page.waitForSelector('#pj-viewer-overlay');
  await page.click('.pj-viewer-close');
  assert.equal(await page.$('#pj-viewer-overlay'), null);
  await page.context().close();
});

test('inside a host that grants writing and opening, the same temporary file is written then opened', async () => {
  const { host, calls } = hostDouble({ 'fs:write_file': null, 'opener:open_path': null });
  const page = await openFileList({ host });
  await page.click('#pj-list .att-open');
  await until('the open request', () => calls.length === 2);
  await settle(page);
  assert.deepEqual(calls.map((c) => c.command), ['fs:write_file', 'opener:open_path']);
  assert.deepEqual(calls[1].args, { path: calls[0].args.path, options: { baseDir: 'AppCache' } });
  assert.equal(await page.$('#pj-viewer-overlay'), null);
  await page.context().close();
});

test('inside the host, "DL" asks for the save dialog and on refusal downloads through the web view', async () => {
  const { host, calls } = hostDouble();
  const page = await openFileList({ host, lit: withFile(attachment('pj-1-aaaaaa', 'Décision TC.pdf', FILE)) });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pj-list .att-dl')]);
  assert.deepEqual(calls, [{ command: 'dialog:save', args: { defaultPath: 'Décision TC.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } }]);
  assert.equal(download.suggestedFilename(), 'Décision TC.pdf');
  assert.match(download.url(), /^blob:/);
  assert.deepEqual(await readFile(await download.path()), FILE);
  await page.context().close();
});

test('with a granted save dialog: a cancel does nothing, a chosen path is written, a refused write downloads', async () => {
  const cases = [
    { answers: { 'dialog:save': null }, commands: ['dialog:save'], toast: null, download: false },
    { answers: { 'dialog:save': '/home/u/acte.pdf', 'fs:write_file': null }, commands: ['dialog:save', 'fs:write_file'],
      toast: 'PDF enregistré : acte.pdf', download: false },
    { answers: { 'dialog:save': '/home/u/acte.pdf' }, commands: ['dialog:save', 'fs:write_file'], toast: null, download: true },
  ];
  for (const c of cases) {
    const { host, calls } = hostDouble(c.answers);
    const page = await openFileList({ host, lit: withFile(attachment('pj-1-aaaaaa', 'acte.pdf', FILE)) });
    const downloads = [];
    page.on('download', (d) => downloads.push(d));
    await page.click('#pj-list .att-dl');
    await until('the requests', () => calls.length === c.commands.length);
    if (c.download) await until('the download', () => downloads.length === 1);
    await settle(page);
    assert.deepEqual(calls.map((x) => x.command), c.commands, JSON.stringify(c.answers));
    if (c.commands.length === 2) assert.deepEqual(calls[1].args, { path: '/home/u/acte.pdf', contents: Array.from(FILE) });
    const t = await toastShown(page);
    assert.equal(t.shown ? t.text : null, c.toast);
    assert.equal(downloads.length, c.download ? 1 : 0);
    await page.context().close();
  }
});

test('outside the host, "Ouvrir" opens the PDF in a new window, or in the viewer when none can open', async () => {
  let page = await openFileList({});
  const [popup] = await Promise.all([page.context().waitForEvent('page'), page.click('#pj-list .att-open')]);
  assert.match(popup.url(), /^blob:/);
  const type = await page.evaluate((u) => fetch(u).then((r) => r.blob()).then((b) => b.type), popup.url());
  assert.equal(type, 'application/pdf');
  assert.equal(await page.$('#pj-viewer-overlay'), null);
  await page.context().close();

  page = await openFileList({ initScript: () => { window.open = () => null; } });
  await page.click('#pj-list .att-open');
  await page.waitForSelector('#pj-viewer-overlay');
  assert.equal((await viewer(page)).type, 'application/pdf');
  await page.context().close();
});

test('outside the host, "DL" and the viewer\'s "Télécharger" save the bytes under the file name, else "document.pdf"', async () => {
  const page = await openFileList({ initScript: () => { window.open = () => null; } });
  // Each link is clicked in a hidden frame of its own, kept a while after the click. The frames seen are marked:
  // how long the second click comes after the first depends on the machine's load, not on the page.
  const linkFrames = (unmarked) => page.evaluate((fresh) => [...document.querySelectorAll('iframe[hidden]')]
    .filter((f) => f.contentDocument?.querySelector('a[download]') && !(fresh && f.dataset.seen))
    .map((f) => { f.dataset.seen = '1'; return f; }).length, unmarked);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pj-list .att-dl')]);
  assert.deepEqual(await readFile(await download.path()), FILE);
  assert.equal(await linkFrames(false), 1, 'the link stays in its frame after the click');
  await page.click('#pj-list .att-open');
  const [again] = await Promise.all([page.waitForEvent('download'), page.click('.pj-viewer-dl')]);
  assert.deepEqual(await readFile(await again.path()), FILE);
  assert.equal(await linkFrames(true), 1, 'the second link has a frame of its own');
  await page.context().close();

  const unnamed = await openFileList({ lit: withFile({ ...attachment('pj-1-aaaaaa', '', FILE), name: undefined }) });
  const [d] = await Promise.all([unnamed.waitForEvent('download'), unnamed.click('#pj-list .att-dl')]);
  assert.equal(d.suggestedFilename(), 'document.pdf');
  await unnamed.context().close();
});

test('a name holding line breaks, tabs or slashes is saved as one plain name', async () => {
  const cases = [
    ['Jugement\r\nTC\tParis.pdf', 'Jugement TC Paris.pdf'],
    ['Contrat 2024/03.pdf', 'Contrat 2024_03.pdf'],
  ];
  for (const [name, saved] of cases) {
    const page = await openFileList({ lit: withFile(attachment('pj-1-aaaaaa', name, FILE)) });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pj-list .att-dl')]);
    assert.equal(download.suggestedFilename(), saved);
    assert.deepEqual(await readFile(await download.path()), FILE);
    await page.context().close();
  }
});

test('stored data that is not a PDF runs nothing: it is shown and saved as PDF bytes, never as an address', async () => {
  const html = '<script>parent.__ran = 1</script><img src=x onerror="parent.__ran = 2">';
  const hostile = {
    id: 'pj-1-aaaaaa', name: 'piège.pdf', size: html.length, date: '2026-03-01',
    data: 'data:text/html;base64,' + Buffer.from(html).toString('base64'),
  };
  const { host } = hostDouble();
  const page = await openFileList({ host, lit: withFile(hostile) });
  await page.click('#pj-list .att-open');
  await page.waitForSelector('#pj-viewer-overlay');
  const shown = await viewer(page);
  assert.equal(shown.type, 'application/pdf');
  assert.equal(Buffer.from(shown.bytes).toString(), html);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('.pj-viewer-dl')]);
  assert.match(download.url(), /^blob:/);
  await settle(page);
  assert.equal(await page.evaluate(() => window.__ran), undefined);
  const dataAddresses = await page.evaluate(() => [...document.querySelectorAll('[src], [href]')]
    .map((e) => e.getAttribute('src') || e.getAttribute('href')).filter((a) => a.startsWith('data:text/html')));
  assert.deepEqual(dataAddresses, []);
  await page.context().close();
});

test('a file without data is "corrompue"; unreadable data fails with the open and the download messages', async () => {
  const cases = [
    { data: undefined, open: 'Pièce jointe corrompue', dl: 'Pièce jointe corrompue' },
    { data: 'data:application/pdf;base64,@@@', open: 'Erreur ouverture PDF', dl: 'Erreur téléchargement' },
  ];
  for (const c of cases) {
    const page = await openFileList({ lit: withFile({ id: 'pj-1-aaaaaa', name: 'x.pdf', size: 1, date: '', data: c.data }) });
    await page.click('#pj-list .att-open');
    await page.waitForFunction((t) => window.__toastsShown.some((s) => s.text === t), c.open);
    await page.click('#pj-list .att-dl');
    await page.waitForFunction(() => window.__toastsShown.length === 2);
    assert.deepEqual(await page.evaluate(() => window.__toastsShown.map((t) => [t.text, t.err])), [[c.open, true], [c.dl, true]]);
    assert.equal(await page.$('#pj-viewer-overlay'), null);
    await page.context().close();
  }
});

test("inside the host, the PDF viewer's own save and Escape act as the viewer's buttons; the document bears the file's name meanwhile", async () => {
  const { host, calls } = hostDouble();
  const page = await openFileList({ host, lit: withFile(attachment('pj-1-aaaaaa', 'Jugement Lorvic.pdf', FILE)) });
  const pageTitle = await page.title();
  await page.click('#pj-list .att-open');
  await page.waitForSelector('#pj-viewer-overlay');
  calls.length = 0;
  assert.equal(await page.title(), 'Jugement Lorvic.pdf');

  // The web view's viewer posts from the frame's window (or one inside it); other senders are not heard.
  const post = (action, from) => page.evaluate(([a, f]) => {
    const frame = document.querySelector('#pj-viewer-overlay iframe');
    let source = window;
    if (f === 'viewer') source = frame.contentWindow;
    if (f === 'other frame') {
      const other = document.createElement('iframe');
      document.body.appendChild(other);
      source = other.contentWindow;
    }
    window.dispatchEvent(new MessageEvent('message', { data: { pdfViewer: a }, source }));
  }, [action, from]);
  for (const from of ['page', 'other frame']) {
    await post('save', from);
    await post('escape', from);
  }
  await settle(page);
  assert.deepEqual(calls, []);
  assert.ok(await page.$('#pj-viewer-overlay'));

  const [download] = await Promise.all([page.waitForEvent('download'), post('save', 'viewer')]);
  assert.deepEqual(calls.map((c) => c.command), ['dialog:save']);
  assert.equal(download.suggestedFilename(), 'Jugement Lorvic.pdf');
  await post('escape', 'viewer');
  assert.equal(await page.$('#pj-viewer-overlay'), null);
  assert.equal(await page.title(), pageTitle);
  await page.context().close();
});
