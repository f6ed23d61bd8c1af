/*
 * Record registers: the board's cards open the detail window of their dispute. After each drawing of the board,
 * a card whose reference names a dispute gets a pointer and opens that dispute's window on a click that is not
 * on one of its buttons; a card naming no dispute stays inert.
 * Wraps renderKanban (the board), when the board exists.
 */

/** Binds the cards within `root` (the whole page by default; the board also passes each card it places). */
function bindBoardCardDetails(root = document) {
  root.querySelectorAll('.kanban-card-ref').forEach((refEl) => {
    const card = refEl.closest('.kanban-card') || refEl.parentElement;
    if (!card || card.dataset.detailBound) return;
    const ref = refEl.textContent.trim();
    const dispute = DB.lit.find((l) => l.ref === ref);
    if (!dispute) return;
    card.dataset.detailBound = '1';
    card.style.cursor = 'pointer';
    card.addEventListener('click', (e) => {
      if (e.target instanceof Element && e.target.closest('button')) return;
      const at = DB.lit.indexOf(dispute);
      if (at >= 0) showDetailModal('lit', at);
    });
  });
}

if (typeof renderKanban === 'function') {
  const renderKanbanBeforeDetails = renderKanban;
  renderKanban = function (...args) {
    const result = renderKanbanBeforeDetails.apply(this, args);
    bindBoardCardDetails();
    return result;
  };
}
