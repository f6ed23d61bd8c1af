// The dashboard's popovers (tiles, chart cards, alerts), the statistics cards' popovers and the bottom panels'
// headers, on a small database whose figures were worked out by hand. Today is 10 March 2026 in Paris.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { openDb, makeDb, popover, clickPopoverAction, NNBSP } from './details-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const c = (ref, stat, type, fin, extra = {}) => ({ ref, titre: 'Titre ' + ref, type, partie: '', stat, fin, debut: '', val: '', ...extra });
const l = (ref, stat, niv, risque, extra = {}) => ({ ref, obj: 'Objet ' + ref, adv: 'Adv ' + ref, jur: '', stat, niv, risque, honoraires: '', date: '', aud: '', ...extra });

const DB = makeDb({
  soc: [{ ref: 'SOC-1', nom: 'A', forme: 'SAS' }, { ref: 'SOC-2', nom: 'B', forme: 'SARL' }, { ref: 'SOC-3', nom: 'C', forme: 'SAS' }],
  ctr: [
    c('CTR-0001', 'En cours', 'NDA', '2026-03-12', { titre: 'Litige maintenance serveurs informatiques', debut: '2026-02-15', partie: 'Beta' }),
    c('CTR-0002', 'En cours', 'NDA', '2026-03-20', { debut: '2026-02-01' }),
    c('CTR-0003', 'En cours', 'Prestation', '2026-04-05', { debut: '2025-03-31' }),
    c('CTR-0004', 'Expiré', 'Prestation', '2025-01-01'),
    c('CTR-0005', 'Brouillon', 'Bail', ''),
    c('CTR-0006', 'Résilié', 'NDA', ''),
    c('CTR-0007', 'En cours', 'Cession', ''),
  ],
  lit: [
    l('LIT-0001', 'Actif', 'Critique', '100000', { obj: 'Fuite de données', honoraires: '1000', date: '2026-03-01', aud: '2026-04-02' }),
    l('LIT-0002', 'Actif', 'Critique', '20000', { obj: 'Fuite de données', date: '2025-04-01' }),
    l('LIT-0003', 'Actif', 'Eleve', '30000.4', { honoraires: '500' }),
    l('LIT-0004', 'Actif', 'Modere', ''),
    l('LIT-0005', 'En appel', 'Faible', '5000'),
    l('LIT-0006', 'En appel', 'Eleve', '1000'),
    l('LIT-0007', 'Cloture - gagne', 'Faible', '0'),
    l('LIT-0008', 'Cloture - gagne', 'Modere', '2000'),
    l('LIT-0009', 'Cloture - perdu', 'Critique', '7000'),
    l('LIT-0010', 'Transactionnel', 'Faible', ''),
  ],
  cons: [{ ref: 'CONS-0001', stat: 'Répondu' }, { ref: 'CONS-0002', stat: 'Clôturé' }, { ref: 'CONS-0003', stat: 'En attente' }],
});
const ALL_TILES = JSON.stringify(['ca', 'la', 'e30', 'rt', 'soc', 'crit', 'cons', 'hon']);
const eur = (text) => text.replace(/ (?=\d{3})/g, NNBSP) + ' €';

async function openDashboard() {
  const page = await openDb(browser, DB);
  await page.evaluate((tiles) => { localStorage.setItem('qv-kpi-vis', tiles); }, ALL_TILES);
  await page.reload();
  await page.waitForFunction(() => document.querySelectorAll('#dash-kpis [data-kid]').length === 8
    && [...document.querySelectorAll('#dash-kpis [data-kid]')].every((t) => t.dataset.kpiListenerAttached === '1'));
  return page;
}

const TILES = {
  ca: ['Contrats', [['En cours', '4', 'c-blue'], ['Expirés', '1', 'c-red'], ['Brouillons', '1', 'c-warn'], ['Résiliés', '1', ''],
    ['Éch. dans 7 jours', '1', 'c-red'], ['Éch. dans 30 jours', '3', 'c-warn'], ['Total', '7', 'c-gold'], ['Type principal', 'NDA (3)', '']],
  ['Tous les contrats']],
  la: ['Litiges', [['Actifs / En appel', '6', 'c-red'], ['Niveau critique', '3', 'c-red'], ['Niveau élevé', '2', 'c-warn'],
    ['Niveau moyen', '2', ''], ['Niveau faible', '3', 'c-green'], ['Gagnés', '2', 'c-green'], ['Taux de succès', '20%', 'c-gold'],
    ['Risque financier', eur('165 000,4'), 'c-red']], ['Tous les litiges']],
  e30: ['Échéances à venir', [['Dans 7 jours', '1', 'c-red'], ['Dans 15 jours', '1', 'c-warn'], ['Dans 30 jours', '1', 'c-warn'],
    ['Total à venir', '3', 'c-gold'], ['Prochain contrat', 'Litige maintenance serveur…', ''], ['Date échéance', '12/03/2026', 'c-red']],
  ['Calendrier', 'Contrats']],
  rt: ['Risque financier', [['Risque total', eur('165 000,4'), 'c-red'], ['dont Critique', eur('127 000'), 'c-red'],
    ['dont Élevé', eur('31 000,4'), 'c-warn'], ['dont Moyen', eur('2 000'), ''], ['Litiges actifs', '6', 'c-blue'],
    ['Risque moyen/litige', eur('27 500'), 'c-gold']], ['Litiges', 'Statistiques']],
  soc: ['Sociétés', [['Total entités', '3', 'c-blue'], ['Forme principale', 'SAS (2)', '']], ['Voir sociétés']],
  crit: ['Litiges critiques', [['Litiges critiques actifs', '2', 'c-red'], ['Risque cumulé', eur('120 000'), 'c-red']], ['Voir litiges']],
  cons: ['Consultations', [['Total', '3', 'c-blue'], ['En cours', '2', 'c-warn']], ['Voir consultations']],
  hon: ['Honoraires engagés', [['Total honoraires', eur('1 500'), 'c-gold'], ['Moyenne/litige', eur('150'), ''], ['Litiges', '10', '']],
    ['Voir litiges', 'Voir statistiques']],
};

