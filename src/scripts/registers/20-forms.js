/*
 * Record registers: the engine of the four record forms (m-soc, m-ctr, m-lit, m-cons): opening for a new record
 * or an edit, references from the counters, saving with the required field, and the keeping of every member
 * that a form does not show.
 * Shared state: editIdx; reads and changes DB and CNT; the tag buffers of 10-tags.js. Wrapped names: none.
 * Each form is described by a table in 21-form-defs.js.
 */

/** Position in its array of the record whose form is open for an edit; −1 while a form is open for a new record. */
let editIdx = -1;

/** The value that each field showed when its form was opened, by field id (see keepsStoredValue). */
const shownAtOpen = new Map();

/** A record position: a whole number (or its digits) naming an element of the array, else −1. */
function toPosition(value, array) {
  let n = -1;
  if (typeof value === 'number') n = value;
  else if (typeof value === 'string' && /^\d+$/.test(value)) n = Number(value);
  return Number.isInteger(n) && n >= 0 && Array.isArray(array) && n < array.length ? n : -1;
}

/** The reference of a new record: the prefix and the counter, padded with leading zeros to `width` digits. */
function formatRef(prefix, number, width) {
  return prefix + String(number).padStart(width, '0');
}

/** Reads the counter of a kind; a counter that is not a number starts again from 1. */
function counterValue(code) {
  const n = Number(CNT[code]);
  return Number.isFinite(n) ? n : 1;
}

/**
 * Saves through the store. The store may refuse the write (its size limit): persist then returns false, and may
 * already have put DB and CNT back from storage (new objects). Callers undo what memory still holds of their
 * change and stop, so that memory and store agree and no reference number is spent.
 */
function persistSucceeded() {
  return persist() !== false;
}

/** Removes the extra options that an earlier edit added for a stored value outside a choice's options. */
function dropExtraOptions(select) {
  select.querySelectorAll('option[data-extra]').forEach((opt) => opt.remove());
}

/**
 * Shows a stored value in a choice. A value that is none of its options is shown as an extra option, so that
 * saving without picking another keeps it; a missing value leaves nothing chosen.
 */
function showChoice(select, value) {
  dropExtraOptions(select);
  const text = value === undefined || value === null ? '' : String(value);
  const match = [...select.options].find((opt) => opt.value === text);
  if (match) {
    select.value = text;
  } else if (text === '') {
    select.selectedIndex = -1;
  } else {
    const extra = document.createElement('option');
    extra.value = text;
    extra.textContent = text;
    extra.dataset.extra = '1';
    select.appendChild(extra);
    select.value = text;
  }
}

/** Shows a record member in a field and notes what the field ended up showing. */
function showField(el, value) {
  if (el.tagName === 'SELECT') showChoice(el, value);
  else el.value = value === undefined || value === null ? '' : String(value);
  shownAtOpen.set(el.id, el.value);
}

/**
 * A number or date field cannot show every stored text (an imported "15 000 €" or "15/03/2024" shows as empty).
 * When the user has left such a field as it was shown, the stored value is kept instead of being erased.
 */
function keepsStoredValue(el, stored) {
  const storedText = stored === undefined || stored === null ? '' : String(stored);
  return el.value === shownAtOpen.get(el.id) && el.value !== storedText && storedText !== '';
}

function setFormHeading(form, editing) {
  const heading = document.getElementById(form.headingId);
  if (!heading) return;
  const icon = editing ? 'pencil' : form.newIcon;
  heading.innerHTML = (icon ? '<i class="ri ri-' + icon + '"></i>' : '') + esc(editing ? form.editTitle : form.newTitle);
}

function clearTagInput(form) {
  const input = document.getElementById(form.tagInput);
  if (input) input.value = '';
}

/** Opens a form for a new record: empty fields, the defaults, kept choices untouched, no tags. */
function openNewRecordForm(form) {
  editIdx = -1;
  setFormHeading(form, false);
  if (form.beforeOpen) form.beforeOpen();
  for (const field of form.fields) {
    const el = document.getElementById(field.id);
    if (!el) continue;
    if (el.tagName === 'SELECT') dropExtraOptions(el);
    if (field.kept) {
      if (el.selectedIndex < 0) el.selectedIndex = 0;
    } else if (el.tagName === 'SELECT') {
      el.value = field.def || '';
      if (el.selectedIndex < 0) el.selectedIndex = 0;
    } else {
      el.value = field.def || '';
    }
  }
  shownAtOpen.clear();
  clearTagInput(form);
  setTags(form.code, form.tagWrap, form.tagInput, []);
  openM(form.modalId);
}

