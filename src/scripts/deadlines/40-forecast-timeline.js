/*
 * Deadlines: the forecast's timeline view (renderEchTL) — contract ends and upcoming dispute steps in date
 * order, counted in local calendar days — and the page's range buttons and view switch.
 * Shared state: fcRange (30-forecast.js); fcTlShown (the items of the last timeline drawing, which its cards
 * point into). Reads DB.ctr, DB.lit. Uses openDeadlineDetail (35-forecast-tiles.js).
 * Window names: renderEchTL (reaches the function through its name).
 */

let fcTlShown = [];
const FC_TIMELINE_ITEMS = 30;

/** Contract ends (past ones included) and dispute steps from today on, by date, the first thirty. */
function echTimelineItems() {
  const items = [];
  for (const c of DB.ctr) {
    if (!fcHasEndDate(c)) continue;
    const days = daysFromToday(c.fin);
    if (days !== null) items.push({ date: String(c.fin), days, label: c.titre, kind: 'ctr', record: c });
  }
  for (const l of DB.lit) {
    for (const ev of fcDisputeEvents(l)) {
      const days = daysFromToday(ev.date);
      if (days === null || days < 0) continue;
      items.push({ date: String(ev.date), days, label: (l.ref || '') + ' — ' + (ev.type || ''), kind: 'lit', record: l });
    }
  }
  items.sort((a, b) => a.days - b.days);
  return items.slice(0, FC_TIMELINE_ITEMS);
}

function echTimelineCard(item, k) {
  let when = 'Expiré';
  if (item.days > 0) when = 'J-' + item.days;
  else if (item.days === 0) when = 'Aujourd\'hui';
  let tone = 'fc-ok';
  if (item.days < 0) tone = 'fc-danger';
  else if (item.days < 30) tone = 'fc-warn';
  return `<div class="cv-card fc-tl-card" data-tl-i="${k}">`
    + `<div class="fc-tl-main"><div class="fc-tl-label">${esc(item.label)}</div>`
    + `<div class="fc-tl-date">${esc(fmtDate(item.date))}</div></div>`
    + `<div class="fc-tl-days ${tone}">${when}</div>`
    + '</div>';
}

function renderEchTL() {
  const box = document.getElementById('fc-timeline-view');
  if (!box) return;
  fcTlShown = echTimelineItems();
  box.innerHTML = fcTlShown.length
    ? fcTlShown.map(echTimelineCard).join('')
    : '<div class="fc-tl-empty">Aucune échéance</div>';
}

window.renderEchTL = () => renderEchTL();

function setForecastRange(button) {
  fcRange = Number(button.dataset.r);
  document.querySelectorAll('.fcr-btn').forEach((b) => {
    b.classList.toggle('btn-g', b === button);
    b.classList.toggle('btn-o', b !== button);
  });
  renderForecast();
}

function setForecastView(view) {
  const timeline = view === 'timeline';
  document.querySelectorAll('.fcr-view').forEach((b) => b.classList.toggle('active', b.dataset.fv === view));
  const chartView = document.getElementById('fc-chart-view');
  const timelineView = document.getElementById('fc-timeline-view');
  if (chartView) chartView.style.display = timeline ? 'none' : '';
  if (timelineView) timelineView.style.display = timeline ? '' : 'none';
  if (timeline) renderEchTL();
}

function attachForecastPage() {
  document.querySelectorAll('.fcr-btn').forEach((b) => b.addEventListener('click', () => setForecastRange(b)));
  document.querySelectorAll('.fcr-view').forEach((b) => b.addEventListener('click', () => setForecastView(b.dataset.fv)));
  document.getElementById('fc-timeline-view')?.addEventListener('click', (e) => {
    const card = e.target.closest('.fc-tl-card');
    const item = card ? fcTlShown[Number(card.dataset.tlI)] : null;
    if (item) openDeadlineDetail(item.kind, item.record);
  });
}

attachForecastPage();
