/*
 * Page shell, at global scope: the start-up safety pass. Once every resource has loaded (after the stored palette
 * and theme were applied by the main script's own load listener), every overlay that might have been left open
 * is closed, each as its own close operation closes it, so the first screen shows none of them. The profile
 * screen, the PIN pad and the profile editor are left as the profile start left them.
 * Reaches the main closure through window.closeEvModal.
 */

window.addEventListener('load', () => {
  if (typeof window.closeEvModal === 'function') window.closeEvModal();

  const report = document.getElementById('rapport-overlay');
  if (report) report.style.display = 'none';

  const palette = document.getElementById('cmd-overlay');
  if (palette) palette.classList.remove('show');

  document.querySelectorAll('.modal-bg').forEach((dialog) => dialog.classList.remove('open'));
  document.body.style.overflow = '';
});
