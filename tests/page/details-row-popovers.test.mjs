// The popovers of the register rows: what each kind of row shows, what its actions do, and that they act on
// the record that was clicked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { openDb, makeDb, popover, clickPopoverAction, storedPins, NNBSP } from './details-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const contract = (ref, extra) => ({ ref, titre: 'Titre ' + ref, type: 'NDA', partie: '', soc: 'SOC-1', debut: '2025-01-01', fin: '', val: '', stat: 'En cours', tags: [], notes: '', ...extra });
const dispute = (ref, extra) => ({ ref, obj: 'Objet ' + ref, adv: 'Adv ' + ref, jur: '', risque: '', honoraires: '', niv: 'Modere', date: '2025-01-01', stat: 'Actif', ctr: '', tags: [], notes: '', events: [], ...extra });

async function openRowPopover(page, pageName, tbodyId, ref) {
  await page.click(`.nav-item[data-page="${pageName}"]`);
  await page.waitForFunction((id) => !document.querySelector(`#${id} .skel-row`) && document.querySelector(`#${id} tr[data-i]`), tbodyId);
  await page.locator(`#${tbodyId} tr[data-i]`, { hasText: ref }).locator('td').nth(1).click();
  return popover(page);
}

test('contract rows: end dates counted from midnight UTC, amounts, links and notes', async () => {
  // Now is 10 March 2026 09:00 UTC.
  const ctr = [
    contract('CTR-0001', { fin: '2026-03-15', val: '12500.5', partie: 'Beta', tags: ['a', 'b'], notes: 'x'.repeat(41) }),
    contract('CTR-0002', { fin: '2026-03-07', stat: 'Expiré', notes: 'court' }),
    contract('CTR-0003', {}),
    contract('CTR-0004', { fin: '2026-03-10' }),
    contract('CTR-0005', { fin: '2026-04-20', titre: '<img src=x onerror=alert(1)>' }),
  ];
  const lit = [dispute('LIT-0001', { ctr: 'CTR-0001' }), dispute('LIT-0002', { ctr: 'CTR-0001' })];
  const page = await openDb(browser, makeDb({ ctr, lit }));
  const cases = [
    ['CTR-0001', [
      ['Titre', 'Titre CTR-0001', ''], ['Type', 'NDA', ''], ['Partenaire', 'Beta', ''], ['Valeur', `12${NNBSP}500,5 €`, 'c-gold'],
      ['Échéance', '15/03/2026', 'c-warn'], ['Jours restants', '5 j', 'c-red'], ['Statut', 'En cours', 'c-blue'],
      ['Tags', '2', ''], ['Litiges liés', '2', 'c-red'], ['Notes', 'x'.repeat(40) + '…', '']]],
    ['CTR-0002', [
      ['Titre', 'Titre CTR-0002', ''], ['Type', 'NDA', ''], ['Partenaire', '—', ''], ['Valeur', '—', ''],
      ['Échéance', '07/03/2026', 'c-warn'], ['Jours restants', '-3 j', 'c-red'], ['Statut', 'Expiré', 'c-green'],
      ['Tags', '0', ''], ['Litiges liés', '0', 'c-green'], ['Notes', 'court', '']]],
    ['CTR-0003', [
      ['Titre', 'Titre CTR-0003', ''], ['Type', 'NDA', ''], ['Partenaire', '—', ''], ['Valeur', '—', ''],
      ['Échéance', 'Sans fin', ''], ['Jours restants', '—', ''], ['Statut', 'En cours', 'c-blue'],
      ['Tags', '0', ''], ['Litiges liés', '0', 'c-green'], ['Notes', '—', '']]],
  ];
  for (const [ref, rows] of cases) {
    const pop = await openRowPopover(page, 'contrats', 'list-ctr', ref);
    assert.equal(pop.title, 'Contrat ' + ref);
    assert.deepEqual(pop.rows, rows, ref);
    assert.deepEqual(pop.actions, ['Modifier', 'Voir litiges', 'Tous contrats']);
  }
  // Ending today: 0 days, never "-0".
  const today = await openRowPopover(page, 'contrats', 'list-ctr', 'CTR-0004');
  assert.deepEqual(today.rows.find(([l]) => l === 'Jours restants'), ['Jours restants', '0 j', 'c-red']);
  // Markup in a title stays text.
  const marked = await openRowPopover(page, 'contrats', 'list-ctr', 'CTR-0005');
  assert.equal(marked.rows[0][1], '<img src=x onerror=alert(1)>');
  assert.equal(await page.$$eval('.fm-popover img', (els) => els.length), 0);
  await page.context().close();
});

