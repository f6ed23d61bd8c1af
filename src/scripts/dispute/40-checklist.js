/*
 * Dispute file: the procedural checklist of the open dispute (tasks grouped by phase, progress, templates).
 * Shared state: reads the open dispute (currentLit); writes its `checklist` (never the older `checks`).
 * Layer on openTimeline: draws the checklist panel.
 */

const CHK_DEFAULT_PHASE = 'Général';

const CHK_TPLS = {
  'Litige commercial': [
    ['Pre-contentieux', ['Mise en demeure envoyee', 'Reponse adverse recue', 'Tentative de conciliation']],
    ['Instance', ['Assignation redigee', 'Signification huissier', 'Conclusions notifiees', 'Pieces communiquees', 'Bordereau recapitulatif']],
    ['Jugement', ['Audience plaidee', 'Jugement rendu', 'Signification du jugement', 'Delai d appel verifie']],
  ],
  'Procedure d appel': [
    ['Declaration', ['Declaration d appel deposee', 'Constitution avocat', 'Signification adverse']],
    ['Instruction', ['Conclusions appelant notifiees', 'Conclusions intime recues', 'Replique deposee', 'Cloture instruction']],
    ['Arret', ['Audience plaidee', 'Arret rendu', 'Signification arret', 'Execution forcee si besoin']],
  ],
  'Expertise judiciaire': [
    ['Saisine', ['Ordonnance de saisine', 'Consignation versee', 'Convocation parties recue']],
    ['Operations', ['Reunion expertise', 'Dire depose', 'Rapport provisoire recu', 'Observations transmises']],
    ['Rapport', ['Rapport definitif depose', 'Audience sur rapport', 'Jugement au fond']],
  ],
  'Recouvrement': [
    ['Amiable', ['Relance amiable 1', 'Relance amiable 2', 'Mise en demeure formelle']],
    ['Judiciaire', ['Injonction de payer deposee', 'Signification', 'Certificat de non-opposition', 'Saisie enclenchee']],
  ],
  'Prudhommes': [
    ['Saisine', ['Requete deposee', 'Convocation recue', 'Pieces compilees']],
    ['Bureau conciliation', ['Audience conciliation', 'PV de non-conciliation']],
    ['Jugement', ['Conclusions deposees', 'Audience jugement', 'Jugement rendu', 'Execution']],
  ],
};

/** The open dispute's checklist, created when absent; null while no dispute is open. */
function getChecklist() {
  const l = currentLit();
  if (!l) return null;
  if (!Array.isArray(l.checklist)) l.checklist = [];
  return l.checklist;
}

/** Phases in the order each is first met; each holds its tasks with their positions in the checklist. */
function groupByPhase(rows) {
  const phases = new Map();
  for (const row of rows) {
    const name = row.task.phase || CHK_DEFAULT_PHASE;
    if (!phases.has(name)) phases.set(name, []);
    phases.get(name).push(row);
  }
  return phases;
}

function plural(word, count) {
  return count > 1 ? word + 's' : word;
}

function checklistSummary(done, total) {
  if (!total) return 'Aucune tâche — ajoutez-en ou choisissez un modèle.';
  return `${done} / ${total} ${plural('tâche', total)} ${plural('complétée', done)}`;
}

function renderPhaseSelect(phaseNames) {
  const select = document.getElementById('chk-add-phase');
  const chosen = select.value;
  select.innerHTML = '<option value="">— Phase —</option>'
    + phaseNames.map((p) => `<option value="${esc(p)}">${esc(p)}</option>`).join('');
  if (chosen && phaseNames.includes(chosen)) select.value = chosen;
}

function checkRow({ task, pos }) {
  const done = task.done === true;
  return `<div class="check-item${done ? ' done' : ''}">`
    + `<input type="checkbox" data-chk-i="${pos}"${done ? ' checked' : ''}>`
    + `<span class="check-item-txt">${esc(task.task)}</span>`
    + `<button class="check-item-del" type="button" title="Supprimer" data-chk-del="${pos}">`
    + '<svg class="tl-ico" viewBox="0 0 24 24" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg></button></div>';
}

