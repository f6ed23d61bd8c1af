/*
 * Shell: data handed to the web view as a download (the backups, CSV files and standalone copy, the PDFs).
 * Shared state: none. Wrapped names: none.
 */

// The temporary frame and address go a little after the click that starts the download: the web view reads the
// data from the address after the click has returned, so releasing it at once could cut the download.
const DOWNLOAD_LINK_LIFE_MS = 3000;

/**
 * The file name as one plain name: control characters (line breaks, tabs…) become spaces, since the web view
 * does not take a download name holding a line break and would show the data in place of the page instead;
 * path separators become "_", since the web view would keep only the part after the last one.
 */
function plainDownloadName(fileName) {
  return String(fileName).replace(/[\u0000-\u001f\u007f]+/g, ' ').replace(/[\/\\]/g, '_').trim();
}

/**
 * Hands the data (a Blob) to the web view as a download under that file name: a hidden link, clicked inside a
 * hidden frame of its own. The web view treats the click as a navigation of the link's frame, and a frame's
 * next navigation cancels one still pending: two downloads started together from one frame would lose one.
 */
function offerDownload(blob, fileName) {
  const address = URL.createObjectURL(blob);
  const frame = document.createElement('iframe');
  frame.hidden = true;
  document.body.appendChild(frame);
  const link = frame.contentDocument.createElement('a');
  link.href = address;
  link.download = plainDownloadName(fileName);
  frame.contentDocument.body.appendChild(link);
  link.click();
  setTimeout(() => {
    frame.remove();
    URL.revokeObjectURL(address);
  }, DOWNLOAD_LINK_LIFE_MS);
}
