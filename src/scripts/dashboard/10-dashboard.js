/*
 * Dashboard: the base layer of renderDash (alert list, urgent widget, daily banner, alert count, the two bar
 * charts, the contract-ends and open-disputes tables), the alerts fold and the row and card clicks.
 * Shared state: reads DB; dashDayMemo (day counts of the drawing under way); dashAlertRecords (the record of
 * each alert item, read by the alert popovers). Uses goPage, openTimeline (guarded), fmtDate, jxBadge, sb, rb, emptyRow, esc,
 * daysFromToday. renderDash is a base function: the activity, tiles and later layers wrap it.
 */

/** A small line icon of the dashboard (ring, clock, warn, info...; drawn by the style sheet). */
function dashIcon(name) {
  return `<i class="dash-ico di-${name}" aria-hidden="true"></i>`;
}

const DASH_CTR_TYPES = ['Fourniture', 'Prestation de services', 'Distribution', 'Bail commercial', 'NDA', 'Partenariat', 'Cession'];
const DASH_CTR_COLORS = ['#63b3ed', '#48bb78', '#f6ad55', '#b794f4', '#fc8181', '#c9a84c', '#4fd1c5'];
const DASH_LIT_LEVELS = ['Faible', 'Modere', 'Eleve', 'Critique'];
const DASH_LIT_COLORS = ['#48bb78', '#f6ad55', '#fc8181', '#e53e3e'];

function isOpenLit(l) {
  return l.stat === 'Actif' || l.stat === 'En appel';
}

function isCriticalOpenLit(l) {
  return isOpenLit(l) && l.niv === 'Critique';
}

function isRunningCtr(c) {
  return c.stat === 'En cours';
}

// Day counts of the drawing under way. One drawing tests each stored date against several windows; the
// counts are kept until the drawing's task ends, so no count outlives the day it was made on.
let dashDayMemo = null;

/** daysFromToday, read once per stored date within one drawing. */
function dashDays(text) {
  if (!dashDayMemo) {
    dashDayMemo = new Map();
    queueMicrotask(() => { dashDayMemo = null; });
  }
  let d = dashDayMemo.get(text);
  if (d === undefined) {
    d = daysFromToday(text);
    dashDayMemo.set(text, d);
  }
  return d;
}

/** True when the stored date lies from today plus `from` to today plus `to` days, both included. */
function dayWithin(text, from, to) {
  const d = dashDays(text);
  return d !== null && d >= from && d <= to;
}

function dayPlural(n) {
  return n > 1 ? 's' : '';
}

function renderDash() {
  const alertCount = renderDashAlerts();
  renderUrgences();
  const bannerCount = renderSmartBanner();
  renderAlertCount(alertCount + bannerCount);
  barChart('chart-c', DB.ctr, 'type', DASH_CTR_TYPES, DASH_CTR_COLORS);
  barChart('chart-l', DB.lit, 'niv', DASH_LIT_LEVELS, DASH_LIT_COLORS);
  renderDashEcheances();
  renderDashLitiges();
}

// The record of each alert item, by the item's data-alert-i, so a click on an alert finds the record it was
// drawn for (two disputes may share a subject, two contracts a title).
let dashAlertRecords = [];

/** Draws the alert list and returns the number of its items. */
function renderDashAlerts() {
  const items = [];
  const records = [];
  const add = (record, kind, html) => {
    items.push(html.replace('<div class="al ', `<div data-alert-i="${records.length}" class="al `));
    records.push({ kind, record });
  };
  DB.lit.forEach((l) => {
    if (isCriticalOpenLit(l)) {
      add(l, 'lit', `<div class="al al-r">${dashIcon('ring')}<span>Litige critique : <b>${esc(l.obj)}</b> — ${esc(l.adv)}</span></div>`);
    }
  });
  DB.ctr.forEach((c) => {
    if (isRunningCtr(c) && dayWithin(c.fin, 0, 7)) {
      add(c, 'ctr', `<div class="al al-r">${dashIcon('clock')}<span>Expire dans 7 jours : <b>${esc(c.titre)}</b> — ${esc(fmtDate(c.fin))}</span></div>`);
    }
  });
  DB.ctr.forEach((c) => {
    if (isRunningCtr(c) && dayWithin(c.fin, 8, 30)) {
      add(c, 'ctr', `<div class="al al-y">${dashIcon('warn')}<span>A renouveler : <b>${esc(c.titre)}</b> — ${esc(fmtDate(c.fin))}</span></div>`);
    }
  });
  dashAlertRecords = records;
  const el = document.getElementById('dash-alerts');
  if (el) el.innerHTML = items.length ? items.join('') : '<p class="alerts-none">Aucune alerte pour le moment</p>';
  return items.length;
}