function renderChecklist() {
  const rows = storedRecords(getChecklist()).map(({ record, pos }) => ({ task: record, pos }));
  const phases = groupByPhase(rows);
  const total = rows.length;
  const done = rows.filter((r) => r.task.done === true).length;
  const pct = total ? Math.round((done / total) * 100) : 0;
  document.getElementById('chk-bar').style.width = pct + '%';
  document.getElementById('chk-pct').textContent = pct + '%';
  document.getElementById('chk-sub').textContent = checklistSummary(done, total);
  renderPhaseSelect([...phases.keys()]);
  const box = document.getElementById('chk-phases');
  box.innerHTML = '';
  if (!total) return;
  box.innerHTML = [...phases].map(([name, rows]) => {
    const doneInPhase = rows.filter((r) => r.task.done === true).length;
    return `<div class="chk-phase"><div class="chk-phase-head">${esc(name)}  ${doneInPhase}/${rows.length}</div>`
      + rows.map(checkRow).join('') + '</div>';
  }).join('');
}

function setTaskDone(pos, done) {
  const tasks = getChecklist();
  if (!tasks || !tasks[pos]) return;
  tasks[pos].done = done;
  saveLitChange();
  // Drawn in both cases: after a refused save the panel shows what is stored again.
  renderChecklist();
}

function deleteTask(pos) {
  const tasks = getChecklist();
  if (!tasks || !tasks[pos]) return;
  tasks.splice(pos, 1);
  saveLitChange();
  renderChecklist();
}

function toggleAddTaskForm() {
  const form = document.getElementById('chk-add-form');
  form.hidden = !form.hidden;
  if (!form.hidden) document.getElementById('chk-add-inp').focus();
}

function addTask() {
  const input = document.getElementById('chk-add-inp');
  const text = input.value.trim();
  if (!text) return;
  const tasks = getChecklist();
  if (!tasks) return;
  const phase = document.getElementById('chk-add-phase').value || CHK_DEFAULT_PHASE;
  tasks.push({ task: text, phase, done: false });
  // The text stays in the field when the store refuses the save, so that it can be added again.
  if (saveLitChange()) input.value = '';
  renderChecklist();
}

function clearChecklist() {
  const l = currentLit();
  if (!l) return;
  if (!confirm('Vider toute la checklist de ce litige ?')) return;
  l.checklist = [];
  saveLitChange();
  renderChecklist();
}

function openChecklistTemplates() {
  document.getElementById('chk-tpl-list').innerHTML = Object.entries(CHK_TPLS).map(([name, phases]) => {
    const taskCount = phases.reduce((n, [, list]) => n + list.length, 0);
    return `<div class="tpl-card" data-chk-tpl="${esc(name)}"><h4>${esc(name)}</h4>`
      + `<p>${phases.length} phases · ${taskCount} tâches</p></div>`;
  }).join('');
  openM('chk-tpl-modal');
}

function applyChecklistTemplate(name) {
  if (!Object.prototype.hasOwnProperty.call(CHK_TPLS, name)) return;
  if (!currentLit()) return;
  if (!confirm('Appliquer ce modele ? Les taches existantes sont conservees.')) return;
  const tasks = getChecklist();
  for (const [phase, list] of CHK_TPLS[name]) {
    for (const task of list) tasks.push({ task, phase, done: false });
  }
  if (!saveLitChange()) return;
  renderChecklist();
  closeM('chk-tpl-modal');
  toast('Modèle appliqué : ' + name);
}

openTimeline = (function (previous) {
  return function (index) {
    previous.apply(this, arguments);
    if (!openedLit(index)) return;
    renderChecklist();
  };
})(openTimeline);

document.getElementById('chk-phases').addEventListener('change', (e) => {
  const box = e.target.closest('input[data-chk-i]');
  if (box) setTaskDone(Number(box.dataset.chkI), box.checked);
});
document.getElementById('chk-phases').addEventListener('click', (e) => {
  const del = e.target.closest('[data-chk-del]');
  if (del) deleteTask(Number(del.dataset.chkDel));
});
document.getElementById('btn-check-add').addEventListener('click', () => toggleAddTaskForm());
document.getElementById('btn-chk-add-confirm').addEventListener('click', () => addTask());
document.getElementById('chk-add-inp').addEventListener('keydown', (e) => {
  if (e.key === 'Enter') addTask();
});
document.getElementById('btn-check-clear').addEventListener('click', () => clearChecklist());
document.getElementById('btn-check-tpl').addEventListener('click', () => openChecklistTemplates());
document.getElementById('btn-chk-tpl-close').addEventListener('click', () => closeM('chk-tpl-modal'));
document.getElementById('chk-tpl-list').addEventListener('click', (e) => {
  const card = e.target.closest('[data-chk-tpl]');
  if (card) applyChecklistTemplate(card.dataset.chkTpl);
});
