// Events of a dispute: the inline form with its document links, the procedure templates and the event editor.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { dispute, openWith, openDispute, storedDb, toastShown } from './dispute-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

async function fillEvent(page, { date = '', type, desc = '' }) {
  await page.fill('#te-date', date);
  if (type) await page.selectOption('#te-type', type);
  await page.fill('#te-desc', desc);
}

async function addLink(page, nom, url = '') {
  await page.fill('#te-doc', nom);
  await page.fill('#te-url', url);
  await page.click('#btn-te-add-doc');
}

test('the form refuses an event with neither date nor description and keeps its content', async () => {
  const page = await openWith(browser, [dispute(1)]);
  await openDispute(page, 0);
  await fillEvent(page, { type: 'Appel' });
  await addLink(page, 'Piece 1');
  await page.click('#btn-te-save');
  assert.deepEqual(await toastShown(page), { text: 'Date ou description requise', err: true, shown: true });
  assert.deepEqual((await storedDb(page)).lit[0].events, []);
  assert.equal(await page.inputValue('#te-type'), 'Appel');
  assert.equal(await page.locator('#te-docs-list .doc-item').count(), 1);
  await page.context().close();
});

test('saved events: stored shape and order, history line, cleared form, frieze drawn', async () => {
  const cases = [
    { fill: { date: '2026-04-01', type: 'Audience', desc: 'Audience de mise en etat' }, hist: 'Evenement ajoute : Audience (2026-04-01)' },
    { fill: { type: 'Jugement', desc: 'Rendu' }, hist: 'Evenement ajoute : Jugement' },
    { fill: { date: '2026-02-01' }, hist: 'Evenement ajoute : Assignation (2026-02-01)' },
    { fill: { desc: '   ' }, hist: 'Evenement ajoute : Assignation' },
  ];
  const page = await openWith(browser, [dispute(1)]);
  await openDispute(page, 0);
  for (const c of cases) {
    await fillEvent(page, c.fill);
    await page.click('#btn-te-save');
    assert.deepEqual(await toastShown(page), { text: 'Evenement ajoute', err: false, shown: true });
    assert.equal(await page.inputValue('#te-type'), 'Assignation', 'the form is cleared');
    assert.equal(await page.inputValue('#te-desc'), '');
    assert.equal(await page.inputValue('#te-date'), '');
  }
  const l = (await storedDb(page)).lit[0];
  assert.deepEqual(l.events, cases.map((c) => ({
    date: c.fill.date || '', type: c.fill.type || 'Assignation', desc: c.fill.desc || '', docs: [], attachments: [],
  })));
  assert.deepEqual(Object.keys(l.events[0]), ['date', 'type', 'desc', 'docs', 'attachments']);
  assert.deepEqual(l.hist.map((h) => [h.txt, h.type]), [...cases].reverse().map((c) => [c.hist, 'add']).concat([['Fiche consultee', 'info']]));
  assert.equal(await page.locator('#tl-wrap .tl-h-node').count(), 4);
  await page.context().close();
});

test('document links: empty name refused, three added, the second removed, the rest stored in order', async () => {
  const page = await openWith(browser, [dispute(1)]);
  await openDispute(page, 0);
  await addLink(page, '   ', 'https://ignored.example');
  assert.deepEqual(await toastShown(page), { text: 'Saisissez un nom de document', err: true, shown: true });
  assert.equal(await page.inputValue('#te-url'), 'https://ignored.example', 'a refused link leaves the fields');
  await addLink(page, '  Conclusions  ', '  https://docs.example/c.pdf  ');
  assert.equal(await page.inputValue('#te-doc'), '');
  assert.equal(await page.inputValue('#te-url'), '');
  await addLink(page, 'Bordereau', 'https://docs.example/b.pdf');
  await addLink(page, 'Courrier papier');
  assert.equal(await page.locator('#te-docs-list .doc-item').count(), 3);
  assert.equal(await page.locator('#te-docs-list .doc-item').nth(2).locator('a').count(), 0, 'no address, no link');
  await page.locator('#te-docs-list .doc-item').nth(1).locator('.doc-rm').click();
  await fillEvent(page, { desc: 'Envoi des pieces' });
  await page.click('#btn-te-save');
  const ev = (await storedDb(page)).lit[0].events[0];
  assert.deepEqual(ev.docs, [{ nom: 'Conclusions', url: 'https://docs.example/c.pdf' }, { nom: 'Courrier papier', url: '' }]);
  assert.equal(await page.locator('#te-docs-list .doc-item').count(), 0, 'saving clears the pending links');
  await page.context().close();
});