/** Draws the daily banner and returns the number of its entries. */
function renderSmartBanner() {
  const entries = [];
  DB.ctr.forEach((c) => {
    if (!isRunningCtr(c) || !dayWithin(c.fin, 0, 3)) return;
    const d = dashDays(c.fin);
    const when = d === 0 ? " expire aujourd'hui" : ` expire dans ${d} jour${dayPlural(d)}`;
    entries.push(`${dashIcon('ring')}<span>Contrat <b>${esc(c.ref)}</b> — ${esc(c.titre)}${when}</span>`);
  });
  DB.ctr.forEach((c) => {
    if (!isRunningCtr(c) || !dayWithin(c.fin, 4, 7)) return;
    entries.push(`${dashIcon('ring')}<span>Contrat <b>${esc(c.ref)}</b> — ${esc(c.titre)} expire dans ${dashDays(c.fin)} jours</span>`);
  });
  DB.lit.forEach((l) => {
    if (!dayWithin(l.aud, 0, 7)) return;
    const d = dashDays(l.aud);
    const when = d === 0 ? "aujourd'hui" : `dans ${d} jour${dayPlural(d)}`;
    entries.push(`<span>Audience <b>${esc(l.ref)}</b> ${when} — ${esc(l.obj)}</span>`);
  });
  DB.lit.forEach((l) => {
    if (!isCriticalOpenLit(l)) return;
    entries.push(`${dashIcon('info')}<span>Litige critique <b>${esc(l.ref)}</b> — ${esc(l.obj)} (${esc(l.adv)})</span>`);
  });
  const items = document.getElementById('smart-banner-items');
  if (items) items.innerHTML = entries.map((e) => `<div class="sb-item">${e}</div>`).join('');
  const banner = document.getElementById('smart-banner');
  if (banner) banner.classList.toggle('has-alerts', entries.length > 0);
  return entries.length;
}

function renderAlertCount(count) {
  const pill = document.getElementById('alerts-count');
  if (!pill) return;
  pill.textContent = count > 0 ? String(count) : '';
  pill.style.display = count > 0 ? 'inline-block' : 'none';
}

/** Horizontal bar chart: counts the records of `items` by `field` over the fixed `keys`. */
function barChart(id, items, field, keys, colors) {
  const el = document.getElementById(id);
  if (!el) return;
  const counts = keys.map((key) => items.filter((item) => item[field] === key).length);
  const scale = Math.max(1, ...counts);
  el.innerHTML = keys.map((key, i) => {
    const n = counts[i];
    return `<div class="bar-row"><div class="bar-lbl">${esc(key)}</div>`
      + `<div class="bar-track"><div class="bar-fill" style="width:${(n / scale) * 100}%;background:${colors[i]}">${n ? n : ''}</div></div>`
      + `<div class="bar-n">${n}</div></div>`;
  }).join('');
}

/** Contracts of any status ending within 30 days, nearest first, at most 5. */
function renderDashEcheances() {
  const body = document.getElementById('dash-ech');
  if (!body) return;
  const rows = [];
  DB.ctr.forEach((c, i) => {
    const d = dashDays(c.fin);
    if (d !== null && d >= 0 && d <= 30) rows.push({ c, i, d });
  });
  rows.sort((a, b) => a.d - b.d);
  body.innerHTML = rows.length
    ? rows.slice(0, 5).map(({ c, i }) => `<tr class="clickable-row" data-ctr-i="${i}"><td><b>${esc(c.titre)}</b></td>`
      + `<td>${esc(fmtDate(c.fin))}${jxBadge(c.fin)}</td><td>${sb(c.stat)}</td></tr>`).join('')
    : emptyRow(3, 'Aucune echeance');
}

/** The first five open disputes in database order. */
function renderDashLitiges() {
  const body = document.getElementById('dash-lit');
  if (!body) return;
  const rows = [];
  DB.lit.forEach((l, i) => {
    if (rows.length < 5 && isOpenLit(l)) rows.push({ l, i });
  });
  body.innerHTML = rows.length
    ? rows.map(({ l, i }) => `<tr class="clickable-row" data-lit-i="${i}"><td><code class="dash-ref">${esc(l.ref)}</code></td>`
      + `<td>${esc(l.adv)}</td><td>${rb(l.niv)}</td>`
      + `<td>${l.aud ? jxBadge(l.aud) : '<span class="dash-none">–</span>'}</td></tr>`).join('')
    : emptyRow(4, 'Aucun litige');
}

