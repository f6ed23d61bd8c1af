import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { stopClock } from './shell-testpage.mjs';
import {
  MARKUP, soc, ctr, lit, cons, emptyDb, openViews, showPage, buildViewsTestPage, removeTestPage,
} from './views-fixtures.mjs';

let browser;
let pageDir;
before(async () => {
  browser = await launchBrowser();
  pageDir = await buildViewsTestPage();
});
after(async () => {
  await browser.closeAll();
  await removeTestPage(pageDir);
});

const NAME = 'Acme Industrie';

/** Records that match the company "Acme Industrie" (the second company) by each rule, and records that do not. */
function matchingDb() {
  return emptyDb({
    soc: [soc(1), soc(2, { nom: NAME }), soc(3, { nom: MARKUP })],
    ctr: [
      ctr(1, { partie: NAME, titre: 'Par la partie' }),
      ctr(2, { partie: NAME.toUpperCase(), titre: 'Partie en capitales' }),
      ctr(3, { tags: ['urgent', NAME], titre: 'Par une etiquette', stat: 'Expiré' }),
      ctr(4, { partie: NAME, tags: [NAME], titre: 'Par les deux' }),
      ctr(5, { soc: NAME, titre: 'Signe par elle' }),
    ],
    lit: [
      lit(1, { adv: NAME.toUpperCase(), risque: '1500', stat: 'En appel' }),
      lit(2, { tags: [NAME], risque: 'inconnu' }),
      lit(3, { adv: 'Acme' }),
      lit(4, { adv: 'Autre', tags: [NAME.toLowerCase()] }),
    ],
    cons: [
      cons(1, { dem: 'Service juridique de ' + NAME.toLowerCase(), stat: 'Répondu' }),
      cons(2, { dem: 'Acme' }),
    ],
  });
}

function readView(page) {
  return page.evaluate(() => {
    const content = document.getElementById('v360-content');
    return {
      selected: document.getElementById('v360-sel').selectedOptions[0]?.textContent,
      kpis: [...content.querySelectorAll('.kpi-card')].map((k) => [k.querySelector('.kpi-lbl').textContent, k.querySelector('.kpi-val').textContent]),
      sections: [...content.querySelectorAll('.v360-section')].map((s) => ({
        head: s.querySelector('.v360-head').textContent,
        rows: [...s.querySelectorAll('.v360-row')].map((r) => [...r.querySelectorAll('span, a')].map((e) => e.textContent)),
        none: s.querySelector('.v360-none')?.textContent ?? null,
        links: [...s.querySelectorAll('.v360-lnk')].map((a) => a.dataset.ctrI ?? a.dataset.litI),
      })),
      text: content.textContent.trim(),
    };
  });
}

test('the chosen company\'s contracts, disputes and consultations, matched by name as each register says', async () => {
  const page = await openViews(browser, matchingDb(), { pageDir });
  await showPage(page, 'vue360', () => document.getElementById('v360-sel').options.length === 4);
  assert.deepEqual(await page.evaluate(() => [...document.getElementById('v360-sel').options].map((o) => [o.value, o.textContent])),
    [['', '-- Choisir --'], ['0', 'Societe 1'], ['1', NAME], ['2', MARKUP]]);
  await page.selectOption('#v360-sel', '1');
  const view = await readView(page);
  assert.deepEqual(view.kpis, [['Contrats', '3'], ['Litiges', '2'], ['Consultations', '1'], ['Risque total', '1\u202f500 EUR']]);
  assert.deepEqual(view.sections, [
    { head: 'Contrats (3)', none: null, links: ['0', '2', '3'], rows: [
      ['CTR-0001', 'Par la partie', 'En cours', 'Voir'], ['CTR-0003', 'Par une etiquette', 'Expiré', 'Voir'],
      ['CTR-0004', 'Par les deux', 'En cours', 'Voir']] },
    { head: 'Litiges (2)', none: null, links: ['0', '1'], rows: [
      ['LIT-0001', 'Objet 1', 'En appel', 'Timeline'], ['LIT-0002', 'Objet 2', 'Actif', 'Timeline']] },
    { head: 'Consultations (1)', none: null, links: [], rows: [['Consultation 1', 'Répondu']] },
  ]);

  await page.selectOption('#v360-sel', '0');
  assert.deepEqual((await readView(page)).sections.map((s) => [s.head, s.none]), [
    ['Contrats (0)', 'Aucun contrat lie a cette societe.'], ['Litiges (0)', 'Aucun litige lie a cette societe.'],
    ['Consultations (0)', 'Aucune consultation liee.']]);
  await page.selectOption('#v360-sel', '');
  assert.equal((await readView(page)).text, 'Selectionnez une societe.');

  // "Voir" opens the contract's form, "Timeline" the dispute's page.
  await page.selectOption('#v360-sel', '1');
  await page.click('.v360-lnk[data-ctr-i="2"]');
  await page.waitForFunction(() => document.getElementById('m-ctr').classList.contains('open'));
  assert.equal(await page.evaluate(() => document.getElementById('c-titre').value), 'Par une etiquette');
  assert.equal(await page.evaluate(() => document.getElementById('page-contrats').classList.contains('active')), true);
  await page.evaluate(() => document.getElementById('m-ctr').classList.remove('open'));
  await showPage(page, 'vue360', () => document.querySelector('.v360-lnk[data-lit-i="1"]'));
  await page.click('.v360-lnk[data-lit-i="1"]');
  await page.waitForFunction(() => document.getElementById('page-timeline').classList.contains('active'));
  assert.match(await page.evaluate(() => document.getElementById('page-timeline').textContent), /LIT-0002/);
  assert.deepEqual(page.errors, []);
});

