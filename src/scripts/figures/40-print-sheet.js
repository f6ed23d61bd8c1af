/*
 * Figures: the dispute print sheet. printFiche writes today's date into the sheet's print header, brings the
 * open dispute's attachment list up to date, and opens the web view's print dialog 120 ms later; the print
 * rules (styles/figures) keep the dispute page alone on the sheet.
 * Shared state: reads currentLitIdx through currentLit(). Uses frDayMonthYear, figText, todayLocal; calls the
 * attachments' renderPjList when it exists. Window name: printFiche.
 */

const PRINT_DELAY_MS = 120;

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
  setTimeout(() => window.print(), PRINT_DELAY_MS);
}

window.printFiche = () => printFiche();