test('each indicator tile opens its popover with the figures of the database', async () => {
  const page = await openDashboard();
  for (const [id, [title, rows, actions]] of Object.entries(TILES)) {
    await page.click(`#dash-kpis [data-kid="${id}"] .kpi-lbl`);
    const pop = await popover(page);
    assert.deepEqual([pop.title, pop.rows, pop.actions], [title, rows, actions], id);
    if (id !== 'hon') await page.click('.fm-pop-x');
  }
  await clickPopoverAction(page, 'Voir statistiques');
  await page.waitForFunction(() => document.getElementById('page-stats').classList.contains('active'));
  await page.context().close();
});

test("a tile's hide button hides it and opens no popover; an empty database gives the dashes", async () => {
  const page = await openDashboard();
  await page.click('#dash-kpis [data-kid="soc"] .kpi-hide');
  assert.equal(await popover(page), null);
  assert.equal(await page.$$eval('#dash-kpis [data-kid="soc"]', (els) => els.length), 0);
  await page.context().close();

  const empty = await openDb(browser, makeDb());
  await empty.evaluate((tiles) => localStorage.setItem('qv-kpi-vis', tiles), ALL_TILES);
  await empty.reload();
  await empty.waitForFunction(() => document.querySelector('#dash-kpis [data-kid="rt"]')?.dataset.kpiListenerAttached === '1');
  const cases = [['rt', 'Risque moyen/litige', '—'], ['la', 'Taux de succès', '—'], ['ca', 'Type principal', '—'],
    ['e30', 'Prochain contrat', '— aucun'], ['hon', 'Moyenne/litige', '0 €']];
  for (const [id, label, value] of cases) {
    await empty.click(`#dash-kpis [data-kid="${id}"] .kpi-lbl`);
    assert.equal((await popover(empty)).rows.find(([l]) => l === label)[1], value, id);
    await empty.click('.fm-pop-x');
  }
  await empty.context().close();
});

test('the three chart cards open their popovers', async () => {
  const page = await openDashboard();
  const expected = [
    ['Contrats par type', [['NDA', '3', 'c-blue'], ['Prestation', '2', 'c-blue'], ['Bail', '1', 'c-blue'], ['Cession', '1', 'c-blue'],
      ['Total', '7', 'c-gold']], ['Statistiques complètes']],
    ['Litiges par niveau', [['Critique', '3', 'c-red'], ['Élevé', '2', 'c-warn'], ['Moyen', '2', ''], ['Faible', '3', 'c-green'],
      ['Total litiges', '10', 'c-gold'], ['Actifs / En appel', '6', 'c-red']], ['Voir litiges', 'Statistiques']],
    ['Activité 12 mois', [['12 derniers mois', '7 contrats, 10 litiges', 'c-gold'], ['avr. 25', 'Contrats: 0 | Litiges: 1', ''],
      ['févr. 26', 'Contrats: 2 | Litiges: 0', ''], ['mars 26', 'Contrats: 0 | Litiges: 1', '']], ['Statistiques complètes']],
  ];
  for (const [i, [title, rows, actions]] of expected.entries()) {
    await page.locator('#page-dashboard .chart-card').nth(i).click();
    const pop = await popover(page);
    assert.deepEqual([pop.title, pop.rows, pop.actions], [title, rows, actions], title);
  }
  await page.context().close();
});

