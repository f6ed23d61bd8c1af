/*
 * Figures: the executive report, a one-page summary of DB in the full-window overlay #rapport-overlay
 * (markup after the main script). openRapport recomputes every block at each opening — four key figures,
 * the six open disputes with the largest risk, contract ends and hearings of the next 30 days, spreads by
 * level and by status — and shows the overlay; closeRapport hides it. While it is shown, the body carries
 * the class rapport-open, which the print rules read to print the report alone. "Imprimer / PDF" prints it
 * (120 ms later) under the title "Rapport exécutif" and the day, which names the PDF file.
 * Shared state: reads DB. Uses num, fmtNum, fmtEuros, esc, fmtDate, jxBadge, rb, sb, daysFromToday, figText,
 * todayLocal, isoLocalDay, printUnderTitle, isOpenLit, isRunningCtr. Wraps nothing.
 */

const REPORT_ROWS = 6;
const REPORT_WINDOW_DAYS = 30;
const REPORT_LEVELS = [['Critique', '#fc8181'], ['Eleve', '#f6ad55'], ['Modere', '#63b3ed'], ['Faible', '#48bb78']];
const REPORT_STATUSES = [['Actif', '#fc8181'], ['En appel', '#b794f4'], ['Transactionnel', '#f6ad55'],
  ['Cloture - gagne', '#48bb78'], ['Cloture - perdu', '#a0aec0']];

/** The records whose date field lies within the next 30 days, nearest first (equal dates keep DB order). */
function withinReportWindow(records, field) {
  return records
    .map((r) => ({ r, d: daysFromToday(r[field]) }))
    .filter(({ d }) => d !== null && d >= 0 && d <= REPORT_WINDOW_DAYS)
    .sort((a, b) => a.d - b.d)
    .map(({ r }) => r);
}

function reportKpiCard(label, value, sub, tone) {
  return `<div class="rapport-kpi-card ${tone}"><div class="rapport-kpi-lbl">${label}</div>`
    + `<div class="rapport-kpi-val">${value}</div><div class="rapport-kpi-sub">${sub}</div></div>`;
}

function fillReportKpis(contractEnds) {
  const open = DB.lit.filter(isOpenLit).length;
  const risk = DB.lit.reduce((sum, l) => sum + num(l.risque), 0);
  const running = DB.ctr.filter(isRunningCtr).length;
  return reportKpiCard('Litiges ouverts', open, `${DB.lit.length} total`, 'tone-danger')
    + reportKpiCard('Risque total', fmtEuros(risk), 'Exposition', 'tone-gold')
    + reportKpiCard('Contrats actifs', running, `${DB.ctr.length} total`, 'tone-info')
    + reportKpiCard('Échéances 30j', contractEnds.length, 'À renouveler', 'tone-warning');
}

function reportFieldBlank(value) {
  return value === null || value === undefined || String(value).trim() === '';
}

function reportRiskCell(value) {
  return reportFieldBlank(value) ? '–' : `<span class="rapport-risk">${fmtEuros(num(value))}</span>`;
}

function fillReportDisputes() {
  const rows = DB.lit
    .filter(isOpenLit)
    .map((l) => ({ l, risk: num(l.risque) }))
    .sort((a, b) => b.risk - a.risk)
    .slice(0, REPORT_ROWS);
  if (!rows.length) return '<tr><td class="rapport-empty-row" colspan="6">Aucun litige actif.</td></tr>';
  return rows.map(({ l }) => '<tr class="rapport-lit-row">'
    + `<td><code class="rapport-ref">${esc(l.ref)}</code></td><td class="rapport-wrap">${esc(l.obj)}</td>`
    + `<td>${esc(l.adv)}</td><td>${reportRiskCell(l.risque)}</td><td>${rb(l.niv)}</td><td>${sb(l.stat)}</td></tr>`).join('');
}

function reportDatedItem(leftMarkup, date) {
  return `<div class="rapport-ech-item"><span class="rapport-wrap">${leftMarkup}</span>`
    + `<span class="rapport-when">${esc(fmtDate(date))} ${jxBadge(date)}</span></div>`;
}

