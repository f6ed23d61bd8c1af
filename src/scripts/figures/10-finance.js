/*
 * Figures: the finance layer of renderDash, the last one installed. It runs every layer below it, then fills
 * the financial synthesis (dash-finance: exposure and fees of the disputes in progress, value of the running
 * contracts) and the first ten pending checklist tasks across all disputes (dash-pending-checks).
 * Shared state: reads DB. Uses num, fmtNum, fmtEuros, roundHalfUp, esc, isRunningCtr; calls showDetailModal
 * when it exists. Wraps renderDash.
 */

// Wider than the open disputes of the tiles and alerts: a settlement or an expertise still costs money.
const FIN_IN_PROGRESS = ['Actif', 'En appel', 'Expertise', 'Transactionnel'];
const PENDING_SHOWN = 10;

function isLitInProgress(l) {
  return FIN_IN_PROGRESS.includes(l.stat);
}

/** The three sums of the synthesis, each with its count, in one pass over each register. */
function financeSums() {
  const sums = { exposure: 0, fees: 0, litCount: 0, billed: 0, ctrValue: 0, ctrCount: 0 };
  DB.lit.forEach((l) => {
    if (num(l.honoraires) > 0) sums.billed++;
    if (!isLitInProgress(l)) return;
    sums.exposure += num(l.risque);
    sums.fees += num(l.honoraires);
    sums.litCount++;
  });
  DB.ctr.forEach((c) => {
    if (!isRunningCtr(c)) return;
    sums.ctrValue += num(c.val);
    sums.ctrCount++;
  });
  return sums;
}

/** A total divided by a count, rounded to the unit (halves upward); 0 when the count is 0. */
function meanRounded(total, count) {
  return count ? roundHalfUp(total / count) : 0;
}

/** Fees as a share of the exposure, one decimal with a decimal point; "0" when the exposure is 0. */
function feesRatioText(fees, exposure) {
  if (!exposure) return '0';
  return (roundHalfUp((fees / exposure) * 1000) / 10).toFixed(1);
}

function finCard(kind, label, value, detail) {
  return `<div class="fin-card ${kind}"><div class="fin-label">${label}</div>`
    + `<div class="fin-val">${fmtEuros(value)}</div><div class="fin-detail">${detail}</div></div>`;
}

function renderFinance() {
  const el = document.getElementById('dash-finance');
  if (!el) return;
  const s = financeSums();
  el.innerHTML = finCard('exposure', 'Exposition totale risque', s.exposure,
    `${s.litCount} litiges ouverts · Risque moyen : ${fmtNum(meanRounded(s.exposure, s.litCount))} €`)
    + finCard('honoraires', 'Honoraires engagés', s.fees,
      `${s.billed} dossiers facturés · Ratio H/R : ${feesRatioText(s.fees, s.exposure)}%`)
    + finCard('valeur', 'Valeur contrats actifs', s.ctrValue,
      `${s.ctrCount} contrats en cours · Valeur moyenne : ${fmtNum(meanRounded(s.ctrValue, s.ctrCount))} €`);
}

function isPendingTask(item) {
  return Boolean(item) && typeof item === 'object' && !item.done;
}

/** The first `limit` pending tasks: disputes in DB order, each with its checklist then its older checks. */
function pendingActions(limit) {
  const found = [];
  for (const l of DB.lit) {
    if (!l || typeof l !== 'object') continue;
    const lists = [[l.checklist, 'task'], [l.checks, 'txt']];
    for (const [list, textField] of lists) {
      if (!Array.isArray(list)) continue;
      for (const item of list) {
        if (!isPendingTask(item)) continue;
        found.push({ lit: l, text: item[textField] ?? '', phase: item.phase ?? '' });
        if (found.length === limit) return found;
      }
    }
  }
  return found;
}

function renderPendingChecks() {
  const el = document.getElementById('dash-pending-checks');
  if (!el) return;
  const actions = pendingActions(PENDING_SHOWN);
  if (!actions.length) {
    el.innerHTML = '<div class="pcheck-none"><span class="fig-ico fi-check" aria-hidden="true"></span>Aucune action en attente</div>';
    return;
  }
  el.innerHTML = actions.map((a) => `<div class="pcheck-item" data-lit-i="${DB.lit.indexOf(a.lit)}">`
    + `<span class="pcheck-ref">${esc(a.lit.ref)}</span><span class="pcheck-task">${esc(a.text)}</span>`
    + (a.phase === '' ? '' : `<span class="pcheck-phase">${esc(a.phase)}</span>`) + '</div>').join('');
  // Each item opens the dispute it was drawn for, found again at click time in case the list has moved.
  el.querySelectorAll('.pcheck-item').forEach((item, i) => {
    item.addEventListener('click', () => openPendingDispute(actions[i].lit));
  });
}

function openPendingDispute(lit) {
  const position = DB.lit.indexOf(lit);
  if (position >= 0 && typeof showDetailModal === 'function') showDetailModal('lit', position);
}

renderDash = (function (previous) {
  return function () {
    previous.apply(this, arguments);
    renderFinance();
    renderPendingChecks();
  };
})(renderDash);