/** Opens a form filled from the record at position i of its array; an invalid position does nothing. */
function openEditRecordForm(form, i) {
  const list = DB[form.arr];
  const position = toPosition(i, list);
  if (position < 0) return;
  const record = list[position];
  editIdx = position;
  setFormHeading(form, true);
  if (form.beforeOpen) form.beforeOpen();
  shownAtOpen.clear();
  for (const field of form.fields) {
    const el = document.getElementById(field.id);
    if (el) showField(el, record[field.member]);
  }
  clearTagInput(form);
  setTags(form.code, form.tagWrap, form.tagInput, record.tags);
  openM(form.modalId);
}

/** The value of one field for saving: the required one trimmed, an empty one replaced where the form says so. */
function fieldValueForSave(field, el) {
  let value = el.value;
  if (field.required) value = value.trim();
  if (value === '' && field.emptyAs !== undefined) value = field.emptyAs;
  return value;
}

/** The members that the form shows, read from its fields, in the record's member order. */
function readFormMembers(form, stored) {
  const values = {};
  for (const member of form.members) {
    if (member === 'tags') {
      values.tags = tags[form.code].slice();
      continue;
    }
    const field = form.fields.find((f) => f.member === member);
    const el = field && document.getElementById(field.id);
    if (!el) continue;
    values[member] = stored && keepsStoredValue(el, stored[member]) ? stored[member] : fieldValueForSave(field, el);
  }
  return values;
}

function appendNewRecord(form) {
  const number = counterValue(form.counter);
  if (!counterCanGive(number, 1)) {
    alert("Création impossible : " + counterLimitText(form.refPrefix) + ". Rien n'a été enregistré.");
    return false;
  }
  const previousCounter = CNT[form.counter];
  const record = { ref: formatRef(form.refPrefix, number, form.refWidth) };
  Object.assign(record, readFormMembers(form, null));
  if (form.newMembers) Object.assign(record, form.newMembers());
  CNT[form.counter] = number + 1;
  const list = DB[form.arr];
  list.push(record);
  if (persistSucceeded()) return true;
  if (DB[form.arr] === list) list.splice(list.lastIndexOf(record), 1);
  else form.redraw(); // put back from storage, maybe in another order than the rows show
  CNT[form.counter] = previousCounter;
  return false;
}

/**
 * The position of a record in an array put back from storage, found by its stored text; −1 when the store no
 * longer holds it as it was.
 */
function relocateRecord(list, recordText, near) {
  if (list[near] && JSON.stringify(list[near]) === recordText) return near;
  return list.findIndex((candidate) => JSON.stringify(candidate) === recordText);
}

/** Changes the shown members of the record in place; every other member stays as it is. */
function updateRecord(form, record) {
  const values = readFormMembers(form, record);
  const list = DB[form.arr];
  const recordText = JSON.stringify(record);
  const before = {};
  for (const member of Object.keys(values)) {
    before[member] = { present: Object.prototype.hasOwnProperty.call(record, member), value: record[member] };
  }
  Object.assign(record, values);
  if (persistSucceeded()) return true;
  if (DB[form.arr] === list) {
    for (const [member, old] of Object.entries(before)) {
      if (old.present) record[member] = old.value;
      else delete record[member];
    }
  } else {
    // The store put the arrays back from storage, possibly in another order than the one shown (a column sort
    // is stored only with the next save): the list is redrawn (sorted again) and the form goes on editing the
    // same record at its new position.
    form.redraw();
    editIdx = relocateRecord(DB[form.arr], recordText, editIdx);
    if (editIdx < 0) closeM(form.modalId);
  }
  return false;
}

/** "Enregistrer": checks the required field, saves, closes, redraws the list and confirms. */
function saveRecordForm(form) {
  const requiredField = form.fields.find((f) => f.required);
  const requiredEl = document.getElementById(requiredField.id);
  if (!requiredEl || requiredEl.value.trim() === '') {
    alert(form.requiredMessage);
    return;
  }
  const editing = editIdx >= 0;
  const record = editing ? DB[form.arr][editIdx] : null;
  if (editing && !record) {
    closeM(form.modalId);
    return;
  }
  const saved = editing ? updateRecord(form, record) : appendNewRecord(form);
  if (!saved) return;
  closeM(form.modalId);
  form.redraw();
  toast(editing ? form.toastEdit : form.toastNew, 'ok');
}

/** Refills the dispute form's contract choice from DB.ctr, with nothing chosen. */
function fillCtrSel() {
  const select = document.getElementById('l-ctr-sel');
  if (!select) return;
  let html = '<option value="">– Aucun –</option>';
  for (const c of DB.ctr) {
    html += '<option value="' + esc(c.ref) + '">' + esc(c.ref) + ' – ' + esc(c.titre) + '</option>';
  }
  select.innerHTML = html;
  select.value = '';
}
