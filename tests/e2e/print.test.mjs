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
import { chmod, mkdir, readFile, readdir, writeFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import {
  startDisplay, makeHome, findWindow, windowGeometry, clickAt, screenshot, colourCount, waitFor, actThenWait, visibleWindows, x,
  SHOTS_DIR, COLD_START,
} from './xvfb.mjs';
import { launchInspected, elementClick, seedDatabase, showPage } from './webkit-remote-console.mjs';

const run = promisify(execFile);

let display;
let home;
let app;
let page;
let documents;
let mainWindow;
const USER_MASK = 0o022;

before(async () => {
  display = await startDisplay();
  home = await makeHome();
  // The documents folder the desktop names; the host creates it at the first print.
  documents = path.join(home.dir, 'Mes documents');
  await writeFile(path.join(home.dir, '.config/user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Mes documents"\n');
  // Started under the usual mask, so that the user's modes differ from the application's private ones.
  ({ app, page } = await launchInspected({ display, home, cwd: home.dir, umask: USER_MASK }));
  await waitFor('the page loaded', () => page.evaluate('document.readyState === "complete"'), { timeout: COLD_START, display });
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
 * Clicks the page's print button `id` and chooses the "Print to File" printer in the desktop's dialog, with the
 * file name the dialog offers (`shot` names the dialog's screenshots). Resolves with the dialog's window, ready
 * to print on Return.
 */
async function choosePrintToFile(windowId, id, shot) {
  // While the dialog is open the page's script waits in window.print(); nothing is asked of the page then.
  const dialog = await actThenWait('the print dialog', {
    ...elementClick({ display, page, selector: `#${id}`, windowId }),
    effect: async () => (await visibleWindows(display, '^Print$'))[0],
    display,
  });
  await screenshot(display, `print-dialog-${shot}`);

  // With no printing service, the dialog's one printer is "Print to File", the first row of the printer list
  // (under the tab bar and the list's head), listed once the dialog has asked the print backends; Print stays
  // greyed until it is chosen, then Return (to the focused dialog) prints. Each is done once, when the dialog
  // has the focus and lists the printer: the dialog may stay on screen for seconds while the file is written.
  const box = await windowGeometry(display, dialog);
  const row = { x: box.x + 30, y: box.y + 88, width: 150, height: 24 };
  await waitFor('the print dialog focused, listing "Print to File"', async () =>
    (await x(display, 'xdotool', ['getactivewindow'])).trim() === dialog
      && (await colourCount(await screenshot(display, `print-dialog-row-${shot}`, row))) > 8,
  { timeout: COLD_START, interval: 300, display });
  await x(display, 'xdotool', ['mousemove', '--sync', String(box.x + 80), String(box.y + 100), 'click', '1']);
  await screenshot(display, `print-dialog-file-${shot}`);
  return dialog;
}

/**
 * Prints through the desktop's dialog as choosePrintToFile does, then Return. Resolves with the new PDF file of
 * the documents folder once it is written.
 */
async function printToFileWithOfferedName(windowId, id, shot) {
  const earlier = new Set(await readdir(documents).catch(() => []));
  await choosePrintToFile(windowId, id, shot);
  await x(display, 'xdotool', ['key', 'Return']);
  await waitFor('the print dialog to close', async () => (await visibleWindows(display, '^Print$')).length === 0,
    { timeout: COLD_START, display });

  const name = await waitFor('a new file in the documents folder', async () =>
    (await readdir(documents)).find((n) => !earlier.has(n)), { timeout: 60000, interval: 300 });
  const file = path.join(documents, name);
  await settledFile(file);
  return file;
}

/** The page's calendar day, "YYYY-MM-DD". */
function pageDay() {
  return page.evaluate(`(() => { const d = new Date();
    return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); })()`);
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

  const day = await pageDay();
  const file = await printToFileWithOfferedName(windowId, 'rapport-print', 'report');
  assert.equal(path.basename(file), `Rapport exécutif ${day}.pdf`);
  // The host keeps its own files private; a printed PDF is the user's, with the mode the user's mask gives, and
  // so is the documents folder that the print created.
  const userMode = (0o666 & ~USER_MASK).toString(8);
  await waitFor(`${file} with mode ${userMode}`, async () => ((await stat(file)).mode & 0o777).toString(8) === userMode);
  assert.equal(((await stat(documents)).mode & 0o777).toString(8), (0o777 & ~USER_MASK).toString(8));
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

/** The words of a PDF with their page (from 1) and box in points, as pdftotext -bbox gives them. */
async function placedWords(file) {
  const { stdout } = await run('pdftotext', ['-bbox', file, '-']);
  return stdout.split('<page ').slice(1).flatMap((pageText, i) => [...pageText.matchAll(
    /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
    .map((m) => ({ page: i + 1, xMin: Number(m[1]), yMin: Number(m[2]), xMax: Number(m[3]), yMax: Number(m[4]), text: m[5] })));
}

/** The pixels of ink (anything but near-white) in a box of a PDF page drawn at one pixel a point. */
async function inkIn(file, pageNumber, box) {
  const prefix = path.join(path.dirname(file), `ink-${pageNumber}`);
  await run('pdftoppm', ['-r', '72', '-gray', '-singlefile', '-png', '-f', String(pageNumber), '-l', String(pageNumber), file, prefix]);
  const crop = `${Math.round(box.width)}x${Math.round(box.height)}+${Math.round(box.x)}+${Math.round(box.y)}`;
  const { stdout } = await run('convert', [`${prefix}.png`, '-crop', crop, '+repage', '-threshold', '95%',
    '-format', '%[fx:round((1-mean)*w*h)]', 'info:']);
  return Number(stdout.trim());
}

test('the dispute sheet prints to "Fiche LIT-0001.pdf" within the page width, and a second print keeps the first', async () => {
  await page.evaluate('(document.getElementById("rapport-close").click(), true)');
  const db = { soc: [], ctr: [], cons: [], lit: [DISPUTE] };
  await seedDatabase(page, db, "typeof window._openTimeline === 'function'");
  await waitFor('the dispute page', () => page.evaluate(`(window._openTimeline(0),
    document.getElementById('tl-title').textContent.includes('LIT-0001'))`));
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

  // Each checklist task prints its box, ticked ("Réunir les baux") or not ("Conclusions"), in the 16 points
  // before its text.
  const placed = await placedWords(file);
  for (const first of ['Réunir', 'Conclusions']) {
    const word = placed.find((w) => w.text === first);
    assert.ok(word, `"${first}" is printed`);
    const ink = await inkIn(file, word.page, { x: word.xMin - 17, y: word.yMin - 1, width: 15, height: word.yMax - word.yMin + 2 });
    assert.ok(ink >= 12, `the box of "${first}" is printed (${ink} pixels of ink)`);
  }

  // The same sheet again: the first file stays, the second gets the next free name.
  const again = await printToFileWithOfferedName(windowId, 'btn-tl-print', 'sheet-again');
  assert.equal(path.basename(again), 'Fiche LIT-0001 (1).pdf');
  assert.deepEqual(await readFile(file), bytes);
  assert.equal(await page.evaluate('document.title'), 'QV – Tarnivo');
});

test('with a dispute, the report prints its reference apart from its subject', async () => {
  // The dispute of the sheet above is stored: it is the report's one priority dispute.
  await showPage(page, 'dashboard');
  await clickElement(mainWindow, 'btn-rapport');
  await waitFor('the report shown', () => page.evaluate('document.getElementById("rapport-overlay").style.display === "block"'));
  const file = await printToFileWithOfferedName(mainWindow, 'rapport-print', 'report-dispute');
  await pagePictures(file, 'print-report-dispute');
  const words = await placedWords(file);
  const ref = words.find((w) => w.text === 'LIT-0001');
  const subject = words.find((w) => w.text === 'Bail');
  assert.ok(ref && subject, 'the reference and the subject are printed');
  assert.ok(subject.xMin - ref.xMax >= 6, `${(subject.xMin - ref.xMax).toFixed(1)} pt between the reference and the subject`);
  await page.evaluate('(document.getElementById("rapport-close").click(), true)');
});

test('a print over a file that the user chose to replace leaves its mode as the user gave it', async () => {
  await clickElement(mainWindow, 'btn-rapport');
  await waitFor('the report shown', () => page.evaluate('document.getElementById("rapport-overlay").style.display === "block"'));
  const day = await pageDay();
  const taken = new Set(await readdir(documents));
  const names = [`Rapport exécutif ${day}.pdf`, ...Array.from({ length: 20 }, (_, i) => `Rapport exécutif ${day} (${i + 1}).pdf`)];
  const offered = path.join(documents, names.find((n) => !taken.has(n)));
  const dialog = await choosePrintToFile(mainWindow, 'rapport-print', 'replace');
  // A file of the user's own comes under the offered name while the dialog is open: the dialog asks to replace it.
  await writeFile(offered, 'version précédente');
  await chmod(offered, 0o640);
  await x(display, 'xdotool', ['key', 'Return']);
  // The question is a window of its own, without a title, in front of the print dialog.
  const question = await waitFor('the question to replace the file', async () => {
    const shown = (await x(display, 'xdotool', ['search', '--onlyvisible', '--pid', String(app.child.pid)])
      .catch(() => '')).split('\n').filter((id) => id && id !== dialog && id !== mainWindow);
    return shown.length === 1 ? windowGeometry(display, shown[0]) : null;
  }, { timeout: 60000, interval: 300, display });
  await screenshot(display, 'print-replace-question');
  // "Replace", the right one of its two buttons along its bottom edge.
  await clickAt(display, question.x + Math.round(question.width * 3 / 4), question.y + question.height - 14);
  await waitFor('the print dialog to close', async () => (await visibleWindows(display, '^Print$')).length === 0,
    { timeout: COLD_START, display });
  await waitFor(`${offered} replaced by the PDF`, async () => (await readFile(offered, 'latin1')).startsWith('%PDF-'),
    { timeout: 60000, interval: 300 });
  await settledFile(offered);
  assert.equal(((await stat(offered)).mode & 0o777).toString(8), '640');
  await page.evaluate('(document.getElementById("rapport-close").click(), true)');
});

test("the PDF takes the name the page gave its print, even when the document's title has not reached the desktop", async () => {
  // The web view hands a new title to the desktop from a task of its own, which a busy page may run only after
  // the print has started. Here the title never changes at all: only the name the page gives the host can name
  // the file.
  await page.evaluate(`(Object.defineProperty(document, 'title', { configurable: true, get: () => 'QV – Tarnivo', set() {} }), true)`);
  try {
    await clickElement(mainWindow, 'btn-rapport');
    await waitFor('the report shown', () => page.evaluate('document.getElementById("rapport-overlay").style.display === "block"'));
    const day = await pageDay();
    const file = await printToFileWithOfferedName(mainWindow, 'rapport-print', 'report-named');
    assert.match(path.basename(file), new RegExp(`^Rapport exécutif ${day}( \\(\\d+\\))?\\.pdf$`));
  } finally {
    await page.evaluate('(delete document.title, document.getElementById("rapport-close").click(), true)');
  }
});
