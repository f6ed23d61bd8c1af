/*
 * Record registers: the four record forms described field by field, their edit operations and their wiring.
 * Shared state: none of its own (see 20-forms.js). Wrapped names: none.
 * Defines editSoc, editCtr, editLit, editCons (base functions; later layers may rebind them) and puts
 * _editSoc, _editCtr, _editLit on the window for markup that other views build.
 *
 * A form table: `members` is the member order of a new record after `ref`; `fields` maps each shown member to
 * its field (`required`, `def` the default of a new record, `kept` a choice that keeps its last value,
 * `emptyAs` the value saved for an empty field).
 */

const SOC_FORM = {
  arr: 'soc', code: 's', counter: 's', refPrefix: 'SOC-', refWidth: 0,
  modalId: 'm-soc', headingId: 'm-soc-t', newIcon: 'building',
  newTitle: 'Nouvelle Societe', editTitle: 'Modifier Societe',
  tagWrap: 's-tw', tagInput: 's-ti',
  requiredMessage: 'Nom requis', toastNew: 'Societe creee', toastEdit: 'Societe mise a jour',
  members: ['nom', 'forme', 'siren', 'pays', 'adresse', 'capital', 'stat', 'tags'],
  fields: [
    { id: 's-nom', member: 'nom', required: true },
    { id: 's-forme', member: 'forme', kept: true },
    { id: 's-siren', member: 'siren' },
    { id: 's-pays', member: 'pays', def: 'France', emptyAs: 'France' },
    { id: 's-adresse', member: 'adresse' },
    { id: 's-capital', member: 'capital' },
    { id: 's-statut', member: 'stat', def: 'Active' },
  ],
  redraw: () => renderSoc(),
};

const CTR_FORM = {
  arr: 'ctr', code: 'c', counter: 'c', refPrefix: 'CTR-', refWidth: 4,
  modalId: 'm-ctr', headingId: 'm-ctr-t', newIcon: '',
  newTitle: 'Nouveau Contrat', editTitle: 'Modifier Contrat',
  tagWrap: 'c-tw', tagInput: 'c-ti',
  requiredMessage: 'Titre requis', toastNew: 'Contrat cree', toastEdit: 'Contrat mis a jour',
  members: ['titre', 'type', 'partie', 'soc', 'debut', 'fin', 'val', 'stat', 'notes', 'tags'],
  fields: [
    { id: 'c-titre', member: 'titre', required: true },
    { id: 'c-type', member: 'type', kept: true },
    { id: 'c-partie', member: 'partie' },
    { id: 'c-soc', member: 'soc' },
    { id: 'c-debut', member: 'debut' },
    { id: 'c-fin', member: 'fin' },
    { id: 'c-val', member: 'val' },
    { id: 'c-statut', member: 'stat', def: 'En cours' },
    { id: 'c-notes', member: 'notes' },
  ],
  redraw: () => renderCtr(),
};

const LIT_FORM = {
  arr: 'lit', code: 'l', counter: 'l', refPrefix: 'LIT-', refWidth: 4,
  modalId: 'm-lit', headingId: 'm-lit-t', newIcon: 'warn',
  newTitle: 'Nouveau Litige', editTitle: 'Modifier Litige',
  tagWrap: 'l-tw', tagInput: 'l-ti',
  requiredMessage: 'Objet requis', toastNew: 'Litige cree', toastEdit: 'Litige mis a jour',
  members: ['obj', 'adv', 'jur', 'rg', 'risque', 'honoraires', 'niv', 'date', 'date_dec', 'type_presc', 'stat', 'ctr',
    'avocat', 'avocat_contact', 'notes', 'tags'],
  fields: [
    { id: 'l-obj', member: 'obj', required: true },
    { id: 'l-adv', member: 'adv' },
    { id: 'l-jur', member: 'jur' },
    { id: 'l-rg', member: 'rg' },
    { id: 'l-risque', member: 'risque' },
    { id: 'l-honoraires', member: 'honoraires' },
    { id: 'l-niv', member: 'niv', kept: true },
    { id: 'l-date', member: 'date' },
    { id: 'l-date-dec', member: 'date_dec' },
    { id: 'l-type-presc', member: 'type_presc', def: '' },
    { id: 'l-stat', member: 'stat', def: 'Actif' },
    { id: 'l-ctr-sel', member: 'ctr', def: '' },
    { id: 'l-avocat', member: 'avocat' },
    { id: 'l-avocat-contact', member: 'avocat_contact' },
    { id: 'l-notes', member: 'notes' },
  ],
  beforeOpen: () => fillCtrSel(),
  newMembers: () => ({ events: [] }),
  redraw: () => renderLit(),
};

const CONS_FORM = {
  arr: 'cons', code: 'k', counter: 'k', refPrefix: 'CONS-', refWidth: 4,
  modalId: 'm-cons', headingId: 'm-cons-t', newIcon: 'bubble',
  newTitle: 'Nouvelle Consultation', editTitle: 'Modifier Consultation',
  tagWrap: 'k-tw', tagInput: 'k-ti',
  requiredMessage: 'Objet requis', toastNew: 'Consultation creee', toastEdit: 'Consultation mise a jour',
  members: ['obj', 'dem', 'pri', 'date', 'desc', 'stat', 'tags'],
  fields: [
    { id: 'k-obj', member: 'obj', required: true },
    { id: 'k-dem', member: 'dem' },
    { id: 'k-pri', member: 'pri', kept: true },
    { id: 'k-date', member: 'date' },
    { id: 'k-desc', member: 'desc' },
    { id: 'k-stat', member: 'stat', def: 'En attente' },
  ],
  redraw: () => renderCons(),
};

function editSoc(i) { openEditRecordForm(SOC_FORM, i); }
function editCtr(i) { openEditRecordForm(CTR_FORM, i); }
function editLit(i) { openEditRecordForm(LIT_FORM, i); }
function editCons(i) { openEditRecordForm(CONS_FORM, i); }

// The detail window's markup reaches the edit forms through these names; they go through the closure names so
// that later layers are reached, and they take record positions only.
window._editSoc = (i) => editSoc(i);
window._editCtr = (i) => editCtr(i);
window._editLit = (i) => editLit(i);

for (const [form, newButton, saveButton] of [
  [SOC_FORM, 'btn-new-soc', 'btn-soc-save'],
  [CTR_FORM, 'btn-new-ctr', 'btn-ctr-save'],
  [LIT_FORM, 'btn-new-lit', 'btn-lit-save'],
  [CONS_FORM, 'btn-new-cons', 'btn-cons-save'],
]) {
  const open = document.getElementById(newButton);
  const save = document.getElementById(saveButton);
  if (open) open.addEventListener('click', () => openNewRecordForm(form));
  if (save) save.addEventListener('click', () => saveRecordForm(form));
  wireTagInput(form.code, form.tagWrap, form.tagInput);
}