test('dispute rows: risk amounts, levels and the pin, and pinning from the popover', async () => {
  const lit = [
    dispute('LIT-0001', { risque: '75000', niv: 'Critique', jur: 'TJ Paris', aud: '2026-04-02', notes: 'Note courte', ctr: 'CTR-0009' }),
    dispute('LIT-0002', { risque: '', niv: 'Eleve' }),
    dispute('LIT-0003', { risque: '50000', niv: 'Faible' }),
  ];
  const page = await openDb(browser, makeDb({ lit }), { pins: ['LIT-0002'] });
  const first = await openRowPopover(page, 'litiges', 'list-lit', 'LIT-0001');
  assert.equal(first.title, 'Litige LIT-0001');
  assert.deepEqual(first.rows, [
    ['Objet', 'Objet LIT-0001', ''], ['Adversaire', 'Adv LIT-0001', ''], ['Juridiction', 'TJ Paris', ''],
    ['Niveau de risque', 'Critique', 'c-red'], ['Risque €', `75${NNBSP}000 €`, 'c-red'], ['Contrat lié', 'CTR-0009', ''],
    ['Audience', '02/04/2026', ''], ['Notes', 'Note courte', ''], ['Épinglé', '—', '']]);
  assert.deepEqual(first.actions, ['Ouvrir timeline', 'Modifier', 'Épingler', 'Tous litiges']);

  const pinned = await openRowPopover(page, 'litiges', 'list-lit', 'LIT-0002');
  assert.deepEqual(pinned.rows.filter(([l]) => ['Niveau de risque', 'Risque €', 'Épinglé'].includes(l)),
    [['Niveau de risque', 'Eleve', 'c-warn'], ['Risque €', '0 €', ''], ['Épinglé', ' Oui', 'c-gold']]);
  assert.ok(pinned.actions.includes('Désépingler'));
  const modest = await openRowPopover(page, 'litiges', 'list-lit', 'LIT-0003');
  assert.deepEqual(modest.rows.filter(([l]) => ['Niveau de risque', 'Risque €'].includes(l)),
    [['Niveau de risque', 'Faible', 'c-blue'], ['Risque €', `50${NNBSP}000 €`, '']]);

  // Pinning the last dispute brings it to the top, after the one pinned before.
  await clickPopoverAction(page, 'Épingler');
  assert.equal(await popover(page), null);
  assert.deepEqual(await storedPins(page), ['LIT-0002', 'LIT-0003']);
  assert.equal((await page.evaluate(() => window.__toastsShown)).at(-1), 'Litige épinglé');
  const order = await page.$$eval('#list-lit tr[data-i] td:first-child', (tds) => tds.map((td) => td.textContent.trim()));
  assert.deepEqual(order, ['LIT-0002', 'LIT-0003', 'LIT-0001']);
  assert.ok(await page.$eval('#list-lit tr:nth-child(2) .pin-btn', (b) => b.classList.contains('pinned')));

  await openRowPopover(page, 'litiges', 'list-lit', 'LIT-0002');
  await clickPopoverAction(page, 'Désépingler');
  assert.deepEqual(await storedPins(page), ['LIT-0003']);
  assert.equal((await page.evaluate(() => window.__toastsShown)).at(-1), 'Litige désépinglé');
  await page.context().close();
});

