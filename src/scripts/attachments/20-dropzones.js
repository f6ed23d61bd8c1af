/*
 * PDF attachments: the icons, the drop zones with their file pickers (setupDropzone), and the markup of the
 * three zones: the dispute's panel, the event editor's field and the event form's field.
 * Shared state: none. The zones' handlers are given by the wiring (90-install.js).
 */

const PJ_ICON_PATHS = {
  clip: '<path d="M21 11l-8.5 8.5a5 5 0 0 1-7-7L14 4a3.5 3.5 0 0 1 5 5l-8.5 8.5a2 2 0 0 1-3-3L15 7"/>',
  doc: '<path d="M14 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V9z"/><path d="M14 3v6h6M8 13h8M8 17h5"/>',
  eye: '<path d="M1 12s4-7 11-7 11 7 11 7-4 7-11 7S1 12 1 12z"/><circle cx="12" cy="12" r="3"/>',
  download: '<path d="M12 3v12M7 10l5 5 5-5M4 19h16"/>',
  bin: '<path d="M3 6h18M8 6V4h8v2M6 6l1 14h10l1-14M10 11v6M14 11v6"/>',
};

/** An icon of the attachment feature; `cls` adds classes (pj-red for the red document). */
function pjIcon(name, cls) {
  return `<svg class="pj-ico${cls ? ' ' + cls : ''}" viewBox="0 0 24 24" aria-hidden="true">${PJ_ICON_PATHS[name]}</svg>`;
}

// The pickers carry their zone's text as tooltip: without one, the web view shows its own "no files selected".

/**
 * Wires a drop zone and its picker: dragging files over the zone marks it, a drop hands the files to `onFiles`,
 * and files chosen with the picker (which covers the zone) go there too, after which the picker is emptied
 * so that the same file can be chosen again.
 */
function setupDropzone(zone, picker, onFiles) {
  const quiet = (e) => {
    e.preventDefault();
    e.stopPropagation();
  };
  for (const type of ['dragenter', 'dragover']) {
    zone.addEventListener(type, (e) => {
      quiet(e);
      zone.classList.add('dragover');
    });
  }
  zone.addEventListener('dragleave', (e) => {
    quiet(e);
    zone.classList.remove('dragover');
  });
  zone.addEventListener('drop', (e) => {
    quiet(e);
    zone.classList.remove('dragover');
    const files = e.dataTransfer ? Array.from(e.dataTransfer.files || []) : [];
    if (files.length) onFiles(files);
  });
  picker.addEventListener('change', () => {
    const files = Array.from(picker.files || []);
    picker.value = '';
    if (files.length) onFiles(files);
  });
}

/** The dispute's panel: heading with its count, the drop zone with its picker, and the list. */
function buildPjPanel() {
  document.getElementById('pj-panel').innerHTML = '<div class="tl-panel-head">'
    + `<span class="tl-panel-title pj-title">${pjIcon('clip')}Pièces jointes <span id="pj-count"></span></span></div>`
    + '<div class="lit-dropzone" id="pj-dropzone">'
    + '<input type="file" id="pj-file-input" accept="application/pdf,.pdf" multiple title="Glissez vos PDF ici ou cliquez pour parcourir">'
    + `${pjIcon('clip', 'pj-zone-ico')}<div>Glissez vos PDF ici ou <b>cliquez pour parcourir</b></div>`
    + '<div class="lit-dropzone-hint">PDF uniquement — max 10 Mo par fichier</div></div>'
    + '<div class="lit-attach-list" id="pj-list"></div>';
}

/** A small zone (editor, form): the picker, a paper clip and its text. */
function smallZoneMarkup(zoneId, pickerId) {
  return `<div class="evm-dropzone" id="${zoneId}"><input type="file" id="${pickerId}" accept="application/pdf,.pdf" multiple title="Glisser un PDF ou cliquer">`
    + `${pjIcon('clip')}<span>Glisser un PDF ou cliquer</span></div>`;
}

/** The editor's field, under its label "Pièce jointe PDF". */
function buildEvmPjField() {
  document.getElementById('evm-pj-group').insertAdjacentHTML('beforeend',
    smallZoneMarkup('evm-pj-dropzone', 'evm-pj-input') + '<div class="evm-attach-list" id="evm-pj-list"></div>');
}

/** The event form's field, after its document links in the same field group. */
function buildTePjField() {
  document.getElementById('te-docs-list').insertAdjacentHTML('afterend',
    '<label class="te-pj-label">Pièces jointes PDF</label>'
    + smallZoneMarkup('te-pj-dropzone', 'te-pj-input') + '<div class="evm-attach-list" id="te-pj-list"></div>');
}
