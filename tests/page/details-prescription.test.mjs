// The prescription view of the detail window: computed from the same reference date as the prescription page
// (the discovery date when set, else the opening date); the short form only for a dispute with neither.
// Now is 10 March 2026 09:00 UTC.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { openDb, makeDb, detailWindow } from './details-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const base = { obj: 'Licenciement', adv: 'M. Durand', jur: "Conseil de prud'hommes", niv: 'Eleve', stat: 'Actif', notes: '', type_presc: '' };
const lit = [
  { ...base, ref: 'LIT-0001', date: '', date_dec: '2025-01-15' },
  { ...base, ref: 'LIT-0002', date: '2023-06-01', date_dec: '', jur: '', obj: 'Contrefaçon de marque', notes: 'brevet', type_presc: 'Penal' },
  { ...base, ref: 'LIT-0003', date: '', date_dec: '', jur: 'TJ', adv: '', niv: '' },
  { ...base, ref: 'LIT-0004', date: '2020-03-10', date_dec: '', jur: '', type_presc: 'Commercial' },
];

test('each dispute shows the computation from its reference date, or the short form without any date', async () => {
  const page = await openDb(browser, makeDb({ lit }));
  const cases = [
    [0, [['Objet', 'Licenciement'], ['Type de prescription', 'Social (auto)'],
      ['Règle applicable', '2 ans — L.1471-1 C.trav. (contestation rupture)'], ['Date de découverte', '15/01/2025'],
      ["Date d'ouverture", 'Non renseignée'], ['Date de référence utilisée', '15/01/2025 (découverte)'],
      ['Date de prescription', '15/01/2027'], ['Jours restants', '311 jours'], ['Adversaire', 'M. Durand'],
      ['Juridiction', "Conseil de prud'hommes"], ['Niveau de risque', 'Eleve'], ['Statut du litige', 'Actif']]],
    [1, [['Objet', 'Contrefaçon de marque'], ['Type de prescription', 'PI (auto)'],
      ['Règle applicable', '5 ans — L.615-8 CPI (brevet/marque)'], ['Date de découverte', 'Non renseignée'],
      ["Date d'ouverture", '01/06/2023'], ['Date de référence utilisée', '01/06/2023 (ouverture)'],
      ['Date de prescription', '01/06/2028'], ['Jours restants', '814 jours'], ['Adversaire', 'M. Durand'],
      ['Juridiction', '–'], ['Niveau de risque', 'Eleve'], ['Statut du litige', 'Actif']]],
    [2, [['Objet', 'Licenciement'], ['Type détecté', 'Civil'], ['Règle', '5 ans — art. 2224 C.civ. (droit commun)'],
      ["Date d'ouverture", '⚠️ Non renseignée'], ['Adversaire', '–'], ['Statut', 'Actif']]],
    [3, [['Objet', 'Licenciement'], ['Type de prescription', 'Commercial (manuel)'],
      ['Règle applicable', '5 ans — L.110-4 C.com. (obligations commerciales)'], ['Date de découverte', 'Non renseignée'],
      ["Date d'ouverture", '10/03/2020'], ['Date de référence utilisée', '10/03/2020 (ouverture)'],
      ['Date de prescription', '10/03/2025'], ['Jours restants', '⛔ PRESCRIT'], ['Adversaire', 'M. Durand'],
      ['Juridiction', '–'], ['Niveau de risque', 'Eleve'], ['Statut du litige', 'Actif']]],
  ];
  for (const [i, rows] of cases) {
    await page.evaluate((n) => window.__showDetail('presc', n), i);
    const view = await detailWindow(page);
    assert.equal(view.title, `⏱️ ${lit[i].ref} — Prescription`);
    assert.deepEqual(view.rows, rows, lit[i].ref);
    assert.deepEqual(view.buttons, ['Fermer']);
  }
  await page.context().close();
});
