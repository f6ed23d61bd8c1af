// The detail window of companies, contracts and disputes, its buttons, and the copy sheets.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { openDb, makeDb, detailWindow, NNBSP } from './details-fixture.mjs';
import { stopClock } from './shell-testpage.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const soc = [{ ref: 'SOC-1', nom: 'Alpha SAS', forme: 'SAS', siren: '123456789', pays: 'France', adresse: '', capital: '10000', stat: 'Active', tags: ['groupe', 'fr'] }];
const ctr = [
  { ref: 'CTR-0001', titre: 'Maintenance', type: 'Prestation', partie: '', soc: 'SOC-1', debut: '2025-01-01', fin: '2026-03-10', val: '1234.5', stat: 'En cours', tags: [], notes: '' },
  { ref: 'CTR-0002', titre: 'Bail', type: 'Bail commercial', partie: 'Gamma', soc: 'Alpha SAS', debut: '', fin: '2026-03-11', val: '', stat: 'En cours', tags: ['x'], notes: 'Renouveler' },
  { ref: 'CTR-0003', titre: 'Autre', type: 'NDA', partie: '', soc: 'Autre', debut: '', fin: '', val: '', stat: 'Expiré', tags: [], notes: '' },
];
const lit = [
  {
    ref: 'LIT-0001', obj: 'Retard <b>livraison</b>', adv: 'Alpha SAS', jur: 'TC Lyon', niv: 'Eleve', risque: '25000', honoraires: '',
    avocat: '', date: '2025-06-01', aud: '2026-04-02', stat: 'Actif', tags: ['urgent'], notes: 'Voir courrier',
    events: [{ date: '2025-06-01', type: 'Assignation', desc: 'Assignation délivrée' }, { date: '', type: '', desc: '' }],
    checklist: [{ task: 'Conclusions', done: true, phase: 'Instruction' }, { task: 'Pièces', done: false, phase: '' }],
    checks: [{ txt: 'Ancienne tâche', done: false, phase: 'Ancien' }],
  },
  { ref: 'LIT-0002', obj: 'Simple', adv: '', jur: '', niv: 'Faible', risque: '', honoraires: '', date: '', aud: '', stat: 'Actif', tags: [], notes: '', events: [], checklist: [] },
];

const open = (page, kind, i) => page.evaluate(([k, n]) => window.__showDetail(k, n), [kind, i]);
const openDetailPage = () => openDb(browser, makeDb({ soc, ctr, lit }));

test('each kind shows its title, rows and buttons; markup in a record stays text', async () => {
  const page = await openDetailPage();
  const cases = [
    ['soc', 0, 'Alpha SAS', [['Forme juridique', 'SAS'], ['SIREN', '123456789'], ['Pays', 'France'], ['Adresse', '–'],
      ['Capital', '10000'], ['Statut', 'Active'], ['Tags', 'groupe, fr'], ['Contrats liés', '2 contrat(s)'], ['Litiges liés', '1 litige(s)']],
    ['Fermer', 'Modifier']],
    ['ctr', 0, 'CTR-0001 — Maintenance', [['Titre', 'Maintenance'], ['Type', 'Prestation'], ['Partie', '–'], ['Société', 'SOC-1'],
      ['Début', '01/01/2025'], ['Fin', '10/03/2026'], ['Jours restants', 'Expiré'], ['Valeur', `1${NNBSP}234,5 €`],
      ['Statut', 'En cours'], ['Tags', '–'], ['Notes', '–']], ['Copier', 'Fermer', 'Modifier']],
    ['ctr', 1, 'CTR-0002 — Bail', [['Titre', 'Bail'], ['Type', 'Bail commercial'], ['Partie', 'Gamma'], ['Société', 'Alpha SAS'],
      ['Début', '–'], ['Fin', '11/03/2026'], ['Jours restants', '1 j'], ['Valeur', '–'], ['Statut', 'En cours'], ['Tags', 'x'],
      ['Notes', 'Renouveler']], ['Copier', 'Fermer', 'Modifier']],
    ['ctr', 2, 'CTR-0003 — Autre', null, null],
    ['lit', 0, 'LIT-0001 — Retard <b>livraison</b>', [['Objet', 'Retard <b>livraison</b>'], ['Adversaire', 'Alpha SAS'],
      ['Juridiction', 'TC Lyon'], ['Niveau', 'Eleve'], ['Risque', `25${NNBSP}000 €`], ['Honoraires', '–'], ['Avocat', '–'],
      ['Date', '01/06/2025'], ['Statut', 'Actif'], ['Tags', 'urgent']], ['Copier la fiche', 'Fermer', 'Timeline', 'Modifier']],
  ];
  for (const [kind, i, title, rows, buttons] of cases) {
    await open(page, kind, i);
    const view = await detailWindow(page);
    assert.equal(view.count, 1, `${kind} ${i}: one window at a time`);
    assert.equal(view.title, title);
    if (rows) assert.deepEqual(view.rows, rows, `${kind} ${i}`);
    if (buttons) assert.deepEqual(view.buttons, buttons, `${kind} ${i}`);
  }
  assert.equal(await page.$$eval('.detail-modal b', (els) => els.length), 0);
  await page.context().close();
});

