/*
 * Dispute file: the internal notes of the open dispute.
 * Shared state: reads the open dispute (currentLit). Layer on openTimeline: fills the notes box.
 */

openTimeline = (function (previous) {
  return function (index) {
    previous.apply(this, arguments);
    if (!openedLit(index)) return;
    document.getElementById('tl-notes-area').value = currentLitRec.notes ?? '';
  };
})(openTimeline);

function saveNotes() {
  const l = currentLit();
  if (!l) return;
  l.notes = document.getElementById('tl-notes-area').value;
  if (!saveLitChange()) return;
  toast('Notes enregistrees');
}

document.getElementById('btn-save-notes').addEventListener('click', () => saveNotes());
