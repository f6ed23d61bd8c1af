/*
 * PDF attachments: the zones' handlers and the layers through which the attachments join the dispute page,
 * the frieze, the event editor and the event form. Installed once, in a task queued after the rest of the
 * page's script has run, inside one guard: a step that throws stops the steps after it, and the page works on.
 * Shared state: _tePjTemp, _evmPjTemp (written); reads the open dispute (currentLit) and the edited event.
 * Wraps: openEvModal, saveEvModal, openTimeline, tlDecorateNode, clearEvForm, readEvForm, saveEvForm.
 */

/** Dispute zone: the files go to the dispute that was open at the drop, if it is still in the database. */
function onDisputeZoneFiles(files) {
  const lit = currentLit();
  if (!lit) {
    toast("Ouvrez un litige d'abord", 'err');
    return;
  }
  const db = DB;
  const profile = pfDataKey('qv1');
  processPdfFiles(files, (records) => {
    const found = findLitAgain(lit, db, profile);
    if (!found) {
      toast("Ouvrez un litige d'abord", 'err');
      return;
    }
    addLitAttachments(found.at, records);
  }, []);
}

/** Editor zone: the files join the editor's list, if the editor still edits the same event. */
function onEditorZoneFiles(files) {
  const ev = _evModalEv;
  processPdfFiles(files, (records) => {
    if (!ev || _evModalEv !== ev) return;
    _evmPjTemp.push(...records);
    renderEvmPjList();
  }, evmPjNotStored());
}

/** Form zone: the files join the form's list, if the form still belongs to the same dispute. */
function onFormZoneFiles(files) {
  const lit = currentLit();
  processPdfFiles(files, (records) => {
    if (currentLit() !== lit) return;
    _tePjTemp.push(...records);
    renderTePjList();
  }, _tePjTemp);
}

/** The node's badge gets a line with the number of its own event's files. */
function addAttachmentCount(node, ev) {
  const count = ev ? storedRecords(ev.attachments).length : 0;
  const badge = count ? node.querySelector('.tl-h-badge') : null;
  if (badge) badge.insertAdjacentHTML('beforeend', `<div class="tl-h-badge-attach">${pjIcon('clip')} ${count} PJ</div>`);
}

function installPjZones() {
  buildPjPanel();
  document.getElementById('pj-list').addEventListener('click', onPjListClick);
  setupDropzone(document.getElementById('pj-dropzone'), document.getElementById('pj-file-input'), onDisputeZoneFiles);
  for (const type of ['pointerenter', 'focusin']) document.getElementById('pj-dropzone').addEventListener(type, showPjRoomLeft);
  buildEvmPjField();
  document.getElementById('evm-pj-list').addEventListener('click', onEvmPjListClick);
  setupDropzone(document.getElementById('evm-pj-dropzone'), document.getElementById('evm-pj-input'), onEditorZoneFiles);
}

function installPjEditorLayers() {
  // The editor's list starts as copies of the files of the event it opened on.
  const openEditor = openEvModal;
  openEvModal = function (litIdx, evIdx) {
    openEditor.apply(this, arguments);
    const l = DB.lit[litIdx];
    const ev = l && Array.isArray(l.events) ? l.events[evIdx] : undefined;
    if (!ev || _evModalEv !== ev) return;
    _evmPjTemp = Array.isArray(ev.attachments) ? ev.attachments.filter((a) => a && typeof a === 'object').map(copyAttachment) : [];
    renderEvmPjList();
  };
  // A save stores the editor's list as the event's files; the save below finds the event again by identity,
  // saves, closes the editor and draws the frieze and the list, or stops on a refused write (memory is then
  // put back to what is stored, these files included). An event that never had files and gets none is left
  // without the member, as it was imported or made from a template.
  const saveEditor = saveEvModal;
  saveEvModal = function () {
    const ev = editedEvent();
    if (!ev) return;
    if (_evmPjTemp.length || Array.isArray(ev.attachments)) ev.attachments = _evmPjTemp.map(copyAttachment);
    saveEditor.apply(this, arguments);
  };
}

function installPjPageLayers() {
  const open = openTimeline;
  openTimeline = function (index) {
    open.apply(this, arguments);
    if (openedLit(index)) renderPjList(currentLitIdx);
  };
  const decorate = tlDecorateNode;
  tlDecorateNode = function (node, ev) {
    decorate.apply(this, arguments);
    addAttachmentCount(node, ev);
  };
}

function installPjFormLayers() {
  buildTePjField();
  document.getElementById('te-pj-list').addEventListener('click', onTePjListClick);
  setupDropzone(document.getElementById('te-pj-dropzone'), document.getElementById('te-pj-input'), onFormZoneFiles);
  const clear = clearEvForm;
  clearEvForm = function () {
    clear.apply(this, arguments);
    _tePjTemp = [];
    renderTePjList();
  };
  // The form's event carries the pending files; its save (which clears the form on success) is followed by
  // a drawing of the list.
  const read = readEvForm;
  readEvForm = function () {
    const ev = read.apply(this, arguments);
    ev.attachments = _tePjTemp.map(copyAttachment);
    return ev;
  };
  const save = saveEvForm;
  saveEvForm = function () {
    save.apply(this, arguments);
    redrawOpenPjList();
  };
}

setTimeout(() => {
  try {
    installPjZones();
    installPjEditorLayers();
    installPjPageLayers();
    installPjFormLayers();
    console.log('[QV] Pièces jointes PDF initialisées');
  } catch (err) {
    console.error('[QV] Erreur init PJ:', err);
  }
}, 0);
