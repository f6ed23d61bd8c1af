/*
 * Deadlines: the base drawing of the forecast page (page-previsionnel) — contract ends counted month by month
 * over fcRange months as a bar chart, the next twelve contract ends and the next dated step of each dispute.
 * Every day count is in local calendar days (daysFromToday), so a date never shifts with the time zone.
 * Shared state: fcRange (months shown); fcCtrShown, fcLitShown (the records of the last drawing's table rows,
 * which the row clicks point into). Reads DB.ctr, DB.lit.
 * Uses esc, fmtDate, emptyRow, todayLocal, daysFromToday. Defines renderForecast (base function; the
 * tiles and row-click layer wraps it).
 */

let fcRange = 12;
let fcCtrShown = [];
let fcLitShown = [];

const FC_MONTH_SHORT = new Intl.DateTimeFormat('fr-FR', { month: 'short', timeZone: 'UTC' });
const FC_MONTH_LONG = new Intl.DateTimeFormat('fr-FR', { month: 'long', year: 'numeric', timeZone: 'UTC' });
const FC_BAR_MAX_PX = 130;
const FC_CONTRACT_ROWS = 12;
const FC_DISPUTE_ROWS = 6;

/** "YYYY-MM" of a stored date's own text, or null when it does not begin with a year-month-day. */
function fcStoredMonthKey(text) {
  const m = /^(\d{4})-(\d{2})-\d{2}/.exec(String(text || ''));
  return m ? m[1] + '-' + m[2] : null;
}

function fcHasEndDate(c) {
  return c.fin !== null && c.fin !== undefined && String(c.fin) !== '';
}

function fcDisputeEvents(l) {
  return Array.isArray(l.events) ? l.events.filter((ev) => ev && typeof ev === 'object') : [];
}

/**
 * The `range` months from the current local month on. Months are stepped as whole year/month numbers, never
 * through a day of the month, so no month is skipped from the 29th to the 31st.
 */
function forecastMonths(range) {
  const today = todayLocal();
  const first = today.getFullYear() * 12 + today.getMonth();
  const months = [];
  for (let i = 0; i < range; i++) {
    const year = Math.floor((first + i) / 12);
    const month = (first + i) % 12;
    const at = new Date(Date.UTC(year, month, 1));
    months.push({
      key: String(year).padStart(4, '0') + '-' + String(month + 1).padStart(2, '0'),
      short: FC_MONTH_SHORT.format(at),
      yy: String(year % 100).padStart(2, '0'),
      long: FC_MONTH_LONG.format(at),
      count: 0,
    });
  }
  return months;
}

/** The months shown, each with the number of contracts whose end date falls in it. */
function forecastBuckets(contracts, range) {
  const months = forecastMonths(range);
  const byKey = new Map(months.map((m) => [m.key, m]));
  for (const c of contracts) {
    const bucket = byKey.get(fcStoredMonthKey(c.fin));
    if (bucket) bucket.count++;
  }
  return months;
}

function forecastBarStyle(count, scale) {
  if (count === 0) return { height: 3, background: 'var(--border)' };
  const height = Math.max(count / scale * FC_BAR_MAX_PX, 12);
  const share = count / scale;
  let background = 'linear-gradient(to top, #48bb78, #68d391)';
  if (share >= 0.75) background = 'linear-gradient(to top, #e53e3e, #fc8181)';
  else if (share >= 0.4) background = 'linear-gradient(to top, #c9a84c, #e8c96d)';
  return { height, background };
}

function forecastChart(buckets) {
  const scale = Math.max(1, ...buckets.map((b) => b.count));
  return buckets.map((b, i) => {
    const bar = forecastBarStyle(b.count, scale);
    return `<div class="fc-bw" title="${esc(b.long)} : ${b.count} échéance(s)">`
      + `<div class="fc-val${b.count === 0 ? ' zero' : ''}">${b.count}</div>`
      + `<div class="fc-bar" style="height:${bar.height}px;background:${bar.background}"></div>`
      + `<div class="fc-lbl${i === 0 ? ' first' : ''}">${esc(b.short)}<br><span class="fc-yy">${b.yy}</span></div>`
      + '</div>';
  }).join('');
}

