// What the real window accepts: calls from the application's own page alone, and a main frame that shows the
// application's page alone (the bridge's source, another path of the own origin and a javascript: address leave
// the page and the text typed in it as they were). Frames that the page's document holds (a sandboxed one, a
// data address, an object address) run no script of their own under the page's policy, so they cannot post to
// the host at all; the host's refusal of a message that a frame's script does post is tested with the
// contract probe (page-contract.test.mjs). Scripts run in the page through WebKitGTK's own remote inspector.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, stat } from 'node:fs/promises';
import path from 'node:path';
import { findWindow, sleep, waitFor, x } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow());
});
after(() => stopInspectedWindow({ display, home, app, page }));

const dataDir = () => path.join(home.dir, '.local/share/com.tarnivo.app');
const exists = (file) => stat(file).then(() => true, () => false);

/**
 * Runs inside a hostile frame: posts write commands to the host's channel as the host-call object would (with
 * no token, and with one of the right form), then tells the page what came back.
 */
function hostileFrame(kind, exportTarget) {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarnivoHost;
  const outcome = (message) => Promise.race([
    channel.postMessage(message).then((answer) => ({ answered: answer }), (error) => ({ refused: error.message })),
    new Promise((resolve) => setTimeout(() => resolve({ noAnswer: true }), 3000)),
  ]);
  const profileId = `hostile-${kind}`;
  const call = (command, args) => [command, JSON.stringify(args)];
  (async () => {
    const results = { channel: Boolean(channel) };
    const saveDatabase = call('save_database', { profileId, dataJson: '{"lit":[]}' });
    results.saveDatabase = await outcome(saveDatabase);
    results.guessedToken = await outcome(['0'.repeat(64), saveDatabase]);
    results.seal = await outcome(call('keys:seal', { text: 'secret' }));
    results.saveAttachment = await outcome(call('save_attachment', { profileId, litigeRef: 'LIT-1', eventId: '',
      fileName: 'x.pdf', fileDataBase64: 'JVBERi0=', mimeType: 'application/pdf' }));
    const storedName = results.saveAttachment.answered ? JSON.parse(results.saveAttachment.answered).stored_name : 'x.pdf';
    results.exportAttachment = await outcome(call('export_attachment', { profileId, storedName, targetPath: exportTarget }));
    parent.postMessage({ kind, results }, '*');
  })().catch((error) => parent.postMessage({ kind, results: { error: String(error) } }, '*'));
}

/**
 * Script for the page: the three frames, each running hostileFrame; resolves with the reports that came within
 * a few seconds, by kind, and whether the object address's document loaded.
 */
const hostileFrames = (exportDir) => `new Promise((resolve) => {
  const reports = {};
  window.addEventListener('message', (event) => {
    if (event.data && event.data.kind) reports[event.data.kind] = event.data.results;
  });
  const html = (kind) => '<p id="loaded">' + kind + '</p><script>(' + ${JSON.stringify(hostileFrame.toString())} + ')('
    + JSON.stringify(kind) + ', ' + JSON.stringify(${JSON.stringify(exportDir)} + '/exported-by-' + kind + '.pdf')
    + ')<\\/script>';
  const frame = (set) => { const f = document.createElement('iframe'); set(f); document.body.appendChild(f); return f; };
  frame((f) => { f.setAttribute('sandbox', 'allow-scripts'); f.srcdoc = html('sandboxed'); });
  frame((f) => { f.src = 'data:text/html,' + encodeURIComponent(html('data')); });
  const blob = frame((f) => { f.src = URL.createObjectURL(new Blob([html('blob')], { type: 'text/html' })); });
  setTimeout(() => resolve({ reports, blobLoaded: blob.contentDocument?.getElementById('loaded')?.textContent === 'blob' }),
    5000);
})`;

test("frames run no script that reaches the host and nothing is written; the page's own calls work", async () => {
  assert.deepEqual(await page.evaluate(hostileFrames(home.dir)), { reports: {}, blobLoaded: true });
  for (const kind of ['sandboxed', 'data', 'blob']) {
    assert.equal(await exists(path.join(home.dir, `exported-by-${kind}.pdf`)), false, `${kind}: nothing exported`);
  }
  const profiles = await readdir(path.join(dataDir(), 'profiles')).catch(() => []);
  assert.deepEqual(profiles.filter((name) => name.startsWith('hostile-')), [], 'no profile folder written');
  const attachments = await readdir(path.join(dataDir(), 'attachments')).catch(() => []);
  assert.deepEqual(attachments.filter((name) => name.startsWith('hostile-')), [], 'no attachment written');

  // The page's own calls, framework and application commands alike.
  assert.equal(await page.evaluate('__HOST_INTERNALS__.invoke("app:name")'), 'Tarnivo');
  assert.equal(await page.evaluate('__HOST_INTERNALS__.invoke("save_database", {profileId: "own", dataJson: "{}"})'), true);
  assert.equal(await exists(path.join(dataDir(), 'profiles/own/database.json')), true);
  const sealed = await page.evaluate('__HOST_INTERNALS__.invoke("keys:seal", {text: "clé"})');
  assert.equal(await page.evaluate(`__HOST_INTERNALS__.invoke("keys:open", {sealed: ${JSON.stringify(sealed)}})`), 'clé');
});

/** Marks the page's document, so that a test can tell it from a document loaded in its place. */
const markPage = () => page.evaluate('(window.__samePage = true)');
/** The page's address, whether it is still the marked document, and the text typed in the company form. */
const pageState = () => page.evaluate(
  'location.origin + " " + (window.__samePage === true) + " " + document.getElementById("s-nom").value');

test('the main frame shows the application\'s page only: the page and the text typed stay', async () => {
  await page.evaluate(`(document.getElementById('btn-new-soc').click(), true)`);
  const win = await findWindow(display);
  await x(display, 'xdotool', ['windowfocus', '--sync', win]);
  await page.evaluate(`(document.getElementById('s-nom').focus(), true)`);
  await x(display, 'xdotool', ['type', '--delay', '20', 'Cabinet Lorvic']);
  await waitFor('the text typed', () => page.evaluate(`document.getElementById('s-nom').value === 'Cabinet Lorvic'`));

  const elsewhere = [
    ['the bridge script', `location.href = 'tarnivo://localhost/host-bridge.js'`],
    ['another path of the own origin', `location.href = 'tarnivo://localhost/other-page'`],
    ['the page under a query', `location.href = 'tarnivo://localhost/index.html?autre=1'`],
    ['a javascript: address', `location.href = 'javascript:"<h1>ailleurs</h1>"'`],
  ];
  for (const [what, script] of elsewhere) {
    await markPage();
    await page.evaluate(`(setTimeout(() => { ${script}; }, 0), true)`);
    await sleep(1200);
    assert.equal(await pageState().catch((err) => `left the page: ${JSON.stringify(err)}`),
      'tarnivo://localhost true Cabinet Lorvic', what);
  }
});
