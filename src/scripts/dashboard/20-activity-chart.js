/*
 * Dashboard: the twelve-month activity chart (contracts started, disputes opened) and the activity layer of
 * renderDash, which runs the layer below and then draws the chart.
 * Shared state: reads DB. Wraps renderDash.
 */

const ACTIVITY_MONTH_INITIALS = ['J', 'F', 'M', 'A', 'M', 'J', 'J', 'A', 'S', 'O', 'N', 'D'];

/** The current month and the eleven before it, oldest first, as {year, month} with month 0-11. */
function activityMonths() {
  const today = todayLocal();
  const months = [];
  for (let back = 11; back >= 0; back--) {
    const d = new Date(today.getFullYear(), today.getMonth() - back, 1);
    months.push({ year: d.getFullYear(), month: d.getMonth() });
  }
  return months;
}

/** Counts, per month, the records whose stored date falls in that month of that year. */
function countByMonth(records, field, months) {
  const counts = months.map(() => 0);
  records.forEach((r) => {
    const day = parseLocalDay(r[field]);
    if (!day) return;
    const i = months.findIndex((m) => m.year === day.getFullYear() && m.month === day.getMonth());
    if (i >= 0) counts[i]++;
  });
  return counts;
}

function activityBarHeight(count, scale) {
  return Math.max(2, roundHalfUp((count / scale) * 70));
}

function renderActivityChart() {
  const el = document.getElementById('chart-activity');
  if (!el) return;
  const months = activityMonths();
  const ctr = countByMonth(DB.ctr, 'debut', months);
  const lit = countByMonth(DB.lit, 'date', months);
  const scale = Math.max(1, ...ctr, ...lit);
  const columns = months.map((m, i) => '<div class="act-bar-wrap"><div class="act-bars">'
    + `<div class="act-bar act-ctr" style="height:${activityBarHeight(ctr[i], scale)}px" title="Contrats: ${ctr[i]}"></div>`
    + `<div class="act-bar act-lit" style="height:${activityBarHeight(lit[i], scale)}px" title="Litiges: ${lit[i]}"></div>`
    + `</div><div class="act-lbl">${ACTIVITY_MONTH_INITIALS[m.month]}</div></div>`).join('');
  el.innerHTML = `<div class="activity-chart">${columns}</div>`
    + '<div class="act-legend"><span class="act-legend-ctr">■ Contrats</span><span class="act-legend-lit">■ Litiges</span></div>';
}

renderDash = (function (previous) {
  return function () {
    previous.apply(this, arguments);
    renderActivityChart();
  };
})(renderDash);
