// The limitation-period rules: the type of a dispute (detectType) and the computation of its period
// (calcPresc), each table run in Paris and in New York on the same fixed instants, which must give the same
// results whatever the local time zone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { ZONES, lit, openDeadlines } from './deadlines-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const DETECT_CASES = [
  // rule 1: the court or the texts
  [{ jur: "Conseil de prud'hommes", notes: 'contrefaçon de brevet' }, 'Social', 'a labour court wins whatever the notes say'],
  [{ jur: "CONSEIL DE PRUD'HOMMES" }, 'Social', 'the court is read in lower case'],
  [{ notes: 'Rupture du contrat de travail' }, 'Social', '"travail" in the notes'],
  [{ obj: "Contestation prud'homale" }, 'Social', 'the subject is read with the notes'],
  // rule 2
  [{ notes: 'contrefaçon de marque' }, 'PI', '"contrefaçon"'],
  [{ obj: 'Atteinte à la propriete intellectuelle' }, 'PI', '"propriete intellectuelle" without accent'],
  // rule 3, with the plural of "vice caché"
  [{ notes: 'vice caché du moteur' }, 'ViceCache', '"vice cach"'],
  [{ obj: 'Vices cachés sur la chaudière' }, 'ViceCache', 'the plural "vices cachés"'],
  [{ notes: 'malfaçon fournisseur' }, 'ViceCache', '"malfaçon fournisseur" before "fournisseur" alone'],
  [{ notes: 'vice rédhibitoire' }, 'ViceCache', '"vice rédhibitoire"'],
  // rule 4
  [{ notes: 'retard du fournisseur' }, 'NonConformite', '"fournisseur" alone'],
  [{ notes: 'Non-conformité des pièces' }, 'NonConformite', '"non-conformit"'],
  [{ notes: 'non conformité' }, 'NonConformite', '"non conformit"'],
  [{ obj: 'Livraison incomplète' }, 'NonConformite', '"livraison"'],
  [{ notes: 'contrat de négoce' }, 'NonConformite', '"négoce"'],
  [{ notes: 'negoce de bois' }, 'NonConformite', '"negoce"'],
  // rule 5: every article of the "art. 1792" family but the two sub-articles 1792-3 and 1792-6
  [{ notes: 'garantie décennale' }, 'GarantieDecennale', '"décennale"'],
  [{ notes: 'DECENNALE' }, 'GarantieDecennale', '"decennale"'],
  [{ notes: 'fondement : art. 1792 C.civ.' }, 'GarantieDecennale', '"art. 1792"'],
  [{ obj: 'Désordres — art. 1792' }, 'GarantieDecennale', '"art. 1792" at the very end of the texts'],
  [{ notes: 'art. 1792-3 C.civ.' }, 'GarantieBiennale', '"art. 1792-3" is the two-year guarantee'],
  [{ notes: 'art. 1792-6 C.civ.' }, 'GarantieParfaitAchevement', '"art. 1792-6" is the one-year guarantee'],
  [{ notes: 'art. 1792-3, subsidiairement art. 1792' }, 'GarantieDecennale', 'a plain "art. 1792" beside a sub-article'],
  [{ notes: 'art. 1792-1 C.civ.' }, 'GarantieDecennale', '"art. 1792-1" stays the ten-year guarantee'],
  [{ notes: 'art. 1792-2' }, 'GarantieDecennale', '"art. 1792-2"'],
  [{ notes: 'art. 1792-4 C.civ.' }, 'GarantieDecennale', '"art. 1792-4"'],
  [{ notes: 'art. 1792-4-1 C.civ.' }, 'GarantieDecennale', '"art. 1792-4-1"'],
  [{ obj: 'Action — art. 1792-4-3' }, 'GarantieDecennale', '"art. 1792-4-3" at the very end of the texts'],
  [{ notes: 'art. 1792-30' }, 'GarantieDecennale', '"art. 1792-30" is not 1792-3'],
  [{ notes: 'art. 1792-60 C.civ.' }, 'GarantieDecennale', '"art. 1792-60" is not 1792-6'],
  [{ notes: 'art. 1792-3-1' }, 'GarantieDecennale', '"art. 1792-3-1" is not 1792-3'],
  [{ notes: 'art. 1792-6, art. 1792-2' }, 'GarantieDecennale', 'any other article beside a sub-article'],
  [{ obj: 'Équipement — art. 1792-3' }, 'GarantieBiennale', '"art. 1792-3" at the very end of the texts'],
  [{ notes: 'art. 1792-6. Réserves' }, 'GarantieParfaitAchevement', '"art. 1792-6" before a full stop'],
  // rules 6 and 7
  [{ notes: 'garantie biennale' }, 'GarantieBiennale', '"biennale"'],
  [{ notes: 'défaut de bon fonctionnement' }, 'GarantieBiennale', '"bon fonctionnement"'],
  [{ notes: 'parfait achevement' }, 'GarantieParfaitAchevement', '"parfait achevement"'],
  [{ notes: 'réserves de parfait achèvement' }, 'GarantieParfaitAchevement', '"parfait achèvement"'],
  // rule 8
  [{ jur: 'Tribunal de commerce de Paris' }, 'Commercial', 'a commercial court'],
  [{ notes: 'litige commercial' }, 'Commercial', '"commercial" in the notes'],
  // rule 9
  [{ notes: 'plainte déposée' }, 'Pénal', '"plainte"'],
  [{ notes: 'escroquerie' }, 'Pénal', '"escroquerie"'],
  [{ notes: 'volet pénal' }, 'Pénal', '"pénal"'],
  [{ notes: 'penal' }, 'Pénal', '"penal"'],
  // rule 10
  [{ obj: 'Impayé de loyer' }, 'Civil', 'nothing matches'],
  [{ obj: null, notes: undefined, jur: 42 }, 'Civil', 'missing and odd members'],
  // the order of the rules
  [{ notes: 'brevet livré par le fournisseur' }, 'PI', 'rule 2 before rule 4'],
  [{ notes: 'décennale, volet commercial' }, 'GarantieDecennale', 'rule 5 before rule 8'],
  [{ jur: 'Tribunal de commerce', notes: 'plainte' }, 'Commercial', 'rule 8 before rule 9'],
  [{ notes: 'livraison', obj: 'garantie décennale' }, 'NonConformite', 'rule 4 before rule 5'],
  // a forced type
  [{ type_presc: 'GarantieBiennale', jur: "Conseil de prud'hommes" }, 'GarantieBiennale', 'a forced key wins'],
  [{ type_presc: 'Pénal' }, 'Pénal', 'the accented key'],
  [{ type_presc: 'Penal', notes: 'litige commercial' }, 'Commercial', '"Penal" is no key: detected'],
  [{ type_presc: 'Penal' }, 'Civil', '"Penal" alone falls to Civil'],
  [{ type_presc: 'toString', notes: 'escroquerie' }, 'Pénal', 'a name of every object is no key'],
];

