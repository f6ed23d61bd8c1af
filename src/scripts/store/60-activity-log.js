/*
 * Activity log: each save of the active profile appends an entry labelled with the page shown; the log keeps
 * the last 24 hours and at most 100 entries, under the profile's own key.
 * Shared state: _actLog (replaced here after each stored write; loaded by pfLoadData).
 * Wrapped names: persist (layer: after a stored save, the entry is logged).
 */

const ACT_MAX_AGE_MS = 86400000;
const ACT_MAX_ENTRIES = 100;

/** "Modif. " and the name of the page shown (its id without "page-"); "Modif. " alone when none is shown. */
function activityLabel() {
  const page = document.querySelector('.page.active');
  const id = page ? page.id : '';
  return 'Modif. ' + (id.startsWith('page-') ? id.slice(5) : '');
}

/** Appends an entry, drops those of 24 hours or more and the oldest beyond 100, and stores the log. */
function logActivity(label) {
  if (!storeWritable()) return;
  const now = Date.now();
  const log = _actLog.filter((entry) => !(now - entry.t >= ACT_MAX_AGE_MS));
  log.push({ t: now, l: label });
  const kept = log.slice(-ACT_MAX_ENTRIES);
  try {
    storeWriteJson(pfDataKey('qv1-act'), kept);
    _actLog = kept;
  } catch (err) {
    // The records are saved; only this entry is lost, and the stored log stays as it was.
    console.error('logActivity:', err);
  }
}

persist = (function (previous) {
  return function () {
    const saved = previous.apply(this, arguments);
    if (saved && storeWritable()) logActivity(activityLabel());
    return saved;
  };
})(persist);
