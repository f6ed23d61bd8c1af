// The dispute's list of files, deleting from it, the frieze's badges, the event editor's and the event form's
// files, and files landing in the dispute that was opened whatever happens to positions meanwhile.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import {
  dispute, openDispute, storedDb, toastShown, clickById, openWithAttachments, attachment, dropFiles, waitForToast,
} from './attachments-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const ev = (date, type, attachments, extra = {}) => ({ date, type, desc: type, docs: [], ...(attachments ? { attachments } : {}), ...extra });
const pdf = (id, name, extra) => attachment(id, name, undefined, extra);

function listRows(page) {
  return page.$$eval('#pj-list .lit-attach-item', (rows) => rows.map((r) => ({
    id: r.dataset.pjId,
    ev: r.dataset.pjEv ?? null,
    name: r.querySelector('.lit-attach-name').textContent,
    title: r.querySelector('.lit-attach-name').title,
    size: r.querySelector('.lit-attach-size').textContent,
    evLine: r.querySelector('.lit-attach-ev')?.textContent ?? null,
    buttons: [...r.querySelectorAll('.lit-attach-actions button')].map((b) => [b.className, b.title, b.textContent]),
  })));
}

/** The badge lines of the frieze's nodes: {evI: text}. */
function badges(page) {
  return page.$$eval('#tl-wrap .tl-h-node', (nodes) => Object.fromEntries(nodes
    .filter((n) => n.querySelector('.tl-h-badge-attach'))
    .map((n) => [n.dataset.evI, [...n.querySelectorAll('.tl-h-badge-attach')].map((b) => b.textContent).join('|')])));
}

test('the list shows the dispute files, then each event file with its event, names as text', async () => {
  const page = await openWithAttachments(browser, [dispute(1, {
    attachments: [pdf('pj-1-aaaaaa', 'Contrat <b>signé</b> "v2".pdf'), pdf('pj-2-bbbbbb', 'sans-date.pdf', { date: undefined })],
    events: [
      ev('2026-02-03', 'Jugement', [pdf('pj-3-cccccc', 'jugement.pdf')]),
      ev('', 'Audience'),
      ev('', 'Ordonnance <i>', [pdf('pj-4-dddddd', 'ordonnance.pdf', { size: 1536 })]),
    ],
  })]);
  await openDispute(page, 0);
  const rows = await listRows(page);
  assert.deepEqual(rows.map((r) => [r.id, r.ev, r.name, r.evLine]), [
    ['pj-1-aaaaaa', null, 'Contrat <b>signé</b> "v2".pdf', null],
    ['pj-2-bbbbbb', null, 'sans-date.pdf', null],
    ['pj-3-cccccc', '0', 'jugement.pdf', ' Événement : Jugement (03/02/2026)'],
    ['pj-4-dddddd', '2', 'ordonnance.pdf', ' Événement : Ordonnance <i>'],
  ]);
  assert.equal(rows[0].title, 'Contrat <b>signé</b> "v2".pdf');
  assert.equal(await page.$$eval('#pj-list b, #pj-list i', (els) => els.length), 0);
  assert.match(rows[0].size, /^\d+ o — ajouté le 2026-03-01$/);
  assert.match(rows[1].size, / — ajouté le \?$/);
  assert.equal(rows[3].size, '1.5 Ko — ajouté le 2026-03-01');
  assert.deepEqual(rows[0].buttons, [['att-open', 'Ouvrir', 'Ouvrir'], ['att-dl', 'Télécharger', 'DL'], ['att-del', 'Supprimer', '']]);
  assert.equal(await page.textContent('#pj-count'), '(4)');
  await page.context().close();
});

test('a dispute without files shows "Aucune pièce jointe" and no count', async () => {
  const page = await openWithAttachments(browser, [dispute(1, { attachments: [pdf('pj-1-aaaaaa', 'a.pdf')] }), dispute(2)]);
  await openDispute(page, 0);
  assert.equal(await page.textContent('#pj-count'), '(1)');
  await openDispute(page, 1);
  assert.deepEqual([await page.textContent('#pj-count'), await page.textContent('#pj-list')], ['', 'Aucune pièce jointe']);
  await page.context().close();
});

