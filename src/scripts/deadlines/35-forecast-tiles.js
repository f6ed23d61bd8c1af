/*
 * Deadlines: the forecast layer — the four indicator tiles (expired contracts, contract ends within 30 and 90
 * days, dispute steps within 90 days, on local calendar days) and the clickable table rows.
 * Shared state: reads fcCtrShown, fcLitShown (30-forecast.js), DB.ctr, DB.lit.
 * Wrapped names: renderForecast (layer: tiles and row clicks after the base drawing).
 */

/** Opens the detail window of a record found by identity in its register; a record gone since does nothing. */
function openDeadlineDetail(kind, record) {
  const list = kind === 'ctr' ? DB.ctr : DB.lit;
  const position = record ? list.indexOf(record) : -1;
  if (position < 0) return;
  if (typeof showDetailModal === 'function') showDetailModal(kind, position);
}

function fcCountDaysWithin(dates, from, to) {
  let n = 0;
  for (const text of dates) {
    const days = daysFromToday(text);
    if (days !== null && days >= from && days <= to) n++;
  }
  return n;
}

/** The four tiles' figures, counted on local calendar days from today. */
function forecastTileFigures() {
  const ends = DB.ctr.map((c) => c.fin);
  const expired = ends.filter((text) => {
    const days = daysFromToday(text);
    return days !== null && days < 0;
  }).length;
  const steps = [];
  for (const l of DB.lit) for (const ev of fcDisputeEvents(l)) steps.push(ev.date);
  return {
    expired,
    within30: fcCountDaysWithin(ends, 0, 30),
    within90: fcCountDaysWithin(ends, 0, 90),
    steps90: fcCountDaysWithin(steps, 0, 90),
  };
}

function forecastTile(label, value, tone, sub) {
  return `<div class="kpi ${tone} fc-kpi"><div class="kpi-lbl">${label}</div>`
    + `<div class="kpi-val">${fmtNum(value)}</div><div class="kpi-sub">${sub}</div></div>`;
}

function renderEchKpis() {
  const box = document.getElementById('ech-kpis');
  if (!box) return;
  const f = forecastTileFigures();
  box.innerHTML = forecastTile('Contrats expirés', f.expired, 'r', 'Action requise')
    + forecastTile('Échéances 30j', f.within30, 'o', 'À renouveler')
    + forecastTile('Échéances 90j', f.within90, 'b', 'À anticiper')
    + forecastTile('Audiences 90j', f.steps90, 'r', 'À préparer');
}

/** One click handler per table row, opening the record the row was drawn for. */
function bindForecastRows() {
  document.querySelectorAll('#fc-tbody tr[data-fc-i]').forEach((row) => {
    const record = fcCtrShown[Number(row.dataset.fcI)];
    row.classList.add('fc-click');
    row.onclick = () => openDeadlineDetail('ctr', record);
  });
  document.querySelectorAll('#fc-lit-tbody tr[data-fc-lit-i]').forEach((row) => {
    const record = fcLitShown[Number(row.dataset.fcLitI)];
    row.classList.add('fc-click');
    row.onclick = () => openDeadlineDetail('lit', record);
  });
}

renderForecast = (function (previous) {
  return function () {
    const result = previous.apply(this, arguments);
    renderEchKpis();
    bindForecastRows();
    return result;
  };
})(renderForecast);
