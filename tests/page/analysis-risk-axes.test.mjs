// The risk axes of a dispute: each axis's rules as tables of cases computed by hand, whole disputes with
// their exposure (including sums that double precision lands just under a half and under a whole number),
// and the 45 keyword rules of the legal grounds.
// Clock: 10/03/2026 09:00 UTC; day counts from midnight UTC, rounded upward.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { blankLit, openProbe, riskOf } from './analysis-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

/** computeRiskAxes of each dispute, in a fresh page. */
async function risks(lits) {
  const page = await openProbe(browser, [blankLit()]);
  try {
    return await riskOf(page, lits);
  } finally {
    await page.context().close();
  }
}

const AXIS = { financial: 0, complexity: 1, urgency: 2, win: 3, age: 4, exposure: 5 };

/** Checks one axis over a table of [what, dispute fields, expected value]. */
async function checkAxis(axis, cases) {
  const results = await risks(cases.map(([, fields]) => blankLit(fields)));
  cases.forEach(([what, , expected], i) => assert.equal(results[i].axes[AXIS[axis]].val, expected, what));
}

const ev = (type, extra = {}) => ({ type, date: '', desc: '', docs: [], ...extra });

test('financial risk: the first bound exceeded, then fees and financial words, capped', async () => {
  await checkAxis('financial', [
    ['exactly 2 000 000 is not above it', { risque: '2000000' }, 93],
    ['just above 2 000 000', { risque: '2000000.01' }, 100],
    ['exactly 5 000', { risque: '5000' }, 8],
    ['above 5 000', { risque: '5000.5' }, 18],
    ['one euro', { risque: '1' }, 8],
    ['zero', { risque: '0' }, 0],
    ['unreadable', { risque: 'abc' }, 0],
    ['negative', { risque: '-50' }, 0],
    ['read leniently: "15 000 €" is 15', { risque: '15 000 €' }, 8],
    ['fees of exactly 100 000 add 8', { risque: '600000', honoraires: '100000' }, 93],
    ['fees above 20 000 add 4', { risque: '150000', honoraires: '20000.5' }, 64],
    ['fees over the top are capped', { risque: '2500000', honoraires: '100001' }, 100],
    ['each financial word once: 3 words', { notes: 'dommages-interets, penalites et sequestre; penalites' }, 12],
    ['words in event descriptions count', { events: [ev('Autre', { desc: 'Saisie sur compte' }), ev('Autre', { desc: 'astreinte' })] }, 8],
    ['"provision accordee" holds "provision"', { risque: '100000', notes: 'provision accordee' }, 51],
  ]);
});

test('procedural complexity: events, types, lawyer, contract, court, words; capped at 100', async () => {
  await checkAxis('complexity', [
    ['one event without type: 5 + one value 6', { events: [{ date: '' }] }, 11],
    ['judgment and appeal: 10 + 12 + appeal 10 + both 5', { events: [ev('Jugement'), ev('Appel')] }, 37],
    ['expertise: 5 + 6 + 8', { events: [ev('Expertise')] }, 19],
    ['seven events of two types: 30 + 12', { events: [1, 2, 3, 4, 5, 6, 7].map((n) => ev(n % 2 ? 'Audience' : 'Autre')) }, 42],
    ['six types count at most 24', { events: ['A', 'B', 'C', 'D', 'E', 'F'].map((t) => ev(t)) }, 54],
    ['a lawyer of blanks is none', { avocat: '   ' }, 0],
    ['a lawyer', { avocat: 'Me X' }, 12],
    ['contract "Aucun" is none', { ctr: 'Aucun' }, 0],
    ['a contract', { ctr: 'CTR-0001' }, 8],
    ["Conseil d'Etat", { jur: "Conseil d'Etat" }, 4],
    ["court of appeal and commerce: two terms", { jur: "Cour d'appel, chambre du commerce" }, 8],
    ['labour court', { jur: "Conseil de prud'hommes" }, 4],
    ['european court', { jur: 'Cour de justice europeenne' }, 4],
    ['"expertise contradictoire" adds 3', { notes: 'expertise contradictoire' }, 3],
    ['"appel adverse" holds "appel"', { notes: 'appel adverse' }, 3],
    ['"renvoi" in an event description', { events: [ev('Audience', { desc: 'Renvoi' })] }, 14],
    ['everything at once is capped at 100', {
      avocat: 'Me Noir', jur: 'Cour de cassation', notes: 'appel, cassation, expertise contradictoire',
      events: ['Assignation', 'Audience', 'Jugement', 'Appel', 'Expertise', 'Audience', 'Autre'].map((t) => ev(t)),
    }, 100],
  ]);
});