test('a company given by loadVue360 stays shown after the page switch\'s own delayed redraw', async () => {
  const page = await openViews(browser, matchingDb(), { pageDir });
  const cases = [
    ['SOC-2', NAME, 'Contrats (3)'], // by reference
    [NAME, NAME, 'Contrats (3)'], // by name
    ['Inconnue', '-- Choisir --', 'Contrats (3)'], // neither: nothing selected, the content left as it was
  ];
  for (const [given, selected, head] of cases) {
    await stopClock(page);
    await showPage(page, 'dashboard');
    await page.clock.runFor(1000);
    await page.evaluate((ref) => window.__views.loadVue360(ref), given);
    await page.clock.runFor(1000); // the 80 ms of loadVue360 and the switch's frame + 110 ms + 80 ms
    const view = await readView(page);
    assert.equal(view.selected, selected, given);
    assert.equal(view.sections[0]?.head, head, given);
    await page.clock.resume();
  }

  // The company chosen last stays chosen on a later visit, redrawn from the present data.
  await page.selectOption('#v360-sel', '1');
  await page.evaluate(() => window.__views.goPage('dashboard'));
  // A contract of the company added elsewhere meanwhile shows on the next visit.
  await page.evaluate((name) => window.__views.db().ctr.push({ ref: 'CTR-0009', titre: 'Nouveau', partie: name, stat: 'En cours', tags: [] }), NAME);
  await stopClock(page);
  await showPage(page, 'vue360');
  await page.clock.runFor(1000);
  const later = await readView(page);
  assert.deepEqual([later.selected, later.sections[0].head], [NAME, 'Contrats (4)']);
  assert.deepEqual(page.errors, []);
});

test('record texts holding markup are shown as text in the selector and the view', async () => {
  const db = emptyDb({
    soc: [soc(1, { nom: MARKUP })],
    ctr: [ctr(1, { partie: MARKUP, ref: MARKUP, titre: MARKUP, stat: MARKUP })],
    lit: [lit(1, { adv: MARKUP, ref: MARKUP, obj: MARKUP, stat: MARKUP })],
    cons: [cons(1, { dem: MARKUP, obj: MARKUP, stat: MARKUP })],
  });
  const page = await openViews(browser, db, { pageDir });
  await showPage(page, 'vue360', () => document.getElementById('v360-sel').options.length === 2);
  await page.selectOption('#v360-sel', '0');
  const view = await readView(page);
  assert.equal(view.selected, MARKUP);
  assert.deepEqual(view.sections.map((s) => s.rows), [[[MARKUP, MARKUP, MARKUP, 'Voir']], [[MARKUP, MARKUP, MARKUP, 'Timeline']],
    [[MARKUP, MARKUP]]]);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#page-vue360 img, #page-vue360 b').length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});
