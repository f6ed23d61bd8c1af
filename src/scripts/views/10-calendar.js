/*
 * Calendar page: the month grid of contract ends, hearings and dated events, the list of the next 15 dated
 * items, and the popover of one day. Every date is a local calendar day.
 * Shared state: calYear, calMonth (the month shown, kept while the application runs); reads DB.
 * Wrapped names: none. Page renderer: renderCal.
 */

const MONTHS = ['Janvier', 'Fevrier', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Aout', 'Septembre', 'Octobre',
  'Novembre', 'Decembre'];
const CAL_CHIPS_PER_DAY = 3;
const CAL_CHIP_CHARS = 22;
const CAL_UPCOMING_MAX = 15;
const CAL_UPCOMING_LABEL_CHARS = 35;
const CAL_KINDS = { ctr: 'Contrat', lit: 'Audience', proc: 'Procédure' };
const CAL_FOLDER_ICON = '<svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" ' +
  'stroke-width="2" stroke-linejoin="round" aria-hidden="true"><path d="M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 ' +
  '2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/></svg> ';

let calYear = todayLocal().getFullYear();
let calMonth = todayLocal().getMonth();

function calText(value) {
  return value === null || value === undefined ? '' : String(value);
}

/** The stored "YYYY-MM-DD" text of a day of the month shown. */
function calDayText(day) {
  const p = (n) => String(n).padStart(2, '0');
  return String(calYear).padStart(4, '0') + '-' + p(calMonth + 1) + '-' + p(day);
}

/**
 * Every dated item of the database in gathering order: contract ends, then per dispute its hearing and its
 * events. `short` is the grid's label, `long` the list's.
 */
function calendarItems() {
  const items = [];
  (DB.ctr || []).forEach((c) => {
    if (!c.fin) return;
    const titre = calText(c.titre);
    items.push({ date: calText(c.fin), short: titre.slice(0, CAL_CHIP_CHARS), long: titre, cls: 'ctr',
      full: titre + ' (' + calText(c.ref) + ')' });
  });
  (DB.lit || []).forEach((l) => {
    const ref = calText(l.ref);
    const obj = calText(l.obj);
    if (l.aud) {
      items.push({ date: calText(l.aud), short: 'Audience ' + ref, long: 'Audience ' + ref, cls: 'lit', full: 'Audience — ' + obj });
    }
    (Array.isArray(l.events) ? l.events : []).forEach((ev) => {
      if (!ev || !ev.date) return;
      const type = calText(ev.type);
      const label = type + ' ' + ref;
      items.push({ date: calText(ev.date), short: label.slice(0, CAL_CHIP_CHARS), long: label,
        cls: type === 'Audience' ? 'lit' : 'proc', full: type + ' — ' + obj + ' (' + ref + ')' });
    });
  });
  return items;
}

/** Sets the title and redraws the grid and the upcoming list of the month shown. */
function renderCal() {
  const title = document.getElementById('cal-title');
  if (title) title.textContent = MONTHS[calMonth] + ' ' + calYear;
  const items = calendarItems();
  renderCalGrid(items);
  renderCalUpcoming(items);
}

function renderCalGrid(items) {
  const grid = document.getElementById('cal-grid');
  if (!grid) return;
  grid.querySelectorAll('.cal-cell').forEach((cell) => cell.remove());
  const byDay = new Map();
  items.forEach((item) => {
    if (!byDay.has(item.date)) byDay.set(item.date, []);
    byDay.get(item.date).push(item);
  });
  const leading = (new Date(calYear, calMonth, 1).getDay() + 6) % 7;
  const days = new Date(calYear, calMonth + 1, 0).getDate();
  const today = isoLocalDay(todayLocal());
  const blank = '<div class="cal-cell other-month"></div>';
  let html = blank.repeat(leading);
  for (let day = 1; day <= days; day++) {
    const text = calDayText(day);
    html += calDayCell(day, byDay.get(text) || [], text === today);
  }
  html += blank.repeat((7 - ((leading + days) % 7)) % 7);
  grid.insertAdjacentHTML('beforeend', html);
}

function calDayCell(day, items, isToday) {
  const classes = ['cal-cell'];
  if (isToday) classes.push('today');
  if (items.length) {
    const mark = items.some((i) => i.cls === 'lit') ? 'lit' : items.some((i) => i.cls === 'ctr') ? 'ctr' : 'proc';
    classes.push('cal-mark-' + mark);
  }
  const chips = items.slice(0, CAL_CHIPS_PER_DAY).map((item) =>
    '<div class="cal-event ' + item.cls + '" title="' + esc(item.full) + '">' + esc(item.short) + '</div>').join('');
  const more = items.length > CAL_CHIPS_PER_DAY
    ? '<div class="cal-more">+' + (items.length - CAL_CHIPS_PER_DAY) + ' autres</div>' : '';
  return '<div class="' + classes.join(' ') + '"><div class="cal-num">' + day + '</div>' + chips + more + '</div>';
}

/** The next dated items from today on, one line per date and label, in date order, at most 15. */
function calUpcomingItems(items) {
  const today = isoLocalDay(todayLocal());
  const seen = new Set();
  const kept = [];
  items.forEach((item) => {
    if (item.date < today) return;
    const key = item.date + '\u0001' + item.long;
    if (seen.has(key)) return;
    seen.add(key);
    kept.push(item);
  });
  // Array sort is stable: items of one date keep their gathering order.
  kept.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  return kept.slice(0, CAL_UPCOMING_MAX);
}