test('urgency: the hearing, the risk level, the floor of open disputes and urgent words', async () => {
  await checkAxis('urgency', [
    ['hearing yesterday', { aud: '2026-03-09' }, 100],
    ['hearing today, its midnight UTC passed', { aud: '2026-03-10' }, 100],
    ['1.625 days: 2', { aud: '2026-03-12' }, 95],
    ['2.625 days: 3', { aud: '2026-03-13' }, 85],
    ['9.625 days: 10', { aud: '2026-03-20' }, 72],
    ['20.625 days: 21', { aud: '2026-03-31' }, 55],
    ['40.625 days: 41', { aud: '2026-04-20' }, 38],
    ['89.625 days: 90', { aud: '2026-06-08' }, 22],
    ['90.625 days: 91', { aud: '2026-06-09' }, 10],
    ['an unreadable hearing date is none', { aud: 'bientot', stat: 'Actif' }, 20],
    ['no hearing, active, low level: the floor', { stat: 'Actif', niv: 'Faible' }, 20],
    ['no hearing, in appeal, moderate 5: the floor', { stat: 'En appel', niv: 'Modere' }, 20],
    ['no hearing, active, critical 25', { stat: 'Actif', niv: 'Critique' }, 25],
    ['no hearing, closed, high 15: no floor', { stat: 'Cloture - gagne', niv: 'Eleve' }, 15],
    ['a hearing far away keeps no floor', { aud: '2027-01-01', stat: 'Actif' }, 10],
    ['past hearing, critical, urgent: capped', { aud: '2026-03-09', niv: 'Critique', notes: 'urgent' }, 100],
    ['floor then three words', { stat: 'Actif', notes: 'mise en demeure; injonction; delai' }, 35],
    ['an unknown level adds nothing', { niv: 'constructor' }, 0],
  ]);
});

test('probability of winning: positive then negative words, bounds 95 and 5, status, lawyer and RG', async () => {
  await checkAxis('win', [
    ['nothing: 50', {}, 50],
    ['"provision accordee": accord 20 and provision accordee 14', { notes: 'provision accordee' }, 84],
    ['"deboutement adversaire" adds 20 and "deboute" in it takes 25', { notes: 'deboutement adversaire' }, 45],
    ['"transactionnel" counts as transaction', { notes: 'transactionnel' }, 68],
    ['accord, transaction, gagne: stops at 95', { notes: 'gagne accord transaction' }, 95],
    ['condamnation, perdu, prescription: stops at 5, then the lawyer 6', { notes: 'perdu condamnation prescription', avocat: 'Me X' }, 11],
    ['closed as won, whatever the texts', { stat: 'Cloture - gagne', notes: 'condamne perdu' }, 95],
    ['closed as lost, lawyer and an RG of 11 characters: 5 + 6 + 5', { stat: 'Cloture - perdu', avocat: 'Me X', rg: 'RG 24/00001' }, 16],
    ['an RG of 10 characters adds nothing', { rg: 'RG 24/0001' }, 50],
    ['settled', { stat: 'Transactionnel', notes: 'condamne' }, 70],
    ['won, lawyer: never above 95', { stat: 'Cloture - gagne', avocat: 'Me X', rg: 'RG 2024/00001' }, 95],
  ]);
});

