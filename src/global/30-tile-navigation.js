/*
 * Dashboard, at global scope: the headers of the dashboard's bottom panels lead to their pages. A click on the
 * header of "Litiges actifs" or of "Actions en attente" (not on a button inside it) switches to the disputes
 * page as the sidebar's item does. Headers are bound 500 ms after the document has been parsed, and what is
 * not yet bound 300 ms after each click on a sidebar item.
 * Reaches nothing of the main closure: it clicks the sidebar's own item.
 */

const TILE_NAV_FIRST_MS = 500;
const TILE_NAV_AGAIN_MS = 300;
const TILE_NAV_TARGETS = { 'Litiges actifs': 'litiges', 'Actions en attente': 'litiges' };

function tileNavTarget(head) {
  const text = head.textContent || '';
  const label = Object.keys(TILE_NAV_TARGETS).find((name) => text.includes(name));
  return label ? TILE_NAV_TARGETS[label] : null;
}

function bindTileNavigation() {
  document.querySelectorAll('#dash-bot .tw-head').forEach((head) => {
    if (head.dataset.tileNav) return;
    head.dataset.tileNav = '1';
    const page = tileNavTarget(head);
    if (!page) return;
    head.addEventListener('click', (e) => {
      if (e.target instanceof Element && e.target.closest('button')) return;
      const item = document.querySelector('.nav-item[data-page="' + page + '"]');
      if (item) item.click();
    });
  });
}

document.addEventListener('DOMContentLoaded', () => setTimeout(bindTileNavigation, TILE_NAV_FIRST_MS));
document.addEventListener('click', (e) => {
  if (e.target instanceof Element && e.target.closest('.nav-item')) setTimeout(bindTileNavigation, TILE_NAV_AGAIN_MS);
});
