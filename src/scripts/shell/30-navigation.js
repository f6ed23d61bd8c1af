/*
 * Page shell: page switching (goPage), the sidebar's navigation, its collapse and the narrow-window drawer.
 * Shared state: none of its own; reads the renderers of the other pages by name at each switch.
 * Base functions that later layers wrap: goPage (the company 360° view).
 */

const REGISTER_SKELETONS = {
  societes: ['list-soc', 7],
  contrats: ['list-ctr', 9],
  litiges: ['list-lit', 9],
  consultations: ['list-cons', 8],
};
const SWITCH_SETTLE_MS = 110;
const RENDER_DELAY_MS = 80;
const DRAWER_MAX_WIDTH = 768;

/**
 * The renderer of each page as bound right now, so layers installed after start-up are reached and a page
 * whose renderer does not exist yet simply has none.
 */
function pageRenderers() {
  return {
    dashboard: typeof renderDash === 'function' ? renderDash : null,
    societes: typeof renderSoc === 'function' ? renderSoc : null,
    contrats: typeof renderCtr === 'function' ? renderCtr : null,
    litiges: typeof renderLit === 'function' ? renderLit : null,
    consultations: typeof renderCons === 'function' ? renderCons : null,
    kanban: typeof renderKanban === 'function' ? renderKanban : null,
    calendrier: typeof renderCal === 'function' ? renderCal : null,
    previsionnel: typeof renderForecast === 'function' ? renderForecast : null,
    prescription: typeof renderPrescription === 'function' ? renderPrescription : null,
    stats: typeof renderStats === 'function' ? renderStats : null,
    graphe: typeof renderGraph === 'function' ? renderGraph : null,
    vue360: typeof renderV360Sel === 'function' ? renderV360Sel : null,
    journal: typeof renderJournal === 'function' ? renderJournal : null,
    settings: typeof renderSettings === 'function' ? renderSettings : null,
  };
}

/** Shows page-<name>, marks its sidebar item and runs its renderer after the switch has settled. */
function goPage(name) {
  const current = document.querySelector('.page.active');
  const target = document.getElementById('page-' + name);
  if (!target) return;

  document.querySelectorAll('.page').forEach((p) => p.classList.remove('active', 'page-enter'));
  target.classList.add('active');
  void target.offsetWidth; // restart the fade when the same page is shown again
  target.classList.add('page-enter');

  document.querySelectorAll('.nav-item').forEach((item) => {
    item.classList.toggle('active', item.dataset.page === name);
  });

  const skeleton = REGISTER_SKELETONS[name];
  if (skeleton) skeletonTable(skeleton[0], skeleton[1]);

  const renderers = pageRenderers();
  const renderer = Object.hasOwn(renderers, name) ? renderers[name] : null;
  const settle = () => {
    window.scrollTo(0, 0);
    if (renderer) setTimeout(() => renderer(), RENDER_DELAY_MS);
  };
  if (current && current !== target) {
    requestAnimationFrame(() => setTimeout(settle, SWITCH_SETTLE_MS));
  } else {
    settle();
  }
}

function isDrawerWidth() {
  return window.innerWidth <= DRAWER_MAX_WIDTH;
}

function setDrawer(open) {
  const sidebar = document.getElementById('sidebar');
  const overlay = document.getElementById('sb-overlay');
  if (sidebar) sidebar.classList.toggle('mobile-open', open);
  if (overlay) overlay.classList.toggle('open', open);
  document.body.style.overflow = open ? 'hidden' : '';
}

function drawerIsOpen() {
  const sidebar = document.getElementById('sidebar');
  return Boolean(sidebar && sidebar.classList.contains('mobile-open'));
}

function setCollapsed(collapsed) {
  const sidebar = document.getElementById('sidebar');
  if (sidebar) sidebar.classList.toggle('collapsed', collapsed);
  document.body.classList.toggle('sb-collapsed', collapsed);
}

// The fade mark goes once the fade has played or was cut short, so a page shown again by other means does not fade.
['animationend', 'animationcancel'].forEach((type) => document.addEventListener(type, (e) => {
  if (e.animationName === 'pageFadeIn') e.target.classList.remove('page-enter');
}));

const navEl = document.getElementById('nav');
if (navEl) {
  navEl.addEventListener('click', (e) => {
    const item = e.target.closest('.nav-item');
    if (!item || !navEl.contains(item)) return;
    navEl.querySelectorAll('.nav-item').forEach((i) => i.classList.remove('active'));
    item.classList.add('active');
    if (isDrawerWidth()) setDrawer(false);
    goPage(item.dataset.page);
  });
}

if (localStorage.getItem('qv-sb-collapsed') === '1') setCollapsed(true);

const collapseBtn = document.getElementById('collapse-btn');
if (collapseBtn) {
  collapseBtn.addEventListener('click', () => {
    const sidebar = document.getElementById('sidebar');
    const collapsed = !(sidebar && sidebar.classList.contains('collapsed'));
    setCollapsed(collapsed);
    localStorage.setItem('qv-sb-collapsed', collapsed ? '1' : '0');
  });
}

const mobileMenuBtn = document.getElementById('mobile-menu-btn');
if (mobileMenuBtn) mobileMenuBtn.addEventListener('click', () => setDrawer(!drawerIsOpen()));
const sbOverlay = document.getElementById('sb-overlay');
if (sbOverlay) sbOverlay.addEventListener('click', () => setDrawer(false));
window.addEventListener('resize', () => {
  if (!isDrawerWidth() && drawerIsOpen()) setDrawer(false);
});
