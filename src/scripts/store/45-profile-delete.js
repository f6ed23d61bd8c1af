/*
 * Profiles: deleting a profile, from the chooser's "×" or the editor's "Supprimer": the last profile is kept,
 * a protected one asks its PIN first, then the confirmation, then every key of the profile goes.
 * Shared state: _pfActive (cleared when the active profile is deleted), _pfDeletePending (set for the pad).
 * Wrapped names: none.
 */

/** Starts the deletion of a profile. */
function pfDeleteFromScreen(profile) {
  if (pfAll().length <= 1) {
    toast('Impossible de supprimer le dernier profil', 'err');
    return;
  }
  if (profile.pin) {
    pinOpen(profile);
    _pfDeletePending = profile;
    document.getElementById('pin-sub').textContent = 'Entrez le PIN pour supprimer';
    return;
  }
  pfConfirmDelete(profile, false);
}

/** Asks the confirmation; after a PIN, declining redraws the chooser. */
function pfConfirmDelete(profile, afterPin) {
  if (window.confirm('Supprimer le profil "' + profile.name + '" et toutes ses données ?')) {
    pfExecuteDelete(profile);
  } else if (afterPin) {
    pfRenderScreen();
  }
}

/** Every stored key of a profile: those that begin with "qvp-", its id and "-". */
function pfProfileKeys(profileId) {
  const prefix = 'qvp-' + profileId + '-';
  const keys = [];
  // Collected before any is removed: removing while walking the indices would skip keys.
  for (let i = 0; i < localStorage.length; i += 1) {
    const key = localStorage.key(i);
    if (key !== null && key.startsWith(prefix)) keys.push(key);
  }
  return keys;
}

/** Removes the profile from the list and every key of its data; leaves no profile active when it was the one. */
function pfExecuteDelete(profile) {
  const remaining = pfAll().filter((p) => p.id !== profile.id);
  // The list is stored first: should the store refuse it, the profile and all its data are still there.
  if (!pfSave(remaining)) return;
  pfProfileKeys(profile.id).forEach((key) => localStorage.removeItem(key));
  if (profile.id === _pfActive) {
    _pfActive = null;
    pfShowScreen();
  } else {
    pfRenderScreen();
  }
  toast('Profil "' + profile.name + '" supprimé');
}
