// Printing in the real window: the executive report's "Imprimer / PDF" button and the dispute sheet's
// "Imprimer la fiche", clicked as a user would, open the desktop's print dialog; its "Print to File" printer
// writes, under the name it offers, a PDF named after the document into the user's documents folder, never
// over an earlier file. The report holds its texts and nothing of the page behind it; the sheet fits the
// page's width (nothing cut at the right), on few pages and in a file of reasonable size. The pages are
// also kept as pictures in the screenshot folder, to be looked at.
// Positions of the page's buttons are read through WebKitGTK's remote inspector (webkit-remote-console.mjs);
// the clicks and keys go through the X server like a user's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, readFile, readdir, writeFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { startDisplay, makeHome, findWindow, windowGeometry, screenshot, waitFor, visibleWindows, x, SHOTS_DIR } from './xvfb.mjs';
import { launchInspected } from './webkit-remote-console.mjs';

const run = promisify(execFile);

let display;
let home;
let app;
let page;
let documents;
let mainWindow;

before(async () => {
  display = await startDisplay();
  home = await makeHome();
  // The documents folder the desktop names; the host creates it at the first print.
  documents = path.join(home.dir, 'Mes documents');
  await writeFile(path.join(home.dir, '.config/user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Mes documents"\n');
  ({ app, page } = await launchInspected({ display, home, cwd: home.dir }));
  await waitFor('the page loaded', () => page.evaluate('document.readyState === "complete"'));
  // Found before any print: the print dialog leaves a second window of the same title behind.
  mainWindow = await findWindow(display);
});
after(async () => {
  page?.close();
  await app?.stop();
  await display?.stop();
  await home?.remove();
});

/** Clicks the middle of the page element `id` in the real window, through the X server. */
async function clickElement(windowId, id) {
  const middle = await page.evaluate(`(() => { const el = document.getElementById(${JSON.stringify(id)});
    el.scrollIntoView({ block: 'center', behavior: 'instant' });
    const r = el.getBoundingClientRect();
    return r.width > 0 ? [r.x + r.width / 2, r.y + r.height / 2] : null; })()`);
  assert.ok(middle, `${id} is shown`);
  const inside = await windowGeometry(display, windowId);
  await x(display, 'xdotool', ['mousemove', '--sync', String(Math.round(inside.x + middle[0])), String(Math.round(inside.y + middle[1])),
    'click', '1']);
}

/** Resolves once the file exists and its size has stopped changing. */
async function settledFile(file) {
  let last = -1;
  return waitFor(`${file} written`, async () => {
    const { size } = await stat(file);
    const done = size > 0 && size === last;
    last = size;
    return done;
  }, { timeout: 60000, interval: 300 });
}

/**
 * Clicks the page's print button `id` and prints through the desktop's dialog with the "Print to File" printer
 * and the file name the dialog offers (`shot` names the dialog's screenshot). Resolves with the new PDF file
 * of the documents folder once it is written.
 */
async function printToFileWithOfferedName(windowId, id, shot) {
  const earlier = new Set(await readdir(documents).catch(() => []));
  // While the dialog is open the page's script waits in window.print(); nothing is asked of the page then.
  await clickElement(windowId, id);
  const dialog = await findWindow(display, '^Print$', 30000);
  await screenshot(display, `print-dialog-${shot}`);

  // With no printing service, the dialog's one printer is "Print to File", the first row of the printer list
  // (under the tab bar and the list's head); Print stays greyed until it is chosen, then Return prints.
  const box = await windowGeometry(display, dialog);
  await x(display, 'xdotool', ['mousemove', '--sync', String(box.x + 80), String(box.y + 100), 'click', '1']);
  await screenshot(display, `print-dialog-file-${shot}`);
  await x(display, 'xdotool', ['key', 'Return']);
  await waitFor('the dialog closed', async () => (await visibleWindows(display, '^Print$')).length === 0, { timeout: 30000 });

  const name = await waitFor('a new file in the documents folder', async () =>
    (await readdir(documents)).find((n) => !earlier.has(n)), { timeout: 60000, interval: 300 });
  const file = path.join(documents, name);
  await settledFile(file);
  return file;
}

/** Writes each page of the PDF as a picture into the screenshot folder (<name>-1.png, …), to be looked at. */
async function pagePictures(file, name) {
  await mkdir(SHOTS_DIR, { recursive: true });
  await run('pdftoppm', ['-r', '70', '-png', file, path.join(SHOTS_DIR, name)]);
}

test('the report prints to a PDF file through the print dialog, alone', async () => {
  const windowId = mainWindow;
  await clickElement(windowId, 'btn-rapport');
  await waitFor('the report shown', () => page.evaluate('document.getElementById("rapport-overlay").style.display === "block"'));

  const day = await page.evaluate(`(() => { const d = new Date();
    return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); })()`);
  const file = await printToFileWithOfferedName(windowId, 'rapport-print', 'report');
  assert.equal(path.basename(file), `Rapport exécutif ${day}.pdf`);
  const bytes = await readFile(file);
  assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
  const { stdout: text } = await run('pdftotext', ['-layout', file, '-']);
  assert.match(text, /Rapport exécutif/);
  assert.match(text, /Tarnivo/);
  assert.match(text, /CONFIDENTIEL/);
  assert.match(text, /Litiges prioritaires/);
  assert.match(text, /Aucun litige actif\./);
  // Nothing of the page behind the report: no sidebar, no dashboard, no button row.
  for (const outside of ['Pipeline Litiges', "Vue d'ensemble juridique", 'Fermer', 'Imprimer / PDF']) {
    assert.equal(text.includes(outside), false, `"${outside}" is not printed`);
  }
  const { stdout: info } = await run('pdfinfo', [file]);
  assert.match(info, /Pages:\s+1\b/);
  assert.ok(bytes.length < 1.5e6, `${bytes.length} bytes`);
  await pagePictures(file, 'print-report');

  // The page runs on after the dialog, the report still shown.
  assert.equal(await page.evaluate('document.getElementById("rapport-overlay").style.display'), 'block');
  await screenshot(display, 'print-after');
});

const DISPUTE = {
  ref: 'LIT-0001', obj: 'Bail commercial — loyers impayés du local de la rue de Rivoli', adv: 'SCI Les Tilleuls',
  jur: 'Tribunal judiciaire de Paris', rg: '24/01234', risque: '185000', honoraires: '12000', niv: 'Eleve',
  date: '2024-09-03', stat: 'Actif', avocat: 'Me Martin', avocat_contact: 'martin@example.fr', tags: ['bail'],
  notes: 'Relance faite le 3 octobre.\n'.repeat(8) + 'Dernière ligne des notes.',
  events: [
    { date: '2024-09-03', type: 'Assignation', desc: 'Assignation délivrée', docs: [] },
    { date: '2025-01-15', type: 'Audience', desc: 'Mise en état', docs: [] },
    { date: '2026-06-01', type: 'Audience', desc: 'Plaidoiries', docs: [] },
  ],
  checklist: [{ task: 'Réunir les baux', done: true, phase: 'Instance' }, { task: 'Conclusions', done: false, phase: 'Instance' }],
  hist: [],
};

/** The words of a PDF with their boxes (in points) and each page's size, as pdftotext -bbox gives them. */
async function wordBoxes(file) {
  const { stdout } = await run('pdftotext', ['-bbox', file, '-']);
  const pages = [...stdout.matchAll(/<page width="([\d.]+)" height="([\d.]+)">/g)].map((m) => ({ width: Number(m[1]) }));
  const words = [...stdout.matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g)]
    .map((m) => ({ xMin: Number(m[1]), xMax: Number(m[2]), text: m[3] }));
  return { pages, words };
}

