/*
 * Dispute analysis: the fixed tables of the risk axes — the keyword lists that move each axis, the bound
 * tables that turn amounts and day counts into scores, and RISK_GROUND_RULES, the 45 keyword rules of the
 * legal grounds (tried in order; the domain each rule is filed under is kept as a comment, it is not shown).
 * Keywords are lower case without accents and are matched as plain substrings of the lower-cased text.
 * Shared state: none. Read by computeRiskAxes.
 */

// First row whose bound the amount exceeds (strictly) gives the base of the financial risk.
const RISK_AMOUNT_STEPS = [
  [2000000, 100], [1000000, 93], [500000, 85], [200000, 72], [100000, 60], [50000, 47], [20000, 33], [5000, 18], [0, 8],
];
const RISK_FEE_STEPS = [[100000, 12], [50000, 8], [20000, 4]];
const RISK_FINANCIAL_WORDS = ['provision', 'dommages-interets', 'penalites', 'astreinte', 'sequestre', 'saisie'];

const RISK_COURT_TERMS = ["cour d'appel", 'cassation', "conseil d'etat", 'administratif', 'prud', 'commerce', 'arbitrage', 'europ'];
const RISK_COMPLEXITY_WORDS = ['renvoi', 'cassation', 'appel', 'expertise contradictoire', 'refere'];

// Days until the hearing (rounded upward): the first row whose bound the count does not exceed gives the base.
const RISK_HEARING_STEPS = [[0, 100], [2, 95], [5, 85], [10, 72], [21, 55], [45, 38], [90, 22]];
const RISK_HEARING_LATER = 10;
const RISK_LEVEL_URGENCY = { Critique: 25, Eleve: 15, Modere: 5, Faible: 0 };
const RISK_URGENCY_WORDS = ['mise en demeure', 'injonction', 'refere', 'urgent', 'delai', 'astreinte'];

const RISK_WIN_WORDS = [
  ['accord', 20], ['transaction', 18], ['conciliation', 18], ['favorable', 15], ['regle', 15], ['gagne', 25],
  ['deboutement adversaire', 20], ['provision accordee', 14], ['expertise favorable', 12], ['mediation', 10],
  ['desistement', 20], ['mainlevee', 15], ['non-lieu', 18], ['relaxe', 18], ['acquittement', 20], ['homologation', 12],
];
const RISK_LOSS_WORDS = [
  ['condamne', 28], ['condamnation', 28], ['perdu', 30], ['deboute', 25], ['irrecevable', 22], ['forclusion', 22],
  ['prescription', 18], ['incompetence', 14], ['rejet', 16], ['appel adverse', 12], ['poursuivi', 14],
  ['mise en examen', 20], ['saisie conservatoire', 10], ['astreinte imposee', 15],
];
const RISK_STATUS_WIN = { 'Cloture - gagne': 95, 'Cloture - perdu': 5, Transactionnel: 70 };

// Days since the opening (rounded upward): the first row whose bound the count exceeds gives the value.
const RISK_AGE_STEPS = [[1825, 100], [1095, 82], [730, 65], [365, 45], [180, 28], [90, 14]];
const RISK_AGE_RECENT = 5;

const RISK_AXIS_DEFS = [
  { label: 'Risque financier', color: '#fc8181' },
  { label: 'Complexite', color: '#b794f4' },
  { label: 'Urgence', color: '#f6ad55' },
  { label: 'Prob. de gain', color: '#48bb78' },
  { label: 'Anciennete', color: '#63b3ed' },
  { label: 'Exposition', color: '#c9a84c' },
];

