// The local analysis of a dispute: worked examples computed by hand from the scoring rules (score, band,
// grounds, missing steps, points of attention, recommendation), what is stored and announced, and the
// panel's states when analyses and openings overlap.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { openFrozen, blankLit, openDispute, storedDb, toastShown, readAnalysis, analyse } from './analysis-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const BASE = {
  high: 'Dossier a risque eleve. Priorite absolue : constituer le dossier de preuves complet, identifier les voies de recours disponibles et verifier imperatibvement les delais de prescription.',
  medium: 'Risque modere. Surveiller les echeances procedurales, documenter toutes les etapes et maintenir un dialogue regulier avec le conseil juridique.',
  low: 'Risque contenu. Maintenir le suivi regulier des etapes, conserver les documents a jour et anticiper les echeances contractuelles.',
};
const FIRST_STEPS = 'enregistrer les premieres etapes procedurales (mise en demeure, assignation)';
const RG_DETAIL = 'renseigner le numero RG pour un suivi judiciaire precis';
const PRESCRIPTION = 'verifier la prescription (art. 2224 C.civ : 5 ans civil ; L.110-4 C.com : 5 ans commercial)';
const NO_RG = { kind: 'info', text: 'Numero RG non renseigne' };
const NO_FEES = { kind: 'warn', text: 'Honoraires non saisis — suivi budgetaire incomplet' };
const MISSING = { med: 'Mise en demeure non enregistree', assign: 'Assignation non enregistree', judg: 'Jugement definitif non enregistre' };

// Clock: 10/03/2026 09:00 UTC. Ages from midnight UTC, rounded to the nearest day: 2025-03-10 is 365.375 → 365,
// 2025-09-01 is 190.375 → 190; the last step 2025-12-05 is 95.375 → 95, 2026-01-20 is 49.375 → 49.
const EXAMPLES = [
  {
    what: 'critical, 600 000 at risk, active, nothing else: 65 + 20 + 5 + 5 + 5, capped at 100',
    lit: { niv: 'Critique', risque: '600000', stat: 'Actif' },
    score: '100', band: 'Risque eleve', color: 'rgb(252, 129, 129)', age: 'Ouvert il y a date inconnue', grounds: [],
    missing: [MISSING.med, MISSING.assign],
    points: [
      { kind: 'danger', text: 'Aucun avocat renseigne pour un litige de niveau Critique' },
      { kind: 'danger', text: 'Risque financier important sans aucune etape de procedure enregistree' },
      NO_FEES, NO_RG,
    ],
    reco: BASE.high + ' Actions recommandees : mandater un avocat specialise en urgence ; ' + FIRST_STEPS + ' ; ' + RG_DETAIL + '.',
  },
  {
    what: 'nothing filled: no lawyer 5 + no event 5',
    lit: {},
    score: '10', band: 'Risque faible', color: 'rgb(72, 187, 120)', age: 'Ouvert il y a date inconnue', grounds: [],
    missing: [MISSING.med, MISSING.assign], points: [NO_RG],
    reco: BASE.low + ' Actions recommandees : ' + FIRST_STEPS + '.',
  },
  {
    what: 'moderate 25, exactly 500 000 adds 13, in appeal 8, 365 days adds 4; three groups, two named',
    lit: {
      niv: 'Modere', risque: '500000', stat: 'En appel', avocat: 'Me Martin', date: '2025-03-10',
      obj: 'Factures impayees et rupture du contrat', notes: 'Le salarié conteste devant les prudhommes', adv: 'Société Générale',
      events: [
        { date: '2025-11-01', type: 'Mise en demeure', desc: 'LRAR', docs: [] },
        { date: '2025-12-05', type: 'Assignation', desc: '', docs: [{ name: 'assignation.pdf', url: '' }] },
      ],
    },
    score: '50', band: 'Risque modere', color: 'rgb(246, 173, 85)', age: 'Ouvert il y a 365 jours',
    grounds: ['Recouvrement / Impaye', 'Inexecution contractuelle', 'Droit du travail'],
    missing: [],
    points: [NO_FEES, { kind: 'warn', text: 'Derniere etape il y a 95 jours — verifier si procedure toujours active' }, NO_RG],
    reco: BASE.medium + ' Actions recommandees : ' + RG_DETAIL + ' ; consolider les fondements : Recouvrement / Impaye, Inexecution contractuelle.',
  },
  {
    what: 'won, low level, 10 000 adds nothing, 190 days adds 4: a well-kept file',
    lit: {
      niv: 'Faible', risque: '10000', stat: 'Cloture - gagne', avocat: 'Me Roy', rg: 'RG 25/001', date: '2025-09-01',
      obj: 'Litige', adv: 'Beta', events: [{ date: '2026-01-20', type: 'Jugement', desc: 'Jugement', docs: [{ name: 'j.pdf', url: '' }] }],
    },
    score: '14', band: 'Risque faible', color: 'rgb(72, 187, 120)', age: 'Ouvert il y a 190 jours', grounds: [],
    missing: [MISSING.med, MISSING.assign],
    points: [{ kind: 'ok', text: 'Aucun point de vigilance detecte — dossier bien renseigne' }],
    reco: BASE.low,
  },
  {
    what: 'lost without a judgment, high level, 100 000 adds 7; undated steps give no last-step point',
    lit: {
      niv: 'Eleve', risque: '100000', stat: 'Cloture - perdu', honoraires: '5000', rg: 'RG 1',
      adv: 'Dol & Cie', events: [{ type: 'Audience', desc: '' }, { type: 'Autre', date: '' }],
    },
    score: '57', band: 'Risque modere', color: 'rgb(246, 173, 85)', age: 'Ouvert il y a date inconnue', grounds: ['Dol / Fraude'],
    missing: [MISSING.med, MISSING.assign, MISSING.judg],
    points: [
      { kind: 'danger', text: 'Aucun avocat renseigne pour un litige de niveau Eleve' },
      { kind: 'info', text: 'Aucun document lie aux etapes de procedure' },
    ],
    reco: BASE.medium + ' Actions recommandees : mandater un avocat specialise en urgence ; consolider les fondements : Dol / Fraude.',
  },
  {
    what: 'settled, high 45 + over 500 000 20 + no lawyer 5: exactly 70 is the high band; no missing summons',
    lit: {
      niv: 'Eleve', risque: '500000.5', stat: 'Transactionnel', honoraires: '1', rg: 'RG 2',
      obj: 'impayé', events: [{ date: '2026-03-01', type: 'Transaction', desc: '', docs: ['accord.pdf'] }],
    },
    score: '70', band: 'Risque eleve', color: 'rgb(252, 129, 129)', age: 'Ouvert il y a date inconnue', grounds: [],
    missing: [MISSING.med],
    points: [{ kind: 'danger', text: 'Aucun avocat renseigne pour un litige de niveau Eleve' }],
    reco: BASE.high + ' Actions recommandees : mandater un avocat specialise en urgence.',
  },
];

