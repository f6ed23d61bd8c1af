// The JSON backup in the real window: the backup that the data page writes lands in the throwaway home's
// download folder; after a change, importing it back through the web view's own file dialog (its path typed
// into the dialog) restores the earlier data, and the host's mirror file follows.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { waitFor, actThenWait, chooseInFileDialog, findWindow, visibleWindows, windowGeometry, screenshot } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, elementClick, seedDatabase, showPage } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow());
});
after(() => stopInspectedWindow({ display, home, app, page }));

const EARLIER = {
  soc: [{ ref: 'SOC-1', nom: 'SAS CORMADEC', forme: 'SAS', siren: '', pays: 'France', tags: [], stat: 'Active', notes: '' }],
  ctr: [],
  lit: [{ ref: 'LIT-0001', obj: 'Bail commercial — « Lorvic »', adv: 'SCI Les Tilleuls', stat: 'Actif', niv: 'Modere', tags: ['bail'], events: [] }],
  cons: [],
};
const LATER = { ...EARLIER, lit: [...EARLIER.lit, { ref: 'LIT-0002', obj: 'Ajouté après la sauvegarde', stat: 'Actif', tags: [], events: [] }] };

const downloads = () => path.join(home.dir, 'Downloads');
const mirrorFile = (profile) => path.join(home.dir, '.local/share/com.tarnivo.app/profiles', profile, 'database.json');

/** Stores a database under the active profile's key and reloads the page on it; returns the profile id. */
async function storeAndReload(db) {
  return seedDatabase(page, db, "!!document.getElementById('json-dropzone')");
}

/** The active profile's stored database. */
const storedDb = (profile) => page.evaluate(`JSON.parse(localStorage.getItem(${JSON.stringify(`qvp-${profile}-data`)}))`);

/**
 * Clicks the middle of a page element with the pointer, as a user would, and waits for the click's effect
 * (`effect`, a probe); resolves with its value. The first click after the file dialog closed can go to the
 * window manager: the click is repeated only when the page saw the pointer move on but not the click.
 */
const clickAndWait = (selector, what, effect) => actThenWait(what, { ...elementClick({ display, page, selector }), effect, display });

test('a JSON backup lands in the download folder and, imported back through the file dialog, restores the data', async () => {
  const profile = await storeAndReload(EARLIER);
  await showPage(page, 'donnees');

  // The backup: its name carries the UTC day of the export.
  const day = new Date().toISOString().slice(0, 10);
  await page.evaluate("document.getElementById('btn-export-json').click(), true");
  const name = `qv-backup-${day}.json`;
  const backup = await waitFor('the backup in the download folder', async () => {
    const names = await readdir(downloads()).catch(() => []);
    if (!names.includes(name)) return null;
    try {
      return JSON.parse(await readFile(path.join(downloads(), name), 'utf8'));
    } catch {
      return null; // still being written
    }
  });
  assert.deepEqual(Object.keys(backup), ['db', 'cnt', 'exported']);
  assert.deepEqual(backup.db, EARLIER);

  // A change after the backup, mirrored to the host.
  await storeAndReload(LATER);
  await waitFor('the change in the mirror file', async () =>
    (await readFile(mirrorFile(profile), 'utf8').catch(() => '')).includes('LIT-0002'));
  await showPage(page, 'donnees');

  // The import, through the web view's file dialog.
  await page.evaluate("window.__cancelClicks = 0, document.getElementById('btn-import-json-cancel').addEventListener('click', () => window.__cancelClicks++), true");
  const dialog = await clickAndWait('#json-dropzone', 'the file dialog', async () => (await visibleWindows(display, '^Select Files?$'))[0]);
  await screenshot(display, 'exchange-file-dialog');
  await chooseInFileDialog(display, dialog, path.join(downloads(), name),
    { chosen: () => page.evaluate("!document.getElementById('import-json-confirm').hidden") });
  const summary = await page.evaluate("document.getElementById('import-json-summary').textContent");
  assert.equal(summary, `📂 ${name} — 1 société(s), 0 contrat(s), 1 litige(s). Les données actuelles seront remplacées.`);
  await screenshot(display, 'exchange-import-banner', await windowGeometry(display, await findWindow(display)));
  await clickAndWait('#btn-import-json-ok', 'the confirmation to be taken',
    () => page.evaluate("document.getElementById('import-json-confirm').hidden"));

  assert.equal(await page.evaluate('window.__cancelClicks'), 0);
  const restored = await waitFor('the restored data', async () => {
    const db = await storedDb(profile);
    return db.lit.length === 1 ? db : null;
  });
  const pick = (db) => ({ soc: db.soc, ctr: db.ctr, lit: db.lit, cons: db.cons });
  assert.deepEqual(pick(restored), EARLIER);
  assert.equal(await page.evaluate("document.querySelector('.page.active').id"), 'page-dashboard');
  // The mirror holds the stored text (read each time: a later save, such as a journal entry, may follow).
  await waitFor('the mirror file to follow', async () => {
    const storedText = await page.evaluate(`localStorage.getItem(${JSON.stringify(`qvp-${profile}-data`)})`);
    return (await readFile(mirrorFile(profile), 'utf8').catch(() => '')) === storedText;
  });
  assert.deepEqual(pick(JSON.parse(await readFile(mirrorFile(profile), 'utf8'))), EARLIER);
});

test('the standalone copy written while a toast shows holds no toast and no open dialog', async () => {
  await storeAndReload(EARLIER);
  await showPage(page, 'donnees');
  // A first export leaves its toast on screen for three seconds; the copy is written meanwhile.
  await page.evaluate("document.getElementById('btn-export-json').click(), true");
  await waitFor('the backup toast', () => page.evaluate("document.getElementById('toast').classList.contains('show')"));
  const earlierToast = await page.evaluate("document.getElementById('toast').textContent");
  const name = `qv-${new Date().toISOString().slice(0, 10)}-autonome.html`;
  await page.evaluate("document.getElementById('btn-export-html').click(), true");
  const copy = await waitFor('the copy in the download folder', async () => {
    const text = await readFile(path.join(downloads(), name), 'utf8').catch(() => '');
    return text.trimEnd().endsWith('</html>') ? text : null;
  });
  assert.equal(await page.evaluate("document.getElementById('toast').textContent"), 'HTML autonome généré !');
  const toastMarkup = /<div id="toast"[^>]*>[^<]*<\/div>/.exec(copy)?.[0];
  assert.equal(toastMarkup, '<div id="toast" class=""></div>', `the copy's toast, after "${earlierToast}"`);
  assert.equal(/class="modal-bg[^"]*\bopen\b/.test(copy), false, 'no dialog open in the copy');
  assert.match(copy, /var _PRELOAD_DB {2}= \{"soc":\[\{"ref":"SOC-1"/);
});
