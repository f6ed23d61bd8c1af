// Downloads and navigation in the real window. The main frame never leaves the application's page: a download
// name holding a line break, links, scripts and forms that lead elsewhere leave the page (and the text typed
// in it) as it was. Every download that ends is told in the host's notice over the page, with the file's name,
// its folder and a button that opens the folder; a failure is told as a failure. Downloads started in the same
// turn all land.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, readdir, rename, rm, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { waitFor, findWindow, windowGeometry, screenshot, colourCount, x, sleep } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, seedDatabase, showPage } from './webkit-remote-console.mjs';

const run = promisify(execFile);

let display;
let home;
let app;
let page;

// Tarnivo is started under the usual mask, so that the user's modes differ from the application's private ones.
const USER_MASK = 0o022;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow({ umask: USER_MASK }));
});
after(() => stopInspectedWindow({ display, home, app, page }));

const downloads = () => path.join(home.dir, 'Downloads');
const listed = async () => (await readdir(downloads()).catch(() => [])).sort();
const openedAddresses = async () => (await readFile(home.openedFile, 'utf8').catch(() => '')).split('\n').filter(Boolean);

/** Waits until the download folder holds every one of `names`, each with some bytes; their contents by name. */
function waitForFiles(names) {
  return waitFor(`${names.join(', ')} in the download folder`, async () => {
    const found = await listed();
    if (!names.every((n) => found.includes(n))) return null;
    const contents = await Promise.all(names.map((n) => readFile(path.join(downloads(), n), 'utf8')));
    return contents.every((c) => c.length > 0) ? Object.fromEntries(names.map((n, i) => [n, contents[i]])) : null;
  });
}

/** Script: a link with a download name to an object address of `text`, clicked in the page's own document. */
const linkDownload = (name, text, type = 'application/pdf') => `(() => {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([${JSON.stringify(text)}], { type: ${JSON.stringify(type)} }));
  a.download = ${JSON.stringify(name)};
  document.body.appendChild(a);
  a.click();
  a.remove();
  return true;
})()`;

/** Marks the page's document, so that a test can tell it from a document loaded in its place. */
const markPage = () => page.evaluate('(window.__samePage = true)');
/** The page's address and whether it is still the marked document. */
const pageState = () => page.evaluate('location.origin + " " + (window.__samePage === true)');

/** Puts one dispute with one attachment named `attachmentName` into the stored data and reloads on it. */
async function seedDisputeWithAttachment(attachmentName, bytes) {
  const attachment = { id: 'pj-1-aaaaaa', name: attachmentName, size: bytes.length, date: '2026-03-01',
    data: `data:application/pdf;base64,${bytes.toString('base64')}` };
  const db = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0001', obj: 'Bail commercial', adv: 'SCI Les Tilleuls',
    stat: 'Actif', niv: 'Modere', tags: [], events: [], attachments: [attachment] }] };
  await seedDatabase(page, db, "!!document.getElementById('pj-dropzone')");
  await waitFor('the dispute opened', () => page.evaluate(`(() => {
    window._openTimeline(0);
    return !!document.querySelector('#pj-list .att-dl');
  })()`));
}

/** The window's inside on the screen. */
const windowBox = async () => windowGeometry(display, await findWindow(display));

/** A screenshot of the window's inside; resolves with its file. */
const windowShot = async (name) => screenshot(display, name, await windowBox());

/**
 * A screenshot of the window once it is drawn and still: not blank, and alike in two shots in a row. A first
 * shot taken before the page is painted would make the whole window look changed when the notice comes.
 */
async function stillWindowShot(name) {
  let previous = null;
  let count = 0;
  return waitFor(`the window drawn and still (${name})`, async () => {
    const shot = await windowShot(`${name}-${count++ % 2}`);
    const still = previous && (await colourCount(shot)) > 2 && !(await changedBox(previous, shot));
    previous = shot;
    return still ? shot : null;
  }, { interval: 300 });
}