test('age: days since the opening rounded upward', async () => {
  await checkAxis('age', [
    ['no date', {}, 0],
    ['unreadable', { date: 'inconnue' }, 0],
    ['opened today: 1 day', { date: '2026-03-10' }, 5],
    ['in the future', { date: '2026-12-01' }, 5],
    ['89.375 days: 90', { date: '2025-12-11' }, 5],
    ['90.375 days: 91', { date: '2025-12-10' }, 14],
    ['364.375 days: 365', { date: '2025-03-11' }, 28],
    ['365.375 days: 366', { date: '2025-03-10' }, 45],
    ['729.375 days: 730', { date: '2024-03-11' }, 45],
    ['1094.375 days: 1095', { date: '2023-03-12' }, 65],
    ['1095.375 days: 1096', { date: '2023-03-11' }, 82],
    ['1824.375 days: 1825', { date: '2021-03-12' }, 82],
    ['1825.375 days: 1826', { date: '2021-03-11' }, 100],
  ]);
});

// Whole disputes: the five axes and the exposure 0.30 f + 0.20 c + 0.25 u + 0.15 (100 − p) + 0.10 a, summed in
// that order in double precision and rounded halves upward.
const DISPUTES = [
  {
    what: 'only active: 0.25 × 20 + 0.15 × 50 = 12.5, shown as 13',
    lit: { stat: 'Actif' }, axes: [0, 0, 20, 50, 0], expo: 13,
  },
  {
    what: 'nothing at all: 0.15 × 50 = 7.5, shown as 8',
    lit: {}, axes: [0, 0, 0, 50, 0], expo: 8,
  },
  {
    what: '5.4 + 3 + 1.25 + 5.85 is 15.5 exactly, but the double sum is 15.499999999999998: 15',
    lit: { risque: '10000', avocat: 'Me X', notes: 'renvoi', rg: 'RG 24/00123', niv: 'Modere', stat: 'Expertise' },
    axes: [18, 15, 5, 61, 0], expo: 15,
  },
  {
    what: '5.4 + 3 + 0 + 6.6 is 15 exactly, the double sum 14.999999999999998 still rounds to 15',
    lit: { risque: '10000', avocat: 'Me X', notes: 'renvoi', rg: 'RG 24/1', niv: 'Faible', stat: 'Expertise' },
    axes: [18, 15, 0, 56, 0], expo: 15,
  },
  {
    what: 'every term of every axis at work: 21.6 + 11.4 + 17 + 0.75 + 6.5 = 57.25',
    lit: {
      obj: 'Contrat de distribution', notes: 'Provision accordee par le juge; astreinte; refere urgent', ctr: 'CTR-0001',
      jur: 'Tribunal de commerce de Lyon', avocat: 'Me Blanc', rg: 'RG 25/00042', niv: 'Eleve', stat: 'Actif',
      risque: '150000', honoraires: '25000', date: '2024-01-15', aud: '2026-04-20',
      events: [ev('Assignation', { date: '2025-02-01', desc: 'Assignation devant le tribunal' }),
        ev('Audience', { date: '2025-06-01', desc: 'Renvoi' }), ev('Audience', { date: '2025-09-01' })],
    },
    axes: [72, 57, 68, 95, 65], expo: 57,
  },
  {
    what: 'lost, capped axes: 30 + 20 + 6.25 + 12.6 + 10 = 78.85',
    lit: {
      obj: 'Recours', notes: 'Condamne en premiere instance, appel interjete, saisie conservatoire, expertise contradictoire, cassation envisagee',
      stat: 'Cloture - perdu', avocat: 'Me Noir', rg: 'RG 2023/000999', ctr: 'Aucun', jur: 'Cour de cassation', niv: 'Critique',
      risque: '2000000', honoraires: '150000', date: '2019-01-01',
      events: ['Assignation', 'Audience', 'Jugement', 'Appel', 'Expertise', 'Audience', 'Autre'].map((type) => ({ type })),
    },
    axes: [100, 100, 25, 16, 100], expo: 79,
  },
];