function fillReportContractEnds(contractEnds) {
  if (!contractEnds.length) return '<div class="rapport-none">Aucune échéance dans les 30 jours.</div>';
  return contractEnds.slice(0, REPORT_ROWS).map((c) => reportDatedItem(esc(c.titre), c.fin)).join('');
}

function fillReportHearings() {
  const hearings = withinReportWindow(DB.lit, 'aud');
  if (!hearings.length) return '<div class="rapport-none">Aucune audience dans les 30 jours.</div>';
  return hearings.slice(0, REPORT_ROWS).map((l) => reportDatedItem(`${esc(l.ref)} — ${esc(l.obj)}`, l.aud)).join('');
}

function reportBarRow(label, count, scale, color) {
  return `<div class="rapport-bar-row"><span class="rapport-bar-label">${esc(label)}</span>`
    + `<div class="rapport-bar-track"><div class="rapport-bar-fill" style="width:${(count / scale) * 100}%;background:${color}"></div></div>`
    + `<span class="rapport-bar-count">${count}</span></div>`;
}

/** Bar rows counting every dispute by `field` over the fixed values; `keepZero` keeps the rows counting 0. */
function reportBars(field, valuesAndColors, keepZero) {
  const counts = valuesAndColors.map(([value]) => DB.lit.reduce((n, l) => (l[field] === value ? n + 1 : n), 0));
  const scale = Math.max(1, ...counts);
  return valuesAndColors
    .map(([value, color], i) => (keepZero || counts[i] ? reportBarRow(value, counts[i], scale, color) : ''))
    .join('');
}

function setReportBlock(id, markup) {
  const el = document.getElementById(id);
  if (el) el.innerHTML = markup;
}

function openRapport() {
  const today = todayLocal();
  figText('rapport-date', frLongDate(today));
  figText('rapport-footer-date', `Edité le ${frNumericDate(today)}`);
  const contractEnds = withinReportWindow(DB.ctr, 'fin');
  setReportBlock('rapport-kpis', fillReportKpis(contractEnds));
  setReportBlock('rapport-lit-body', fillReportDisputes());
  setReportBlock('rapport-ech', fillReportContractEnds(contractEnds));
  setReportBlock('rapport-aud', fillReportHearings());
  setReportBlock('rapport-risk-bars', reportBars('niv', REPORT_LEVELS, true));
  setReportBlock('rapport-stat-bars', reportBars('stat', REPORT_STATUSES, false));
  const overlay = document.getElementById('rapport-overlay');
  if (!overlay) return;
  overlay.style.display = 'block';
  document.body.classList.add('rapport-open');
  document.body.style.overflow = 'hidden';
}

function closeRapport() {
  const overlay = document.getElementById('rapport-overlay');
  if (overlay) overlay.style.display = 'none';
  document.body.classList.remove('rapport-open');
  document.body.style.overflow = '';
}

/** True while the report overlay is displayed, whoever showed or hid it. */
function rapportIsShown() {
  const overlay = document.getElementById('rapport-overlay');
  return Boolean(overlay && getComputedStyle(overlay).display !== 'none');
}

const rapportButton = document.getElementById('btn-rapport');
if (rapportButton) rapportButton.addEventListener('click', () => openRapport());

// The overlay's markup follows the page's script, so its two buttons are reached by delegation.
document.addEventListener('click', (event) => {
  if (!(event.target instanceof Element)) return;
  if (event.target.closest('#rapport-print')) printUnderTitle(`Rapport exécutif ${isoLocalDay(todayLocal())}`);
  else if (event.target.closest('#rapport-close')) closeRapport();
});

// A print of the window prints the report alone exactly while it is shown, even if another part of the page
// hid or showed the overlay without going through closeRapport.
window.addEventListener('beforeprint', () => {
  document.body.classList.toggle('rapport-open', rapportIsShown());
});
