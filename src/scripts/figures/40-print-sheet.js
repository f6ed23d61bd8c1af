/*
 * Figures: the dispute print sheet. printFiche writes today's date into the sheet's print header, brings the
 * open dispute's attachment list up to date, and opens the web view's print dialog 120 ms later, under the
 * title "Fiche" and the dispute's reference from now on (it names the PDF file); the print rules (styles/figures)
 * keep the dispute page alone on the sheet. For the time of the print the sheet is laid out for paper: the
 * frieze gets the scale that fits it into the page's width, and the notes print whole from a copy of their text.
 * Shared state: reads currentLitIdx through currentLit(). Uses frDayMonthYear, figText, todayLocal,
 * printUnderTitle; calls the attachments' renderPjList when it exists. Window name: printFiche.
 */

const PRINT_DELAY_MS = 120;
// The widest frieze that fits its panel on the paper: A4 or Letter with 12 mm side margins is laid out about
// 660 px wide, less the panel's and the scroll box's spacing.
const FRIEZE_PRINT_WIDTH = 560;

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
 * Scales the frieze, as drawn now, down to the paper's width (the print rules read the scale and the height it
 * leaves) and scrolls it to its start, so that the whole frieze prints. Returns what scrolls it back.
 */
function fitFriezeToPaper() {
  const wrap = document.getElementById('tl-wrap');
  const surface = wrap && wrap.querySelector('.tl-horiz-inner');
  const scroller = surface && surface.parentElement;
  if (!surface || !scroller) return () => {};
  const scale = Math.min(1, FRIEZE_PRINT_WIDTH / Math.max(1, surface.offsetWidth));
  wrap.style.setProperty('--tl-print-scale', String(scale));
  wrap.style.setProperty('--tl-print-height', `${surface.offsetHeight * scale}px`);
  const scrolled = scroller.scrollLeft;
  scroller.scrollLeft = 0;
  return () => {
    scroller.scrollLeft = scrolled;
  };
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
