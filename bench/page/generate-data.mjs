// Deterministic database of a legal department's realistic volume, for the page benchmarks.
//
//   import { generateDatabase, profileStorage } from './generate-data.mjs';
//   const { db, cnt } = generateDatabase(42);          // same seed, same data, byte for byte
//   const page = await openPage(browser, { storage: profileStorage(db, cnt) });
//
// Default volume: 300 companies, 1,000 contracts, 2,000 disputes with 4 events each (plus history and
// checklist), 500 consultations, with French texts, tags and dates spread over 2019–2027. The database text
// stays well under the local-storage quota of the browser (see databaseText / the runner's check).

/** Small, fast, seedable generator (mulberry32); returns floats in [0, 1). */
function makeRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const COMPANY_STEMS = ['VELMORA', 'ARDENIS', 'BRELAC', 'CORVAL', 'DELTANOR', 'ESTRELLE', 'FONTALBE', 'GARANCE',
  'HELIOR', 'ISARD', 'JOVENCE', 'KERLAN', 'LUMIVAL', 'MISTRAL', 'NAVERRE', 'ORLANE', 'PYRENA', 'QUERCY',
  'ROCHEVAL', 'SEQUANE', 'TRIANON', 'URBANIA', 'VALMONT', 'WESTERLY', 'XANTHE', 'YSERAN', 'ZEPHIR'];
const COMPANY_TAILS = ['Industries', 'Logistique', 'Distribution', 'Services', 'Immobilier', 'Énergie', 'Conseil',
  'Technologies', 'Agroalimentaire', 'Transports', 'Santé', 'Bâtiment', 'Finance', 'Textile', 'Chimie'];
const FORMS = ['SAS', 'SARL', 'SA', 'SNC', 'GIE', 'EURL', 'SCI', 'GmbH'];
const COUNTRIES = ['France', 'France', 'France', 'France', 'Belgique', 'Suisse', 'Luxembourg', 'Allemagne',
  'Espagne', 'Italie', 'Royaume-Uni'];
const CITIES = ['Paris', 'Lyon', 'Marseille', 'Bordeaux', 'Lille', 'Nantes', 'Toulouse', 'Strasbourg', 'Rennes',
  'Nice', 'Grenoble', 'Montpellier', 'Rouen', 'Dijon'];
const STREETS = ['rue de la République', 'avenue des Champs-Élysées', 'boulevard Haussmann', 'quai de la Loire',
  'rue du Faubourg Saint-Honoré', 'place Bellecour', 'cours Mirabeau', 'rue Nationale', 'allée des Tilleuls'];
const COMPANY_STATS = ['Active', 'Active', 'Active', 'Active', 'En liquidation', 'Dissoute'];

const CONTRACT_TYPES = ['Fourniture', 'Prestation de services', 'Distribution', 'Bail commercial', 'NDA',
  'Partenariat', 'Cession'];
const CONTRACT_OBJECTS = ['Approvisionnement en composants électroniques', 'Maintenance des installations',
  'Distribution exclusive sur le territoire', 'Location des entrepôts', 'Confidentialité des échanges techniques',
  'Développement commun d\'une gamme', 'Cession du fonds de commerce', 'Transport frigorifique',
  'Licence du logiciel de gestion', 'Nettoyage des locaux', 'Fourniture d\'emballages recyclés',
  'Prestations comptables', 'Audit de conformité RGPD', 'Sous-traitance de production'];
const CONTRACT_STATS = ['En cours', 'En cours', 'En cours', 'En négociation', 'Expiré', 'Résilié', 'Suspendu'];

const DISPUTE_SUBJECTS = ['Rupture brutale des relations commerciales établies', 'Impayés de factures fournisseur',
  'Vice caché sur livraison de matériel', 'Contrefaçon de marque', 'Licenciement contesté',
  'Non-conformité des marchandises livrées', 'Retard de livraison et pénalités', 'Concurrence déloyale',
  'Résiliation anticipée du bail commercial', 'Désordres après travaux de construction',
  'Harcèlement moral allégué', 'Recouvrement de créance', 'Manquement à l\'obligation de confidentialité',
  'Garantie décennale sur toiture', 'Atteinte aux droits d\'auteur', 'Défaut de paiement du loyer'];
const COURTS = ['Tribunal de commerce de Paris', 'Tribunal de commerce de Lyon', 'Tribunal judiciaire de Nanterre',
  'Tribunal judiciaire de Bordeaux', 'Cour d\'appel de Versailles', 'Cour d\'appel de Paris',
  'Conseil de prud\'hommes de Lille', 'Conseil de prud\'hommes de Marseille', 'Tribunal de commerce de Nantes',
  'Tribunal judiciaire de Strasbourg', 'Cour de cassation', ''];
const LEVELS = ['Faible', 'Modere', 'Modere', 'Eleve', 'Critique'];
const DISPUTE_STATS = ['Actif', 'Actif', 'Actif', 'En appel', 'Transactionnel', 'Cloture - gagne', 'Cloture - perdu',
  'Expertise'];