test('only web, mail and phone addresses become live links; other schemes show as text', async () => {
  const cases = [
    ['http://a.example/x', true], ['https://a.example/x', true], ['HTTPS://A.EXAMPLE', true],
    ['mailto:avocat@cabinet.fr', true], ['tel:+33102030405', true],
    ['javascript:alert(1)', false], ['  JavaScript:alert(1)', false], ['data:text/html,<b>x</b>', false],
    ['vbscript:x', false], ['file:///etc/passwd', false], ['/relatif/doc.pdf', false], ['www.example.com', false],
  ];
  const page = await openWith(browser, [dispute(1)]);
  await openDispute(page, 0);
  for (const [url] of cases) await addLink(page, 'Doc ' + url, url);
  const rows = await page.$$eval('#te-docs-list .doc-item', (items) => items.map((r) => {
    const a = r.querySelector('a');
    return { text: r.textContent, href: a ? a.getAttribute('href') : null, target: a ? a.target : null };
  }));
  assert.equal(rows.length, cases.length);
  for (const [i, [url, live]] of cases.entries()) {
    assert.equal(rows[i].text, 'Doc ' + url, url);
    assert.equal(rows[i].href, live ? url.trim() : null, url);
    if (live) assert.equal(rows[i].target, '_blank');
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('"Effacer" empties the fields and the pending links; reopening clears the form too', async () => {
  const page = await openWith(browser, [dispute(1), dispute(2)]);
  await openDispute(page, 0);
  await fillEvent(page, { date: '2026-05-05', type: 'Expertise', desc: 'x' });
  await addLink(page, 'A', 'https://a.example');
  await page.fill('#te-doc', 'en cours');
  await page.click('#btn-te-clear');
  assert.deepEqual(
    await page.evaluate(() => ['te-date', 'te-type', 'te-desc', 'te-doc', 'te-url'].map((id) => document.getElementById(id).value)),
    ['', 'Assignation', '', '', ''],
  );
  assert.equal(await page.locator('#te-docs-list .doc-item').count(), 0);
  await addLink(page, 'B');
  await openDispute(page, 1);
  assert.equal(await page.locator('#te-docs-list .doc-item').count(), 0);
  assert.equal(await page.textContent('#tl-form-title'), 'Nouvel evenement');
  await page.context().close();
});

const TEMPLATE_STEPS = {
  commercial: [
    ['Mise en demeure', 'Envoi mise en demeure recommandee'], ['Assignation', 'Assignation devant le Tribunal de commerce'],
    ['Audience', 'Audience de mise en etat'], ['Audience', 'Audience de plaidoiries'], ['Jugement', 'Rendu du jugement'],
  ],
  appel: [
    ['Appel', 'Declaration d appel'], ['Audience', 'Orientation - conseiller de la mise en etat'],
    ['Audience', 'Audience de plaidoiries'], ['Jugement', 'Arret de la Cour d appel'],
  ],
  expertise: [
    ['Assignation', 'Saisine du juge pour expertise'], ['Expertise', 'Premiere reunion d expertise'],
    ['Expertise', 'Depot du rapport d expertise'], ['Audience', 'Audience sur le fond'], ['Jugement', 'Jugement au fond'],
  ],
  prud: [
    ['Assignation', 'Saisine du Conseil de Prud hommes'], ['Audience', 'Bureau de conciliation et d orientation'],
    ['Audience', 'Audience de jugement'], ['Jugement', 'Rendu du jugement'],
  ],
  recouvrement: [
    ['Mise en demeure', 'Mise en demeure de payer'], ['Assignation', 'Requete en injonction de payer'],
    ['Jugement', 'Ordonnance portant injonction de payer'], ['Assignation', 'Signification de l ordonnance'],
  ],
  transaction: [
    ['Mise en demeure', 'Mise en demeure amiable'], ['Audience', 'Negociation et echanges de propositions'],
    ['Transaction', 'Signature du protocole transactionnel'],
  ],
};

test('each procedure template appends its steps after confirmation, after the existing events', async () => {
  const existing = [{ date: '2025-01-10', type: 'Assignation', desc: 'Existant', docs: [] }];
  const keys = Object.keys(TEMPLATE_STEPS);
  const page = await openWith(browser, keys.map((k, i) => dispute(i + 1, { events: structuredClone(existing) })));
  for (const [i, key] of keys.entries()) {
    await openDispute(page, i);
    await page.click('#btn-tpl-open');
    assert.equal(await page.evaluate(() => document.getElementById('m-tpl').classList.contains('open')), true);
    page.confirmAnswers.push(true);
    await page.click(`#m-tpl .tpl-card[data-tpl="${key}"]`);
    const n = TEMPLATE_STEPS[key].length;
    assert.equal(page.dialogs.at(-1).message,
      `Ajouter ${n} etapes de procedure a ce litige ? Les etapes existantes seront conservees.`);
    assert.deepEqual(await toastShown(page), { text: `Modele applique : ${n} etapes ajoutees`, err: false, shown: true });
    assert.equal(await page.evaluate(() => document.getElementById('m-tpl').classList.contains('open')), false);
    const l = (await storedDb(page)).lit[i];
    assert.deepEqual(l.events, existing.concat(TEMPLATE_STEPS[key].map(([type, desc]) => ({ type, desc, date: '', doc: '', url: '' }))), key);
    assert.deepEqual(l.hist.map((h) => h.txt), ['Fiche consultee'], 'no history line for a template');
    assert.equal(await page.locator('#tl-wrap .tl-h-node').count(), n + 1);
  }
  await page.context().close();
});

test('templates: a refusal changes nothing; applying twice appends the steps twice; "Annuler" closes', async () => {
  const page = await openWith(browser, [dispute(1)]);
  await openDispute(page, 0);
  await page.click('#btn-tpl-open');
  page.confirmAnswers.push(false);
  await page.click('#m-tpl .tpl-card[data-tpl="transaction"]');
  assert.deepEqual((await storedDb(page)).lit[0].events, []);
  await page.click('#btn-tpl-cancel');
  assert.equal(await page.evaluate(() => document.getElementById('m-tpl').classList.contains('open')), false);
  for (let i = 0; i < 2; i++) {
    await page.click('#btn-tpl-open');
    page.confirmAnswers.push(true);
    await page.click('#m-tpl .tpl-card[data-tpl="transaction"]');
  }
  const types = (await storedDb(page)).lit[0].events.map((e) => e.type);
  assert.deepEqual(types, ['Mise en demeure', 'Audience', 'Transaction', 'Mise en demeure', 'Audience', 'Transaction']);
  await page.context().close();
});

async function editorOpen(page) {
  return page.evaluate(() => getComputedStyle(document.getElementById('ev-modal-overlay')).display !== 'none');
}

test('the editor keeps a stored type outside the list, the imported id and auteur, and adds doc', async () => {
  const imported = { id: 'ev-42', date: '2025-06-01', type: 'Ordonnance', desc: 'Ordonnance du juge', auteur: 'Import', docs: [{ nom: 'O', url: '' }] };
  const page = await openWith(browser, [dispute(1, { events: [imported] })]);
  await openDispute(page, 0);
  await page.click('#tl-wrap .tl-h-node');
  assert.equal(await editorOpen(page), true);
  assert.deepEqual(
    await page.evaluate(() => ['evm-date', 'evm-type', 'evm-desc', 'evm-doc'].map((id) => document.getElementById(id).value)),
    ['2025-06-01', 'Ordonnance', 'Ordonnance du juge', ''],
  );
  await page.fill('#evm-desc', 'Ordonnance de refere');
  await page.click('#evm-save');
  assert.equal(await editorOpen(page), false);
  assert.deepEqual(await toastShown(page), { text: 'Événement mis à jour', err: false, shown: true });
  const l = (await storedDb(page)).lit[0];
  assert.deepEqual(l.events, [{ ...imported, desc: 'Ordonnance de refere', doc: '' }]);
  assert.deepEqual(l.hist.map((h) => h.txt), ['Fiche consultee'], 'the editor writes no history line');

  // The extra option belongs to that event only: the next event of a listed type does not offer it.
  await page.click('#btn-tpl-open');
  page.confirmAnswers.push(true);
  await page.click('#m-tpl .tpl-card[data-tpl="transaction"]');
  await page.locator('#tl-wrap .tl-h-node').nth(1).click();
  assert.deepEqual(await page.$$eval('#evm-type option', (o) => o.map((x) => x.value)),
    ['Assignation', 'Audience', 'Jugement', 'Appel', 'Expertise', 'Mise en demeure', 'Transaction', 'Autre']);
  await page.context().close();
});

test('the editor saves emptied fields and a chosen type; Escape, ✕, "Annuler" and the backdrop close without saving', async () => {
  const ev = { date: '2025-06-01', type: 'Audience', desc: 'Plaidoiries', docs: [], attachments: [] };
  const page = await openWith(browser, [dispute(1, { events: [ev] })]);
  await openDispute(page, 0);
  const closers = {
    Escape: () => page.keyboard.press('Escape'),
    close: () => page.click('#evm-close'),
    cancel: () => page.click('#evm-cancel'),
    backdrop: () => page.mouse.click(5, 5),
  };
  for (const [name, close] of Object.entries(closers)) {
    await page.click('#tl-wrap .tl-h-node');
    await page.fill('#evm-desc', 'brouillon ' + name);
    await page.focus('#evm-desc');
    await close();
    assert.equal(await editorOpen(page), false, name);
    assert.deepEqual((await storedDb(page)).lit[0].events, [ev], name);
  }
  await page.click('#tl-wrap .tl-h-node');
  await page.fill('#evm-date', '');
  await page.fill('#evm-desc', '');
  await page.selectOption('#evm-type', 'Jugement');
  await page.fill('#evm-doc', 'Jugement n°12');
  await page.click('#evm-save');
  assert.deepEqual((await storedDb(page)).lit[0].events, [{ ...ev, date: '', type: 'Jugement', desc: '', doc: 'Jugement n°12' }]);
  await page.context().close();
});

test('the editor removes an event after confirmation', async () => {
  const events = [
    { date: '2025-01-01', type: 'Assignation', desc: 'Premier', docs: [] },
    { date: '2025-02-01', type: 'Audience', desc: 'Second', docs: [] },
  ];
  const page = await openWith(browser, [dispute(1, { events })]);
  await openDispute(page, 0);
  await page.locator('#tl-wrap .tl-h-node').nth(1).click();
  page.confirmAnswers.push(false);
  await page.click('#evm-delete');
  assert.equal(await editorOpen(page), true);
  assert.equal((await storedDb(page)).lit[0].events.length, 2);
  page.confirmAnswers.push(true);
  await page.click('#evm-delete');
  assert.deepEqual(page.dialogs.map((d) => d.message), ['Supprimer cet evenement ?', 'Supprimer cet evenement ?']);
  assert.equal(await editorOpen(page), false);
  assert.deepEqual((await storedDb(page)).lit[0].events, [events[0]]);
  assert.deepEqual(await toastShown(page), { text: 'Evenement supprime', err: false, shown: true });
  assert.equal(await page.locator('#tl-wrap .tl-h-node').count(), 1);
  await page.context().close();
});

test('window names reach the editor: editEvHandler opens the event and designates its dispute', async () => {
  const page = await openWith(browser, [
    dispute(1, { events: [{ date: '', type: 'Autre', desc: 'Un', docs: [] }] }),
    dispute(2, { events: [{ date: '', type: 'Appel', desc: 'Deux', docs: [] }] }),
  ]);
  await openDispute(page, 0);
  await page.evaluate(() => window.editEvHandler(1, 0));
  assert.equal(await page.inputValue('#evm-desc'), 'Deux');
  await page.fill('#evm-desc', 'Deux bis');
  await page.evaluate(() => window.saveEvModal());
  const db = await storedDb(page);
  assert.equal(db.lit[1].events[0].desc, 'Deux bis');
  assert.equal(db.lit[0].events[0].desc, 'Un');
  await page.fill('#tl-notes-area', 'note du litige 2');
  await page.click('#btn-save-notes');
  assert.equal((await storedDb(page)).lit[1].notes, 'note du litige 2', 'the edited dispute became the open one');
  await page.context().close();
});
