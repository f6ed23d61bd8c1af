// The four record forms: required fields, references and counters, trimming, tags, kept choices, edits that
// keep every member the form does not show, stored status values, and a save that the store refuses.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { DATA_KEY, makeDb, openRegisters, showPage, stored } from './registers-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const FORMS = {
  soc: { page: 'societes', open: '#btn-new-soc', save: '#btn-soc-save', cancel: '#btn-soc-cancel', modal: '#m-soc', required: '#s-nom', message: 'Nom requis', created: 'Societe creee' },
  ctr: { page: 'contrats', open: '#btn-new-ctr', save: '#btn-ctr-save', cancel: '#btn-ctr-cancel', modal: '#m-ctr', required: '#c-titre', message: 'Titre requis', created: 'Contrat cree' },
  lit: { page: 'litiges', open: '#btn-new-lit', save: '#btn-lit-save', cancel: '#btn-lit-cancel', modal: '#m-lit', required: '#l-obj', message: 'Objet requis', created: 'Litige cree' },
  cons: { page: 'consultations', open: '#btn-new-cons', save: '#btn-cons-save', cancel: '#btn-cons-cancel', modal: '#m-cons', required: '#k-obj', message: 'Objet requis', created: 'Consultation creee' },
};

const isOpen = (page, modal) => page.$eval(modal, (el) => el.classList.contains('open'));

async function createRecord(page, kind, requiredText) {
  const form = FORMS[kind];
  await showPage(page, form.page);
  await page.click(form.open);
  await page.fill(form.required, requiredText);
  await page.click(form.save);
}

