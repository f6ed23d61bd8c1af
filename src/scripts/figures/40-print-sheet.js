/*
 * Figures: the dispute print sheet. printFiche writes today's date into the sheet's print header, brings the
 * open dispute's attachment list up to date, and opens the web view's print dialog 120 ms later, under the
 * title "Fiche" and the dispute's reference from now on (it names the PDF file); the print rules (styles/figures)
 * keep the dispute page alone on the sheet. For the time of the print the sheet is laid out for paper: the
 * frieze is drawn again, whole, on a surface scaled to the page's width, and the notes print whole from a copy
 * of their text.
 * Shared state: reads currentLitIdx through currentLit(). Uses frDayMonthYear, figText, todayLocal,
 * printUnderTitle, and the frieze's tlOrderedEvents, tlPassesFilter, tlGeometry, tlDrawNodes; calls the
 * attachments' renderPjList when it exists. Window name: printFiche.
 */

const PRINT_DELAY_MS = 120;
// The widest frieze that fits its panel on the paper: A4 or Letter with 12 mm side margins is laid out about
// 660 px wide, less the panel's and the scroll box's spacing.
const FRIEZE_PRINT_WIDTH = 560;
// The surface the paper's frieze is drawn on: the frieze's own narrowest, where its badges stay apart.
const FRIEZE_PAPER_SURFACE = 900;

function printFiche() {
  figText('print-date', frDayMonthYear(todayLocal()));
  // The sheet lists the dispute's files as they are now; the list belongs to the attachments layer.
  if (typeof renderPjList === 'function' && typeof currentLit === 'function' && currentLit()) {
    try {
      renderPjList(currentLitIdx);
    } catch (err) {
      console.error('printFiche attachment list:', err);
    }
  }
  const l = typeof currentLit === 'function' ? currentLit() : null;
  printUnderTitle(l && l.ref ? `Fiche ${l.ref}` : document.title, PRINT_DELAY_MS, layOutSheetForPaper);
}

/** Lays the sheet out for paper; returns what puts the page back once the print is over. */
function layOutSheetForPaper() {
  const putFriezeBack = fitFriezeToPaper();
  const notesCopy = printableNotes();
  return () => {
    if (notesCopy) notesCopy.remove();
    putFriezeBack();
  };
}

/**
 * The frieze on screen is a long surface that scrolls (three pixels a day at least). For paper a second one is
 * drawn beside it, shown in print only: the same events spread over a surface of FRIEZE_PAPER_SURFACE pixels,
 * which the print rules scale down to FRIEZE_PRINT_WIDTH. Returns what removes it after the print.
 */
function fitFriezeToPaper() {
  const l = typeof currentLit === 'function' ? currentLit() : null;
  const screenFrieze = document.querySelector('#tl-wrap .tl-horiz-outer');
  if (!l || !screenFrieze || typeof tlDrawNodes !== 'function') return () => {};
  const events = Array.isArray(l.events) ? l.events : [];
  const items = tlOrderedEvents(events).filter((it) => tlPassesFilter(it.ev));
  if (!items.length) return () => {};
  const geo = tlGeometry(items, Date.now());
  const paper = document.createElement('div');
  paper.className = 'tl-horiz-outer tl-paper-frieze';
  paper.innerHTML = '<div class="tl-horiz-inner"><div class="tl-h-axis"></div></div>';
  const surface = paper.firstElementChild;
  screenFrieze.after(paper);
  tlDrawNodes(surface, items, geo, FRIEZE_PAPER_SURFACE / geo.baseWidth, document.createElement('div'));
  // Shown in print only, the surface is measured by its style: the width drawn, the height of the rules.
  const scale = Math.min(1, FRIEZE_PRINT_WIDTH / Math.max(1, parseFloat(surface.style.width) || 0));
  paper.style.setProperty('--tl-print-scale', String(scale));
  paper.style.setProperty('--tl-print-height', `${(parseFloat(getComputedStyle(surface).height) || 0) * scale}px`);
  return () => paper.remove();
}

/**
 * A text field prints only the lines it shows: the notes print from a copy of their whole text placed after
 * the field, shown in print only. Returns the copy, to be removed after the print, or null without notes field.
 */
function printableNotes() {
  const area = document.getElementById('tl-notes-area');
  if (!area) return null;
  const copy = document.createElement('div');
  copy.className = 'notes-print';
  copy.textContent = area.value;
  area.after(copy);
  return copy;
}

window.printFiche = () => printFiche();
