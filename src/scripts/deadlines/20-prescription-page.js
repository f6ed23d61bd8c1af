/*
 * Deadlines: the page "Calcul de prescription" (page-prescription) — every dispute not closed, as cards or as a
 * table, with a search, a type filter and an urgency filter; a click opens the dispute's prescription view.
 * Shared state: prescShown (the disputes of the last drawing, in order, which cards and rows point into).
 * Reads DB.lit. Uses calcPresc, recordSearchText, fieldText, placeWindowedCards and placeWindowedRows (registers),
 * showDetailModal (guarded), esc, fmtDate.
 * Defines renderPrescription (the page's renderer).
 */

/** The disputes drawn last, in the order of their cards and rows; a click finds its dispute here. */
let prescShown = [];

const PRESC_CLOSED_STATUSES = ['Cloture - gagne', 'Cloture - perdu'];

/** A small line icon of the deadline pages (clock, warn, stop, star, trend, bars). */
function deadlineIcon(name) {
  return `<i class="dl-ico dl-${name}" aria-hidden="true"></i>`;
}

/** Day/month/year of a Date at midnight UTC, or "–" without one. */
function prescFmtDay(date) {
  return date ? fmtDate(prescDayIso(date)) : '–';
}

/** The colour class of a result: expired, urgent, else in time. */
function prescTone(p) {
  if (p.expired) return 'presc-exp';
  if (p.urgent) return 'presc-urg';
  return 'presc-ok';
}

function passesUrgency(p, urgency) {
  if (urgency === 'expired') return p.expired === true;
  if (urgency === 'urgent') return p.urgent === true && !p.expired;
  if (urgency === 'ok') return !p.expired && !p.urgent;
  return true;
}

/** The disputes not closed that the search and both filters let through, each with its computation. */
function prescFiltered(search, type, urgency) {
  const kept = [];
  for (const l of DB.lit) {
    if (PRESC_CLOSED_STATUSES.includes(l.stat)) continue;
    const p = calcPresc(l);
    if (type && p.type !== type) continue;
    if (!passesUrgency(p, urgency)) continue;
    if (search && !recordSearchText(l).includes(search)) continue;
    kept.push({ l, p });
  }
  return kept;
}

function prescPctText(p) {
  return roundHalfUp(p.pct * 100) + '%';
}

function prescCard(l, p, k) {
  const head = esc(l.ref) + ' — ' + esc(String(l.obj || '').slice(0, 40));
  let html = `<div class="presc-card ${prescTone(p)}" data-presc-i="${k}">`
    + `<div class="presc-card-h">${head}</div>`
    + '<div class="presc-meta">'
    + `<span>Type : <strong>${esc(p.type)}</strong> — ${esc(p.rule.l)}</span>`;
  if (!p.dateRef) {
    return html + `<span class="presc-missing">${deadlineIcon('warn')}Date manquante</span></div></div>`;
  }
  html += `<span>${esc(p.dateRefLabel)} : ${esc(prescFmtDay(p.dateRef))} ${deadlineIcon('clock')}${esc(prescFmtDay(p.presc))}</span>`
    + '</div>'
    + '<div class="presc-rem">'
    + (p.expired
      ? `<span class="presc-rem-val">${deadlineIcon('stop')}PRESCRIT</span>`
      : `<span class="presc-rem-val">${p.rem} jours restants</span>`)
    + `<span class="presc-pct">${prescPctText(p)}</span>`
    + '</div>'
    + `<div class="presc-pbar"><div class="presc-pfill" style="width:${p.pct * 100}%"></div></div>`;
  return html + '</div>';
}

function prescRow(l, p, k) {
  const star = hasForcedPrescType(l) ? ' ' + deadlineIcon('star') : '';
  let refDate = '–';
  if (p.dateRef) refDate = (l.date_dec ? 'Déc: ' : '') + prescFmtDay(p.dateRef);
  let remaining = '–';
  if (p.dateRef) remaining = p.expired ? 'PRESCRIT' : p.rem + ' j';
  const fill = p.dateRef ? p.pct * 100 : 0;
  return `<tr class="presc-row ${prescTone(p)}" data-presc-i="${k}">`
    + `<td><span class="tag presc-ref">${esc(l.ref)}</span></td>`
    + `<td>${esc(String(l.obj || '').slice(0, 35))}</td>`
    + `<td>${esc(p.type)}${star}</td>`
    + `<td>${esc(refDate)}</td>`
    + `<td>${esc(p.dateRef ? prescFmtDay(p.presc) : '–')}</td>`
    + `<td class="presc-rem-val">${esc(remaining)}</td>`
    + `<td><div class="presc-tbar"><div class="presc-tfill" style="width:${fill}%"></div></div></td>`
    + '</tr>';
}

function renderPrescription() {
  const search = fieldText('presc-search').toLowerCase();
  const type = fieldText('presc-filter-type');
  const urgency = fieldText('presc-filter-urgency');
  const kept = prescFiltered(search, type, urgency);
  prescShown = kept.map((entry) => entry.l);

  // Both views are drawn windowed (placeWindowedCards/Rows of the registers): only what is near the viewport.
  const items = kept.map(({ l, p }, k) => ({ l, p, k }));
  const grid = document.getElementById('presc-grid');
  const body = document.getElementById('presc-tbody');
  if (grid) placeWindowedCards(grid, items, ({ l, p, k }) => prescCard(l, p, k), '<div class="presc-empty">Aucun litige trouvé.</div>');
  if (body) placeWindowedRows(body, items, ({ l, p, k }) => prescRow(l, p, k), 7, '');
}

/** Opens the prescription view of the dispute a card or row was drawn for, found by identity in DB.lit. */
function openPrescDetail(k) {
  const record = prescShown[k];
  const position = record ? DB.lit.indexOf(record) : -1;
  if (position < 0) return;
  if (typeof showDetailModal === 'function') showDetailModal('presc', position);
}

function showPrescView(table) {
  const grid = document.getElementById('presc-grid');
  const wrap = document.getElementById('presc-tbl-wrap');
  document.getElementById('presc-v-tbl')?.classList.toggle('active', table);
  document.getElementById('presc-v-crd')?.classList.toggle('active', !table);
  if (grid) grid.style.display = table ? 'none' : '';
  if (wrap) wrap.style.display = table ? '' : 'none';
  if (table) renderPrescription();
}

function attachPrescriptionPage() {
  document.getElementById('presc-search')?.addEventListener('input', () => renderPrescription());
  for (const id of ['presc-filter-type', 'presc-filter-urgency']) {
    document.getElementById(id)?.addEventListener('change', () => renderPrescription());
  }
  document.getElementById('presc-v-tbl')?.addEventListener('click', () => showPrescView(true));
  document.getElementById('presc-v-crd')?.addEventListener('click', () => showPrescView(false));
  for (const [id, selector] of [['presc-grid', '.presc-card'], ['presc-tbody', 'tr[data-presc-i]']]) {
    document.getElementById(id)?.addEventListener('click', (e) => {
      const item = e.target.closest(selector);
      if (item) openPrescDetail(Number(item.dataset.prescI));
    });
  }
}

attachPrescriptionPage();