for (const zone of ZONES) {
  test(`detectType follows the ten rules in order (${zone.timezone})`, async () => {
    const page = await openDeadlines(browser, { zone });
    const got = await page.evaluate((cases) => cases.map(([fields]) => window.__dl.detectType(fields)), DETECT_CASES);
    DETECT_CASES.forEach(([fields, want, why], i) => assert.equal(got[i], want, `${why}: ${JSON.stringify(fields)}`));
  });
}

// Each case: the dispute's members, the instant, then what calcPresc must give (dates as stored day texts).
const BEFORE_MIDNIGHT = '2026-03-09T23:59:00Z';
const AFTER_MIDNIGHT = '2026-03-10T00:01:00Z';

const PERIOD_ENDS = [
  ['Civil', '2025-06-15'], ['Commercial', '2025-06-15'], ['Social', '2022-06-15'], ['Pénal', '2026-06-15'],
  ['PI', '2025-06-15'], ['ViceCache', '2022-06-15'], ['NonConformite', '2025-06-15'],
  ['GarantieDecennale', '2030-06-15'], ['GarantieBiennale', '2022-06-15'], ['GarantieParfaitAchevement', '2021-06-15'],
];

const CALC_CASES = [
  ...PERIOD_ENDS.map(([type, end]) => ({
    why: `${type} from an opening date`, at: AFTER_MIDNIGHT, l: { type_presc: type, date: '2020-06-15' },
    want: { type, dateRef: '2020-06-15', dateRefLabel: 'Ouverture', presc: end },
  })),
  ...[['GarantieParfaitAchevement', '2025-03-01'], ['GarantieBiennale', '2026-03-01'], ['Civil', '2029-03-01'],
    ['GarantieDecennale', '2034-03-01']].map(([type, end]) => ({
    why: `29 February into ${end.slice(0, 4)}`, at: AFTER_MIDNIGHT, l: { type_presc: type, date_dec: '2024-02-29', date: '2023-01-01' },
    want: { type, dateRef: '2024-02-29', dateRefLabel: 'Découverte', presc: end },
  })),
  { why: 'ending at the next midnight', at: BEFORE_MIDNIGHT, l: { type_presc: 'GarantieParfaitAchevement', date: '2025-03-10' },
    want: { presc: '2026-03-10', rem: 1, expired: false, urgent: true } },
  { why: 'ending at the midnight just past: 0 days, expired', at: AFTER_MIDNIGHT, l: { type_presc: 'GarantieParfaitAchevement', date: '2025-03-10' },
    want: { presc: '2026-03-10', rem: 0, expired: true, urgent: false, pct: 1 } },
  { why: 'a day and a minute left', at: BEFORE_MIDNIGHT, l: { type_presc: 'GarantieParfaitAchevement', date: '2025-03-11' },
    want: { rem: 2, expired: false, urgent: true } },
  { why: 'a minute less than a day left', at: AFTER_MIDNIGHT, l: { type_presc: 'GarantieParfaitAchevement', date: '2025-03-11' },
    want: { rem: 1, expired: false, urgent: true } },
  { why: 'ended a minute less than a day ago', at: BEFORE_MIDNIGHT, l: { type_presc: 'GarantieParfaitAchevement', date: '2025-03-09' },
    want: { rem: 0, expired: true, urgent: false } },
  { why: 'ended a day and a minute ago', at: AFTER_MIDNIGHT, l: { type_presc: 'GarantieParfaitAchevement', date: '2025-03-09' },
    want: { rem: -1, expired: true, urgent: false } },
  { why: '365 days left is not urgent', at: AFTER_MIDNIGHT, l: { type_presc: 'GarantieDecennale', date: '2017-03-10' },
    want: { presc: '2027-03-10', rem: 365, expired: false, urgent: false } },
  { why: '364 days left is urgent', at: AFTER_MIDNIGHT, l: { type_presc: 'GarantieDecennale', date: '2017-03-09' },
    want: { rem: 364, expired: false, urgent: true } },
  { why: 'a reference date still to come: nothing elapsed', at: AFTER_MIDNIGHT, l: { type_presc: 'Civil', date: '2026-06-01' },
    want: { pct: 0, expired: false, urgent: false } },
  { why: 'long past: all elapsed', at: AFTER_MIDNIGHT, l: { type_presc: 'Civil', date: '2000-01-01' },
    want: { pct: 1, expired: true } },
  { why: 'the discovery date alone', at: AFTER_MIDNIGHT, l: { notes: 'vices cachés', date_dec: '2025-01-10' },
    want: { type: 'ViceCache', dateRef: '2025-01-10', dateRefLabel: 'Découverte', presc: '2027-01-10', rem: 306, urgent: true } },
  { why: 'no date at all', at: AFTER_MIDNIGHT, l: { obj: 'Sans date' },
    want: { type: 'Civil', dateRef: null, expired: undefined, urgent: undefined, rem: undefined, presc: undefined } },
  { why: 'an unreadable date counts as none', at: AFTER_MIDNIGHT, l: { date: '15/03/2024' },
    want: { dateRef: null, expired: undefined, urgent: undefined } },
];

