/*
 * PDF attachments: opening a file (openPdf) and saving a copy (downloadPdf). Inside the desktop host the page
 * first asks the host (write a file, open it, the save dialog); a refusal falls back to the in-page viewer
 * and to the web view's download, which this host always takes. Both are built from the decoded bytes as
 * "application/pdf": a stored data text never becomes an address, so a stored file of another type cannot
 * run anything in the page.
 * Shared state: none; the viewer keeps its own close operation while it shows (pjViewerClose), and titles
 * the document after the file meanwhile (a print from the web view's PDF viewer is named after the title).
 */

// The application's cache folder, as the framework names its base folders.
const HOST_APP_CACHE_DIR = 'AppCache';
const PJ_WINDOW_URL_LIFE_MS = 120000;

let pjViewerClose = null;

/** The page's test for the desktop host. */
function isHost() {
  return Boolean(window.__HOST_INTERNALS__ || window.__HOST__);
}

/** One framework request to the host; a failure to send rejects like a refusal. */
function hostInvoke(command, args) {
  try {
    return Promise.resolve(window.__HOST_INTERNALS__.invoke(command, args));
  } catch (err) {
    return Promise.reject(err);
  }
}

/** The file's bytes: the base64 text after the first comma of its data (all of it without a comma), decoded. */
function pdfBytes(a) {
  const data = String(a.data);
  const comma = data.indexOf(',');
  const binary = atob(comma >= 0 ? data.slice(comma + 1) : data);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function pdfObjectUrl(bytes) {
  return URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
}

/** Whether the window `source` is the frame's own or one inside it (the web view's PDF viewer draws in one). */
function isFrameOrInside(frame, source) {
  for (let w = source; w; w = w.parent) {
    if (w === frame.contentWindow) return true;
    if (w === w.parent) return false;
  }
  return false;
}

function closePdfViewer() {
  if (pjViewerClose) pjViewerClose();
}

/** The in-page viewer: a bar with the name, "Télécharger" and "✕ Fermer", over a frame showing the PDF. */
function showPdfViewer(bytes, a) {
  try {
    closePdfViewer();
    const overlay = document.createElement('div');
    overlay.id = 'pj-viewer-overlay';
    overlay.innerHTML = `<div class="pj-viewer-bar">${pjIcon('doc', 'pj-red')}<span class="pj-viewer-name"></span>`
      + `<button class="btn btn-o btn-sm pj-viewer-dl" type="button">${pjIcon('download')}Télécharger</button>`
      + '<button class="btn btn-g btn-sm pj-viewer-close" type="button">✕ Fermer</button></div>'
      + '<iframe class="pj-viewer-frame"></iframe>';
    overlay.querySelector('.pj-viewer-name').textContent = a.name ?? '';
    const frame = overlay.querySelector('iframe');
    frame.title = String(a.name ?? '');
    const url = pdfObjectUrl(bytes);
    frame.src = url;
    const onKey = (e) => {
      if (e.key === 'Escape') close();
    };
    // Inside the host, the web view's PDF viewer hands its own save and the Escape key pressed in it to the
    // page: they act as "Télécharger" and "✕ Fermer".
    const onViewerMessage = (e) => {
      if (!isFrameOrInside(frame, e.source) || !e.data) return;
      if (e.data.pdfViewer === 'save') downloadPdf(a);
      else if (e.data.pdfViewer === 'escape') close();
    };
    const pageTitle = document.title;
    const close = () => {
      overlay.remove();
      URL.revokeObjectURL(url);
      document.removeEventListener('keydown', onKey);
      window.removeEventListener('message', onViewerMessage);
      document.title = pageTitle;
      pjViewerClose = null;
    };
    overlay.querySelector('.pj-viewer-dl').addEventListener('click', () => downloadPdf(a));
    overlay.querySelector('.pj-viewer-close').addEventListener('click', close);
    document.addEventListener('keydown', onKey);
    window.addEventListener('message', onViewerMessage);
    document.body.appendChild(overlay);
    document.title = String(a.name ?? '');
    pjViewerClose = close;
  } catch (err) {
    console.error('showPdfViewer:', err);
    toast("Impossible d'afficher le PDF", 'err');
  }
}

/** Inside the host: write the file into the cache folder and open it with the default application. */
async function openPdfInHost(bytes, a) {
  const path = 'pj_temp_' + Date.now() + '.pdf';
  const base = { baseDir: HOST_APP_CACHE_DIR };
  try {
    await hostInvoke('fs:write_file', { path, contents: Array.from(bytes), options: base });
    await hostInvoke('opener:open_path', { path, options: base });
  } catch (refused) {
    showPdfViewer(bytes, a);
  }
}

/** Outside the host: a new window on the PDF, else the in-page viewer. */
function openPdfInWindow(bytes, a) {
  const url = pdfObjectUrl(bytes);
  const win = window.open(url, '_blank');
  if (!win) {
    URL.revokeObjectURL(url);
    showPdfViewer(bytes, a);
    return;
  }
  setTimeout(() => URL.revokeObjectURL(url), PJ_WINDOW_URL_LIFE_MS);
}

/**
 * Runs `use` on the file's bytes; a file without data is "corrompue", and any failure on the way shows
 * `failure` as an error toast.
 */
async function withPdfBytes(a, failure, use) {
  if (!a || !a.data) {
    toast('Pièce jointe corrompue', 'err');
    return;
  }
  try {
    await use(pdfBytes(a));
  } catch (err) {
    console.error(failure, err);
    toast(failure, 'err');
  }
}

function openPdf(a) {
  return withPdfBytes(a, 'Erreur ouverture PDF', (bytes) => (isHost() ? openPdfInHost(bytes, a) : openPdfInWindow(bytes, a)));
}

/**
 * Inside the host: the save dialog, then the write of the chosen path. True when the host took the request
 * (the copy is saved, or the user cancelled); false when a request was refused.
 */
async function savePdfThroughHost(bytes, a) {
  let target;
  try {
    target = await hostInvoke('dialog:save', { defaultPath: a.name, filters: [{ name: 'PDF', extensions: ['pdf'] }] });
  } catch (refused) {
    return false;
  }
  if (!target) return true;
  try {
    await hostInvoke('fs:write_file', { path: target, contents: Array.from(bytes) });
  } catch (refused) {
    return false;
  }
  toast('PDF enregistré : ' + a.name);
  return true;
}

/** The web view's download of the PDF under the file's name. */
function downloadThroughWebView(bytes, name) {
  offerDownload(new Blob([bytes], { type: 'application/pdf' }), name || 'document.pdf');
}

function downloadPdf(a) {
  return withPdfBytes(a, 'Erreur téléchargement', async (bytes) => {
    if (isHost() && (await savePdfThroughHost(bytes, a))) return;
    downloadThroughWebView(bytes, a.name);
  });
}
