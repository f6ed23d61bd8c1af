/*
 * Data exchange: the texts of the panels "Reformater un CSV" and "Convertir Excel → CSV" — prompts asking an
 * outside AI assistant for a semicolon-separated file whose column line names the record fields, which the CSV
 * import reads. Fixed texts; the page sends nothing anywhere.
 * Shared state: none. Wrapped names: none.
 */

const CSV_OUTPUT_RULES = `• Séparateur : point-virgule (;), encodage UTF-8 en conservant les accents.
• Une cellule qui contient un point-virgule est placée entre guillemets doubles.
• La ligne d'en-tête est exactement celle indiquée, sans rien changer.
• Réponds uniquement avec le texte CSV brut : aucun commentaire, pas de markdown, pas de balises de code.`;

const PRESCRIPTION_KEYS = 'ViceCache | NonConformite | GarantieParfaitAchevement | GarantieBiennale | GarantieDecennale | Social | Penal | Commercial | PI | Civil';
const JURISDICTIONS_15 = "Tribunal Judiciaire | Tribunal de Commerce | Cour d'Appel | Cour de Cassation | Tribunal Administratif | Cour Administrative d'Appel | Conseil d'État | Conseil de Prud'hommes | Tribunal Correctionnel | Cour d'Assises | Chambre Arbitrale | CMAP | CCI | Amiable / Médiation | Autre";

const CSV_PROMPTS = {
  soc: `Tu es un expert en structuration de données et en droit des sociétés. Je vais te fournir un fichier (CSV, Excel, texte ou tableau) contenant une liste de sociétés, dans un format quelconque. Ta mission : le transformer en un fichier CSV au format exact de mon logiciel de suivi juridique.

════ FORMAT ATTENDU ════
En-tête : ref;nom;forme;siren;pays;tags;stat
${CSV_OUTPUT_RULES}

════ RÈGLES DE MAPPING ════
• ref → numérotation continue SOC-001, SOC-002… (à générer)
• nom → « Raison sociale », « Dénomination », « Société », « Company name » — en MAJUSCULES
• forme → « Forme juridique », « Legal form » ; à défaut, déduite du nom parmi SAS, SARL, SA, SNC, SCI, EURL, SASU, GIE, SELARL, SCP, SCOP, EPIC, association — défaut vide
• siren → « SIREN », « SIRET » (garder les 9 premiers chiffres), « Registration number » — défaut vide
• pays → « Pays », « Country » — défaut France
• tags → « Catégorie », « Branche », « Secteur », « Site », « Category » ; plusieurs tags séparés par des virgules dans leur cellule — défaut vide
• stat → Active | En liquidation | Dissoute | En sommeil — défaut Active

════ RÈGLES DE QUALITÉ ════
1. Aucune ligne vide, de sous-total ou de commentaire.
2. Noms en MAJUSCULES.
3. Supprimer les doublons (même SIREN ou même nom exact).
4. Ignorer les lignes vides et les titres de section du tableur.

════ EXEMPLE DE SORTIE ATTENDUE ════
ref;nom;forme;siren;pays;tags;stat
SOC-001;SAS CORMADEC;SAS;512348761;France;Velmora,Filiale;Active
SOC-002;SARL BRENOLIS TRANSPORTS;SARL;804117392;France;Velmora,Logistique;En sommeil
SOC-003;SCI DU PORT DE LANVÉOC;SCI;791203846;France;Immobilier;Active

Voici mon fichier :`,

  ctr: `Tu es un expert en droit des contrats et en structuration de données. Je vais te fournir un fichier (CSV, Excel, texte ou tableau) contenant une liste de contrats, dans un format quelconque. Ta mission : le transformer en un fichier CSV au format exact de mon logiciel de suivi juridique.

════ FORMAT ATTENDU ════
En-tête : ref;titre;type;partie;debut;fin;val;stat
${CSV_OUTPUT_RULES}

════ RÈGLES DE MAPPING ════
• ref → numérotation continue CTR-001, CTR-002… (à générer)
• titre → « Objet », « Intitulé », « Titre », « Title » — obligatoire
• type → Fourniture | Prestation de services | Bail commercial | Bail professionnel | Distribution | Partenariat | NDA / Confidentialité | Cession de droits | Cession de fonds de commerce | Licence | Franchise | Sous-traitance | Mandat | Prêt | Accord-cadre | Autre — défaut Autre
• partie → « Cocontractant », « Fournisseur », « Client », « Counterparty » — défaut vide
• debut → « Date de début », « Date d'effet », « Start date » ; fin → « Date de fin », « Échéance », « End date »
• val → « Montant », « Valeur », « Amount » — défaut vide
• stat → En cours | Expiré | Résilié | Suspendu | En négociation — défaut En cours

════ RÈGLES DE QUALITÉ ════
1. Dates au format AAAA-MM-JJ : convertir JJ/MM/AAAA, MM/JJ/AAAA, les dates écrites (« 15 mars 2024 ») et les numéros de série comptés depuis le 01/01/1900.
2. Montants en nombre simple avec un point décimal : « 1 250,50 € » → 1250.50 ; K multiplie par 1 000 (« 15K€ » → 15000) et M par 1 000 000 (« 1,2 M€ » → 1200000).
3. Statut automatique : un contrat dont la date de fin est passée → Expiré ; un contrat résilié ou suspendu → Résilié ou Suspendu.

════ EXEMPLE DE SORTIE ATTENDUE ════
ref;titre;type;partie;debut;fin;val;stat
CTR-001;Fourniture de granulats 2024-2026;Fourniture;CARRIÈRES DU VAL D'ORSANE;2024-01-01;2026-12-31;480000;En cours
CTR-002;Maintenance des ponts roulants;Prestation de services;ATELIERS MÉCANIQUES DE KERVAL;2023-03-01;2025-02-28;36500.00;Expiré
CTR-003;"Accord de confidentialité ; projet Héliade";NDA / Confidentialité;SAS TERVANNE INGÉNIERIE;2025-06-15;2027-06-14;;En cours

Voici mon fichier :`,

  lit: `Tu es un expert en contentieux et en procédure civile française. Je vais te fournir un fichier (CSV, Excel, texte ou tableau) contenant une liste de litiges, dans un format quelconque. Ta mission : le transformer en un fichier CSV au format exact de mon logiciel de suivi juridique.

════ FORMAT ATTENDU ════
En-tête : ref;obj;adv;jur;risque;niv;stat;date;date_dec;type_presc
${CSV_OUTPUT_RULES}

════ VALEURS EXACTES ════
• niv : Critique | Eleve | Modere | Faible (sans accents)
• stat : Actif | En appel | Transactionnel | Expertise | Instruction | Cloture - gagne | Cloture - perdu | Cloture - transactionnel
• jur : ${JURISDICTIONS_15}
• type_presc : ${PRESCRIPTION_KEYS}

════ RÈGLES DE MAPPING ════
• ref → numérotation continue LTG-001, LTG-002… (à générer)
• obj → « Objet », « Nature du litige », « Affaire », « Subject » — obligatoire
• adv → « Adversaire », « Partie adverse », « Opposing party » — défaut vide
• risque → « Montant », « Enjeu », « Amount at stake » ; nombre simple sans € ni espace
• niv → « Niveau », « Risque » ; à défaut selon le montant : plus de 100 000 → Critique, de 50 000 à 100 000 → Eleve, de 10 000 à 50 000 → Modere, moins de 10 000 → Faible
• date → date d'ouverture au format AAAA-MM-JJ
• date_dec → date de découverte au format AAAA-MM-JJ, laissée vide quand la source n'en donne pas
• type_presc → laissé vide quand la nature juridique n'est pas claire

════ EXEMPLE DE SORTIE ATTENDUE ════
ref;obj;adv;jur;risque;niv;stat;date;date_dec;type_presc
LTG-001;Malfaçons dallage entrepôt de Saint-Aubin;SARL QUELLEC BÂTIMENT;Tribunal Judiciaire;145000;Critique;Expertise;2024-02-12;2023-11-05;GarantieDecennale
LTG-002;Factures impayées 2023;SAS OLVÉRA DISTRIBUTION;Tribunal de Commerce;27400;Modere;Actif;2024-05-06;;
LTG-003;Contestation de licenciement;M. Loïc Tanguy;Conseil de Prud'hommes;8000;Faible;En appel;2023-10-17;;Social

Voici mon fichier :`,
};