test('the dispute sheet prints to "Fiche LIT-0001.pdf" within the page width, and a second print keeps the first', async () => {
  await page.evaluate('(document.getElementById("rapport-close").click(), true)');
  const profile = await waitFor('the first profile', () => page.evaluate('localStorage.getItem("qv-last-pf")'));
  const db = { soc: [], ctr: [], cons: [], lit: [DISPUTE] };
  // The reload comes after this call has had its answer; the marker tells the old page from the new one.
  await page.evaluate(`(localStorage.setItem(${JSON.stringify(`qvp-${profile}-data`)}, ${JSON.stringify(JSON.stringify(db))}),
    window.__beforeReload = true, setTimeout(() => location.reload(), 500), true)`);
  await waitFor('the dispute after the reload', () => page.evaluate(`(() => {
    if (window.__beforeReload || document.readyState !== 'complete' || typeof window._openTimeline !== 'function') return false;
    window._openTimeline(0);
    return document.getElementById('tl-title').textContent.includes('LIT-0001');
  })()`));
  // A wide window, as a maximised one on a large screen: the sheet still fits the paper.
  const windowId = mainWindow;
  await x(display, 'xdotool', ['windowsize', '--sync', windowId, '1900', '1000']).catch(() => {});
  await waitFor('the wide window', () => page.evaluate('window.innerWidth > 1800'));

  const file = await printToFileWithOfferedName(windowId, 'btn-tl-print', 'sheet');
  assert.equal(path.basename(file), 'Fiche LIT-0001.pdf');
  const bytes = await readFile(file);
  assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
  await pagePictures(file, 'print-sheet');

  const { stdout: text } = await run('pdftotext', ['-layout', file, '-']);
  // Letter-spaced capitals come out of the PDF with spaces inside the words: compared without blanks or case.
  const squash = (t) => t.replace(/\s+/g, '').toLowerCase();
  for (const shown of ['QV — Tarnivo', 'Confidentiel', 'Timeline — LIT-0001', 'Juridiction', 'Contact', 'Honoraires',
    '185 000 €', 'Dernière ligne des notes.', 'Conclusions', 'Historique des modifications', 'Fiche consultee']) {
    assert.ok(squash(text).includes(squash(shown)), `"${shown}" is printed`);
  }
  // The event form's date is empty: it prints as the empty field it is, not as a date. Today's date is printed
  // only by the history, each time with its hour.
  assert.ok(text.includes('jj/mm/aaaa'), 'the empty date of the event form prints as "jj/mm/aaaa"');
  const today = await page.evaluate(`(() => { const d = new Date(), p = (n) => String(n).padStart(2, '0');
    return p(d.getDate()) + '/' + p(d.getMonth() + 1) + '/' + d.getFullYear(); })()`);
  const undated = [...text.matchAll(new RegExp(`${today.replaceAll('/', '\\/')}(?!\\s+\\d{2}:\\d{2})`, 'g'))];
  assert.equal(undated.length, 0, `today's date ${today} printed without an hour`);
  for (const left of ['Exporter PDF', 'Retour aux litiges', 'Pipeline Litiges']) {
    assert.equal(text.includes(left), false, `"${left}" is not printed`);
  }
  // Nothing reaches into the 12 mm side margins, where the page would cut it.
  const margin = (12 / 25.4) * 72;
  const { pages, words } = await wordBoxes(file);
  assert.ok(pages.length >= 1 && pages.length <= 4, `${pages.length} pages`);
  const outside = words.filter((w) => w.xMin < margin - 1 || w.xMax > pages[0].width - margin + 1);
  assert.deepEqual(outside, [], 'no word outside the printable width');
  assert.ok(words.some((w) => w.text === 'Confidentiel'));
  assert.ok(bytes.length < 2.5e6, `${bytes.length} bytes`);

  // The same sheet again: the first file stays, the second gets the next free name.
  const again = await printToFileWithOfferedName(windowId, 'btn-tl-print', 'sheet-again');
  assert.equal(path.basename(again), 'Fiche LIT-0001 (1).pdf');
  assert.deepEqual(await readFile(file), bytes);
  assert.equal(await page.evaluate('document.title'), 'QV – Tarnivo');
});