test('whole disputes: the five axes, the exposure as the sixth, labels and colours', async () => {
  const results = await risks(DISPUTES.map((d) => blankLit(d.lit)));
  DISPUTES.forEach((d, i) => {
    const r = results[i];
    assert.deepEqual(r.axes.map((a) => a.val), [...d.axes, d.expo], d.what);
    assert.equal(r.expo, d.expo, d.what);
  });
  assert.deepEqual(results[0].axes.map((a) => [a.label, a.color]), [
    ['Risque financier', '#fc8181'], ['Complexite', '#b794f4'], ['Urgence', '#f6ad55'],
    ['Prob. de gain', '#48bb78'], ['Anciennete', '#63b3ed'], ['Exposition', '#c9a84c'],
  ]);
  assert.deepEqual(results[4].fondements.map((g) => g.code), ['Art. 1103 C.civ', 'Art. L.330-3 C.com', 'Art. 808 CPC']);
  assert.deepEqual(results[5].fondements.map((g) => g.code), ['Art. 232 CPC', 'Art. 546 CPC', 'Art. L.211-1 CPCE']);
});

// One text per rule; where every keyword of a rule is also another rule's, both are expected.
const RULES = [
  [1, 'commande', [['Art. 1103 C.civ', 'Force obligatoire des contrats']]],
  [2, 'manquement', [['Art. 1217 C.civ', 'Inexecution contractuelle - sanctions']]],
  [3, 'loyaute', [['Art. 1104 C.civ', 'Obligation de bonne foi']]],
  [4, 'erreur', [['Art. 1130 C.civ', 'Vices du consentement']]],
  [5, 'rupture', [['Art. 1224 C.civ', 'Resolution / resiliation contractuelle'], ['Art. L.442-1 II C.com', 'Rupture brutale relation commerciale etablie']]],
  [6, 'prejudice', [['Art. 1240 C.civ', 'Responsabilite civile delictuelle']]],
  [7, 'vice cache', [['Art. 1641 C.civ', 'Garantie des vices caches']]],
  [8, 'produit non conforme', [['Art. 1604 C.civ', 'Obligation de delivrance conforme']]],
  [9, 'produit defectueux', [['Art. 1245 C.civ', 'Responsabilite du fait des produits defectueux']]],
  [10, 'reseau', [['Art. L.330-3 C.com', 'DIP - contrat de distribution / enseigne']]],
  [11, 'exclusif', [['Art. L.330-1 C.com', "Clause d'exclusivite territoriale"]]],
  [12, 'franchis', [['Art. L.330-3 C.com', 'Obligation info precontractuelle franchise']]],
  [13, 'agent com', [['Art. L.134-1 C.com', 'Statut agent commercial']]],
  [14, 'brusque', [['Art. L.442-1 II C.com', 'Rupture brutale relation commerciale etablie']]],
  [15, 'retard paiement', [['Art. L.441-10 C.com', 'Delais de paiement inter-entreprises']]],
  [16, 'penalite', [['Art. L.441-10 al.3 C.com', 'Penalites de retard fournisseur']]],
  [17, 'ristourne', [['Art. L.441-1 C.com', 'Conditions generales de vente / tarification']]],
  [18, 'panneau', [['Art. L.110-1 C.com', 'Acte de commerce - negoce materiaux']]],
  [19, 'harvane', [['Art. L.442-1 C.com', 'Pratiques commerciales restrictives (Velmora/QRLT)']]],
  [20, 'debauchage', [['Art. L.420-1 C.com', 'Ententes illicites / pratiques anticoncurrentielles']]],
  [21, 'denigrement', [['Art. 1240 C.civ + L.121-1 C.com', 'Concurrence deloyale / denigrement']]],
  [22, 'prix minimum', [['Art. L.442-5 C.com', 'Revente a perte / prix imposes']]],
  [23, 'chantier', [['Art. 1779 C.civ', "Contrat de louage d'ouvrage (travaux)"]]],
  [24, 'desordre', [['Art. 1792 C.civ', 'Responsabilite decennale constructeur']]],
  [25, 'decennal', [['Art. 1792-1 C.civ', 'Garantie decennale - gros ouvrage']]],
  [26, 'deux ans', [['Art. 1792-3 C.civ', "Garantie biennale - elements d'equipement"]]],
  [27, 'reception', [['Art. 1792-6 C.civ', 'Reception des travaux - parfait achevement']]],
  [28, 'sous-traitance', [['Art. L.221-1 L. 75-1334', 'Sous-traitance BTP - action directe']]],
  [29, 'marche public', [['Art. L.2112-1 CCP', 'Marche public - cahier des charges']]],
  [30, 'co-traitance', [['Art. L.2142-4 CCP', "Groupement d'entreprises - marche public"]]],
  [31, 'expedit', [['Art. L.133-1 C.com', 'Responsabilite transporteur / livraison']]],
  [32, 'incoterm', [['Incoterms ICC 2020', 'Modalites de livraison - Incoterms']]],
  [33, 'avarie', [['Art. 1344-2 C.civ', 'Perte / avarie marchandises']]],
  [34, 'salarial', [['Art. L.1232-1 C.trav', 'Licenciement - cause reelle et serieuse']]],
  [35, 'harcele', [['Art. L.1152-1 C.trav', 'Harcelement moral']]],
  [36, 'accident', [['Art. L.4121-1 C.trav', 'Obligation securite employeur']]],
  [37, 'entrepot', [['Art. L.145-1 C.com', 'Statut des baux commerciaux']]],
  [38, 'loyer', [['L. 89-462 Loi Mermaz', "Bail d'habitation"]]],
  [39, 'copropriete', [['L. 65-557 Loi Copropriete', 'Regime de la copropriete']]],
  [40, 'refere', [['Art. 808 CPC', 'Refere - mesures conservatoires']]],
  [41, 'expertise', [['Art. 232 CPC', 'Expertise judiciaire']]],
  [42, 'appel', [['Art. 546 CPC', "Voie d'appel"]]],
  [43, 'prescription', [['Art. L.110-4 C.com', 'Prescription commerciale 5 ans']]],
  [44, 'ijp', [['Art. 1405 CPC', 'Injonction de payer']]],
  [45, "voie d'execution", [['Art. L.211-1 CPCE', 'Saisie-attribution']]],
];