const XLS_INTRO = `Tu es un expert en traitement de données Excel. Je vais te fournir un fichier Excel dont les colonnes portent des noms variés, dans un ordre quelconque. Ta mission : analyser le classeur, identifier les colonnes utiles et générer un fichier CSV normalisé au format exact de mon logiciel de suivi juridique.`;

const XLS_COMMON_RULES = `• Plusieurs onglets : traiter chaque onglet pertinent et réunir les lignes.
• En-têtes sur plusieurs lignes : les lire comme un seul nom de colonne.
• Lignes de total et de sous-total : les ignorer.
• Cellules fusionnées : reporter la valeur sur chaque ligne concernée.
• Valeur manquante : cellule vide, jamais de valeur inventée.`;

const XLS_DATE_RULES = `• Dates au format AAAA-MM-JJ : depuis JJ/MM/AAAA, MM/JJ/AAAA, une date écrite (« 15 mars 2024 »), un mois et une année (premier jour du mois), une année seule (1er janvier) ou un numéro de série Excel tel que 45366.`;

const XLS_PROMPTS = {
  soc: `${XLS_INTRO}

════ FORMAT ATTENDU ════
En-tête : ref;nom;forme;siren;pays;tags;stat
${CSV_OUTPUT_RULES}

════ MAPPING INTELLIGENT DES COLONNES ════
Chercher les noms suivants quelle que soit leur casse :
• ref → n'existe jamais dans la source : générer SOC-001, SOC-002…
• nom → « Raison sociale », « Dénomination », « Société », « Nom », « Company », « Entity » — en MAJUSCULES
• forme → « Forme juridique », « Forme », « Legal form » ; à défaut, déduite du nom parmi SAS, SARL, SA, SNC, SCI, EURL, SASU, GIE, SELARL, SCP, SCOP, EPIC, association, SE, SCA, fondation
• siren → « SIREN », « SIRET » (9 premiers chiffres), « N° RCS », « Registration number »
• pays → « Pays », « Country » — défaut France
• tags → « Catégorie », « Branche », « Secteur », « Site » ; séparés par des virgules dans leur cellule
• stat → Active | En liquidation | Dissoute | En sommeil ; actif ou en activité → Active, liquidation → En liquidation, radié, dissous ou fermé → Dissoute, dormant → En sommeil — défaut Active

════ RÈGLES DE QUALITÉ ════
${XLS_COMMON_RULES}
• Doublons (même SIREN ou même nom exact) : n'en garder qu'un.

Voici mon fichier Excel :`,

  ctr: `${XLS_INTRO}

════ FORMAT ATTENDU ════
En-tête : ref;titre;type;partie;debut;fin;val;stat
${CSV_OUTPUT_RULES}

════ MAPPING INTELLIGENT DES COLONNES ════
Chercher les noms suivants quelle que soit leur casse :
• ref → n'existe jamais dans la source : générer CTR-001, CTR-002…
• titre → « Objet », « Intitulé », « Titre », « Désignation », « Title », « Contract »
• type → Fourniture | Prestation de services | Bail commercial | Bail professionnel | Distribution | Partenariat | NDA / Confidentialité | Cession de droits | Licence | Franchise | Sous-traitance | Mandat | Accord-cadre | Autre
• partie → « Cocontractant », « Fournisseur », « Client », « Prestataire », « Counterparty », « Supplier »
• debut → « Date de début », « Date d'effet », « Signature », « Start date » ; fin → « Date de fin », « Échéance », « Expiration », « End date »
• val → « Montant », « Valeur », « Prix », « Amount », « Value »
• stat → En cours | Expiré | Résilié | Suspendu | En négociation — défaut En cours ; date de fin passée → Expiré

════ RÈGLES DE QUALITÉ ════
${XLS_COMMON_RULES}
${XLS_DATE_RULES}
• Montants en nombre simple avec un point décimal : « 1 250,50 € » → 1250.50, notation anglaise « 1,250.50 » → 1250.50 ; K multiplie par 1 000 et M par 1 000 000.

Voici mon fichier Excel :`,

  lit: `${XLS_INTRO}

════ FORMAT ATTENDU ════
En-tête : ref;obj;adv;jur;risque;niv;stat;date;date_dec;type_presc
${CSV_OUTPUT_RULES}

════ MAPPING INTELLIGENT DES COLONNES ════
Chercher les noms suivants quelle que soit leur casse :
• ref → n'existe jamais dans la source : générer LTG-001, LTG-002…
• obj → « Objet », « Nature du litige », « Affaire », « Dossier », « Subject », « Matter »
• adv → « Adversaire », « Partie adverse », « Demandeur », « Défendeur », « Opposing party »
• jur → « Juridiction », « Tribunal », « Court » ; normaliser TC → Tribunal de Commerce, TGI → Tribunal Judiciaire, CA → Cour d'Appel, CPH → Conseil de Prud'hommes, TA → Tribunal Administratif ; valeurs : ${JURISDICTIONS_15}
• risque → « Montant », « Enjeu », « Montant réclamé », « Amount at stake » ; nombre simple
• niv → « Niveau », « Risque », « Criticité » ; Critique | Eleve | Modere | Faible, accents retirés (Élevé → Eleve, Modéré → Modere) ; à défaut selon le montant : plus de 100 000 → Critique, de 50 000 à 100 000 → Eleve, de 10 000 à 50 000 → Modere, moins de 10 000 → Faible
• stat → en cours, actif ou ouvert → Actif ; appel → En appel ; transaction ou amiable → Transactionnel ; expertise → Expertise ; clôturé gagné ou favorable → Cloture - gagne ; clôturé perdu ou défavorable → Cloture - perdu
• date → date d'ouverture ; s'il y a plusieurs colonnes de dates, prendre la date d'ouverture
• date_dec → date de découverte, vide si absente
• type_presc → ${PRESCRIPTION_KEYS} ; vide si la nature juridique n'est pas claire
• Colonnes en plus (honoraires, RG, audience, avocat) : ne pas les reprendre dans le CSV.

════ RÈGLES DE QUALITÉ ════
${XLS_COMMON_RULES}
${XLS_DATE_RULES}
• Montants en nombre simple avec un point décimal, notation anglaise « 1,250.50 » comprise.

Voici mon fichier Excel :`,
};