const PRESCRIPTION_TYPES = ['', '', '', 'Civil', 'Commercial', 'Social', 'PI', 'ViceCache', 'GarantieDecennale'];
const LAWYER_FIRST = ['Claire', 'Julien', 'Sophie', 'Marc', 'Isabelle', 'Thomas', 'Nathalie', 'Antoine', 'Camille',
  'Laurent', 'Hélène', 'Olivier'];
const LAWYER_LAST = ['Fontaine', 'Mercier', 'Dubois', 'Lefèvre', 'Garnier', 'Rousseau', 'Chevalier', 'Morel',
  'Lambert', 'Girard', 'Bonnet', 'Faure'];
const EVENT_TYPES = ['Mise en demeure', 'Assignation', 'Audience', 'Conclusions', 'Expertise', 'Médiation',
  'Jugement', 'Appel', 'Plaidoirie', 'Ordonnance'];
const EVENT_PHRASES = ['Envoi par lettre recommandée avec accusé de réception', 'Dépôt au greffe des pièces',
  'Échange des conclusions entre les parties', 'Désignation d\'un expert judiciaire', 'Renvoi à une audience ultérieure',
  'Proposition de transaction reçue', 'Communication des pièces adverses', 'Réunion avec le conseil de la société',
  'Signification par commissaire de justice', 'Délibéré annoncé par le tribunal'];
const NOTE_PHRASES = ['Stratégie : privilégier une issue amiable', 'Dossier suivi par la direction financière',
  'Pièces complémentaires à obtenir du service achats', 'Risque de condamnation aux dépens',
  'Assureur informé du sinistre', 'Témoignages à recueillir auprès des équipes', 'Point d\'étape prévu avec l\'avocat'];
const TAGS = ['urgent', 'RGPD', 'international', 'stratégique', 'assurance', 'sous-traitance', 'export',
  'prud\'hommes', 'PI', 'immobilier', 'fournisseur', 'client clé', 'groupe', 'conformité', 'amiable'];
const CONSULT_SUBJECTS = ['Validité d\'une clause de non-concurrence', 'Analyse des conditions générales de vente',
  'Conformité d\'un traitement de données personnelles', 'Rédaction d\'un avenant au contrat',
  'Délégation de pouvoirs du directeur d\'usine', 'Procédure de rappel de produits', 'Protection d\'une marque à l\'étranger',
  'Régime fiscal d\'une cession d\'actifs', 'Durée légale de conservation des documents', 'Mise en place du télétravail'];
const DEPARTMENTS = ['Direction commerciale', 'Ressources humaines', 'Direction financière', 'Achats', 'DSI',
  'Direction générale', 'Qualité', 'Logistique', 'Marketing'];
const PRIORITIES = ['Normale', 'Normale', 'Urgente', 'Critique'];
const CONSULT_STATS = ['En attente', 'En cours', 'Répondu', 'Clôturé'];
const PHASES = ['Général', 'Pré-contentieux', 'Instance', 'Exécution'];
const TASKS = ['Rassembler les pièces contractuelles', 'Chiffrer le préjudice', 'Informer l\'assureur',
  'Préparer la note de synthèse', 'Relancer l\'avocat', 'Valider la stratégie avec la direction'];

/** The generator's draws, bound to one seeded source. */
function makeDraws(random) {
  const int = (min, max) => min + Math.floor(random() * (max - min + 1));
  const pick = (list) => list[Math.floor(random() * list.length)];
  const pad = (n, w) => String(n).padStart(w, '0');
  // Days are counted from 2019-01-01 (UTC) so the data does not depend on the day the benchmark runs.
  const day = (offset) => new Date(Date.UTC(2019, 0, 1) + offset * 86400000).toISOString().slice(0, 10);
  const dayBetween = (fromOffset, toOffset) => day(int(fromOffset, toOffset));
  const tagsOf = (max) => {
    const chosen = [];
    const count = int(0, max);
    while (chosen.length < count) {
      const tag = pick(TAGS);
      if (!chosen.includes(tag)) chosen.push(tag);
    }
    return chosen;
  };
  const sentence = (list, parts) => Array.from({ length: parts }, () => pick(list)).join('. ') + '.';
  return { int, pick, pad, day, dayBetween, tagsOf, sentence };
}

function makeCompanies(d, count) {
  return Array.from({ length: count }, (_, i) => {
    const nom = d.pick(COMPANY_STEMS) + ' ' + d.pick(COMPANY_TAILS) + (i >= 200 ? ' ' + (i - 199) : '');
    return {
      ref: 'SOC-' + (i + 1), nom, forme: d.pick(FORMS), siren: d.int(0, 9) ? String(d.int(300000000, 999999999)) : '',
      pays: d.pick(COUNTRIES), adresse: d.int(1, 180) + ' ' + d.pick(STREETS) + ', ' + d.pick(CITIES),
      capital: String(d.pick([1000, 10000, 37000, 100000, 250000, 1500000])), stat: d.pick(COMPANY_STATS),
      tags: d.tagsOf(2), notes: '',
    };
  });
}

