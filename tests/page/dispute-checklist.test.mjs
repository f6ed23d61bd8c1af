// The procedural checklist of a dispute: phases, progress, ticking and deleting, adding, clearing, templates.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { dispute, openWith, openDispute, storedDb, toastShown } from './dispute-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const task = (text, phase, done = false) => ({ task: text, phase, done });

/** What the panel shows: progress, summary, and each section with its heading and rows. */
function panel(page) {
  return page.evaluate(() => ({
    pct: document.getElementById('chk-pct').textContent,
    bar: document.getElementById('chk-bar').style.width,
    sub: document.getElementById('chk-sub').textContent,
    phases: [...document.querySelectorAll('#chk-phases .chk-phase')].map((s) => ({
      head: s.querySelector('.chk-phase-head').textContent,
      rows: [...s.querySelectorAll('.check-item')].map((r) => (r.classList.contains('done') ? '[x] ' : '[ ] ') + r.querySelector('.check-item-txt').textContent),
    })),
    options: [...document.querySelectorAll('#chk-add-phase option')].map((o) => o.value),
  }));
}

test('tasks are grouped by phase in first-seen order; an empty phase counts as "Général"', async () => {
  const checklist = [task('Assigner', 'Instance'), task('Relancer', ''), task('Conclure', 'Instance', true), task('<b>Lire</b>', 'Général')];
  const page = await openWith(browser, [dispute(1, { checklist })]);
  await openDispute(page, 0);
  assert.deepEqual(await panel(page), {
    pct: '25%', bar: '25%', sub: '1 / 4 tâches complétée',
    phases: [
      { head: 'Instance  1/2', rows: ['[ ] Assigner', '[x] Conclure'] },
      { head: 'Général  0/2', rows: ['[ ] Relancer', '[ ] <b>Lire</b>'] },
    ],
    options: ['', 'Instance', 'Général'],
  });
  await page.context().close();
});

test('an empty checklist, and a record holding only the older list, read as no task', async () => {
  const checks = [{ txt: 'Ancienne', done: false, phase: 'X' }];
  const page = await openWith(browser, [dispute(1, { checks })]);
  await openDispute(page, 0);
  assert.deepEqual(await panel(page), {
    pct: '0%', bar: '0%', sub: 'Aucune tâche — ajoutez-en ou choisissez un modèle.', phases: [], options: [''],
  });
  await page.click('#btn-check-add');
  await page.fill('#chk-add-inp', 'Nouvelle');
  await page.click('#btn-chk-add-confirm');
  assert.deepEqual((await storedDb(page)).lit[0].checks, checks, 'the older list is left alone');
  await page.context().close();
});

test('ticking and deleting address the task by its position in the record, not on screen', async () => {
  // Shown as A, C (Instance) then B (Général): the second row on screen is the third task of the record.
  const checklist = [task('A', 'Instance'), task('B', 'Général'), task('C', 'Instance')];
  const page = await openWith(browser, [dispute(1, { checklist })]);
  await openDispute(page, 0);
  await page.locator('#chk-phases .check-item').nth(1).locator('input').check();
  let stored = (await storedDb(page)).lit[0].checklist;
  assert.deepEqual(stored.map((t) => t.done), [false, false, true]);
  assert.equal((await panel(page)).sub, '1 / 3 tâches complétée');
  await page.locator('#chk-phases .check-item').nth(1).locator('input').uncheck();
  assert.deepEqual((await storedDb(page)).lit[0].checklist.map((t) => t.done), [false, false, false]);

  await page.locator('#chk-phases .check-item').nth(2).locator('.check-item-del').click();
  stored = (await storedDb(page)).lit[0].checklist;
  assert.deepEqual(stored.map((t) => t.task), ['A', 'C'], 'the B row removed B');
  assert.equal(page.dialogs.length, 0, 'removing a task asks nothing');
  await page.context().close();
});

test('adding tasks: the form toggles, text is trimmed, empty text ignored, no phase files under "Général"', async () => {
  const page = await openWith(browser, [dispute(1, { checklist: [task('A', 'Instance')] })]);
  await openDispute(page, 0);
  assert.equal(await page.isVisible('#chk-add-form'), false);
  await page.click('#btn-check-add');
  assert.equal(await page.isVisible('#chk-add-form'), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'chk-add-inp');

  await page.fill('#chk-add-inp', '   ');
  await page.click('#btn-chk-add-confirm');
  await page.fill('#chk-add-inp', '  Verifier le delai  ');
  await page.press('#chk-add-inp', 'Enter');
  assert.equal(await page.inputValue('#chk-add-inp'), '', 'the field is emptied, the form stays open');
  assert.equal(await page.isVisible('#chk-add-form'), true);
  await page.selectOption('#chk-add-phase', 'Instance');
  await page.fill('#chk-add-inp', 'Conclure');
  await page.click('#btn-chk-add-confirm');
  assert.equal(await page.inputValue('#chk-add-phase'), 'Instance', 'the chosen phase stays chosen after the redraw');

  assert.deepEqual((await storedDb(page)).lit[0].checklist, [
    task('A', 'Instance'), task('Verifier le delai', 'Général'), task('Conclure', 'Instance'),
  ]);
  assert.deepEqual((await panel(page)).options, ['', 'Instance', 'Général']);
  await page.click('#btn-check-add');
  assert.equal(await page.isVisible('#chk-add-form'), false);
  await page.context().close();
});

