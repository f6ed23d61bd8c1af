/*
 * Profiles: the full-window chooser #profile-screen (one card per profile, "Nouveau" while there are fewer than
 * five), its error line, and the sidebar block's click (chooser) and right click (editor of the active profile).
 * Shared state: _pfActive (read).
 * Wrapped names: none.
 */

/** A profile's colour as a CSS value: a stored text that is not a hex colour gives the first colour. */
function pfColor(profile) {
  const color = profile && profile.color;
  return typeof color === 'string' && /^#[0-9a-f]{3,8}$/i.test(color) ? color : PF_COLORS[0];
}

function pfCardMarkup(profile, deletable) {
  return '<div class="pf-card" data-pid="' + esc(profile.id) + '">'
    + (deletable ? '<button type="button" class="pf-del" title="Supprimer ce profil">×</button>' : '')
    + (profile.pin ? '<span class="pf-lock">\u{1F512}</span>' : '')
    + '<div class="pf-av" style="background:' + pfColor(profile) + '">' + esc(pfInitials(profile.name)) + '</div>'
    + '<div class="pf-name">' + esc(profile.name) + '</div>'
    + (profile.role ? '<div class="pf-role">' + esc(profile.role) + '</div>' : '')
    + '</div>';
}

/** Draws the chooser's cards. An unreadable stored list gives no card at all, so nothing can be saved over it. */
function pfRenderScreen() {
  const grid = document.getElementById('pf-grid');
  if (!grid) return;
  const read = pfReadList();
  if (!read.ok) {
    grid.innerHTML = '';
    return;
  }
  const cards = read.list.map((p) => pfCardMarkup(p, read.list.length > 1));
  if (read.list.length < PF_MAX) {
    cards.push('<div class="pf-card pf-add"><div class="pf-av pf-add-plus">+</div><div class="pf-name">Nouveau</div></div>');
  }
  grid.innerHTML = cards.join('');
}

/** Shows the chooser with freshly drawn cards and no error. */
function pfShowScreen() {
  pfRenderScreen();
  pfSetErrorLine('pf-screen-err', '');
  const screen = document.getElementById('profile-screen');
  if (screen) screen.classList.add('visible');
}

function pfHideScreen() {
  const screen = document.getElementById('profile-screen');
  if (screen) screen.classList.remove('visible');
  pfSetErrorLine('pf-screen-err', '');
}

function pfSetErrorLine(id, text) {
  const line = document.getElementById(id);
  if (!line) return;
  line.textContent = text;
  line.hidden = !text;
}

/**
 * Tells the user about a failure of the profile system: an error toast, and the same text on the chooser and on
 * the editor, which both lie above the toast.
 */
function pfShowError(text) {
  pfSetErrorLine('pf-screen-err', text);
  pfSetErrorLine('pf-m-err', text);
  toast(text, 'err');
}

function onProfileGridClick(event) {
  const card = event.target.closest('.pf-card');
  if (!card) return;
  if (card.classList.contains('pf-add')) {
    pfModalOpen(null);
    return;
  }
  const profile = pfFind(card.dataset.pid);
  if (!profile) return;
  if (event.target.closest('.pf-del')) {
    pfDeleteFromScreen(profile);
  } else if (profile.pin) {
    pinOpen(profile);
  } else {
    pfActivate(profile.id);
  }
}

function onSidebarProfileClick(event) {
  if (event.target.closest('#sb-pf-btn')) pfShowScreen();
}

function onSidebarProfileMenu(event) {
  if (!event.target.closest('#sb-pf-btn')) return;
  event.preventDefault();
  const profile = _pfActive ? pfFind(_pfActive) : null;
  if (profile) pfModalOpen(profile);
}

document.getElementById('pf-grid').addEventListener('click', onProfileGridClick);
const sidebarProfileButton = document.getElementById('sb-pf-btn');
if (sidebarProfileButton) sidebarProfileButton.title = 'Changer de profil (clic droit = modifier)';
// The sidebar block belongs to the sidebar's markup; delegation keeps this wiring independent of its place.
document.addEventListener('click', onSidebarProfileClick);
document.addEventListener('contextmenu', onSidebarProfileMenu);