/** Runs calcPresc at each case's instant and keeps what the tables check. */
async function calcAll(page, cases) {
  const out = [];
  for (const c of cases) {
    await page.clock.setFixedTime(new Date(c.at));
    out.push(await page.evaluate((fields) => {
      const r = window.__dl.calcPresc(fields);
      const day = (d) => (d ? window.__dl.prescDayIso(d) : d);
      return { ...r, rule: r.rule, dateRef: day(r.dateRef), presc: day(r.presc), pct: r.pct };
    }, c.l));
  }
  return out;
}

for (const zone of ZONES) {
  test(`calcPresc gives the period's end, days left, share elapsed and flags (${zone.timezone})`, async () => {
    const page = await openDeadlines(browser, { zone });
    const cases = CALC_CASES.map((c) => ({ ...c, l: lit(c.l) }));
    const got = await calcAll(page, cases);
    const presc = await page.evaluate(() => window.__dl.PRESC);
    cases.forEach((c, i) => {
      const r = got[i];
      for (const [key, want] of Object.entries(c.want)) {
        if (key === 'pct' || key === 'rem') assert.ok(Object.is(r[key], want), `${c.why}: ${key} is ${Object.is(r[key], -0) ? '-0' : r[key]}, want ${want}`);
        else assert.equal(r[key], want, `${c.why}: ${key}`);
      }
      assert.deepEqual(r.rule, presc[r.type], `${c.why}: the rule is the type's PRESC entry`);
      if (r.dateRef) assert.ok(r.pct >= 0 && r.pct <= 1, `${c.why}: pct ${r.pct} within 0..1`);
    });
  });
}

test('the share elapsed is the days elapsed over the days of the period', async () => {
  const page = await openDeadlines(browser);
  const [r] = await calcAll(page, [{ at: AFTER_MIDNIGHT, l: lit({ type_presc: 'Civil', date: '2025-03-10' }) }]);
  // 2025-03-10 to 2030-03-10 holds 1826 days (29 February 2028); 365 days and a minute have gone by.
  assert.ok(Math.abs(r.pct - (365 + 1 / 1440) / 1826) < 1e-9, `pct ${r.pct}`);
  assert.equal(r.rem, 1461);
});

test('the table of periods and the reference date', async () => {
  const page = await openDeadlines(browser);
  const got = await page.evaluate(() => ({
    years: Object.fromEntries(Object.entries(window.__dl.PRESC).map(([k, v]) => [k, v.y])),
    decennale: window.__dl.PRESC.GarantieDecennale.l,
    refs: [
      { date_dec: '2024-01-02', date: '2023-01-01' }, { date_dec: '', date: '2023-01-01' }, { date_dec: '', date: '' }, {},
    ].map((l) => window.__dl.getDateRef(l)),
  }));
  assert.deepEqual(got.years, {
    Civil: 5, Commercial: 5, Social: 2, 'Pénal': 6, PI: 5, ViceCache: 2, NonConformite: 5,
    GarantieDecennale: 10, GarantieBiennale: 2, GarantieParfaitAchevement: 1,
  });
  assert.equal(got.decennale, '10 ans depuis réception — art. 1792 C.civ. (garantie décennale constructeur)');
  assert.deepEqual(got.refs, ['2024-01-02', '2023-01-01', '', '']);
});