/** The earliest record whose date field is on or after today (first in database order on equal dates). */
function nextUpcoming(records, accept, field) {
  let best = null;
  records.forEach((r, i) => {
    if (!accept(r)) return;
    const d = dashDays(r[field]);
    if (d === null || d < 0) return;
    if (!best || d < best.d) best = { r, i, d };
  });
  return best;
}

function urgenceCardClass(d) {
  if (d <= 7) return 'urgence-card urgent';
  if (d <= 30) return 'urgence-card warn';
  return 'urgence-card';
}

function urgenceCard(kind, position, d, label, title, sub) {
  const attr = kind === 'aud' ? `data-lit-i="${position}"` : `data-ctr-i="${position}"`;
  return `<div class="${urgenceCardClass(d)}" data-urg="${kind}" ${attr}>`
    + '<div class="urgence-icon"></div>'
    + `<div class="urgence-body"><div class="urgence-label">${label}</div>`
    + `<div class="urgence-title">${title}</div><div class="urgence-sub">${sub}</div></div>`
    + `<div class="urgence-badge ${d <= 7 ? 'ub-crit' : 'ub-warn'}">J-${d}</div></div>`;
}

function urgenceEmpty(label, text) {
  return `<div class="urgence-card"><div class="urgence-body"><div class="urgence-label">${label}</div>`
    + `<div class="urgence-empty">${text}</div></div></div>`;
}

/** The urgent widget: the next hearing of an open dispute and the next end of a running contract. */
function renderUrgences() {
  const el = document.getElementById('dash-urgences');
  if (!el) return;
  const aud = nextUpcoming(DB.lit, isOpenLit, 'aud');
  const fin = nextUpcoming(DB.ctr, isRunningCtr, 'fin');
  el.innerHTML = (aud
    ? urgenceCard('aud', aud.i, aud.d, 'Prochaine audience', `${esc(aud.r.ref)} — ${esc(aud.r.obj)}`,
      `${esc(aud.r.adv)} · ${esc(fmtDate(aud.r.aud))}`)
    : urgenceEmpty('Prochaine audience', 'Aucune audience planifiée'))
    + (fin
      ? urgenceCard('fin', fin.i, fin.d, 'Prochaine échéance contrat', esc(fin.r.titre),
        `${esc(fin.r.partie)} · ${esc(fmtDate(fin.r.fin))}`)
      : urgenceEmpty('Prochaine échéance contrat', 'Aucune échéance imminente'));
  el.querySelectorAll('[data-urg]').forEach((card) => card.addEventListener('click', onUrgenceClick));
}

function onUrgenceClick(event) {
  const card = event.currentTarget;
  if (card.dataset.urg === 'aud') openLitFromDash(card.dataset.litI, 120);
  else goPage('contrats');
}

/** A row or card position as an array index, or null when it does not read as a number. */
function dashPosition(text) {
  if (text === undefined || text === null || String(text).trim() === '') return null;
  const n = Number(text);
  return Number.isInteger(n) && n >= 0 ? n : null;
}

/** Switches to the disputes page and, after `delay` ms, opens the dispute's page through every layer. */
function openLitFromDash(positionText, delay) {
  const position = dashPosition(positionText);
  if (position === null) return;
  goPage('litiges');
  setTimeout(() => {
    if (typeof openTimeline === 'function') openTimeline(position);
  }, delay);
}

/** Row clicks of the two dashboard tables, delegated on their bodies; binds each body once. */
function attachDashRowClicks() {
  const ech = document.getElementById('dash-ech');
  if (ech && !ech.dataset.rowsBound) {
    ech.dataset.rowsBound = '1';
    ech.addEventListener('click', (event) => {
      const row = event.target.closest('tr[data-ctr-i]');
      if (row && dashPosition(row.dataset.ctrI) !== null) goPage('contrats');
    });
  }
  const lit = document.getElementById('dash-lit');
  if (lit && !lit.dataset.rowsBound) {
    lit.dataset.rowsBound = '1';
    lit.addEventListener('click', (event) => {
      const row = event.target.closest('tr[data-lit-i]');
      if (row) openLitFromDash(row.dataset.litI, 100);
    });
  }
}

/** The alerts header folds and unfolds the alerts body; the state lives in the page only. */
function attachAlertsToggle() {
  const toggle = document.getElementById('alerts-toggle');
  const content = document.getElementById('alerts-content');
  if (!toggle || !content) return;
  toggle.addEventListener('click', () => {
    const open = content.style.display !== 'block';
    content.style.display = open ? 'block' : 'none';
    const icon = document.getElementById('alerts-icon');
    if (icon) icon.classList.toggle('open', open);
  });
}

attachDashRowClicks();
attachAlertsToggle();