test('a blank required field gives the modal message, keeps the form open and spends no number', async () => {
  const page = await openRegisters(browser, makeDb(), { cnt: { s: 5, c: 6, l: 7, k: 8 } });
  for (const [kind, form] of Object.entries(FORMS)) {
    await createRecord(page, kind, '   ');
    assert.equal(page.dialogs.at(-1).type, 'alert', kind);
    assert.equal(page.dialogs.at(-1).message, form.message, kind);
    assert.equal(await isOpen(page, form.modal), true, kind);
    await page.click(form.cancel);
  }
  // Nothing was saved: the counters were never written back.
  const { cnt } = await stored(page);
  assert.deepEqual(cnt, { s: 5, c: 6, l: 7, k: 8 });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('references come from the counters, padded to four digits and never cut; each counter goes up by one', async () => {
  const cases = [
    { cnt: { s: 12, c: 12, l: 7, k: 3 }, refs: { soc: 'SOC-12', ctr: 'CTR-0012', lit: 'LIT-0007', cons: 'CONS-0003' }, next: { s: 13, c: 13, l: 8, k: 4 } },
    { cnt: { s: 1, c: 10000, l: 99999, k: 123456 }, refs: { soc: 'SOC-1', ctr: 'CTR-10000', lit: 'LIT-99999', cons: 'CONS-123456' }, next: { s: 2, c: 10001, l: 100000, k: 123457 } },
  ];
  for (const { cnt, refs, next } of cases) {
    const page = await openRegisters(browser, makeDb(), { cnt });
    for (const kind of Object.keys(FORMS)) {
      await createRecord(page, kind, `Nouveau ${kind}`);
      assert.equal(await isOpen(page, FORMS[kind].modal), false, kind);
    }
    const { db, cnt: after } = await stored(page);
    for (const [kind, ref] of Object.entries(refs)) assert.equal(db[kind].at(-1).ref, ref, kind);
    assert.deepEqual(after, next);
    assert.deepEqual(db.lit.at(-1).events, []);
    await page.context().close();
  }
});

test('a counter whose next value would not be exact refuses the creation with its reason, and nothing is saved', async () => {
  const LAST = Number.MAX_SAFE_INTEGER; // 9007199254740991
  const page = await openRegisters(browser, makeDb(), { cnt: { s: LAST - 1, c: LAST - 1, l: LAST - 1, k: LAST - 1 } });
  const prefixes = { soc: 'SOC-', ctr: 'CTR-', lit: 'LIT-', cons: 'CONS-' };
  for (const [kind, form] of Object.entries(FORMS)) {
    await createRecord(page, kind, 'Dernier numéro exact');
    assert.equal(await isOpen(page, form.modal), false, kind);
    const alerts = page.dialogs.length;
    await createRecord(page, kind, 'Un de trop');
    assert.equal(page.dialogs.length, alerts + 1, kind);
    assert.deepEqual({ ...page.dialogs.at(-1) }, {
      type: 'alert',
      message: `Création impossible : la numérotation ${prefixes[kind]} dépasserait le plus grand numéro exact (9007199254740991). Rien n'a été enregistré.`,
    }, kind);
    assert.equal(await isOpen(page, form.modal), true, kind);
    await page.click(form.cancel);
  }
  const { db, cnt } = await stored(page);
  for (const [kind, prefix] of Object.entries(prefixes)) {
    assert.deepEqual(db[kind].map((r) => r.ref), [prefix + (LAST - 1)], kind);
  }
  assert.deepEqual(cnt, { s: LAST, c: LAST, l: LAST, k: LAST });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a cancelled form spends no number and the toasts of creation and update are exact', async () => {
  const page = await openRegisters(browser, makeDb(), { cnt: { s: 1, c: 4, l: 1, k: 1 } });
  await showPage(page, 'contrats');
  await page.click('#btn-new-ctr');
  await page.fill('#c-titre', 'Abandonné');
  await page.click('#btn-ctr-cancel');
  await page.click('#btn-new-ctr');
  await page.fill('#c-titre', 'Gardé');
  await page.click('#btn-ctr-save');
  assert.equal(await page.textContent('#toast'), 'Contrat cree');
  let { db, cnt } = await stored(page);
  assert.deepEqual(db.ctr.map((c) => [c.ref, c.titre]), [['CTR-0004', 'Gardé']]);
  assert.equal(cnt.c, 5);

  await page.click('#list-ctr [data-act="edit-ctr"]');
  assert.equal(await page.textContent('#m-ctr-t'), 'Modifier Contrat');
  await page.fill('#c-titre', 'Gardé et revu');
  await page.click('#btn-ctr-save');
  assert.equal(await page.textContent('#toast'), 'Contrat mis a jour');
  ({ db, cnt } = await stored(page));
  assert.deepEqual(db.ctr.map((c) => [c.ref, c.titre]), [['CTR-0004', 'Gardé et revu']]);
  assert.equal(cnt.c, 5);
  await page.context().close();
});

test('a new record is built from the form: required text trimmed, other texts as typed, empty country as France', async () => {
  const page = await openRegisters(browser, makeDb());
  await showPage(page, 'societes');
  await page.click('#btn-new-soc');
  assert.equal(await page.inputValue('#s-pays'), 'France');
  await page.fill('#s-nom', '  ALPHA Industries  ');
  await page.fill('#s-siren', ' 123 456 789 ');
  await page.fill('#s-pays', '');
  await page.fill('#s-capital', '15000');
  await page.selectOption('#s-statut', 'En liquidation');
  await page.click('#btn-soc-save');
  const { db } = await stored(page);
  assert.deepEqual(db.soc, [{
    ref: 'SOC-1', nom: 'ALPHA Industries', forme: 'SAS', siren: ' 123 456 789 ', pays: 'France', adresse: '',
    capital: '15000', stat: 'En liquidation', tags: [],
  }]);
  await page.context().close();
});

test('tag inputs: Enter and comma confirm, duplicates and blanks are dropped, commas removed, × removes', async () => {
  const page = await openRegisters(browser, makeDb());
  await showPage(page, 'litiges');
  await page.click('#btn-new-lit');
  await page.fill('#l-obj', 'Tags');
  const steps = [
    ['urgent', 'Enter'], ['urgent', 'Enter'], ['  RGPD  ', ','], ['a,b', 'Enter'], ['   ', 'Enter'], ['export', 'Enter'],
  ];
  for (const [text, key] of steps) {
    await page.fill('#l-ti', text);
    await page.press('#l-ti', key);
    assert.equal(await page.inputValue('#l-ti'), '', `${text} ${key}`);
  }
  const chips = () => page.$$eval('#l-tw .tag', (els) => els.map((e) => e.firstChild.textContent.trim()));
  assert.deepEqual(await chips(), ['urgent', 'RGPD', 'ab', 'export']);
  await page.click('#l-tw .tag:nth-of-type(3) .tag-x');
  assert.deepEqual(await chips(), ['urgent', 'RGPD', 'export']);
  await page.fill('#l-ti', 'laissé dans le champ');
  await page.click('#btn-lit-save');
  const { db } = await stored(page);
  assert.deepEqual(db.lit[0].tags, ['urgent', 'RGPD', 'export']);

  // A new form starts with no tags and an empty field.
  await page.click('#btn-new-lit');
  assert.deepEqual(await chips(), []);
  assert.equal(await page.inputValue('#l-ti'), '');
  await page.context().close();
});

test('choices: level, form, type and priority keep their last choice; statuses and prescription type reset', async () => {
  const page = await openRegisters(browser, makeDb());
  const cases = [
    { kind: 'lit', set: { '#l-niv': 'Critique', '#l-stat': 'En appel', '#l-type-presc': 'Social' }, expect: { '#l-niv': 'Critique', '#l-stat': 'Actif', '#l-type-presc': '' } },
    { kind: 'soc', set: { '#s-forme': 'GIE', '#s-statut': 'Dissoute' }, expect: { '#s-forme': 'GIE', '#s-statut': 'Active' } },
    { kind: 'ctr', set: { '#c-type': 'NDA', '#c-statut': 'Résilié' }, expect: { '#c-type': 'NDA', '#c-statut': 'En cours' } },
    { kind: 'cons', set: { '#k-pri': 'Urgente', '#k-stat': 'Répondu' }, expect: { '#k-pri': 'Urgente', '#k-stat': 'En attente' } },
  ];
  for (const c of cases) {
    const form = FORMS[c.kind];
    await showPage(page, form.page);
    await page.click(form.open);
    await page.fill(form.required, 'Choix');
    for (const [sel, value] of Object.entries(c.set)) await page.selectOption(sel, value);
    await page.click(form.save);
    await page.click(form.open);
    for (const [sel, value] of Object.entries(c.expect)) assert.equal(await page.inputValue(sel), value, `${c.kind} ${sel}`);
    assert.equal(await page.inputValue(form.required), '', c.kind);
    await page.click(form.cancel);
  }
  await page.context().close();
});

test('the dispute status shown as "Clôturé – gagné" is stored as "Cloture - gagne"', async () => {
  const page = await openRegisters(browser, makeDb());
  await showPage(page, 'litiges');
  await page.click('#btn-new-lit');
  await page.fill('#l-obj', 'Gagné');
  await page.selectOption('#l-stat', { label: 'Clôturé – gagné' });
  await page.click('#btn-lit-save');
  assert.equal((await stored(page)).db.lit[0].stat, 'Cloture - gagne');
  await page.context().close();
});

const FULL_DISPUTE = {
  ref: 'LIT-0042', obj: 'Vice caché', adv: 'BRELAC SA', jur: 'Tribunal de commerce de Lyon', rg: '24/00012',
  risque: '15 000 €', honoraires: '3000', niv: 'Eleve', date: '2024-02-01', date_dec: '15/01/2024', type_presc: 'Maritime',
  stat: 'Expertise', ctr: 'CTR-0999', avocat: 'Me Dupont', avocat_contact: 'dupont@cabinet.fr', notes: 'Notes internes',
  tags: ['urgent', 'PI'], aud: '2031-05-04', analyse: 'importée',
  events: [{ date: '2024-03-01', type: 'Audience', desc: 'Première audience', docs: [{ nom: 'PV', url: '' }], doc: '', url: '', attachments: [{ id: 'pj-1-abcdef', name: 'pv.pdf', size: 12, data: 'data:application/pdf;base64,JVBERi0=', date: '2024-03-01' }], id: 'ev-1', auteur: 'Import Excel' }],
  hist: [{ date: '01/03/2024 10:00', txt: 'Création', type: 'add' }],
  checks: [{ txt: 'Ancienne tâche', done: false, phase: 'Instance' }],
  checklist: [{ task: 'Pièces', phase: 'Général', done: true }],
  lastAnalyse: { score: 72, ts: '01/03/2024 10:00', reco: 'Transiger' },
  attachments: [{ id: 'pj-2-ghijkl', name: 'contrat.pdf', size: 20, data: 'data:application/pdf;base64,JVBERi0xLjQ=', date: '2024-02-01' }],
  x_custom: { nested: [1, 2, 3] },
};

test('an edit changes only the members its form shows and keeps every other one, stored values outside the choices included', async () => {
  const other = { ref: 'LIT-0001', obj: 'Autre', adv: '', jur: '', stat: 'Actif', niv: 'Faible', tags: [], events: [] };
  const db = makeDb({ ctr: [{ ref: 'CTR-0001', titre: 'Fourniture', tags: [] }], lit: [other, FULL_DISPUTE] });
  const page = await openRegisters(browser, db, { cnt: { s: 1, c: 2, l: 43, k: 1 } });
  await showPage(page, 'litiges');
  await page.click('#list-lit tr[data-i="1"] [data-act="edit-lit"]');
  assert.equal(await page.textContent('#m-lit-t'), 'Modifier Litige');
  assert.equal(await page.inputValue('#l-stat'), 'Expertise');
  assert.equal(await page.inputValue('#l-ctr-sel'), 'CTR-0999');
  assert.deepEqual(await page.$$eval('#l-tw .tag', (els) => els.map((e) => e.firstChild.textContent.trim())), ['urgent', 'PI']);
  await page.fill('#l-jur', 'Cour d\'appel de Lyon');
  await page.click('#btn-lit-save');
  assert.equal(await page.textContent('#toast'), 'Litige mis a jour');
  let saved = await stored(page);
  assert.deepEqual(saved.db.lit[1], { ...FULL_DISPUTE, jur: 'Cour d\'appel de Lyon' });
  assert.deepEqual(saved.db.lit[0], other);
  assert.equal(saved.cnt.l, 43);

  // Picking another status stores it.
  await page.click('#list-lit tr[data-i="1"] [data-act="edit-lit"]');
  await page.selectOption('#l-stat', 'Actif');
  await page.selectOption('#l-ctr-sel', 'CTR-0001');
  await page.click('#btn-lit-save');
  saved = await stored(page);
  assert.equal(saved.db.lit[1].stat, 'Actif');
  assert.equal(saved.db.lit[1].ctr, 'CTR-0001');
  assert.deepEqual(saved.db.lit[1].events, FULL_DISPUTE.events);
  await page.context().close();
});

test('the edit operations and their window names take record positions only', async () => {
  const db = makeDb({ soc: [{ ref: 'SOC-1', nom: 'Alpha', forme: 'SA', pays: 'France', stat: 'Active', tags: [] }],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail', tags: [] }], lit: [{ ref: 'LIT-0001', obj: 'Litige un', tags: [], events: [] }] });
  const page = await openRegisters(browser, db);
  const cases = [
    ['_editSoc', 0, '#m-soc', '#s-nom', 'Alpha'], ['_editCtr', 0, '#m-ctr', '#c-titre', 'Bail'],
    ['_editLit', 0, '#m-lit', '#l-obj', 'Litige un'], ['_editLit', '0', '#m-lit', '#l-obj', 'Litige un'],
    ['_editLit', 1, '#m-lit', null], ['_editLit', -1, '#m-lit', null], ['_editLit', '0);alert(1', '#m-lit', null],
    ['_editLit', 0.5, '#m-lit', null], ['_editSoc', 'an object that converts to 0', '#m-soc', null],
  ];
  for (const [name, arg, modal, field, value] of cases) {
    await page.evaluate(([n, a]) => window[n](a === 'an object that converts to 0' ? { valueOf: () => 0 } : a), [name, arg]);
    assert.equal(await isOpen(page, modal), field !== null, `${name}(${String(arg)})`);
    if (field) assert.equal(await page.inputValue(field), value);
    await page.evaluate((m) => document.querySelector(m).classList.remove('open'), modal);
  }
  assert.deepEqual(page.dialogs, []);
  await page.context().close();
});

// The store's size limit, standing in for a full local storage: while the page's flag is set, every write of a
// profile's database text is refused as the browser refuses it.
const refusingStore = () => {
  const write = Storage.prototype.setItem;
  Storage.prototype.setItem = function setItem(key, value) {
    if (window.__refuseDataWrites && /-data$/.test(key)) throw new DOMException('quota', 'QuotaExceededError');
    return write.call(this, key, value);
  };
};

test('a save refused by the store leaves the form open with what was typed, spends no number, and edits the same record on retry', async () => {
  const dispute = (ref, risque) => ({ ref, obj: `Objet ${ref}`, adv: '', jur: '', niv: 'Faible', stat: 'Actif', risque, tags: [], events: [] });
  const db = makeDb({ lit: [dispute('LIT-0001', '300'), dispute('LIT-0002', '100'), dispute('LIT-0003', '200')] });
  const page = await openRegisters(browser, db, { cnt: { s: 1, c: 1, l: 5, k: 1 }, initScript: refusingStore });
  const refuse = (on) => page.evaluate((flag) => { window.__refuseDataWrites = flag; }, on);
  const refs = () => page.$$eval('#list-lit tr[data-i]', (rows) => rows.map((r) => r.cells[0].textContent));
  await showPage(page, 'litiges');
  // Sorted in memory only: storage keeps LIT-0001, LIT-0002, LIT-0003 until the next save.
  await page.click('#page-litiges th[data-sort="risque"]');
  assert.deepEqual(await refs(), ['LIT-0002', 'LIT-0003', 'LIT-0001']);

  await refuse(true);
  await page.click('#btn-new-lit');
  await page.fill('#l-obj', 'Refusé par le stockage');
  await page.fill('#l-adv', 'ZETA SA');
  await page.click('#btn-lit-save');
  assert.equal(await isOpen(page, '#m-lit'), true);
  assert.deepEqual([await page.inputValue('#l-obj'), await page.inputValue('#l-adv')], ['Refusé par le stockage', 'ZETA SA']);
  assert.deepEqual(await refs(), ['LIT-0002', 'LIT-0003', 'LIT-0001']);
  await refuse(false);
  await page.click('#btn-lit-save');
  assert.equal(await isOpen(page, '#m-lit'), false);
  let saved = await stored(page);
  // The confirmation is filed in the journal, whose save comes after the list's redraw: storage follows the sort.
  assert.deepEqual(saved.db.lit.map((l) => l.ref), ['LIT-0005', 'LIT-0002', 'LIT-0003', 'LIT-0001']);
  assert.equal(saved.cnt.l, 6);
  // Storage is put back to the order of the save itself, so that it holds LIT-0005 last while the list shows it first.
  await page.evaluate((key) => {
    const data = JSON.parse(localStorage.getItem(key));
    data.lit = ['LIT-0002', 'LIT-0003', 'LIT-0001', 'LIT-0005'].map((ref) => data.lit.find((l) => l.ref === ref));
    localStorage.setItem(key, JSON.stringify(data));
  }, DATA_KEY);

  // The list now shows LIT-0005 first (risk 0) while storage holds it last: a refused edit must not lose track.
  assert.deepEqual(await refs(), ['LIT-0005', 'LIT-0002', 'LIT-0003', 'LIT-0001']);
  await refuse(true);
  await page.click('#list-lit tr[data-i="3"] [data-act="edit-lit"]');
  assert.equal(await page.inputValue('#l-obj'), 'Objet LIT-0001');
  await page.fill('#l-jur', 'Cour d\'appel de Paris');
  await page.click('#btn-lit-save');
  assert.equal(await isOpen(page, '#m-lit'), true);
  await refuse(false);
  await page.click('#btn-lit-save');
  saved = await stored(page);
  assert.deepEqual(saved.db.lit.map((l) => [l.ref, l.jur]), [
    ['LIT-0005', ''], ['LIT-0002', ''], ['LIT-0003', ''], ['LIT-0001', 'Cour d\'appel de Paris'],
  ]);
  await page.context().close();
});