test('company rows count their contracts, disputes and consultations; consultation rows open nothing', async () => {
  const soc = [{ ref: 'SOC-1', nom: 'Alpha SAS', forme: 'SAS', siren: '', pays: 'France', stat: 'Active', tags: ['x'] }];
  const ctr = [contract('CTR-0001', { soc: 'SOC-1' }), contract('CTR-0002', { soc: 'Alpha SAS' })];
  const lit = [dispute('LIT-0001', { adv: 'Alpha SAS' }), dispute('LIT-0002', { adv: 'Alpha' })];
  const cons = [{ ref: 'CONS-0001', sujet: 'Question', dem: 'Direction Alpha SAS', stat: 'En cours', date: '2026-01-01' }];
  const page = await openDb(browser, makeDb({ soc, ctr, lit, cons }));
  const pop = await openRowPopover(page, 'societes', 'list-soc', 'Alpha SAS');
  assert.equal(pop.title, 'Société SOC-1');
  assert.deepEqual(pop.rows.map(([l, v]) => [l, v]), [
    ['Nom complet', 'Alpha SAS'], ['Forme juridique', 'SAS'], ['SIREN', '—'], ['Pays', 'France'], ['Statut', 'Active'],
    ['Tags', '1'], ['Contrats', '1'], ['Litiges', '1'], ['Consultations', '1']]);
  assert.deepEqual(pop.actions, ['Modifier', 'Vue 360°', 'Toutes sociétés']);

  await clickPopoverAction(page, 'Modifier');
  assert.ok(await page.$eval('#m-soc', (m) => m.classList.contains('open')));
  await page.keyboard.press('Escape');
  await page.evaluate(() => document.querySelectorAll('.modal-bg.open').forEach((m) => m.classList.remove('open')));

  await page.click('.nav-item[data-page="consultations"]');
  await page.waitForFunction(() => document.querySelector('#list-cons tr td') && !document.querySelector('#list-cons .skel-row'));
  await page.click('#list-cons tr td:nth-child(2)');
  assert.equal(await popover(page), null);
  await page.context().close();
});

test("a row's own buttons run their action only; a click elsewhere in the row opens the popover", async () => {
  const page = await openDb(browser, makeDb({ ctr: [contract('CTR-0001', {})] }));
  await page.click('.nav-item[data-page="contrats"]');
  await page.waitForFunction(() => document.querySelector('#list-ctr tr[data-i] [data-act="edit-ctr"]'));
  await page.click('#list-ctr [data-act="edit-ctr"]');
  assert.ok(await page.$eval('#m-ctr', (m) => m.classList.contains('open')));
  assert.equal(await popover(page), null);
  await page.context().close();
});

test('popover actions act on the record clicked even when the list was reordered or the record removed since', async () => {
  const lit = ['LIT-0001', 'LIT-0002', 'LIT-0003'].map((ref) => dispute(ref));
  const page = await openDb(browser, makeDb({ lit }));
  await openRowPopover(page, 'litiges', 'list-lit', 'LIT-0003');
  await page.evaluate(() => window.__db().lit.reverse());
  await clickPopoverAction(page, 'Ouvrir timeline');
  await page.waitForFunction(() => document.getElementById('page-timeline').classList.contains('active'));
  assert.match(await page.textContent('#page-timeline'), /LIT-0003/);
  assert.doesNotMatch(await page.textContent('#page-timeline'), /LIT-0001/);

  await openRowPopover(page, 'litiges', 'list-lit', 'LIT-0002');
  await page.evaluate(() => { const db = window.__db(); db.lit.splice(db.lit.findIndex((l) => l.ref === 'LIT-0002'), 1); });
  await clickPopoverAction(page, 'Modifier');
  assert.equal(await page.$eval('#m-lit', (m) => m.classList.contains('open')), false);
  await page.context().close();
});