function renderCalUpcoming(items) {
  const list = document.getElementById('cal-upcoming');
  if (!list) return;
  const upcoming = calUpcomingItems(items);
  if (!upcoming.length) {
    list.innerHTML = '<p class="cal-none">Aucun événement à venir</p>';
    return;
  }
  let lastMonth = null;
  list.innerHTML = upcoming.map((item) => {
    const month = calMonthHeading(item.date);
    const heading = month !== lastMonth ? '<div class="cal-side-month">' + esc(month) + '</div>' : '';
    lastMonth = month;
    return heading + '<div class="cal-side-item ' + item.cls + '"><div class="cal-si-row"><span class="cal-si-date">' +
      esc(fmtDate(item.date)) + '</span>' + calCountdown(item.date) + '</div><div class="cal-si-label">' +
      esc(item.long.slice(0, CAL_UPCOMING_LABEL_CHARS)) + '</div><div class="cal-si-type cal-si-' + item.cls + '">' +
      CAL_KINDS[item.cls] + '</div></div>';
  }).join('');
}

/** "Mars 2026" for a date text of that month; a text that names no month stands for itself. */
function calMonthHeading(date) {
  const m = /^(\d{4})-(\d{2})/.exec(date);
  const name = m && MONTHS[Number(m[2]) - 1];
  return name ? name + ' ' + m[1] : date;
}

function calCountdown(date) {
  const days = daysFromToday(date);
  if (days === null) return '';
  if (days === 0) return '<span class="cal-cd cal-cd-today">Aujourd\'hui</span>';
  const tone = days <= 7 ? 'cal-cd-soon' : days <= 30 ? 'cal-cd-month' : 'cal-cd-later';
  return '<span class="cal-cd ' + tone + '">J-' + days + '</span>';
}

/** The day popover: that day's rows and the ways on to the dispute or the contract list. */
function showCalDay(cell, day) {
  const text = calDayText(day);
  const label = esc(new Date(calYear, calMonth, day).toLocaleDateString('fr-FR',
    { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }));
  const rows = [];
  let firstDispute = null;
  let hasContract = false;
  (DB.ctr || []).forEach((c) => {
    if (calText(c.fin) !== text) return;
    hasContract = true;
    rows.push({ l: 'Contrat', v: esc(calText(c.titre).slice(0, 28)), c: 'c-blue' });
  });
  (DB.lit || []).forEach((l) => {
    const value = esc(calText(l.ref) + ' — ' + calText(l.obj).slice(0, 20));
    if (calText(l.aud) === text) {
      firstDispute = firstDispute || l;
      rows.push({ l: 'Audience', v: value, c: 'c-red' });
    }
    (Array.isArray(l.events) ? l.events : []).forEach((ev) => {
      if (!ev || calText(ev.date) !== text) return;
      firstDispute = firstDispute || l;
      rows.push({ l: esc(calText(ev.type)), v: value, c: ev.type === 'Audience' ? 'c-red' : 'c-warn' });
    });
  });
  if (!rows.length) {
    fmPopShow(cell, label, [{ l: 'Aucun événement', v: '—' }], []);
    return;
  }
  const actions = [];
  if (firstDispute) {
    const dispute = firstDispute;
    actions.push({ label: CAL_FOLDER_ICON + 'Ouvrir dossier ' + esc(calText(dispute.ref)), fn: () => openCalDispute(dispute) });
  }
  if (hasContract) actions.push({ label: 'Voir contrats', fn: () => goPage('contrats') });
  fmPopShow(cell, label, [{ l: 'Date', v: label, c: 'c-gold' }, ...rows], actions);
}

/** Opens the page of the dispute the popover listed (the record itself, wherever it now stands). */
function openCalDispute(dispute) {
  const index = DB.lit.indexOf(dispute);
  if (index < 0) return;
  goPage('litiges');
  if (typeof openTimeline === 'function') openTimeline(index);
}

/** Binds the grid's one click listener: a click inside a day of the month shown opens that day's popover. */
function attachCalendar() {
  const grid = document.getElementById('cal-grid');
  if (!grid) return;
  grid.addEventListener('click', (e) => {
    const cell = e.target.closest('.cal-cell');
    if (!cell || !grid.contains(cell) || cell.classList.contains('other-month')) return;
    const days = [...grid.querySelectorAll('.cal-cell:not(.other-month)')];
    showCalDay(cell, days.indexOf(cell) + 1);
  });
}

/** Binds the three month buttons. */
function attachCalendarButtons() {
  const bind = (id, move) => {
    const button = document.getElementById(id);
    if (button) button.addEventListener('click', () => { move(); renderCal(); });
  };
  bind('btn-cal-prev', () => {
    calMonth = calMonth === 0 ? 11 : calMonth - 1;
    if (calMonth === 11) calYear--;
  });
  bind('btn-cal-next', () => {
    calMonth = calMonth === 11 ? 0 : calMonth + 1;
    if (calMonth === 0) calYear++;
  });
  bind('btn-cal-today', () => {
    calYear = todayLocal().getFullYear();
    calMonth = todayLocal().getMonth();
  });
}
