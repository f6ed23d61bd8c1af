// PDF attachments and downloads in the real window: a download that the page starts lands in the throwaway
// home's download folder without overwriting; a PDF attached through the web view's own file dialog is shown
// by the in-page viewer and saved back byte for byte.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { waitFor, actThenWait, chooseInFileDialog, findWindow, windowGeometry, frameGeometry, screenshot, visibleWindows, x, sleep, SHOTS_DIR, COLD_START } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, elementClick, seedDatabase } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow());
});
after(() => stopInspectedWindow({ display, home, app, page }));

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

/**
 * A one-page PDF: a title line and a large blue square, easy to find on a screenshot. `catalog` and `page` add
 * entries to the document's catalog and to its page; `objects` are further objects, numbered from 6.
 */
function samplePdf(title, { catalog = '', page = '', objects: extra = [] } = {}) {
  const content = `BT /F1 32 Tf 72 740 Td (${title}) Tj ET\n0 0 1 rg 72 300 400 400 re f\n`;
  const objects = [
    `<</Type/Catalog/Pages 2 0 R${catalog}>>`,
    '<</Type/Pages/Kids[3 0 R]/Count 1>>',
    `<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</Font<</F1 5 0 R>>>>/Contents 4 0 R${page}>>`,
    `<</Length ${content.length}>>stream\n${content}endstream`,
    '<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>',
    ...extra,
  ];
  let text = '%PDF-1.4\n';
  const offsets = objects.map((body, i) => {
    const at = text.length;
    text += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`
    + offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')
    + `trailer<</Size ${objects.length + 1}/Root 1 0 R>>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(text, 'latin1');
}

/** The number of pixels of a screenshot that are plainly blue. */
async function bluePixels(file) {
  const { stdout } = await promisify(execFile)('convert', [file, '-format', '%c', 'histogram:info:-'], { maxBuffer: 64 << 20 });
  let count = 0;
  for (const line of stdout.split('\n')) {
    const m = /^\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)/.exec(line);
    if (m && Number(m[2]) < 40 && Number(m[3]) < 40 && Number(m[4]) > 215) count += Number(m[1]);
  }
  return count;
}

/**
 * Puts one dispute (its subject `obj`, its own `attachments` when given) into the active profile's stored data
 * and reloads the page on it.
 */
async function seedOneDispute(obj = 'Bail commercial', attachments = undefined) {
  const db = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0001', obj, adv: 'SCI Les Tilleuls',
    stat: 'Actif', niv: 'Modere', tags: [], events: [], attachments }] };
  await seedDatabase(page, db, "!!document.getElementById('pj-dropzone')");
  await waitFor('the dispute opened', () => page.evaluate(`(() => {
    window._openTimeline(0);
    return document.getElementById('tl-title').textContent.includes('LIT-0001');
  })()`));
}

/** The application's window: the largest visible window titled "Tarnivo" (a tooltip may carry the title too). */
async function mainWindow() {
  const ids = await waitFor('the window', async () => {
    const found = await visibleWindows(display);
    return found.length ? found : null;
  }, { display });
  const sized = await Promise.all(ids.map(async (id) => ({ id, g: await windowGeometry(display, id) })));
  return sized.reduce((a, b) => (b.g.width * b.g.height > a.g.width * a.g.height ? b : a)).id;
}

/** Clicks a file picker of the page with the pointer, as a user would; resolves with the file dialog's window. */
async function openFileDialog(selector) {
  const dialog = await actThenWait('the file dialog', {
    ...elementClick({ display, page, selector, windowId: await mainWindow() }),
    effect: async () => (await visibleWindows(display, '^Select Files$'))[0],
    display,
  });
  // Away from the zone, so that no tooltip of the page covers the window once the dialog has gone.
  await x(display, 'xdotool', ['mousemove', '0', '0']);
  return dialog;
}

