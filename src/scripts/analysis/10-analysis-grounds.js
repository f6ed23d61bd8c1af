/*
 * Dispute analysis: FONDEMENTS, the 15 keyword groups of the local analysis. A group is listed when one of its
 * keys occurs in the analysed text; its references are shown as tags, in this order.
 * Shared state: none. Read by runAnalyse alone (the risk axes have their own rules, RISK_GROUND_RULES).
 */

const FONDEMENTS = [
  {
    label: 'Recouvrement / Impaye',
    keys: ['impaye', 'facture', 'paiement', 'creance', 'dette', 'recouvrement'],
    refs: ['Art. 1343 C.civ (mise en demeure)', 'Art. 1231-1 C.civ (inexecution)', 'L.441-10 C.com (delais paiement)',
      'Art. L.111-1 CPCE (titre executoire)', 'Art. 1905 C.civ (pret a interet)'],
  },
  {
    label: 'Inexecution contractuelle',
    keys: ['rupture', 'resiliation', 'inexecution', 'contrat', 'clause', 'nullite'],
    refs: ['Art. 1217 C.civ (sanctions inexecution)', 'Art. 1231-1 C.civ (dommages-interets)', 'Art. 1224 C.civ (resolution)',
      'Art. 1103 C.civ (force obligatoire)', 'Art. 1128 C.civ (validite du contrat)', 'Art. 1184 C.civ (condition resolutoire)'],
  },
  {
    label: 'Droit du travail',
    keys: ['licenciement', 'employe', 'salarie', 'prud', 'travail', 'harcelement', 'discrimination'],
    refs: ['L.1232-1 C.trav (cause reelle et serieuse)', 'L.1235-3 C.trav (indemnites)', 'L.1237-19 C.trav (rupture conventionnelle)',
      'L.1152-1 C.trav (harcelement moral)', 'L.1132-1 C.trav (discrimination)', 'Art. L.3141-1 C.trav (conges payes)'],
  },
  {
    label: 'Concurrence deloyale',
    keys: ['concurrence', 'parasitisme', 'denigrement', 'detournement', 'clientele'],
    refs: ['Art. 1240 C.civ (responsabilite delictuelle)', 'L.420-1 C.com (pratiques anticoncurrentielles)',
      'L.420-2 C.com (abus de position dominante)', 'Art. L.121-1 C.conso (pratiques commerciales trompeuses)'],
  },
  {
    label: 'Bail commercial',
    keys: ['bail', 'loyer', 'locataire', 'bailleur', 'local', 'expulsion', 'conge'],
    refs: ['L.145-1 C.com (statut baux commerciaux)', 'Art. 1719 C.civ (obligations bailleur)', 'Art. 1728 C.civ (obligations locataire)',
      'L.145-14 C.com (conge avec indemnite eviction)', 'L.145-57 C.com (fixation judiciaire loyer)'],
  },
  {
    label: 'Garanties / Vices',
    keys: ['garantie', 'vice', 'defaut', 'conformite', 'livraison', 'produit'],
    refs: ['Art. 1641 C.civ (garantie vices caches)', 'L.217-4 C.conso (conformite)', 'Art. 1604 C.civ (obligation de delivrance)',
      'Art. 1245 C.civ (responsabilite produits defectueux)', 'L.211-1 C.conso (garantie legale de conformite)'],
  },
  {
    label: 'Droit des societes',
    keys: ['societe', 'associe', 'dirigeant', 'abus', 'capital', 'fusion', 'parts'],
    refs: ['L.223-22 C.com (responsabilite gerant SARL)', 'L.225-251 C.com (responsabilite SA)', 'Art. 1844-7 C.civ (dissolution)',
      'L.237-2 C.com (abus de biens sociaux)', 'L.242-6 C.com (banqueroute)'],
  },
  {
    label: 'Dol / Fraude',
    keys: ['fraude', 'escroquerie', 'abus de confiance', 'dol', 'manoeuvre', 'tromperie'],
    refs: ['Art. 1137 C.civ (dol)', 'Art. 1240 C.civ (responsabilite)', 'Art. 313-1 CP (escroquerie)', 'Art. 314-1 CP (abus de confiance)',
      'Art. 1130 C.civ (vices du consentement)'],
  },
  {
    label: 'Propriete intellectuelle',
    keys: ['marque', 'brevet', 'propriete', 'intellectuel', 'contrefacon', 'droit auteur'],
    refs: ['L.711-1 CPI (marque)', 'L.611-1 CPI (brevet)', 'L.335-2 CPI (contrefacon)', 'L.112-1 CPI (oeuvre de esprit)',
      'L.521-1 CPI (dessins et modeles)'],
  },
  {
    label: 'RGPD / Donnees personnelles',
    keys: ['donnees', 'rgpd', 'vie privee', 'informatique', 'cookie', 'cnil'],
    refs: ['RGPD Art. 5 (principes de traitement)', 'RGPD Art. 17 (droit a effacement)', 'L.226-17 CP (violation donnees)',
      'Loi Informatique et Libertes 78-17', 'RGPD Art. 83 (sanctions administratives)'],
  },
  {
    label: 'Responsabilite civile',
    keys: ['responsabilite', 'dommage', 'prejudice', 'accident', 'faute', 'negligence'],
    refs: ['Art. 1240 C.civ (responsabilite du fait personnel)', 'Art. 1242 C.civ (responsabilite du fait autrui)',
      'Art. 1245 C.civ (responsabilite produits)', 'Art. 1231-2 C.civ (evaluation des dommages)'],
  },
  {
    label: 'Droit administratif',
    keys: ['administratif', 'prefet', 'autorisation', 'permis', 'urbanisme', 'marche public'],
    refs: ['L.600-1 C.urb (contentieux permis de construire)', 'CGPPP Art. L.2111-1 (domaine public)', 'L.551-1 CJA (refere precontractuel)',
      'Art. L.911-1 CJA (injonction administrative)'],
  },
  {
    label: 'Droit fiscal',
    keys: ['fiscal', 'tva', 'impot', 'taxe', 'redressement', 'evasion'],
    refs: ['LPF Art. L.55 (procedure de rectification)', 'CGI Art. 1729 (penalites fiscales)', 'LPF Art. L.16 (demande de justifications)',
      'CGI Art. 109 (revenus distribues)'],
  },
  {
    label: 'Droit des assurances',
    keys: ['assurance', 'sinistre', 'indemnisation', 'police assurance', 'garantie assurance'],
    refs: ['L.113-1 C.assur (obligations assureur)', 'L.113-5 C.assur (exclusions de garantie)', 'L.124-3 C.assur (action directe victime)',
      'L.113-2 C.assur (obligation declaration)'],
  },
  {
    label: 'Responsabilite construction',
    keys: ['construction', 'chantier', 'entrepreneur', 'architecte', 'btp', 'malfacon'],
    refs: ['Art. 1792 C.civ (garantie decennale)', 'Art. 1792-3 C.civ (garantie biennale)', 'Art. 1792-6 C.civ (garantie parfait achevement)',
      'L.231-1 CCH (contrat de construction)', 'Art. 1788 C.civ (risques construction)'],
  },
];