/** Parses ImageMagick's "WxH+X+Y"; null for an empty box. */
function box(geometry) {
  const m = /^(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/.exec(geometry.trim());
  if (!m || Number(m[1]) === 0 || Number(m[2]) === 0 || (m[1] === '1' && m[2] === '1')) return null;
  return { width: Number(m[1]), height: Number(m[2]), x: Number(m[3]), y: Number(m[4]) };
}

/**
 * The smallest box holding every pixel that differs between two screenshots of the window, looking only at a
 * band of `band` pixels across its middle (the notices are centred; the page's own toast is not), or null.
 */
async function changedBox(beforeFile, afterFile, band = 800) {
  const { stdout: size } = await run('identify', ['-format', '%w %h', afterFile]);
  const [width, height] = size.split(' ').map(Number);
  const left = Math.max(0, Math.round((width - band) / 2));
  const crop = ['-crop', `${Math.min(band, width)}x${height}+${left}+0`, '+repage'];
  const { stdout } = await run('convert', ['(', beforeFile, ...crop, ')', '(', afterFile, ...crop, ')',
    '-compose', 'difference', '-composite', '-threshold', '4%', '-format', '%@', 'info:']);
  const found = box(stdout);
  return found && { ...found, x: found.x + left };
}

/** The smallest box, inside `within` of a screenshot, holding the pixels of about that colour, or null. */
async function colourBox(file, within, colour) {
  const { stdout } = await run('convert', [file, '-crop', `${within.width}x${within.height}+${within.x}+${within.y}`,
    '+repage', '-alpha', 'off', '-fuzz', '4%', '-fill', 'black', '+opaque', colour, '-fill', 'white', '-opaque', colour,
    '-format', '%@', 'info:']);
  const found = box(stdout);
  return found && { ...found, x: found.x + within.x, y: found.y + within.y };
}

const RUN_GAP_PX = 12;

/** How many separate runs of pixels of about that colour a vertical line (at `x`, within `within`) crosses. */
async function colourRuns(file, within, x, colour) {
  const { stdout } = await run('convert', [file, '-crop', `1x${within.height}+${x}+${within.y}`, '+repage', '-alpha', 'off',
    '-fuzz', '4%', '-fill', 'black', '+opaque', colour, '-fill', 'white', '-opaque', colour, '-depth', '8', 'txt:-']);
  const lit = stdout.split('\n').filter((line) => /^\d+,\d+:/.test(line)).map((line) => /#FFFFFF/i.test(line));
  // A short gap is a letter of the button's label crossing the line, not the space between two notices.
  const near = (i) => lit.slice(Math.max(0, i - RUN_GAP_PX), i).some(Boolean);
  return lit.filter((on, i) => on && !near(i)).length;
}

/** The box of the gold "Ouvrir le dossier" button(s) in a notice: gold in its right half (its bar is at the left). */
function folderButtons(file, notice) {
  const rightHalf = { ...notice, x: notice.x + Math.round(notice.width / 2), width: Math.round(notice.width / 2) };
  return colourBox(file, rightHalf, NOTICE_GOLD);
}

// The notices are centred above the window's bottom edge, their lowest edge 24 px above it. A point just inside
// that edge lies on the newest notice, in its margin: on no text (which would show its tooltip) and no button
// (which would light up), so the pointer resting there changes nothing in the pictures.
const NOTICE_REST_ABOVE_BOTTOM = 29;

/** Where the pointer rests on the notices, on the screen. */
async function noticeRest() {
  const g = await windowBox();
  return [g.x + Math.round(g.width / 2), g.y + g.height - NOTICE_REST_ABOVE_BOTTOM].map(String);
}

/**
 * Puts the pointer where the notices come: no notice goes by itself while the pointer rests on them, however
 * slowly the test takes its pictures. A notice that comes under the resting pointer counts as pointed at.
 */
async function restPointerOnNotices() {
  await x(display, 'xdotool', ['mousemove', '--sync', ...await noticeRest()]);
}

/** Takes the pointer off the notices (and out of the window): their countdowns run again. */
async function pointerAway() {
  await x(display, 'xdotool', ['mousemove', '--sync', '0', '0']);
}

/** Clicks the middle of a box given in window coordinates; the pointer then rests on the notices again. */
async function clickBox(target) {
  const g = await windowBox();
  await x(display, 'xdotool', ['mousemove', '--sync', String(g.x + target.x + Math.round(target.width / 2)),
    String(g.y + target.y + Math.round(target.height / 2)), 'click', '1', 'mousemove', ...await noticeRest()]);
}

// The notice's colours: its button and the bar at its left, gold for a file saved, red for a failure.
const NOTICE_GOLD = '#c8a94b';
const NOTICE_RED = '#f87171';

/**
 * With the pointer resting where the notices come, runs `start` (a script for the page) and waits for `names`
 * to land; resolves with the screenshots before and after and the box of the notice that came (the part of the
 * window that changed), once it is drawn in full. The notice stays until the pointer leaves or it is closed.
 */
async function downloadWithNotice(label, start, names) {
  await restPointerOnNotices();
  const beforeFile = await stillWindowShot(`downloads-${label}-before`);
  await page.evaluate(start);
  if (names.length) await waitForFiles(names);
  await waitFor('the notice', async () => changedBox(beforeFile, await windowShot(`downloads-${label}-notice`)),
    { interval: 300 });
  const afterFile = await stillWindowShot(`downloads-${label}-notice`);
  return { beforeFile, afterFile, notice: await changedBox(beforeFile, afterFile) };
}

/** Waits until the notice shown over `beforeFile` has closed. */
const noticeClosed = (beforeFile) => waitFor('the notice closed',
  async () => !(await changedBox(beforeFile, await windowShot('downloads-closed'))), { interval: 300 });

test('the notice tells the file name and folder, opens the folder, closes, and goes by itself', async () => {
  const { beforeFile, afterFile, notice } = await downloadWithNotice('saved', linkDownload('Relevé de compte.pdf', '%PDF-1.4 relevé'),
    ['Relevé de compte.pdf']);
  // Over the page, centred above its bottom edge.
  const win = await windowBox();
  assert.ok(notice && notice.width < win.width / 2, `a notice is drawn, not the whole window: ${JSON.stringify(notice)}`);
  assert.ok(Math.abs(notice.x + notice.width / 2 - win.width / 2) <= 4, `centred: ${JSON.stringify(notice)}`);
  assert.ok(win.height - (notice.y + notice.height) <= 40, `at the bottom: ${JSON.stringify(notice)}`);

  const button = await folderButtons(afterFile, notice);
  assert.ok(button && button.width > 60 && button.height > 15, `the "Ouvrir le dossier" button: ${JSON.stringify(button)}`);
  await clickBox(button);
  await waitFor('the folder handed to the desktop', async () => (await openedAddresses()).includes(downloads()));
  // The file manager is the user's program: it runs under the user's mask, not the application's private one.
  const masks = (await readFile(home.maskFile, 'utf8')).split('\n');
  assert.ok(masks.includes(`0022 ${downloads()}`), masks.join('\n'));

  // While the pointer rests on the notices (its visit to the button included), this one does not go by itself:
  // it is still there well after its 8 s.
  await sleep(10000);
  assert.deepEqual(await changedBox(beforeFile, await windowShot('downloads-kept')), notice, 'the notice kept under the pointer');

  // The close button: the light cross to the right of the gold button. No countdown runs under the pointer, so
  // the notice closing is the click's doing.
  const right = { x: button.x + button.width + 2, y: notice.y + 1, width: notice.x + notice.width - button.x - button.width - 4,
    height: notice.height - 2 };
  const cross = await colourBox(afterFile, right, '#e8edf5');
  assert.ok(cross, 'the close button');
  await clickBox(cross);
  await noticeClosed(beforeFile);

  // Once the pointer has left, a notice goes after a few seconds.
  const second = await downloadWithNotice('second', linkDownload('Relevé de compte.pdf', '%PDF-1.4 deux'),
    ['Relevé de compte (1).pdf']);
  assert.ok(await colourBox(second.afterFile, second.notice, NOTICE_GOLD));
  await pointerAway();
  await waitFor('the notice to go', async () => !(await changedBox(second.beforeFile, await windowShot('downloads-gone'))),
    { timeout: 60000, interval: 500 });
});

test('a download that cannot be saved is told as a failure, without a folder to open', async () => {
  // A file where the download folder should be.
  await rename(downloads(), `${downloads()}.kept`);
  await writeFile(downloads(), 'not a folder');
  try {
    const { beforeFile, afterFile, notice } = await downloadWithNotice('failed', linkDownload('Relevé refusé.pdf', '%PDF-1.4 x'), []);
    assert.ok(notice, 'a notice is drawn');
    assert.ok(await colourBox(afterFile, notice, NOTICE_RED), 'the red bar of a failure');
    assert.equal(await colourBox(afterFile, notice, NOTICE_GOLD), null, 'no folder to open');
    // Its close button: the light cross at its right end.
    const end = { x: notice.x + notice.width - 50, y: notice.y + 1, width: 48, height: notice.height - 2 };
    await clickBox(await colourBox(afterFile, end, '#e8edf5'));
    await noticeClosed(beforeFile); // under the pointer, only the click closes it
  } finally {
    await rm(downloads(), { force: true });
    await rename(`${downloads()}.kept`, downloads());
  }
});

test('downloads started in the same turn all land, under distinct names, each with its notice', async () => {
  await showPage(page, 'donnees');
  const day = new Date().toISOString().slice(0, 10);
  const before = await listed();
  const names = [`contrats-${day}.csv`, `contrats-${day} (1).csv`, `litiges-${day}.csv`];
  // Three exports in one turn, two of them under the same name.
  const { beforeFile } = await downloadWithNotice('same-turn', `(['btn-export-ctr-csv', 'btn-export-lit-csv',
    'btn-export-ctr-csv'].forEach((id) => document.getElementById(id).click()), true)`, names);
  const files = await waitForFiles(names);
  assert.match(files[`litiges-${day}.csv`], /^\uFEFFReference;Objet;/);
  // The host keeps its own files private; a download is the user's, with the mode the user's mask gives.
  const userMode = 0o666 & ~USER_MASK;
  for (const name of names) assert.equal((await stat(path.join(downloads(), name))).mode & 0o777, userMode, name);
  assert.equal(files[`contrats-${day}.csv`], files[`contrats-${day} (1).csv`]);
  assert.deepEqual((await listed()).filter((n) => !before.includes(n)).sort(), names.sort());
  // One notice each, one above the other: a line down through their "Ouvrir le dossier" buttons crosses three.
  // They come one by one; none goes while the pointer rests on them.
  let runs = 0;
  await waitFor('three notices', async () => {
    const afterFile = await windowShot('downloads-same-turn-notices');
    const notice = await changedBox(beforeFile, afterFile);
    const buttons = notice && await folderButtons(afterFile, notice);
    runs = buttons ? await colourRuns(afterFile, notice, buttons.x + 4, NOTICE_GOLD) : 0;
    return runs >= 3;
  }, { interval: 300 }).catch((err) => assert.fail(`${err.message}; buttons crossed: ${runs}`));
  assert.equal(runs, 3);
  await pointerAway();
});

test('a download whose name holds a line break lands under a plain name; the page and the text typed stay', async () => {
  const pdf = Buffer.from('%PDF-1.4 jugement');
  await seedDisputeWithAttachment('Jugement\nTC Paris.pdf', pdf);
  // A form with text typed into it, as a user would.
  await page.evaluate(`(document.getElementById('btn-new-soc').click(), document.getElementById('s-nom').focus(), true)`);
  const win = await findWindow(display);
  await x(display, 'xdotool', ['windowfocus', '--sync', win]);
  await page.evaluate(`(document.getElementById('s-nom').focus(), true)`);
  await x(display, 'xdotool', ['type', '--delay', '20', 'Cabinet Lorvic']);
  await waitFor('the text typed', () => page.evaluate(`document.getElementById('s-nom').value === 'Cabinet Lorvic'`));
  await markPage();

  // A bare link: the web view drops such a name and would show the data in place of the page.
  await page.evaluate(linkDownload('Relevé\r\nmars.pdf', '%PDF-1.4 relevé'));
  // The attachment's "DL": the page hands its own name over, without the line break.
  await page.evaluate(`(document.querySelector('#pj-list .att-dl').click(), true)`);
  const files = await waitForFiles(['download', 'Jugement TC Paris.pdf']);
  assert.equal(files.download, '%PDF-1.4 relevé');
  assert.equal(files['Jugement TC Paris.pdf'], pdf.toString());

  await sleep(500);
  assert.equal(await pageState(), 'tarnivo://localhost true');
  assert.equal(await page.evaluate(`document.getElementById('s-nom').value`), 'Cabinet Lorvic');
});

test('the main frame stays on the page: scripts, links and forms to other addresses are refused', async () => {
  const before = await listed();
  const openedBefore = await openedAddresses();
  const elsewhere = [
    ['a data address', `location.href = 'data:text/html,<h1>ailleurs</h1>'`],
    ['an object address the web view can show', `location.href = URL.createObjectURL(new Blob(['texte'], { type: 'text/plain' }))`],
    ['a file', `location.href = 'file:///etc/hostname'`],
    ['another origin', `location.href = 'https://example.invalid/'`],
    ['another host of the own scheme', `location.href = 'tarnivo://ailleurs/'`],
    ['another scheme', `location.href = 'inconnu:ailleurs'`],
    ['a link without a new-window target', `(() => { const a = document.createElement('a'); a.href = 'https://example.org/';
      document.body.appendChild(a); a.click(); a.remove(); })()`],
    ['a form sent elsewhere', `(() => { const f = document.createElement('form'); f.action = 'https://example.invalid/';
      f.method = 'post'; document.body.appendChild(f); f.submit(); f.remove(); })()`],
  ];
  for (const [what, script] of elsewhere) {
    await markPage();
    await page.evaluate(`(setTimeout(() => { ${script}; }, 0), true)`);
    await sleep(1200);
    assert.equal(await pageState().catch((err) => `left the page: ${JSON.stringify(err)}`), 'tarnivo://localhost true', what);
  }
  assert.deepEqual(await listed(), before, 'nothing was saved');
  assert.deepEqual(await openedAddresses(), openedBefore, 'nothing was handed to the desktop');

  // Data the web view cannot show is saved, as a browser would; the page stays.
  await markPage();
  await page.evaluate(`(setTimeout(() => { location.href = URL.createObjectURL(new Blob(['octets'],
    { type: 'application/octet-stream' })); }, 0), true)`);
  const saved = await waitFor('the saved data', async () => (await listed()).find((n) => !before.includes(n)));
  assert.match(saved, /^download( \(\d+\))?$/);
  assert.equal(await pageState(), 'tarnivo://localhost true');

  // A link with a new-window target still goes to the desktop's browser; the page reloads itself as ever.
  await page.evaluate(`(() => { const a = document.createElement('a'); a.href = 'https://example.org/dossier';
    a.target = '_blank'; document.body.appendChild(a); a.click(); a.remove(); return true; })()`);
  await waitFor('the address handed to the desktop', async () => (await openedAddresses()).includes('https://example.org/dossier'));
  assert.equal(await pageState(), 'tarnivo://localhost true');
  await page.evaluate('(setTimeout(() => location.reload(), 500), true)');
  await waitFor('the page reloaded', () => page.evaluate('!window.__samePage && document.readyState === "complete"'));
});