test('a PDF chosen in the file dialog is attached, shown by the in-page viewer and saved back byte for byte', async () => {
  const file = path.join(home.dir, 'Jugement e2e.pdf');
  const bytes = samplePdf('Jugement du tribunal - Tarnivo');
  await writeFile(file, bytes);
  await seedOneDispute();

  await chooseInFileDialog(display, await openFileDialog('#pj-dropzone'), file, { chosen: () => page.evaluate(
    "document.querySelector('#pj-list .lit-attach-name')?.textContent === 'Jugement e2e.pdf'") });
  const stored = await page.evaluate(`(() => {
    const key = 'qvp-' + localStorage.getItem('qv-last-pf') + '-data';
    const a = JSON.parse(localStorage.getItem(key)).lit[0].attachments[0];
    return { name: a.name, size: a.size, data: a.data };
  })()`);
  assert.equal(stored.size, bytes.length);
  assert.deepEqual(Buffer.from(stored.data.slice(stored.data.indexOf(',') + 1), 'base64'), bytes);

  // "Ouvrir": the host refuses to write and open the file, so the in-page viewer shows it (the first time its
  // viewer is loaded, which may take a cold start's time).
  await page.evaluate("document.querySelector('#pj-list .att-open').click(), true");
  await waitFor('the viewer', () => page.evaluate("!!document.querySelector('#pj-viewer-overlay iframe')"));
  const win = await mainWindow();
  const region = await windowGeometry(display, win);
  const shot = await waitFor('the PDF page drawn in the viewer', async () => {
    const taken = await screenshot(display, 'attachments-viewer', region);
    return (await bluePixels(taken)) > 20000 ? taken : null;
  }, { timeout: COLD_START, interval: 500, display });
  assert.ok(shot);

  await x(display, 'xdotool', ['windowfocus', '--sync', win]);
  await x(display, 'xdotool', ['key', '--window', win, 'Escape']);
  await waitFor('the viewer to close on Escape', () => page.evaluate("!document.getElementById('pj-viewer-overlay')"));

  // "DL": the host refuses the save dialog, so the web view downloads it into the download folder.
  await page.evaluate("document.querySelector('#pj-list .att-dl').click(), true");
  const saved = await waitFor('the copy in the download folder', async () => {
    const copy = await readFile(path.join(downloads(), 'Jugement e2e.pdf')).catch(() => null);
    return copy && copy.length === bytes.length ? copy : null;
  });
  assert.deepEqual(saved, bytes);
});