test('worked examples: score, band, grounds, missing steps, points and recommendation', async () => {
  const lits = EXAMPLES.map((e, i) => blankLit({ ref: 'LIT-000' + (i + 1), ...e.lit }));
  const page = await openFrozen(browser, lits);
  for (const [i, e] of EXAMPLES.entries()) {
    await openDispute(page, i);
    await analyse(page);
    const shown = await readAnalysis(page);
    const expected = {
      score: e.score, band: e.band, bandColor: e.color, age: e.age,
      grounds: e.grounds,
      missing: e.missing,
      points: e.points,
      reco: [{ kind: 'info', text: e.reco }],
    };
    assert.deepEqual({
      score: shown.score, band: shown.band, bandColor: shown.bandColor, age: shown.age,
      grounds: shown.grounds.map((g) => g.label),
      missing: (shown.sections['Etapes de procedure non enregistrees'] ?? []).map((item) => item.text),
      points: shown.sections['Points de vigilance'],
      reco: shown.sections.Recommandation,
    }, expected, e.what);
    assert.ok((shown.sections['Etapes de procedure non enregistrees'] ?? []).every((item) => item.kind === 'warn'), e.what);
    const stored = (await storedDb(page)).lit[i].lastAnalyse;
    assert.deepEqual(stored, { score: Number(e.score), ts: '10/03/2026 a 10:00', reco: e.reco }, e.what);
    assert.equal((await toastShown(page)).text, `Analyse terminee — score : ${e.score}/100`, e.what);
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('grounds list their references in table order; none gives the invitation to enrich the texts', async () => {
  const page = await openFrozen(browser, [
    blankLit({ obj: 'Contrats', notes: 'Bail du local', adv: 'X' }),
    blankLit({ ref: 'LIT-0002', obj: 'Impayé', notes: 'Résiliation' }),
  ]);
  await openDispute(page, 0);
  await analyse(page);
  assert.deepEqual((await readAnalysis(page)).grounds, [
    {
      label: 'Inexecution contractuelle',
      refs: ['Art. 1217 C.civ (sanctions inexecution)', 'Art. 1231-1 C.civ (dommages-interets)', 'Art. 1224 C.civ (resolution)',
        'Art. 1103 C.civ (force obligatoire)', 'Art. 1128 C.civ (validite du contrat)', 'Art. 1184 C.civ (condition resolutoire)'],
    },
    {
      label: 'Bail commercial',
      refs: ['L.145-1 C.com (statut baux commerciaux)', 'Art. 1719 C.civ (obligations bailleur)', 'Art. 1728 C.civ (obligations locataire)',
        'L.145-14 C.com (conge avec indemnite eviction)', 'L.145-57 C.com (fixation judiciaire loyer)'],
    },
  ]);
  await openDispute(page, 1);
  await analyse(page);
  const none = await readAnalysis(page);
  assert.deepEqual(none.grounds, [], 'accented words match no unaccented key');
  assert.equal(none.noGrounds, 'Aucun fondement detecte automatiquement — enrichissez l objet et les notes du litige.');
  assert.ok('Fondements juridiques' in none.sections);
  assert.ok(!('Fondements juridiques detectes' in none.sections));
  await page.context().close();
});

test('ages are rounded to the nearest day, halves upward: 365.5 days is more than a year', async () => {
  // 10/03/2026 12:00 UTC: the opening of 10/03/2025 lies 365.5 days back.
  const page = await openFrozen(browser, [blankLit({ date: '2025-03-10', avocat: 'Me A', rg: 'RG 9', stat: 'Actif' })],
    { now: '2026-03-10T12:00:00Z' });
  await openDispute(page, 0);
  await analyse(page);
  const shown = await readAnalysis(page);
  assert.equal(shown.score, '17', 'active 5 + no event 5 + more than a year 7');
  assert.equal(shown.age, 'Ouvert il y a 366 jours');
  assert.deepEqual(shown.sections['Points de vigilance'], [
    { kind: 'warn', text: 'Litige ouvert depuis plus d un an — verifier l etat de la procedure' },
  ]);
  assert.equal(shown.sections.Recommandation[0].text,
    BASE.low + ' Actions recommandees : ' + PRESCRIPTION + ' ; ' + FIRST_STEPS + '.');
  assert.equal(shown.ts, 'Analyse generee le 10/03/2026 a 13:00');
  await page.context().close();
});

test('the panel rests on its invitation, shows its wait for 400 ms, and goes back to rest at each opening', async () => {
  const page = await openFrozen(browser, [blankLit()]);
  await openDispute(page, 0);
  const invitation = 'Cliquez sur "Analyser le dossier" pour obtenir une analyse automatique de ce litige.';
  assert.equal((await readAnalysis(page)).text, invitation);
  await page.evaluate(() => document.getElementById('btn-run-analyse').click());
  assert.equal((await readAnalysis(page)).text, 'Analyse en cours...');
  await page.clock.runFor(399);
  assert.equal((await readAnalysis(page)).text, 'Analyse en cours...');
  await page.clock.runFor(1);
  assert.equal((await readAnalysis(page)).score, '10');
  await openDispute(page, 0);
  assert.equal((await readAnalysis(page)).text, invitation);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a result is stored in the dispute analysed, never shown on another dispute page', async () => {
  const page = await openFrozen(browser, [
    blankLit({ ref: 'LIT-A', niv: 'Critique' }),
    blankLit({ ref: 'LIT-B', niv: 'Faible' }),
  ]);
  await openDispute(page, 0);
  await page.evaluate(() => document.getElementById('btn-run-analyse').click());
  await page.clock.runFor(200);
  await openDispute(page, 1);
  await page.clock.runFor(200);
  const db = await storedDb(page);
  assert.equal(db.lit[0].lastAnalyse.score, 75, 'critical 65 + no lawyer 5 + no event 5');
  assert.equal(db.lit[1].lastAnalyse, undefined);
  assert.match((await readAnalysis(page)).text, /^Cliquez sur/);
  assert.equal((await toastShown(page)).text, 'Analyse terminee — score : 75/100');
  await page.context().close();
});

test('two clicks within the delay: both analyses complete in order and the later one stands', async () => {
  const page = await openFrozen(browser, [blankLit({ niv: 'Modere' })]);
  await openDispute(page, 0);
  const click = () => page.evaluate(() => document.getElementById('btn-run-analyse').click());
  await click();
  await page.clock.runFor(100);
  await click();
  await page.clock.runFor(300);
  assert.deepEqual((await readAnalysis(page)).grounds, [], 'the first result is shown when its delay ends');
  await page.evaluate(() => { document.getElementById('tl-notes-area').value = 'facture'; document.getElementById('btn-save-notes').click(); });
  await page.clock.runFor(100);
  assert.deepEqual((await readAnalysis(page)).grounds.map((g) => g.label), ['Recouvrement / Impaye']);
  const stored = (await storedDb(page)).lit[0].lastAnalyse;
  assert.match(stored.reco, /consolider les fondements : Recouvrement \/ Impaye\.$/);
  await page.context().close();
});
