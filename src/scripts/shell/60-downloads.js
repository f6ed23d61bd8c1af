/*
 * Shell: data handed to the web view as a download (the backups, CSV files and standalone copy, the PDFs).
 * Shared state: none. Wrapped names: none.
 */

// The temporary link and address go a little after the click that starts the download: the web view reads the
// data from the address after the click has returned, so releasing it at once could cut the download.
const DOWNLOAD_LINK_LIFE_MS = 3000;

/** Hands the data (a Blob) to the web view as a download under that file name: a hidden link, clicked. */
function offerDownload(blob, fileName) {
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = fileName;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  setTimeout(() => {
    link.remove();
    URL.revokeObjectURL(address);
  }, DOWNLOAD_LINK_LIFE_MS);
}