test('the room left is what WebKit really accepts: with a "€" in the records the database still counts one byte a character', async () => {
  await seedOneDispute('Bail commercial – loyer de 1 200 €');
  // Fills local storage up to 40,000 units short of what the page keeps free (16 Ko under the 5 Mo quota),
  // counting every character of a text twice when one of them lies beyond Latin-1.
  await page.evaluate(`(() => {
    const units = (t) => (/[^\\u0000-\\u00ff]/.test(t) ? 2 : 1) * t.length;
    let used = 0;
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      used += units(key) + units(localStorage.getItem(key));
    }
    localStorage.setItem('filler', 'x'.repeat(5 * 1024 * 1024 - 16 * 1024 - 40000 - used - 'filler'.length));
    return true;
  })()`);
  const drop = (name, size) => page.evaluate(`(() => {
    document.getElementById('toast').textContent = '';
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(${size})], ${JSON.stringify(name)}, { type: 'application/pdf' }));
    const zone = document.getElementById('pj-dropzone');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      zone.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
    return true;
  })()`);
  const toastText = () => waitFor('a toast', () => page.evaluate("document.getElementById('toast').textContent"));
  const storedNames = () => page.evaluate(`(() => {
    const key = 'qvp-' + localStorage.getItem('qv-last-pf') + '-data';
    return JSON.parse(localStorage.getItem(key)).lit[0].attachments.map((a) => a.name);
  })()`);
  try {
    // 32,000 bytes are about 42,700 characters: refused before anything is read or stored.
    await drop('gros.pdf', 32000);
    assert.match(await toastText(), /^gros\.pdf \(31\.3 Ko\) ne tient pas dans l'espace de stockage restant \(/);
    // 20,000 bytes, about 26,800 characters, pass the check and are really stored: the database text, "€"
    // included, is stored one byte a character (stored two bytes a character, it would take 53,600 units).
    await drop('juste.pdf', 20000);
    assert.equal(await toastText(), '1 pièce(s) jointe(s) ajoutée(s)');
    assert.deepEqual(await storedNames(), ['juste.pdf']);
  } finally {
    await page.evaluate("(localStorage.removeItem('filler'), true)");
  }
});

// The web view's own PDF viewer, inside the page's viewer: its save, its print and the Escape key pressed in
// it, with real clicks and keys. Its controls lie in frames of its own, whose positions the inspector reads.
const PDF_VIEWER = 'webkit-pdfjs-viewer://';
const ATTACHMENT = 'Jugement Lorvic.pdf';

/** Puts one dispute with one attached PDF into the stored data, reloads the page on it and opens the viewer. */
async function openViewerOnAttachment(bytes) {
  await seedOneDispute('Bail commercial', [{ id: 'pj-1765929600000-abc123', name: ATTACHMENT, size: bytes.length,
    date: '2026-12-17', data: `data:application/pdf;base64,${bytes.toString('base64')}` }]);
  await actThenWait('the viewer', {
    ...elementClick({ display, page, selector: '#pj-list .att-open', windowId: await mainWindow() }),
    effect: () => page.evaluate("!!document.getElementById('pj-viewer-overlay')"),
    display,
  });
  // Away again, so that no tooltip of the page covers the viewer.
  await x(display, 'xdotool', ['mousemove', '0', '0']);
  const region = await windowGeometry(display, await mainWindow());
  await waitFor('the PDF page drawn in the viewer', async () =>
    (await bluePixels(await screenshot(display, 'pdf-viewer-open', region))) > 20000, { timeout: 60000, interval: 500 });
}

/** The screen position of the middle of a control of the web view's PDF viewer, once it shows. */
async function viewerControl(id) {
  const inPage = await page.evaluate(`(() => {
    const outer = document.querySelector('#pj-viewer-overlay iframe');
    const inner = outer.contentDocument.querySelector('iframe');
    const a = outer.getBoundingClientRect();
    const b = inner.getBoundingClientRect();
    return [a.x + outer.clientLeft + b.x, a.y + outer.clientTop + b.y];
  })()`);
  const inViewer = await waitFor(`the viewer's control ${id}`, () => page.evaluateInFrame(PDF_VIEWER, `(() => {
    const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
    return r.width > 0 ? [r.x + r.width / 2, r.y + r.height / 2] : null;
  })()`));
  const g = await windowGeometry(display, await mainWindow());
  return [Math.round(g.x + inPage[0] + inViewer[0]), Math.round(g.y + inPage[1] + inViewer[1])];
}

async function clickAt([px, py]) {
  await x(display, 'xdotool', ['mousemove', '--sync', String(px), String(py), 'click', '1']);
}

/** The number of pixels of about the download notice's gold in the bottom band of a screenshot. */
async function noticeGoldPixels(file) {
  const { stdout } = await promisify(execFile)('convert', [file, '-gravity', 'south', '-crop', 'x120+0+0', '+repage',
    '-alpha', 'off', '-fuzz', '4%', '-fill', 'black', '+opaque', '#c8a94b', '-format', '%[fx:mean*w*h]', 'info:']);
  return Number(stdout);
}

test("the PDF viewer's own save lands in the download folder under the attachment's name, with the host's notice", async () => {
  const bytes = samplePdf('Jugement Lorvic - Tarnivo');
  await openViewerOnAttachment(bytes);
  const region = await windowGeometry(display, await mainWindow());
  // An earlier test's download notice stays its 8 s: none may show before this save.
  await waitFor('no download notice before the save', async () =>
    (await noticeGoldPixels(await screenshot(display, 'pdf-viewer-before-save', region))) === 0, { timeout: 20000, interval: 500, display });

  await clickAt(await viewerControl('download'));
  const saved = await waitFor('the copy in the download folder', async () => {
    const copy = await readFile(path.join(downloads(), ATTACHMENT)).catch(() => null);
    return copy && copy.length === bytes.length ? copy : null;
  });
  assert.deepEqual(saved, bytes);
  await waitFor('the download notice', async () =>
    (await noticeGoldPixels(await screenshot(display, 'pdf-viewer-saved-notice', region))) > 100, { interval: 300 });
});

test('Escape pressed after a click inside the PDF closes the viewer', async () => {
  await openViewerOnAttachment(samplePdf('Jugement Lorvic - Tarnivo'));
  const g = await windowGeometry(display, await mainWindow());
  // A click on the drawn page: the keyboard focus goes into the viewer's frames, a moment later.
  await clickAt([g.x + Math.round(g.width / 2), g.y + Math.round(g.height * 0.75)]);
  await waitFor('the focus inside the viewer', () => page.evaluate(
    "document.activeElement === document.querySelector('#pj-viewer-overlay iframe')"), { timeout: 10000 });
  await x(display, 'xdotool', ['key', 'Escape']);
  await waitFor('the viewer to close on Escape', () => page.evaluate("!document.getElementById('pj-viewer-overlay')"), { timeout: 10000 });
  await screenshot(display, 'pdf-viewer-closed-by-escape', g);
});

test("the PDF viewer's own print prints the attachment to a file of the attachment's name", async () => {
  await openViewerOnAttachment(samplePdf('Jugement Lorvic - Tarnivo'));
  await clickAt(await viewerControl('print'));
  const dialog = await findWindow(display, '^Print$', 30000);
  // The dialog's one printer, "Print to File" (its first row), chosen; the dialog then shows the file's name.
  const box = await windowGeometry(display, dialog);
  await x(display, 'xdotool', ['mousemove', '--sync', String(box.x + 80), String(box.y + 100), 'click', '1']);
  await sleep(500);
  await screenshot(display, 'pdf-viewer-print-dialog', await frameGeometry(display, dialog));
  await x(display, 'xdotool', ['key', 'Return']);
  await waitFor('the dialog closed', async () => (await visibleWindows(display, '^Print$')).length === 0, { timeout: 30000 });
  // Offered before: "QV – Tarnivo.pdf", the page's own title.
  const file = path.join(home.dir, ATTACHMENT);
  await waitFor('the printed file', async () => (await readFile(file).catch(() => '')).includes('%%EOF'), { timeout: 60000, interval: 300 });
  // The viewer prints its pages as pictures: the attachment's blue square is on the printed page.
  await promisify(execFile)('pdftoppm', ['-r', '40', '-png', '-singlefile', file, path.join(SHOTS_DIR, 'pdf-viewer-printed')]);
  assert.ok((await bluePixels(path.join(SHOTS_DIR, 'pdf-viewer-printed.png'))) > 10000, 'the attachment is printed');
  await x(display, 'xdotool', ['key', 'Escape']);
});

// A PDF's own JavaScript never runs in the viewer, wherever the document carries it: attachments come from
// outside, and a script could put dialogs over the window or loop for ever in the web process. Each fixture's
// script would show a dialog; the viewer reads it (the probe finds its text) and runs none of it.

/** A PDF string literal of `text`, and a JavaScript action running `code`. */
const pdfString = (text) => `(${text.replace(/[\\()]/g, '\\$&')})`;
const jsAction = (code) => `<</S/JavaScript/JS${pdfString(code)}>>`;

/**
 * In the viewer's frame, once it holds its document: whether it runs scripts, and the document's scripts as it
 * reads them (the document's and the first page's actions, the form fields with theirs).
 */
const VIEWER_SCRIPTS_PROBE = `(async () => {
  const viewer = window.PDFViewerApplication;
  const doc = viewer && viewer.pdfDocument;
  if (!doc || !viewer.pdfViewer) return null;
  const first = await doc.getPage(1);
  const read = [await doc.getJSActions(), await first.getJSActions(), await doc.getFieldObjects()];
  return { scripting: viewer.pdfViewer.enableScripting, read: JSON.stringify(read) };
})()`;

/** Resolves with `promise`'s value, or fails naming `what` when it has not settled within `ms`. */
function within(what, promise, ms = 30000) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** The visible dialog windows of the display (the application's alert is one). */
async function dialogWindows() {
  const found = [];
  for (const id of await visibleWindows(display, '.')) {
    const type = await x(display, 'xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).catch(() => '');
    if (/_NET_WM_WINDOW_TYPE_DIALOG/.test(type)) found.push(id);
  }
  return found;
}

/** Closes the page's viewer with one real click on its "✕ Fermer". */
async function closeViewerWithButton() {
  const at = await within('the page', page.evaluate(`(() => {
    const r = document.querySelector('#pj-viewer-overlay .pj-viewer-close').getBoundingClientRect();
    return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
  })()`));
  const g = await windowGeometry(display, await mainWindow());
  await clickAt([g.x + at[0], g.y + at[1]]);
  await waitFor('the viewer closed by "✕ Fermer"', () => within('the page', page.evaluate(
    "!document.getElementById('pj-viewer-overlay')")), { timeout: 30000, display });
}

const SCRIPT_CARRIERS = [
  { where: 'the opening action', message: 'PJ ouverture', parts: (js) => ({ catalog: `/OpenAction${js}` }) },
  { where: "the document's named scripts", message: 'PJ noms',
    parts: (js) => ({ catalog: `/Names<</JavaScript<</Names[(debut)${js}]>>>>` }) },
  { where: "the page's opening action", message: 'PJ page', parts: (js) => ({ page: `/AA<</O${js}>>` }) },
  { where: "a form field's format action", message: 'PJ champ',
    parts: (js) => ({ catalog: '/AcroForm<</Fields[6 0 R]>>', page: '/Annots[6 0 R 7 0 R]', objects: [
      `<</Type/Annot/Subtype/Widget/FT/Tx/T(nom)/V(Dupont)/F 4/Rect[72 150 300 180]/P 3 0 R/DA(/Helv 12 Tf 0 g)/AA<</F${js}>>>>`,
      '<</Type/Annot/Subtype/Link/Rect[72 100 300 130]/Border[0 0 0]/A<</S/URI/URI(https://example.org/decision)>>>>'] }),
    // The field and the link are still drawn: forms and links work without scripts.
    drawn: { probe: `[document.querySelector('.annotationLayer input')?.value,
      document.querySelector('.annotationLayer a')?.href]`, expected: ['Dupont', 'https://example.org/decision'] } },
];

for (const { where, message, parts, drawn } of SCRIPT_CARRIERS) {
  test(`a script in ${where} of a PDF does not run in the viewer`, async () => {
    await openViewerOnAttachment(samplePdf('Piece adverse', parts(jsAction(`app.alert('${message}');`))));
    const seen = await waitFor('the document read by the viewer', () => within('the viewer',
      page.evaluateInFrame(PDF_VIEWER, VIEWER_SCRIPTS_PROBE)), { display });
    assert.ok(seen.read.includes(message), `the viewer reads the script of ${where}: ${seen.read}`);
    assert.equal(seen.scripting, false);
    if (drawn) {
      assert.deepEqual(await waitFor('the form field and the link drawn', async () => {
        const shown = await page.evaluateInFrame(PDF_VIEWER, drawn.probe);
        return JSON.stringify(shown) === JSON.stringify(drawn.expected) ? shown : null;
      }, { display }), drawn.expected);
    }
    assert.deepEqual(await dialogWindows(), []);
    await closeViewerWithButton();
    assert.deepEqual(await dialogWindows(), []);
  });
}

test('a PDF whose opening action loops for ever leaves the page answering and the viewer closable', async () => {
  await openViewerOnAttachment(samplePdf('Piece adverse', { catalog: `/OpenAction${jsAction('for(;;){}')}` }));
  const seen = await waitFor('the document read by the viewer', () => within('the viewer',
    page.evaluateInFrame(PDF_VIEWER, VIEWER_SCRIPTS_PROBE)), { display });
  assert.ok(seen.read.includes('for(;;){}'), `the viewer reads the loop: ${seen.read}`);
  assert.equal(await within('the page', page.evaluate("document.querySelector('#pj-list .att-open') !== null")), true);
  await closeViewerWithButton();
});