// Each rule: [keywords, code, label]. Rules 10 and 12 share a code; only the first entry of a code is kept.
const RISK_GROUND_RULES = [
  // Droit des contrats
  [['contrat', 'clause', 'resiliation', 'commande'], 'Art. 1103 C.civ', 'Force obligatoire des contrats'],
  [['inexecution', 'manquement', 'non-conformite'], 'Art. 1217 C.civ', 'Inexecution contractuelle - sanctions'],
  [['mauvaise foi', 'loyaute'], 'Art. 1104 C.civ', 'Obligation de bonne foi'],
  [['dol', 'erreur', 'vice du consentement'], 'Art. 1130 C.civ', 'Vices du consentement'],
  [['resiliation', 'rupture'], 'Art. 1224 C.civ', 'Resolution / resiliation contractuelle'],
  // Responsabilite civile
  [['faute', 'prejudice', 'dommage'], 'Art. 1240 C.civ', 'Responsabilite civile delictuelle'],
  [['garant', 'vice cache', 'defaut'], 'Art. 1641 C.civ', 'Garantie des vices caches'],
  [['non-conformite', 'produit non conforme', 'livraison'], 'Art. 1604 C.civ', 'Obligation de delivrance conforme'],
  [['produit defectueux', 'securite'], 'Art. 1245 C.civ', 'Responsabilite du fait des produits defectueux'],
  // Negoce / Distribution
  [['distribution', 'distributeur', 'reseau'], 'Art. L.330-3 C.com', 'DIP - contrat de distribution / enseigne'],
  [['exclusivite', 'exclusif'], 'Art. L.330-1 C.com', "Clause d'exclusivite territoriale"],
  [['franchise', 'franchis'], 'Art. L.330-3 C.com', 'Obligation info precontractuelle franchise'],
  [['agent commercial', 'agent com'], 'Art. L.134-1 C.com', 'Statut agent commercial'],
  [['rupture', 'resiliation', 'brusque'], 'Art. L.442-1 II C.com', 'Rupture brutale relation commerciale etablie'],
  [['delai de paiement', 'facture', 'retard paiement'], 'Art. L.441-10 C.com', 'Delais de paiement inter-entreprises'],
  [['penalite', 'penalites de retard'], 'Art. L.441-10 al.3 C.com', 'Penalites de retard fournisseur'],
  [['remise', 'ristourne', 'rabais', 'tarif'], 'Art. L.441-1 C.com', 'Conditions generales de vente / tarification'],
  [['negoce', 'negociant', 'bois', 'panneau', 'materiau'], 'Art. L.110-1 C.com', 'Acte de commerce - negoce materiaux'],
  [['velmora', 'qrlt', 'harvane'], 'Art. L.442-1 C.com', 'Pratiques commerciales restrictives (Velmora/QRLT)'],
  // Droit de la concurrence
  [['concurrence', 'parasitisme', 'debauchage'], 'Art. L.420-1 C.com', 'Ententes illicites / pratiques anticoncurrentielles'],
  [['denigrement'], 'Art. 1240 C.civ + L.121-1 C.com', 'Concurrence deloyale / denigrement'],
  [['prix impose', 'prix minimum'], 'Art. L.442-5 C.com', 'Revente a perte / prix imposes'],
  // Marches / Travaux
  [['travaux', 'chantier', 'entreprise de travaux'], 'Art. 1779 C.civ', "Contrat de louage d'ouvrage (travaux)"],
  [['malfacon', 'malfacons', 'desordre'], 'Art. 1792 C.civ', 'Responsabilite decennale constructeur'],
  [['decennal', 'garantie decennale'], 'Art. 1792-1 C.civ', 'Garantie decennale - gros ouvrage'],
  [['biennal', 'deux ans'], 'Art. 1792-3 C.civ', "Garantie biennale - elements d'equipement"],
  [['reception', 'reception travaux'], 'Art. 1792-6 C.civ', 'Reception des travaux - parfait achevement'],
  [['sous-traitant', 'sous-traitance'], 'Art. L.221-1 L. 75-1334', 'Sous-traitance BTP - action directe'],
  [['marche public', "appel d'offre", 'ao '], 'Art. L.2112-1 CCP', 'Marche public - cahier des charges'],
  [['groupement', 'co-traitance'], 'Art. L.2142-4 CCP', "Groupement d'entreprises - marche public"],
  // Livraison / Transport / Logistique
  [['livraison', 'transport', 'expedit'], 'Art. L.133-1 C.com', 'Responsabilite transporteur / livraison'],
  [['incoterm', 'franco', 'depart'], 'Incoterms ICC 2020', 'Modalites de livraison - Incoterms'],
  [['perte', 'avarie', 'casse'], 'Art. 1344-2 C.civ', 'Perte / avarie marchandises'],
  // Droit du travail
  [['licenciement', 'salarial', 'prud'], 'Art. L.1232-1 C.trav', 'Licenciement - cause reelle et serieuse'],
  [['harcelement', 'harcele'], 'Art. L.1152-1 C.trav', 'Harcelement moral'],
  [['accident', 'securite au travail'], 'Art. L.4121-1 C.trav', 'Obligation securite employeur'],
  // Droit immobilier / Bail commercial
  [['bail commercial', 'local commercial', 'entrepot'], 'Art. L.145-1 C.com', 'Statut des baux commerciaux'],
  [['bail', 'loyer', 'locataire'], 'L. 89-462 Loi Mermaz', "Bail d'habitation"],
  [['copropriete'], 'L. 65-557 Loi Copropriete', 'Regime de la copropriete'],
  // Procedure
  [['refere'], 'Art. 808 CPC', 'Refere - mesures conservatoires'],
  [['expertise'], 'Art. 232 CPC', 'Expertise judiciaire'],
  [['appel'], 'Art. 546 CPC', "Voie d'appel"],
  [['prescription'], 'Art. L.110-4 C.com', 'Prescription commerciale 5 ans'],
  [['injonction de payer', 'ijp'], 'Art. 1405 CPC', 'Injonction de payer'],
  [['saisie', "voie d'execution"], 'Art. L.211-1 CPCE', 'Saisie-attribution'],
];
