/*
 * Dashboard: the start-up passes. When the page's script has run, a first pass draws the dashboard with no
 * delay; 150 ms later, if the dashboard is still the page shown, a second pass draws it again at the grids'
 * final size. The profile activation draws it once more when a profile becomes active.
 * Shared state: none. Calls renderDash (outermost layer), attachKpiListeners when it exists, renderUrgences.
 */

function dashStartUpPass() {
  renderDash();
  if (typeof attachKpiListeners === 'function') attachKpiListeners();
}

function dashIsShown() {
  const page = document.getElementById('page-dashboard');
  return Boolean(page && page.classList.contains('active'));
}

setTimeout(() => {
  try {
    dashStartUpPass();
    renderUrgences();
  } catch (err) {
    console.error('renderDash start-up pass:', err);
  }
  setTimeout(() => {
    if (!dashIsShown()) return;
    try {
      dashStartUpPass();
    } catch (err) {
      console.error('renderDash start-up pass:', err);
    }
  }, 150);
}, 0);
