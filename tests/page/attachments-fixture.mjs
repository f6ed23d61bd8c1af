// Shared fixture of the attachment tests: small PDF files, attachment records as the page stores them, and
// the ways a user hands files to a zone (the picker, a drop), on top of the dispute page's fixture.
import { buildPageCopy } from './harness.mjs';
import { openWith } from './dispute-fixture.mjs';

export { dispute, openDispute, storedDb, toastShown, clickById, NOW, TODAY } from './dispute-fixture.mjs';

/** A small but whole PDF (one empty page) with `marker` in its body, as bytes. */
export function pdfBytes(marker = 'Tarnivo') {
  const text = '%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n'
    + '2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n'
    + '3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n'
    + `% ${marker}\ntrailer<</Root 1 0 R>>\n%%EOF\n`;
  return Buffer.from(text, 'latin1');
}

/** An attachment record as stored, holding `bytes` with that media type. */
export function attachment(id, name, bytes = pdfBytes(name), extra = {}) {
  return {
    id, name, size: bytes.length, data: 'data:application/pdf;base64,' + bytes.toString('base64'), date: '2026-03-01', ...extra,
  };
}

/** A file for page.setInputFiles. */
export const pickerFile = (name, buffer = pdfBytes(name), mimeType = 'application/pdf') => ({ name, mimeType, buffer });

/** Opens the application and waits until the attachment layers are installed. */
export async function openWithAttachments(browser, lit, options = {}) {
  const page = await openWith(browser, lit, options);
  await page.waitForFunction(() => document.getElementById('pj-dropzone') && document.getElementById('te-pj-dropzone'));
  return page;
}

/**
 * Drops files on an element as a user dragging them from the desktop would: dragenter, dragover, then drop.
 * files: [{name, type, text | size}] built in the page (size: that many zero bytes). Resolves with whether
 * the zone was marked while the files were over it and whether each event's default action was suppressed.
 */
export function dropFiles(page, selector, files) {
  return page.evaluate(({ selector, files }) => {
    const zone = document.querySelector(selector);
    const transfer = new DataTransfer();
    for (const f of files) {
      const body = f.text !== undefined ? [f.text] : [new Uint8Array(f.size)];
      transfer.items.add(new File(body, f.name, { type: f.type ?? '' }));
    }
    const fire = (type) => zone.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    const notPrevented = [fire('dragenter'), fire('dragover')];
    const markedWhileOver = zone.classList.contains('dragover');
    notPrevented.push(fire('drop'));
    return { markedWhileOver, markedAfter: zone.classList.contains('dragover'), suppressed: notPrevented.every((n) => !n) };
  }, { selector, files });
}

/** Waits until the last toast shown has this text. */
export function waitForToast(page, text) {
  return page.waitForFunction((t) => window.__toastsShown.some((s) => s.text === t), text);
}

/**
 * A test copy of the page whose window.__pj reaches the attachment functions inside the page's closure (by
 * name at call time), and whose storage room can be set (window.__pj.setRoom(units) or null for the real one).
 */
export function buildAttachmentTestPage() {
  return buildPageCopy({
    prefix: 'tarnivo-pj-',
    insideClosure: `
const __realRoom = pjStorageRoom;
let __room = null;
pjStorageRoom = () => (__room === null ? __realRoom() : __room);
window.__pj = {
  fmtFileSize: (n) => fmtFileSize(n),
  room: () => pjStorageRoom(),
  setRoom: (units) => { __room = units; },
  process: (files) => new Promise((resolve) => processPdfFiles(files, resolve)),
  litAttachments: (i) => (DB.lit[i].attachments || []).map((a) => a.name),
  eventAttachments: (i, e) => (DB.lit[i].events[e].attachments || []).map((a) => a.name),
};
`,
  });
}