const SEVERAL = [
  ['"livraison" fires rules 8 and 31', { notes: 'Livraison' }, ['Art. 1604 C.civ', 'Art. L.133-1 C.com']],
  ['distribution and franchise: one L.330-3, with the distribution label', { notes: 'distribution et franchise' }, ['Art. L.330-3 C.com']],
  ["an invitation to tender for wood: rules 1, 18, 29 and 42 in order", { obj: "Appel d'offre pour la commande de bois" },
    ['Art. 1103 C.civ', 'Art. L.110-1 C.com', 'Art. L.2112-1 CCP', 'Art. 546 CPC']],
  ['accented words fire none of the rules that name them', { notes: 'Résiliation; réception; décennale; préjudice' }, []],
  ['"ao " with its blank: the blank after the subject counts', { obj: 'AO' }, ['Art. L.2112-1 CCP']],
  ['"ao" inside a word without a blank after it does not', { obj: 'chaos', notes: 'x' }, []],
  ['"garant" inside "garantie decennale", and event descriptions are scanned',
    { events: [ev('Autre', { desc: 'garantie decennale' })] }, ['Art. 1641 C.civ', 'Art. 1792-1 C.civ']],
  ['the adversary is not scanned', { adv: 'Contrat SA' }, []],
];

test('the 45 ground rules, one text each, and texts that fire several rules in rule order', async () => {
  const results = await risks(RULES.map(([, text]) => blankLit({ notes: text })));
  RULES.forEach(([n, text, expected], i) => {
    assert.deepEqual(results[i].fondements.map((g) => [g.code, g.label]), expected, `rule ${n}: "${text}"`);
  });
  const several = await risks(SEVERAL.map(([, fields]) => blankLit(fields)));
  SEVERAL.forEach(([what, , codes], i) => assert.deepEqual(several[i].fondements.map((g) => g.code), codes, what));
});
