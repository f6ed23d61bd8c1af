/*
 * Deadlines: the limitation-period rules — the ten period types (PRESC), the type of a dispute (detectType),
 * its reference date (getDateRef) and the computation of the period (calcPresc). The prescription page and the
 * detail window both call detectType and calcPresc.
 * Shared state: none (reads the dispute given). Wrapped names: none.
 *
 * Dates of the computation are instants at midnight UTC of the stored day; prescDayIso gives them back as the
 * stored "YYYY-MM-DD" text of that day (for fmtDate), whatever the local time zone.
 */

const PRESC = {
  Civil: { y: 5, l: '5 ans — art. 2224 C.civ. (droit commun)' },
  Commercial: { y: 5, l: '5 ans — L.110-4 C.com. (obligations commerciales)' },
  Social: { y: 2, l: '2 ans — L.1471-1 C.trav. (contestation rupture)' },
  'Pénal': { y: 6, l: '6 ans — art. 8 CPP (délit)' },
  PI: { y: 5, l: '5 ans — L.615-8 CPI (brevet/marque)' },
  ViceCache: { y: 2, l: '2 ans depuis découverte — art. 1648 C.civ. (vices cachés fournisseur) + butoir 20 ans depuis vente' },
  NonConformite: { y: 5, l: '5 ans depuis découverte — art. 2224 C.civ. (non-conformité livraison fournisseur/négoce)' },
  GarantieDecennale: { y: 10, l: '10 ans depuis réception — art. 1792 C.civ. (garantie décennale constructeur)' },
  GarantieBiennale: { y: 2, l: '2 ans depuis réception — art. 1792-3 C.civ. (garantie bon fonctionnement)' },
  GarantieParfaitAchevement: { y: 1, l: '1 an depuis réception — art. 1792-6 C.civ. (parfait achèvement)' },
};

const PRESC_DAY_MS = 86400000;

function prescLower(value) {
  return value === null || value === undefined ? '' : String(value).toLowerCase();
}

function prescContainsAny(text, words) {
  return words.some((w) => text.includes(w));
}

/*
 * "art. 1792" and every article of its family are the ten-year guarantee, except the two sub-articles that the
 * later rules name: 1792-3 (two years) and 1792-6 (one year), as whole article numbers (1792-30 or 1792-3-1
 * are other articles).
 */
const PRESC_DECENNALE_ARTICLE = /art\. 1792(?!-[36](?![0-9]|-[0-9]))/;

/* The detection rules, first match wins. */
const PRESC_RULES = [
  ['Social', (j, n) => j.includes('prud') || prescContainsAny(n, ['prud', 'travail'])],
  ['PI', (j, n) => prescContainsAny(n, ['brevet', 'contrefaçon', 'propriete intellectuelle'])],
  ['ViceCache', (j, n) => prescContainsAny(n, ['vice cach', 'vices cach', 'malfaçon fournisseur', 'vice rédhibitoire'])],
  ['NonConformite', (j, n) => prescContainsAny(n, ['non-conformit', 'non conformit', 'livraison', 'négoce', 'negoce', 'fournisseur'])],
  ['GarantieDecennale', (j, n) => prescContainsAny(n, ['décennale', 'decennale']) || PRESC_DECENNALE_ARTICLE.test(n)],
  ['GarantieBiennale', (j, n) => prescContainsAny(n, ['biennale', 'bon fonctionnement', 'art. 1792-3'])],
  ['GarantieParfaitAchevement', (j, n) => prescContainsAny(n, ['parfait achevement', 'parfait achèvement', 'art. 1792-6'])],
  ['Commercial', (j, n) => j.includes('commerce') || n.includes('commercial')],
  ['Pénal', (j, n) => prescContainsAny(n, ['pénal', 'penal', 'escroquerie', 'plainte'])],
];

/** True when the dispute's forced type is one of the PRESC keys. */
function hasForcedPrescType(l) {
  return typeof l.type_presc === 'string' && l.type_presc !== '' && Object.hasOwn(PRESC, l.type_presc);
}

/** The PRESC key of a dispute: its forced type when valid, else the first rule its texts match, else Civil. */
function detectType(l) {
  if (hasForcedPrescType(l)) return l.type_presc;
  const j = prescLower(l.jur);
  const n = prescLower(l.notes) + ' ' + prescLower(l.obj);
  for (const [type, holds] of PRESC_RULES) {
    if (holds(j, n)) return type;
  }
  return 'Civil';
}

/** The stored text of the reference date: the discovery date when set, else the opening date, else ''. */
function getDateRef(l) {
  if (l.date_dec) return String(l.date_dec);
  if (l.date) return String(l.date);
  return '';
}

/** Midnight UTC of a stored "YYYY-MM-DD" day as a Date, or null when the text names no calendar day. */
function prescDayStart(text) {
  const ms = utcDayStart(String(text || '').trim());
  return ms === null ? null : new Date(ms);
}

/** The stored "YYYY-MM-DD" text of the UTC calendar day of a Date. */
function prescDayIso(date) {
  const p = (n) => String(n).padStart(2, '0');
  return `${String(date.getUTCFullYear()).padStart(4, '0')}-${p(date.getUTCMonth() + 1)}-${p(date.getUTCDate())}`;
}

/** The same day and month `years` later; 29 February gives 1 March when that year is not a leap year. */
function prescAddYears(date, years) {
  return new Date(Date.UTC(date.getUTCFullYear() + years, date.getUTCMonth(), date.getUTCDate()));
}

/**
 * The limitation period of a dispute: { type, rule, dateRef, dateRefLabel, presc, rem, pct, expired, urgent }.
 * dateRef and presc are Dates at midnight UTC; rem is whole days to presc rounded upward; pct the share of the
 * period elapsed, 0 to 1. Without a readable reference date only type, rule and dateRef (null) are set.
 */
function calcPresc(l) {
  const type = detectType(l);
  const rule = PRESC[type];
  const dateRef = prescDayStart(getDateRef(l));
  if (!dateRef) return { type, rule, dateRef: null };
  const presc = prescAddYears(dateRef, rule.y);
  const now = Date.now();
  const total = (presc - dateRef) / PRESC_DAY_MS;
  const elapsed = (now - dateRef) / PRESC_DAY_MS;
  const pct = Math.min(1, Math.max(0, elapsed / total));
  const rem = Math.ceil((presc - now) / PRESC_DAY_MS) || 0; // no "-0" just past the end
  return {
    type, rule, dateRef,
    dateRefLabel: l.date_dec ? 'Découverte' : 'Ouverture',
    presc, rem, pct,
    expired: rem <= 0,
    urgent: rem > 0 && rem < 365,
  };
}