test('deleting asks with the name quoted; Cancel keeps the file, OK removes it from the dispute or the event', async () => {
  const page = await openWithAttachments(browser, [dispute(1, {
    attachments: [pdf('pj-1-aaaaaa', 'Acte « 1 ».pdf'), pdf('pj-2-bbbbbb', 'reste.pdf')],
    events: [ev('2026-02-03', 'Jugement', [pdf('pj-3-cccccc', 'jugement.pdf')])],
  })]);
  await openDispute(page, 0);
  const del = (id) => page.click(`#pj-list [data-pj-id="${id}"] .att-del`);

  page.confirmAnswers.push(false);
  await del('pj-1-aaaaaa');
  assert.deepEqual(page.dialogs.at(-1), { type: 'confirm', message: 'Supprimer « Acte « 1 ».pdf » ?' });
  assert.equal((await storedDb(page)).lit[0].attachments.length, 2);
  assert.equal((await listRows(page)).length, 3);

  page.confirmAnswers.push(true);
  await del('pj-1-aaaaaa');
  assert.deepEqual(await toastShown(page), { text: 'Pièce jointe supprimée : Acte « 1 ».pdf', err: false, shown: true });
  assert.deepEqual((await storedDb(page)).lit[0].attachments.map((a) => a.id), ['pj-2-bbbbbb']);

  assert.deepEqual(await badges(page), { 0: ' 1 PJ' });
  page.confirmAnswers.push(true);
  await del('pj-3-cccccc');
  assert.deepEqual(await toastShown(page), { text: 'Pièce jointe supprimée', err: false, shown: true });
  assert.deepEqual((await storedDb(page)).lit[0].events[0].attachments, []);
  assert.deepEqual((await listRows(page)).map((r) => r.id), ['pj-2-bbbbbb']);
  assert.deepEqual(await badges(page), {}, 'the badge left the frieze at once');
  await page.context().close();
});

test("the badge counts the node's own event files and stays on it through zoom steps", async () => {
  const page = await openWithAttachments(browser, [dispute(1, {
    events: [ev('', 'Audience'), ev('', 'Jugement', [pdf('pj-1-aaaaaa', 'a.pdf'), pdf('pj-2-bbbbbb', 'b.pdf')])],
  })]);
  await openDispute(page, 0);
  assert.deepEqual(await badges(page), { 1: ' 2 PJ' });
  for (const step of ['tl-zoom-in', 'tl-zoom-in', 'tl-zoom-out', 'tl-zoom-out', 'tl-zoom-out', 'tl-zoom-reset']) {
    await page.click(`#${step}`);
    assert.deepEqual(await badges(page), { 1: ' 2 PJ' }, step);
  }
  await page.context().close();
});

test('the event editor keeps its files until saved: Save stores them in the event, Cancel stores nothing', async () => {
  const page = await openWithAttachments(browser, [dispute(1, { events: [ev('2026-02-03', 'Jugement', [pdf('pj-1-aaaaaa', 'ancien.pdf')])] })]);
  await openDispute(page, 0);
  const editorNames = () => page.$$eval('#evm-pj-list .att-name', (els) => els.map((e) => e.textContent));

  await page.click('.tl-h-node[data-ev-i="0"]');
  assert.deepEqual(await editorNames(), ['ancien.pdf']);
  await dropFiles(page, '#evm-pj-dropzone', [{ name: 'nouveau.pdf', type: 'application/pdf', text: '%PDF-n' }]);
  await page.waitForFunction(() => document.querySelectorAll('#evm-pj-list .evm-attach-item').length === 2);
  await page.click('#evm-pj-list [data-evm-pj-i="0"]'); // takes "ancien.pdf" out
  assert.deepEqual(await editorNames(), ['nouveau.pdf']);
  await clickById(page, 'evm-cancel');
  assert.deepEqual((await storedDb(page)).lit[0].events[0].attachments.map((a) => a.name), ['ancien.pdf']);

  await page.click('.tl-h-node[data-ev-i="0"]');
  assert.deepEqual(await editorNames(), ['ancien.pdf'], 'the next opening starts from the stored files');
  await dropFiles(page, '#evm-pj-dropzone', [{ name: 'nouveau.pdf', type: 'application/pdf', text: '%PDF-n' }]);
  await page.waitForFunction(() => document.querySelectorAll('#evm-pj-list .evm-attach-item').length === 2);
  await clickById(page, 'evm-save');
  assert.deepEqual(await toastShown(page), { text: 'Événement mis à jour', err: false, shown: true });
  const stored = (await storedDb(page)).lit[0].events[0];
  assert.deepEqual(stored.attachments.map((a) => a.name), ['ancien.pdf', 'nouveau.pdf']);
  assert.deepEqual(await badges(page), { 0: ' 2 PJ' });
  assert.deepEqual((await listRows(page)).map((r) => [r.name, r.evLine]),
    [['ancien.pdf', ' Événement : Jugement (03/02/2026)'], ['nouveau.pdf', ' Événement : Jugement (03/02/2026)']]);
  await page.context().close();
});