test('unknown kinds and positions show nothing; inside clicks keep the window, the backdrop closes it', async () => {
  const page = await openDetailPage();
  for (const [kind, i] of [['cons', 0], ['xyz', 0], ['lit', 9], ['ctr', -1], ['soc', '1e0']]) {
    await open(page, kind, i);
    assert.equal(await detailWindow(page), null, `${kind} ${i}`);
  }
  await open(page, 'soc', 0);
  await page.click('.detail-modal .detail-title');
  assert.ok(await detailWindow(page));
  await page.mouse.click(5, 5);
  assert.equal(await detailWindow(page), null);
  await open(page, 'soc', 0);
  await page.click('.detail-actions button:has-text("Fermer")');
  assert.equal(await detailWindow(page), null);
  await page.context().close();
});

test('the buttons act on the record shown, wherever it has moved since, and do nothing once it is gone', async () => {
  const page = await openDetailPage();
  await open(page, 'lit', 1);
  await page.evaluate(() => window.__db().lit.reverse());
  await page.click('.detail-actions button:has-text("Timeline")');
  await page.waitForFunction(() => document.getElementById('page-timeline').classList.contains('active'));
  assert.match(await page.textContent('#page-timeline'), /LIT-0002/);

  await open(page, 'ctr', 1);
  await page.evaluate(() => window.__db().ctr.unshift({ ref: 'CTR-0009', titre: 'Nouveau', stat: 'En cours' }));
  await page.click('.detail-actions button:has-text("Modifier")');
  assert.ok(await page.$eval('#m-ctr', (m) => m.classList.contains('open')));
  assert.equal(await page.$eval('#m-ctr input[type="text"], #m-ctr input', () => document.querySelector('#m-ctr').textContent.length > 0), true);
  const titleField = await page.evaluate(() => [...document.querySelectorAll('#m-ctr input')].map((i) => i.value));
  assert.ok(titleField.includes('Bail'), JSON.stringify(titleField));
  await page.evaluate(() => document.querySelectorAll('.modal-bg.open').forEach((m) => m.classList.remove('open')));

  await open(page, 'soc', 0);
  await page.evaluate(() => window.__db().soc.splice(0, 1));
  await page.click('.detail-actions button:has-text("Modifier")');
  assert.equal(await page.$eval('#m-soc', (m) => m.classList.contains('open')), false);
  await page.context().close();
});

