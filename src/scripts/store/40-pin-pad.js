/*
 * Profiles: the PIN pad #pin-overlay, which opens a protected profile or lets its deletion go on. Its keys are
 * the pad's buttons and, while it is open, the keyboard's digits, Backspace, Enter and Escape, which reach no
 * other listener of the page.
 * Shared state: _pinProf, _pinVal, _pfDeletePending (the pad's own), and its two timers.
 * Wrapped names: none.
 */

const PIN_LENGTH = 4;
const PIN_AUTO_CONFIRM_MS = 150;
const PIN_ERROR_MS = 600;

let _pinProf = null;
let _pinVal = '';
let _pfDeletePending = null;
let _pinConfirmTimer = 0;
let _pinErrorTimer = 0;

function pinIsOpen() {
  return document.getElementById('pin-overlay').classList.contains('open');
}

function pinClearTimers() {
  clearTimeout(_pinConfirmTimer);
  clearTimeout(_pinErrorTimer);
  _pinConfirmTimer = 0;
  _pinErrorTimer = 0;
}

/** Draws the four dots: dot n is filled when at least n digits are typed; `error` marks all four red. */
function pinDrawDots(error) {
  let markup = '';
  for (let n = 1; n <= PIN_LENGTH; n += 1) {
    const classes = ['pin-dot'];
    if (_pinVal.length >= n) classes.push('on');
    if (error) classes.push('err');
    markup += '<span class="' + classes.join(' ') + '"></span>';
  }
  document.getElementById('pin-dots').innerHTML = markup;
}

/** Opens the pad for a profile, with no digit typed and no error. */
function pinOpen(profile) {
  pinClearTimers();
  _pinProf = profile;
  _pinVal = '';
  _pfDeletePending = null;
  document.getElementById('pin-title').textContent = profile.name;
  document.getElementById('pin-sub').textContent = 'Entrez votre code PIN';
  document.getElementById('pin-err').textContent = '';
  pinDrawDots(false);
  document.getElementById('pin-overlay').classList.add('open');
}

/** Closes the pad and forgets the profile, the digits, any pending deletion and its pending timers. */
function pinClose() {
  pinClearTimers();
  _pinProf = null;
  _pinVal = '';
  _pfDeletePending = null;
  document.getElementById('pin-overlay').classList.remove('open');
}

/** One key of the pad: "0"–"9", "⌫" (erase) or "✓" (confirm). */
function pinKey(key) {
  if (!_pinProf) return;
  if (key === '⌫') {
    pinErase();
  } else if (key === '✓') {
    pinConfirm();
  } else if (/^[0-9]$/.test(key)) {
    pinDigit(key);
  }
}

function pinDigit(digit) {
  if (_pinVal.length >= PIN_LENGTH) return;
  _pinVal += digit;
  pinDrawDots(false);
  if (_pinVal.length === PIN_LENGTH) {
    clearTimeout(_pinConfirmTimer);
    _pinConfirmTimer = setTimeout(() => pinKey('✓'), PIN_AUTO_CONFIRM_MS);
  }
}

function pinErase() {
  _pinVal = _pinVal.slice(0, -1);
  document.getElementById('pin-err').textContent = '';
  pinDrawDots(false);
}

function pinConfirm() {
  if (_pinVal.length !== PIN_LENGTH) return;
  const profile = _pinProf;
  if (pfHash(_pinVal) !== profile.pin) {
    pinRefuse();
    return;
  }
  const deleting = _pfDeletePending;
  pinClose();
  if (deleting) {
    pfConfirmDelete(deleting, true);
  } else {
    pfActivate(profile.id);
  }
}

/** A wrong PIN: the error line and red dots; 600 ms later the digits are emptied and the dots drawn again. */
function pinRefuse() {
  document.getElementById('pin-err').textContent = 'PIN incorrect';
  pinDrawDots(true);
  clearTimeout(_pinErrorTimer);
  _pinErrorTimer = setTimeout(() => {
    _pinErrorTimer = 0;
    _pinVal = '';
    pinDrawDots(false);
  }, PIN_ERROR_MS);
}

/** The keyboard acts on the pad only while it is open; the capturing listener on the window is reached first. */
function onPinKeydown(event) {
  if (!pinIsOpen() || event.ctrlKey || event.metaKey || event.altKey) return;
  let handled = true;
  if (/^[0-9]$/.test(event.key)) pinKey(event.key);
  else if (event.key === 'Backspace') pinKey('⌫');
  else if (event.key === 'Enter') pinKey('✓');
  else if (event.key === 'Escape') pinClose();
  else handled = false;
  if (handled) {
    event.preventDefault();
    event.stopImmediatePropagation();
  }
}

document.getElementById('pin-keys').addEventListener('click', (event) => {
  const button = event.target.closest('[data-key]');
  if (button) pinKey(button.dataset.key);
});
document.getElementById('pin-x').addEventListener('click', () => pinClose());
window.addEventListener('keydown', onPinKeydown, true);