test('clearing asks once, also when empty; a refusal keeps the tasks', async () => {
  const page = await openWith(browser, [dispute(1, { checklist: [task('A', 'X'), task('B', 'Y')] })]);
  await openDispute(page, 0);
  page.confirmAnswers.push(false);
  await page.click('#btn-check-clear');
  assert.equal((await storedDb(page)).lit[0].checklist.length, 2);
  page.confirmAnswers.push(true);
  await page.click('#btn-check-clear');
  assert.deepEqual((await storedDb(page)).lit[0].checklist, []);
  page.confirmAnswers.push(true);
  await page.click('#btn-check-clear');
  assert.deepEqual(page.dialogs.map((d) => d.message), Array(3).fill('Vider toute la checklist de ce litige ?'));
  assert.equal((await panel(page)).sub, 'Aucune tâche — ajoutez-en ou choisissez un modèle.');
  await page.context().close();
});

const CHECKLIST_TEMPLATES = [
  ['Litige commercial', '3 phases · 12 tâches', ['Pre-contentieux', 'Instance', 'Jugement'], 12],
  ['Procedure d appel', '3 phases · 11 tâches', ['Declaration', 'Instruction', 'Arret'], 11],
  ['Expertise judiciaire', '3 phases · 10 tâches', ['Saisine', 'Operations', 'Rapport'], 10],
  ['Recouvrement', '2 phases · 7 tâches', ['Amiable', 'Judiciaire'], 7],
  ['Prudhommes', '3 phases · 9 tâches', ['Saisine', 'Bureau conciliation', 'Jugement'], 9],
];

test('the template dialog lists the five templates with their counts', async () => {
  const page = await openWith(browser, [dispute(1)]);
  await openDispute(page, 0);
  await page.click('#btn-check-tpl');
  assert.equal(await page.evaluate(() => document.getElementById('chk-tpl-modal').classList.contains('open')), true);
  const cards = await page.$$eval('#chk-tpl-list .tpl-card', (cs) => cs.map((c) => [c.querySelector('h4').textContent, c.querySelector('p').textContent]));
  assert.deepEqual(cards, CHECKLIST_TEMPLATES.map(([name, line]) => [name, line]));
  await page.click('#btn-chk-tpl-close');
  assert.equal(await page.evaluate(() => document.getElementById('chk-tpl-modal').classList.contains('open')), false);
  await page.context().close();
});

test('each checklist template appends its tasks by phase after confirmation, keeping existing tasks', async () => {
  const page = await openWith(browser, CHECKLIST_TEMPLATES.map((_, i) => dispute(i + 1, { checklist: [task('Existante', 'Instance', true)] })));
  for (const [i, [name, , phases, count]] of CHECKLIST_TEMPLATES.entries()) {
    await openDispute(page, i);
    await page.click('#btn-check-tpl');
    page.confirmAnswers.push(true);
    await page.click(`#chk-tpl-list .tpl-card >> nth=${i}`);
    assert.equal(page.dialogs.at(-1).message, 'Appliquer ce modele ? Les taches existantes sont conservees.');
    assert.deepEqual(await toastShown(page), { text: 'Modèle appliqué : ' + name, err: false, shown: true });
    assert.equal(await page.evaluate(() => document.getElementById('chk-tpl-modal').classList.contains('open')), false);
    const stored = (await storedDb(page)).lit[i].checklist;
    assert.equal(stored.length, count + 1, name);
    assert.deepEqual(stored[0], task('Existante', 'Instance', true));
    assert.deepEqual([...new Set(stored.slice(1).map((t) => t.phase))], phases, name);
    assert.ok(stored.slice(1).every((t) => t.done === false));
  }
  // One template in full, to pin the task texts and their order.
  const recouvrement = (await storedDb(page)).lit[3].checklist.slice(1);
  assert.deepEqual(recouvrement.map((t) => `${t.phase}: ${t.task}`), [
    'Amiable: Relance amiable 1', 'Amiable: Relance amiable 2', 'Amiable: Mise en demeure formelle',
    'Judiciaire: Injonction de payer deposee', 'Judiciaire: Signification', 'Judiciaire: Certificat de non-opposition',
    'Judiciaire: Saisie enclenchee',
  ]);
  await page.context().close();
});

test('"Recouvrement" on an empty list, then three ticks: 0 / 7 then 43% and both words in the plural', async () => {
  const page = await openWith(browser, [dispute(1)]);
  await openDispute(page, 0);
  await page.click('#btn-check-tpl');
  page.confirmAnswers.push(false);
  await page.click('#chk-tpl-list .tpl-card >> text=Recouvrement');
  assert.equal((await storedDb(page)).lit[0].checklist?.length ?? 0, 0, 'a refusal adds nothing');
  page.confirmAnswers.push(true);
  await page.click('#chk-tpl-list .tpl-card >> text=Recouvrement');
  let shown = await panel(page);
  assert.equal(shown.phases.length, 2);
  assert.equal(shown.sub, '0 / 7 tâches complétée');
  for (let i = 0; i < 3; i++) await page.locator('#chk-phases .check-item input').nth(i).check();
  shown = await panel(page);
  assert.deepEqual([shown.pct, shown.bar, shown.sub], ['43%', '43%', '3 / 7 tâches complétées']);
  assert.equal(shown.phases[0].head, 'Amiable  3/3');
  await page.context().close();
});

test('a single task reads "tâche" in the singular', async () => {
  const page = await openWith(browser, [dispute(1, { checklist: [task('Seule', 'X', true)] })]);
  await openDispute(page, 0);
  assert.deepEqual([(await panel(page)).sub, (await panel(page)).pct], ['1 / 1 tâche complétée', '100%']);
  await page.context().close();
});