test('the copy sheets are the exact plain texts, and the button says "Copié !" for 2 s', async () => {
  const page = await openDetailPage();
  await stopClock(page);
  await open(page, 'lit', 0);
  await page.click('.detail-actions button:has-text("Copier la fiche")');
  await open(page, 'lit', 1);
  await page.click('.detail-actions button:has-text("Copier la fiche")');
  await open(page, 'ctr', 1);
  await page.click('.detail-actions button:has-text("Copier")');
  await page.waitForFunction(() => window.__clipboard.length === 3);
  const [full, bare, contract] = await page.evaluate(() => window.__clipboard);
  assert.equal(full, [
    '═══ FICHE LITIGE ═══', 'Référence : LIT-0001', 'Objet : Retard <b>livraison</b>', 'Adversaire : Alpha SAS',
    'Juridiction : TC Lyon', 'Niveau de risque : Eleve', `Risque financier : 25${NNBSP}000 €`, 'Honoraires : –',
    "Date d'ouverture : 01/06/2025", 'Prochaine audience : 02/04/2026', 'Statut : Actif', 'Tags : urgent', '',
    '═══ NOTES ═══', 'Voir courrier', '',
    '═══ CHRONOLOGIE (2 événements) ═══', '01/06/2025 | Assignation | Assignation délivrée', '??/??/???? | ? | ',
    '', '═══ CHECKLIST ═══', '[x] Conclusions (Instruction)', '[ ] Pièces', '[ ] Ancienne tâche (Ancien)',
  ].join('\n'));
  assert.equal(bare, [
    '═══ FICHE LITIGE ═══', 'Référence : LIT-0002', 'Objet : Simple', 'Adversaire : –', 'Juridiction : –',
    'Niveau de risque : Faible', 'Risque financier : –', 'Honoraires : –', "Date d'ouverture : –",
    'Prochaine audience : –', 'Statut : Actif', 'Tags : –', '',
  ].join('\n'));
  assert.equal(contract, [
    '═══ FICHE CONTRAT ═══', 'Référence : CTR-0002', 'Titre : Bail', 'Type : Bail commercial', 'Partie : Gamma',
    'Société : Alpha SAS', 'Début : –', 'Fin : 11/03/2026', 'Valeur : –', 'Statut : En cours', 'Tags : x',
    'Notes : Renouveler',
  ].join('\n'));
  const label = () => page.$eval('.detail-copy', (b) => b.textContent.trim());
  assert.equal(await label(), 'Copié !');
  await page.clock.runFor(1990);
  assert.equal(await label(), 'Copié !');
  await page.clock.runFor(20);
  assert.equal(await label(), 'Copier');
  await page.context().close();
});

test("the board's cards open their dispute's window; a card naming no dispute stays inert", async () => {
  // A reference stored with blanks around it: its card shows it trimmed, which names no dispute. Board cards
  // show the grab cursor of a draggable card until a dispute's window can be opened from them.
  const padded = { ...lit[1], ref: ' LIT-0003 ', obj: 'Sans fiche' };
  const page = await openDb(browser, makeDb({ lit: [lit[1], lit[0], padded] }));
  await page.click('.nav-item[data-page="kanban"]');
  await page.waitForFunction(() => document.querySelectorAll('.kanban-card').length === 3);
  const cursor = (ref) => page.locator('.kanban-card', { hasText: ref }).evaluate((c) => getComputedStyle(c).cursor);
  assert.deepEqual([await cursor('LIT-0001'), await cursor('LIT-0002'), await cursor('LIT-0003')], ['pointer', 'pointer', 'grab']);
  await page.locator('.kanban-card', { hasText: 'LIT-0003' }).locator('.kanban-card-obj').click();
  assert.equal(await detailWindow(page), null);
  await page.locator('.kanban-card', { hasText: 'LIT-0001' }).locator('.kanban-card-obj').click();
  assert.equal((await detailWindow(page)).title, 'LIT-0001 — Retard <b>livraison</b>');
  await page.mouse.click(5, 5);
  // Drawn again twice, the board still opens one window per click.
  await page.evaluate(() => { window.__renderBoard(); window.__renderBoard(); });
  await page.locator('.kanban-card', { hasText: 'LIT-0002' }).locator('.kanban-card-obj').click();
  const view = await detailWindow(page);
  assert.deepEqual([view.count, view.title], [1, 'LIT-0002 — Simple']);
  await page.context().close();
});