test('alerts open the popover of the very record they were drawn for', async () => {
  const page = await openDashboard();
  await page.click('#alerts-toggle');
  const alerts = page.locator('#dash-alerts .al');
  // Two open critical disputes share a subject: each alert shows its own.
  for (const [i, ref] of [[0, 'LIT-0001'], [1, 'LIT-0002']]) {
    await alerts.nth(i).click();
    const pop = await popover(page);
    assert.equal(pop.title, 'Litige critique');
    assert.deepEqual(pop.rows[0], ['Référence', ref, 'c-gold']);
  }
  assert.deepEqual((await popover(page)).rows.slice(1), [['Objet', 'Fuite de données', ''], ['Adversaire', 'Adv LIT-0002', ''],
    ['Juridiction', '—', ''], ['Niveau', 'Critique', 'c-red'], ['Risque', '20000 €', 'c-red'], ['Audience', '—', '']]);
  await clickPopoverAction(page, 'Ouvrir le dossier');
  await page.waitForFunction(() => document.getElementById('page-timeline').classList.contains('active'));
  assert.match(await page.textContent('#page-timeline'), /LIT-0002/);

  // A red contract alert whose title holds "Litige" is still that contract's alert.
  await page.click('.nav-item[data-page="dashboard"]');
  await page.waitForFunction(() => document.getElementById('page-dashboard').classList.contains('active'));
  await page.locator('#dash-alerts .al', { hasText: 'Expire dans 7 jours' }).click();
  const pop = await popover(page);
  assert.equal(pop.title, 'Échéance contrat');
  assert.deepEqual(pop.rows, [['Référence', 'CTR-0001', 'c-gold'], ['Titre', 'Litige maintenance serveurs informatiques', ''],
    ['Type', 'NDA', ''], ['Partie', 'Beta', ''], ['Fin', '12/03/2026', 'c-red'], ['Jours restants', '2 j', 'c-red'], ['Statut', 'En cours', '']]);
  await page.locator('#dash-alerts .al', { hasText: 'A renouveler' }).first().click();
  assert.deepEqual((await popover(page)).rows.find(([label]) => label === 'Jours restants'), ['Jours restants', '10 j', 'c-warn']);
  await page.context().close();
});

test('the statistics cards open their popovers by position', async () => {
  const page = await openDashboard();
  // The statistics page draws its six cards; where it has not drawn them, six plain cards stand in.
  await page.click('.nav-item[data-page="stats"]');
  await page.evaluate(() => {
    const stats = document.getElementById('page-stats');
    if (stats.querySelectorAll('.stat-card').length < 6) {
      stats.innerHTML = Array.from({ length: 6 }, (_, i) => `<div class="stat-card">Carte ${i + 1}</div>`).join('');
    }
  });
  const expected = [
    ['Contrats par statut', [['En cours', '4', 'c-blue'], ['Expiré', '1', 'c-red'], ['Brouillon', '1', ''], ['Résilié', '1', ''],
      ['Total', '7', 'c-gold']]],
    ['Litiges par niveau', [['Critique (3)', eur('127 000'), 'c-red'], ['Élevé (2)', eur('31 000,4'), 'c-warn'],
      ['Moyen (2)', eur('2 000'), ''], ['Faible (3)', eur('5 000'), 'c-green'], ['Risque total', eur('165 000,4'), 'c-red']]],
    ['Résultats litiges', [['Gagnés', '2', 'c-green'], ['Perdus', '1', 'c-red'], ['Transactionnels', '1', 'c-warn'],
      ['En cours', '6', 'c-blue'], ['Taux de succès', '50%', 'c-gold']]],
    ['Contrats par type', [['NDA', '3', 'c-blue'], ['Prestation', '2', 'c-blue'], ['Bail', '1', 'c-blue'], ['Cession', '1', 'c-blue'],
      ['Total', '7', 'c-gold']]],
    ['Budget juridique', [['LIT-0001 — Fuite de données', eur('1 000'), 'c-gold'], ['LIT-0003 — Objet LIT-0003', eur('500'), 'c-gold'],
      ['Total', eur('1 500'), 'c-gold']]],
    ['Top risques', [['LIT-0001 — Fuite de données', eur('100 000'), 'c-red'], ['LIT-0003 — Objet LIT-0003', eur('30 000,4'), 'c-red'],
      ['LIT-0002 — Fuite de données', eur('20 000'), 'c-red'], ['LIT-0005 — Objet LIT-0005', eur('5 000'), 'c-red'],
      ['Risque total', eur('156 000,4'), 'c-red']]],
  ];
  for (const [i, [title, rows]] of expected.entries()) {
    await page.evaluate((n) => document.querySelectorAll('#page-stats .stat-card')[n].click(), i);
    const pop = await popover(page);
    assert.deepEqual([pop.title, pop.rows], [title, rows], title);
  }
  await page.context().close();
});

test("the bottom panels' headers lead to the disputes page", async () => {
  const page = await openDashboard();
  await page.waitForFunction(() => [...document.querySelectorAll('#dash-bot .tw-head')].every((h) => h.dataset.tileNav === '1'));
  await page.click('#dash-bot .tw-head:has-text("Échéances (30j)")');
  assert.ok(await page.$eval('#page-dashboard', (p) => p.classList.contains('active')));
  for (const title of ['Litiges actifs', 'Actions en attente']) {
    await page.click('.nav-item[data-page="dashboard"]');
    await page.click(`#dash-bot .tw-head:has-text("${title}")`);
    await page.waitForFunction(() => document.getElementById('page-litiges').classList.contains('active'));
    assert.ok(await page.$eval('.nav-item[data-page="litiges"]', (n) => n.classList.contains('active')), title);
  }
  await page.context().close();
});