function makeContracts(d, count, companies) {
  return Array.from({ length: count }, (_, i) => {
    const start = d.int(0, 2200);
    const hasEnd = d.int(0, 5) > 0;
    return {
      ref: 'CTR-' + d.pad(i + 1, 4), titre: d.pick(CONTRACT_OBJECTS) + ' – ' + d.pick(CITIES), type: d.pick(CONTRACT_TYPES),
      partie: d.pick(companies).nom, soc: d.pick(companies).ref, debut: d.day(start),
      fin: hasEnd ? d.day(start + d.int(180, 1800)) : '', val: d.int(0, 6) ? String(d.int(5, 2000) * 500) : '',
      stat: d.pick(CONTRACT_STATS), notes: d.int(0, 2) ? d.sentence(NOTE_PHRASES, 1) : '', tags: d.tagsOf(3),
    };
  });
}

function makeEvents(d, opened) {
  let at = opened;
  return Array.from({ length: 4 }, () => {
    at += d.int(15, 160);
    return {
      date: d.day(at), type: d.pick(EVENT_TYPES), desc: d.sentence(EVENT_PHRASES, d.int(1, 2)),
      docs: d.int(0, 2) ? [] : [{ nom: 'Pièce n°' + d.int(1, 40), url: '' }], doc: '', url: '', attachments: [],
    };
  });
}

function makeDisputes(d, count, companies, contracts) {
  return Array.from({ length: count }, (_, i) => {
    const opened = d.int(0, 2400);
    const lawyer = d.pick(LAWYER_FIRST) + ' ' + d.pick(LAWYER_LAST);
    const events = makeEvents(d, opened);
    return {
      ref: 'LIT-' + d.pad(i + 1, 4), obj: d.pick(DISPUTE_SUBJECTS), adv: d.pick(companies).nom, jur: d.pick(COURTS),
      rg: d.int(0, 3) ? d.int(19, 26) + '/' + d.pad(d.int(1, 99999), 5) : '', risque: String(d.int(1, 400) * 750),
      honoraires: String(d.int(0, 60) * 500), niv: d.pick(LEVELS), date: d.int(0, 15) ? d.day(opened) : '',
      date_dec: d.int(0, 3) ? '' : d.day(opened - d.int(10, 300)), type_presc: d.pick(PRESCRIPTION_TYPES),
      stat: d.pick(DISPUTE_STATS), ctr: d.int(0, 2) ? d.pick(contracts).ref : '',
      avocat: 'Me ' + lawyer + ' - Cabinet ' + d.pick(LAWYER_LAST),
      avocat_contact: lawyer.toLowerCase().normalize('NFD').replace(/[^a-z ]/g, '').replace(' ', '.') + '@cabinet.fr',
      notes: d.sentence(NOTE_PHRASES, d.int(1, 2)), tags: d.tagsOf(3),
      aud: d.int(0, 2) ? '' : d.dayBetween(2500, 3100), events,
      hist: [{ date: '12/03/2025 10:' + d.pad(d.int(0, 59), 2), txt: 'Litige mis a jour', type: 'edit' }],
      checklist: d.int(0, 1) ? [{ task: d.pick(TASKS), phase: d.pick(PHASES), done: d.int(0, 1) === 1 }] : [],
    };
  });
}

function makeConsultations(d, count) {
  return Array.from({ length: count }, (_, i) => ({
    ref: 'CONS-' + d.pad(i + 1, 4), obj: d.pick(CONSULT_SUBJECTS), dem: d.pick(LAWYER_FIRST) + ' ' + d.pick(LAWYER_LAST)
      + ' (' + d.pick(DEPARTMENTS) + ')', pri: d.pick(PRIORITIES), date: d.dayBetween(1500, 2600),
    desc: d.sentence(NOTE_PHRASES, d.int(1, 3)), stat: d.pick(CONSULT_STATS), tags: d.tagsOf(2),
  }));
}

/**
 * The database and counters for a seed. `volume` may shrink or grow the default counts
 * ({soc, ctr, lit, cons}); the same seed and volume always give the same data.
 */
export function generateDatabase(seed = 1, volume = {}) {
  const counts = { soc: 300, ctr: 1000, lit: 2000, cons: 500, ...volume };
  const d = makeDraws(makeRandom(seed));
  const soc = makeCompanies(d, counts.soc);
  const ctr = makeContracts(d, counts.ctr, soc);
  const lit = makeDisputes(d, counts.lit, soc, ctr);
  const cons = makeConsultations(d, counts.cons);
  const db = { soc, ctr, lit, cons };
  const cnt = { s: counts.soc + 1, c: counts.ctr + 1, l: counts.lit + 1, k: counts.cons + 1 };
  return { db, cnt };
}

/** The local-storage items of one active profile without PIN holding this database (for openPage's `storage`). */
export function profileStorage(db, cnt, profileId = 'p1') {
  return {
    'qv-profiles': JSON.stringify([{ id: profileId, name: 'Bench', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': profileId,
    ['qvp-' + profileId + '-data']: JSON.stringify(db),
    ['qvp-' + profileId + '-cnt']: JSON.stringify(cnt),
  };
}