test('the event form stores its files with the event, and "Effacer" drops them', async () => {
  const page = await openWithAttachments(browser, [dispute(1)]);
  await openDispute(page, 0);
  const formRows = () => page.$$eval('#te-pj-list .evm-attach-item', (rows) => rows.length);
  await dropFiles(page, '#te-pj-dropzone', [{ name: 'effacé.pdf', type: 'application/pdf', text: '%PDF-e' }]);
  await page.waitForFunction(() => document.querySelectorAll('#te-pj-list .evm-attach-item').length === 1);
  await clickById(page, 'btn-te-clear');
  assert.equal(await formRows(), 0);

  await dropFiles(page, '#te-pj-dropzone', [{ name: 'gardé.pdf', type: 'application/pdf', text: '%PDF-g' }]);
  await page.waitForFunction(() => document.querySelectorAll('#te-pj-list .evm-attach-item').length === 1);
  await page.fill('#te-date', '2026-03-02');
  await clickById(page, 'btn-te-save');
  assert.deepEqual(await toastShown(page), { text: 'Evenement ajoute', err: false, shown: true });
  const stored = (await storedDb(page)).lit[0].events[0];
  assert.deepEqual(Object.keys(stored), ['date', 'type', 'desc', 'docs', 'attachments']);
  assert.deepEqual(stored.attachments.map((a) => a.name), ['gardé.pdf']);
  assert.equal(await formRows(), 0, 'the form was cleared');
  assert.deepEqual((await listRows(page)).map((r) => r.evLine), [' Événement : Assignation (02/03/2026)']);
  assert.deepEqual(await badges(page), { 0: ' 1 PJ' });
  await page.context().close();
});

// Subjects chosen so that a sort by subject reverses the list.
const seeded = () => [
  dispute(1, { obj: 'Zeta', events: [ev('2026-01-01', 'Audience')] }), dispute(2, { obj: 'Mu' }), dispute(3, { obj: 'Alpha' }),
];

test('after a re-sort and a deletion in the list, files land in the dispute and the event that were opened', async () => {
  const page = await openWithAttachments(browser, seeded());
  await openDispute(page, 0); // LIT-0001 "Zeta"
  await page.click('.tl-h-node[data-ev-i="0"]'); // the editor opens on its event
  await page.evaluate(() => window.closeEvModal());

  await page.click('#nav .nav-item[data-page="litiges"]');
  await page.waitForSelector('#page-litiges th[data-sort="obj"]', { state: 'visible' });
  await page.click('#page-litiges th[data-sort="obj"]');
  await page.waitForFunction(() => document.querySelector('#list-lit tr[data-i]'));
  page.confirmAnswers.push(true);
  await page.click('#list-lit tr:has-text("LIT-0002") [data-act="del-lit"]');
  await page.waitForFunction(() => !document.querySelector('#list-lit').textContent.includes('LIT-0002'));
  await page.evaluate(() => {
    document.querySelectorAll('.page').forEach((p) => p.classList.remove('active'));
    document.getElementById('page-timeline').classList.add('active');
  });

  await dropFiles(page, '#pj-dropzone', [{ name: 'zeta.pdf', type: 'application/pdf', text: '%PDF-z' }]);
  await waitForToast(page, '1 pièce(s) jointe(s) ajoutée(s)');
  await page.click('.tl-h-node[data-ev-i="0"]');
  await dropFiles(page, '#evm-pj-dropzone', [{ name: 'zeta-ev.pdf', type: 'application/pdf', text: '%PDF-e' }]);
  await page.waitForFunction(() => document.querySelectorAll('#evm-pj-list .evm-attach-item').length === 1);
  await clickById(page, 'evm-save');

  const stored = (await storedDb(page)).lit;
  assert.deepEqual(stored.map((l) => l.ref), ['LIT-0003', 'LIT-0001']);
  assert.deepEqual(stored[1].attachments.map((a) => a.name), ['zeta.pdf']);
  assert.deepEqual(stored[1].events[0].attachments.map((a) => a.name), ['zeta-ev.pdf']);
  assert.equal(stored[0].attachments, undefined);
  assert.deepEqual((await listRows(page)).map((r) => r.name), ['zeta.pdf', 'zeta-ev.pdf']);
  await page.context().close();
});