/** Colour of a contract's remaining days in the table: under 90 (past ones included), under 180, beyond. */
function forecastDaysTone(days) {
  if (days < 90) return 'fc-danger';
  if (days < 180) return 'fc-warn';
  return 'fc-ok';
}

function forecastContractRow(c, k) {
  const days = daysFromToday(c.fin);
  let cell = '<td class="fc-days">–</td>';
  if (days !== null) {
    cell = `<td class="fc-days ${forecastDaysTone(days)}">${days > 0 ? days + ' j' : 'Expiré'}</td>`;
  }
  return `<tr data-fc-i="${k}"><td><strong>${esc(c.titre)}</strong></td><td>${esc(fmtDate(c.fin))}</td>${cell}</tr>`;
}

/** The contracts with an end date, by end date (stable), the first twelve, past ones included. */
function forecastContracts() {
  return DB.ctr.filter(fcHasEndDate)
    .sort((a, b) => (String(a.fin) < String(b.fin) ? -1 : String(a.fin) > String(b.fin) ? 1 : 0))
    .slice(0, FC_CONTRACT_ROWS);
}

/** A stored date that is today or later, in local calendar days. */
function fcIsUpcomingDay(text) {
  const days = daysFromToday(text);
  return days !== null && days >= 0;
}

/**
 * The next dated steps of the disputes: each dispute's hearing when upcoming, then its earliest upcoming
 * event; one row per dispute reference and date (the first kept), by date, the first six.
 */
function forecastDisputeDates() {
  const rows = [];
  for (const l of DB.lit) {
    if (l.aud && fcIsUpcomingDay(l.aud)) rows.push({ l, date: String(l.aud), type: 'Audience' });
    let next = null;
    for (const ev of fcDisputeEvents(l)) {
      if (ev.date && fcIsUpcomingDay(ev.date) && (!next || String(ev.date) < String(next.date))) next = ev;
    }
    if (next) rows.push({ l, date: String(next.date), type: next.type, desc: next.desc });
  }
  const seen = new Set();
  const unique = rows.filter((r) => {
    const key = JSON.stringify([r.l.ref, r.date]);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  unique.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  return unique.slice(0, FC_DISPUTE_ROWS);
}

function forecastDisputeRow(r, k) {
  const obj = r.l.obj ? ` <strong class="fc-obj">${esc(String(r.l.obj).slice(0, 30))}</strong>` : '';
  return `<tr data-fc-lit-i="${k}">`
    + `<td><span class="tag fc-ref">${esc(r.l.ref)}</span>${obj}</td>`
    + `<td>${esc(fmtDate(r.date))} <span class="fc-jx">(J-${daysFromToday(r.date)})</span></td>`
    + `<td>${esc(r.type)}</td>`
    + '</tr>';
}

function renderForecastChart() {
  const chart = document.getElementById('fc-chart');
  const notice = document.getElementById('fc-empty');
  const body = document.getElementById('fc-tbody');
  const withEnd = DB.ctr.filter(fcHasEndDate);
  if (withEnd.length === 0) {
    if (notice) notice.style.display = '';
    if (chart) chart.innerHTML = '<div class="fc-chart-empty">Aucun contrat avec échéance</div>';
    if (body) body.innerHTML = emptyRow(3, 'Aucun contrat');
    fcCtrShown = [];
    return;
  }
  if (notice) notice.style.display = 'none';
  if (chart) chart.innerHTML = forecastChart(forecastBuckets(withEnd, fcRange));
  fcCtrShown = forecastContracts();
  if (body) body.innerHTML = fcCtrShown.map(forecastContractRow).join('');
}

function renderForecastDisputes() {
  const body = document.getElementById('fc-lit-tbody');
  const rows = forecastDisputeDates();
  fcLitShown = rows.map((r) => r.l);
  if (!body) return;
  body.innerHTML = rows.length
    ? rows.map(forecastDisputeRow).join('')
    : '<tr><td colspan="3" class="fc-none">Aucune date future</td></tr>';
}

function renderForecast() {
  renderForecastChart();
  renderForecastDisputes();
}
