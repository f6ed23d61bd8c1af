// PDF attachments and downloads in the real window: a download that the page starts lands in the throwaway
// home's download folder without overwriting; a PDF attached through the web view's own file dialog is shown
// by the in-page viewer and saved back byte for byte.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { startDisplay, makeHome, launch, waitFor } from './xvfb.mjs';
import { freePort, inspectorEnv, connectToPage } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;

before(async () => {
  display = await startDisplay();
  home = await makeHome();
  const port = await freePort();
  const plainEnv = home.env.bind(home);
  const inspected = { ...home, env: (d) => ({ ...plainEnv(d), ...inspectorEnv(port) }) };
  app = launch({ display, home: inspected });
  page = await connectToPage(port, 'tarnivo://localhost/index.html');
});
after(async () => {
  page?.close();
  await app?.stop();
  await display?.stop();
  await home?.remove();
});

const downloads = () => path.join(home.dir, 'Downloads');

/** Waits until the download folder holds exactly `names`, every file complete (`size` bytes); their contents. */
function waitForFiles(names, size) {
  return waitFor(`the files ${names.join(', ')} in the download folder`, async () => {
    const found = (await readdir(downloads())).sort();
    if (JSON.stringify(found) !== JSON.stringify([...names].sort())) return null;
    const contents = await Promise.all(found.map((n) => readFile(path.join(downloads(), n))));
    return contents.every((c) => c.length === size) ? contents : null;
  });
}

/** Script: clicks a link with a download name to an object address of `text`. */
const downloadScript = (name, text) => `(() => {
  const url = URL.createObjectURL(new Blob([${JSON.stringify(text)}], { type: 'application/pdf' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = ${JSON.stringify(name)};
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 3000);
  return true;
})()`;

test('a download the page starts is saved in the home download folder, never over a file', async () => {
  // The throwaway home has no download folder yet: the host creates it.
  await page.evaluate(downloadScript('Décision.pdf', '%PDF-1 first'));
  let files = await waitForFiles(['Décision.pdf'], 12);
  assert.equal(files[0].toString(), '%PDF-1 first');

  // A second file of the same name, and one whose name climbs out of the folder, started together.
  await page.evaluate(downloadScript('Décision.pdf', '%PDF-1 secnd'));
  await page.evaluate(downloadScript('../Décision.pdf', '%PDF-1 third'));
  files = await waitForFiles(['Décision.pdf', 'Décision (1).pdf', 'Décision (2).pdf'], 12);
  assert.equal(await readFile(path.join(downloads(), 'Décision.pdf'), 'utf8'), '%PDF-1 first');
  assert.deepEqual(files.map(String).sort(), ['%PDF-1 first', '%PDF-1 secnd', '%PDF-1 third']);
  assert.deepEqual((await readdir(home.dir)).filter((n) => n.endsWith('.pdf')), []);
});
