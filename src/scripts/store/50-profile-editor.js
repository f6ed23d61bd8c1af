/*
 * Profiles: the profile editor #pf-modal-bg, for a new profile (from the chooser's "Nouveau") or for an existing
 * one (the sidebar block's right click): name, role, colour and an optional four-digit PIN.
 * Shared state: _pfEditing (the profile edited, null for a new one), the editor's focus timer.
 * Wrapped names: none.
 */

const PF_NAME_MAX = 30;
const PF_ROLE_MAX = 40;

let _pfEditing = null;
let _pfFocusTimer = 0;

function pfField(id) {
  return document.getElementById(id);
}

function pfDrawSwatches(chosen) {
  pfField('pf-m-colors').innerHTML = PF_COLORS.map((color) => '<span class="pf-col' + (color === chosen ? ' sel' : '')
    + '" data-color="' + color + '" style="background:' + color + '"></span>').join('');
}

function pfChosenColor() {
  const swatch = pfField('pf-m-colors').querySelector('.pf-col.sel');
  return swatch ? swatch.dataset.color : PF_COLORS[0];
}

function pfMarkField(id, wrong) {
  pfField(id).classList.toggle('pf-invalid', wrong);
}

/** Opens the editor for a profile, or for a new profile when given none. */
function pfModalOpen(profile) {
  _pfEditing = profile || null;
  const editing = Boolean(_pfEditing);
  pfField('pf-m-title').textContent = editing ? 'Modifier le profil' : 'Nouveau profil';
  pfField('pf-m-name').value = editing ? profile.name : '';
  pfField('pf-m-role').value = editing ? profile.role || '' : '';
  pfField('pf-m-pin').value = '';
  pfDrawSwatches(editing ? profile.color : PF_COLORS[Math.floor(Math.random() * PF_COLORS.length)]);
  pfMarkField('pf-m-name', false);
  pfMarkField('pf-m-pin', false);
  pfSetErrorLine('pf-m-err', '');
  pfField('pf-m-del').hidden = !editing;
  pfField('pf-m-ok').textContent = editing ? 'Enregistrer' : 'Créer';
  pfField('pf-modal-bg').classList.add('open');
  clearTimeout(_pfFocusTimer);
  _pfFocusTimer = setTimeout(() => pfField('pf-m-name').focus(), 100);
}

/** Closes the editor and forgets the profile edited. */
function pfModalClose() {
  clearTimeout(_pfFocusTimer);
  _pfFocusTimer = 0;
  _pfEditing = null;
  pfField('pf-modal-bg').classList.remove('open');
}

/**
 * The stored PIN after an edit: an empty field removes the PIN, a field of blanks keeps the one there was,
 * four digits give their hash; anything else is refused (null).
 */
function pfPinFromField(raw, previous) {
  const pin = raw.trim();
  if (raw === '') return '';
  if (pin === '') return previous;
  return /^[0-9]{4}$/.test(pin) ? pfHash(pin) : null;
}

function pfModalSave() {
  const name = pfField('pf-m-name').value.trim().slice(0, PF_NAME_MAX);
  if (!name) {
    pfMarkField('pf-m-name', true);
    return;
  }
  pfMarkField('pf-m-name', false);
  const role = pfField('pf-m-role').value.trim().slice(0, PF_ROLE_MAX);
  const color = pfChosenColor();
  const pin = pfPinFromField(pfField('pf-m-pin').value, _pfEditing ? _pfEditing.pin || '' : '');
  if (pin === null) {
    pfMarkField('pf-m-pin', true);
    return;
  }
  pfMarkField('pf-m-pin', false);

  const list = pfAll();
  let savedId;
  if (_pfEditing) {
    const stored = list.find((p) => p.id === _pfEditing.id);
    if (!stored) {
      pfModalClose();
      pfRenderScreen();
      return;
    }
    Object.assign(stored, { name, role, color, pin });
    savedId = stored.id;
  } else {
    savedId = pfNewId(list);
    list.push({ id: savedId, name, role, color, pin });
  }
  if (!pfSave(list)) return;
  pfModalClose();
  pfRenderScreen();
  if (savedId === _pfActive) pfUpdateSidebar();
}

function pfModalDelete() {
  const profile = _pfEditing;
  pfModalClose();
  if (profile) pfDeleteFromScreen(profile);
}

pfField('pf-m-colors').addEventListener('click', (event) => {
  const swatch = event.target.closest('.pf-col');
  if (!swatch) return;
  pfField('pf-m-colors').querySelectorAll('.pf-col').forEach((el) => el.classList.toggle('sel', el === swatch));
});
pfField('pf-m-ok').addEventListener('click', () => pfModalSave());
pfField('pf-m-no').addEventListener('click', () => pfModalClose());
pfField('pf-m-del').addEventListener('click', () => pfModalDelete());
