/*
 * Data exchange: the texts of the panel "Convertir Excel → JSON" — prompts that the user copies into an outside
 * AI assistant with a spreadsheet, to get back JSON that the backup import reads (a bare array of one kind of
 * record, or one object holding the four lists). Fixed texts; the page sends nothing anywhere.
 * Shared state: none. Wrapped names: none.
 */

const JSON_PROMPTS = {
  soc: `Tu es un expert en structuration de données et en droit des sociétés. Je vais te fournir un fichier Excel ou CSV contenant la liste des sociétés d'un groupe. Ta mission : le transformer en un tableau JSON au format exact de mon logiciel de suivi juridique.

════ FORMAT ATTENDU (un objet par société) ════
Un tableau JSON d'objets ; chaque objet a exactement ces champs, dans cet ordre :
• "ref" (obligatoire) : référence continue "SOC-001", "SOC-002", "SOC-003"…
• "nom" (obligatoire) : dénomination sociale complète, en MAJUSCULES
• "forme" : forme juridique abrégée (SAS, SARL, SA…)
• "siren" : 9 chiffres ; d'un SIRET à 14 chiffres, garder les 9 premiers
• "pays" : pays du siège social, "France" par défaut
• "tags" : tableau de textes (catégorie, branche, secteur, site)
• "stat" : exactement une valeur parmi Active | En liquidation | Dissoute | En sommeil
• "notes" : texte libre (adresse, capital, dirigeants, remarques)

════ RÈGLES DE MAPPING ════
• nom → « Raison sociale », « Dénomination », « Société », « Nom », « Entité », « Company », « Company name », « Entity » — obligatoire
• forme → « Forme », « Forme juridique », « Type de société », « Legal form » ; à défaut, déduite du nom parmi SAS, SARL, SA, SNC, SCI, EURL, SASU, GIE, SELARL, SCP, association, fondation, SE, SCA — défaut ""
• siren → « SIREN », « SIRET », « N° RCS », « Immatriculation », « Registration number », « Company number » — défaut ""
• pays → « Pays », « Siège », « Country », « Head office » — défaut "France"
• tags → « Catégorie », « Branche », « Pôle », « Secteur », « Site », « Category », « Sector », « Division » — défaut []
• stat → « Statut », « État », « Situation », « Status » — défaut "Active"
• notes → « Adresse », « Capital », « Dirigeant », « Président », « Gérant », « Remarques », « Address », « Manager », « Comments » — défaut ""

════ RÈGLES DE QUALITÉ ════
1. Numérotation continue sans trou : SOC-001, SOC-002, SOC-003…
2. Texte manquant → "" ; liste manquante → [] ; ne jamais omettre un champ.
3. Noms et formes juridiques en MAJUSCULES.
4. Supprimer les doublons évidents (même nom et même SIREN).
5. Ignorer toute ligne vide ou incomplète à plus de 50 %.
6. Les notes réunissent l'adresse, le capital, les dirigeants et les remarques utiles, rien d'inventé.
7. Réponds uniquement avec le tableau JSON brut : aucun commentaire, pas de markdown, pas de balises de code.
8. Traite chaque onglet pertinent du classeur.
9. Statut ambigu : actif ou en activité → Active ; liquidation → En liquidation ; radié, dissous ou fermé → Dissoute ; dormant → En sommeil.

════ EXEMPLE DE SORTIE ATTENDUE ════
[
  {"ref":"SOC-001","nom":"SAS CORMADEC","forme":"SAS","siren":"512348761","pays":"France","tags":["Velmora","Filiale"],"stat":"Active","notes":"Filiale distribution matériaux"},
  {"ref":"SOC-002","nom":"SARL BRENOLIS TRANSPORTS","forme":"SARL","siren":"804117392","pays":"France","tags":["Velmora","Logistique"],"stat":"En sommeil","notes":"12 rue des Tanneurs, 44000 Nantes — capital 50 000 €"}
]

Voici mon fichier :`,

  ctr: `Tu es un expert en droit des contrats et en structuration de données. Je vais te fournir un fichier Excel ou CSV contenant une liste de contrats. Ta mission : le transformer en un tableau JSON au format exact de mon logiciel de suivi juridique.

════ FORMAT ATTENDU (un objet par contrat) ════
Un tableau JSON d'objets ; chaque objet a exactement ces champs, dans cet ordre :
• "ref" (obligatoire) : référence continue "CTR-001", "CTR-002"…
• "titre" (obligatoire) : intitulé du contrat
• "type" : une valeur parmi Fourniture | Prestation de services | Bail commercial | Bail professionnel | Distribution | Partenariat | NDA / Confidentialité | Cession de droits | Cession de fonds de commerce | Licence | Franchise | Sous-traitance | Mandat | Prêt | Garantie | Protocole d'accord | Accord-cadre | Contrat de travail | Convention de trésorerie | Autre
• "partie" : nom complet du cocontractant principal
• "soc" : référence "SOC-…" de la société du groupe concernée, ou ""
• "debut" et "fin" (obligatoires) : dates au format AAAA-MM-JJ
• "val" : valeur totale hors taxes en euros, nombre en texte sans € ni espace (ex. "125000.50")
• "stat" : une valeur parmi En cours | Expiré | Résilié | Suspendu | En négociation
• "tags" : tableau de textes
• "notes" : texte libre

════ RÈGLES DE MAPPING ════
• titre → « Objet », « Intitulé », « Titre », « Désignation », « Contract », « Title », « Subject » — obligatoire
• type → « Type », « Nature », « Catégorie », « Contract type » — défaut "Autre"
• partie → « Cocontractant », « Fournisseur », « Client », « Prestataire », « Bailleur », « Partie », « Counterparty », « Supplier » — défaut ""
• soc → « Société », « Entité », « Filiale », « Entity » (remplacer le nom par sa référence SOC-) — défaut ""
• debut → « Date de début », « Début », « Date d'effet », « Signature », « Start date », « Effective date »
• fin → « Date de fin », « Fin », « Échéance », « Expiration », « End date », « Expiry »
• val → « Montant », « Valeur », « Prix », « Budget », « Amount », « Value » — défaut ""
• stat → « Statut », « État », « Status » — défaut "En cours"
• tags → « Catégorie », « Service », « Direction », « Tags » — défaut []
• notes → « Commentaires », « Remarques », « Observations », « Clauses », « Comments », « Notes » — défaut ""

════ RÈGLES DE QUALITÉ ════
1. Toute date au format AAAA-MM-JJ : convertir JJ/MM/AAAA, MM/JJ/AAAA, les dates écrites (« 15 mars 2024 ») et les numéros de série Excel.
2. "val" : nombre simple avec un point décimal ; K€ multiplié par 1 000, M€ par 1 000 000.
3. Un contrat "En cours" dont la date de fin est passée devient "Expiré".
4. Numérotation continue sans trou : CTR-001, CTR-002…
5. Texte manquant → "" ; liste manquante → [] ; ne jamais omettre un champ.
6. Les notes réunissent les clauses notables (reconduction, préavis, pénalités) et les remarques, rien d'inventé.
7. Réponds uniquement avec le tableau JSON brut : aucun commentaire, pas de markdown, pas de balises de code.

════ EXEMPLE DE SORTIE ATTENDUE ════
[
  {"ref":"CTR-001","titre":"Fourniture de granulats 2024-2026","type":"Fourniture","partie":"CARRIÈRES DU VAL D'ORSANE","soc":"SOC-001","debut":"2024-01-01","fin":"2026-12-31","val":"480000","stat":"En cours","tags":["Achats"],"notes":"Reconduction tacite, préavis 3 mois"},
  {"ref":"CTR-002","titre":"Accord de confidentialité projet Héliade","type":"NDA / Confidentialité","partie":"SAS TERVANNE INGÉNIERIE","soc":"SOC-002","debut":"2021-06-15","fin":"2023-06-14","val":"","stat":"Expiré","tags":[],"notes":""}
]

Voici mon fichier :`,

  lit: `Tu es un expert en contentieux et en procédure civile française. Je vais te fournir un fichier Excel ou CSV contenant une liste de litiges. Ta mission : le transformer en un tableau JSON au format exact de mon logiciel de suivi juridique.

════ FORMAT ATTENDU (un objet par litige) ════
Un tableau JSON d'objets ; chaque objet a exactement ces champs, dans cet ordre :
• "ref" (obligatoire) : référence continue "LTG-001", "LTG-002"…
• "obj" (obligatoire) : objet du litige
• "adv" : partie adverse
• "jur" : juridiction (liste ci-dessous)
• "ctr" : référence "CTR-…" du contrat concerné, ou ""
• "tags" : tableau de mots-clés
• "risque" : montant en jeu en euros, nombre en texte (ex. "85000")
• "niv" : niveau de risque, Critique | Eleve | Modere | Faible (sans accents)
• "stat" : statut (liste ci-dessous)
• "date" : date d'ouverture, AAAA-MM-JJ
• "aud" : prochaine audience, AAAA-MM-JJ, ou ""
• "rg" : numéro de rôle (RG)
• "honoraires" : honoraires en euros, nombre en texte
• "notes" : texte libre
• "date_dec" : date de découverte (point de départ de la prescription), AAAA-MM-JJ, ou ""
• "type_presc" : type de prescription (liste ci-dessous), ou "" pour laisser le logiciel le déduire
• "events" : tableau des événements de procédure
• "checks" : toujours []
• "analyse" : toujours ""

Juridictions : Tribunal Judiciaire | Tribunal de Commerce | Cour d'Appel | Cour de Cassation | Tribunal Administratif | Cour Administrative d'Appel | Conseil d'État | Conseil de Prud'hommes | Tribunal Correctionnel | Cour d'Assises | Chambre Arbitrale | CMAP | CCI | Amiable / Médiation | Autre
Statuts : Actif | En appel | Transactionnel | Expertise | Instruction | Cloture - gagne | Cloture - perdu | Cloture - transactionnel | Cloture - désistement

════ TYPES DE PRESCRIPTION ════
• "ViceCache" : vices cachés, fournisseur ou négoce — 2 ans à compter de la découverte (art. 1648 du Code civil)
• "NonConformite" : non-conformité des matériaux livrés — 5 ans à compter de la découverte (art. 2224 du Code civil)
• "GarantieParfaitAchevement" : garantie de parfait achèvement — 1 an à compter de la réception des travaux (art. 1792-6 du Code civil)
• "GarantieBiennale" : garantie biennale de bon fonctionnement des équipements — 2 ans à compter de la réception (art. 1792-3 du Code civil)
• "GarantieDecennale" : garantie décennale des constructeurs — 10 ans à compter de la réception (art. 1792 du Code civil)
• "Social" : droit du travail, rupture du contrat — 2 ans (art. L.1471-1 du Code du travail)
• "Penal" : infraction pénale — 6 ans (art. 8 du Code de procédure pénale)
• "Commercial" : responsabilité commerciale — 5 ans (art. L.110-4 du Code de commerce)
• "PI" : propriété intellectuelle — 5 ans (art. L.615-8 du Code de la propriété intellectuelle)
• "Civil" : responsabilité civile de droit commun — 5 ans (art. 2224 du Code civil)

════ FORMAT D'UN ÉVÉNEMENT ════
{"id":"ev-LTG-001-1","date":"AAAA-MM-JJ","type":"…","desc":"…","auteur":"Import Excel"}
• "id" : "ev-", la référence du litige, "-" et un numéro d'ordre
• "type" : Assignation | Expertise | Audience | Jugement | Arrêt | Appel | Pourvoi | Transaction | Mise en demeure | Référé | Ordonnance | Conciliation | Médiation | Arbitrage | Clôture | Autre
• "auteur" : toujours "Import Excel"

════ RÈGLES DE MAPPING ════
• obj → « Objet », « Nature du litige », « Affaire », « Description », « Subject », « Matter » — obligatoire
• adv → « Adversaire », « Partie adverse », « Demandeur », « Défendeur », « Opposing party », « Counterparty » — défaut ""
• jur → « Juridiction », « Tribunal », « Instance », « Court » — défaut ""
• risque → « Montant », « Enjeu », « Montant réclamé », « Provision », « Amount at stake », « Claim » — défaut ""
• niv → « Niveau », « Risque », « Criticité », « Risk level » ; à défaut, selon le montant : plus de 100 000 → Critique, de 50 000 à 100 000 → Eleve, de 10 000 à 50 000 → Modere, moins de 10 000 → Faible
• stat → « Statut », « État », « Phase », « Status » — défaut "Actif"
• date → « Date d'ouverture », « Date », « Date de saisine », « Opening date » — défaut ""
• aud → « Prochaine audience », « Audience », « Next hearing » — défaut ""
• rg → « RG », « N° RG », « Numéro de rôle », « Docket » — défaut ""
• honoraires → « Honoraires », « Frais d'avocat », « Fees » — défaut ""
• notes → « Commentaires », « Observations », « Avocat », « Remarques », « Comments » — défaut ""
• events → une colonne de date d'événement (assignation, audience, jugement…) ou une date distincte donne un événement chacune

════ RÈGLES DE QUALITÉ ════
1. Toute date au format AAAA-MM-JJ.
2. Montants en nombres simples dans un texte ("85000"), sans € ni espace.
3. Niveaux sans accents : Critique, Eleve, Modere, Faible.
4. Les événements viennent des colonnes de dates de la source.
5. "checks" vaut toujours [] et "analyse" toujours "".
6. Réponds uniquement avec le tableau JSON brut : aucun commentaire, pas de markdown, pas de balises de code.
7. Au plus 3 tags par litige, un mot-clé chacun.
8. JSON strictement valide : jamais de barre oblique inverse devant un crochet.
9. "ctr" est rempli quand la source nomme un contrat connu.
10. "date_dec" seulement quand la source donne une date de découverte distincte de la date d'ouverture.
11. "type_presc" seulement quand la nature juridique est clairement identifiable ; sinon "".

════ EXEMPLE DE SORTIE ATTENDUE ════
[
  {"ref":"LTG-001","obj":"Malfaçons dallage entrepôt de Saint-Aubin","adv":"SARL QUELLEC BÂTIMENT","jur":"Tribunal Judiciaire","ctr":"CTR-001","tags":["Construction","Expertise"],"risque":"145000","niv":"Critique","stat":"Expertise","date":"2024-02-12","aud":"2025-03-18","rg":"24/01873","honoraires":"12000","notes":"Expert judiciaire désigné","date_dec":"2023-11-05","type_presc":"GarantieDecennale","events":[{"id":"ev-LTG-001-1","date":"2024-02-12","type":"Assignation","desc":"Assignation au fond","auteur":"Import Excel"},{"id":"ev-LTG-001-2","date":"2024-06-20","type":"Expertise","desc":"Première réunion d'expertise","auteur":"Import Excel"}],"checks":[],"analyse":""}
]

Voici mon fichier :`,

  all: `Tu es un expert en structuration de données et en droit des affaires. Je vais te fournir un ou plusieurs fichiers Excel ou CSV (sociétés, contrats, litiges, consultations). Ta mission : les transformer en un seul objet JSON au format exact de mon logiciel de suivi juridique.

════ FORMAT ATTENDU (un seul objet) ════
{"soc":[…],"ctr":[…],"lit":[…],"cons":[…]} — un tableau vide [] quand il n'y a rien pour un type.
• Société : {"ref":"SOC-001","nom":"","forme":"","siren":"","pays":"France","tags":[],"stat":"Active","notes":""}
  stat : Active | En liquidation | Dissoute | En sommeil
• Contrat : {"ref":"CTR-001","titre":"","type":"","partie":"","soc":"","debut":"AAAA-MM-JJ","fin":"AAAA-MM-JJ","val":"","stat":"En cours","tags":[],"notes":""}
  type : Fourniture | Prestation de services | Bail commercial | Bail professionnel | Distribution | Partenariat | NDA / Confidentialité | Cession de droits | Licence | Franchise | Sous-traitance | Mandat | Accord-cadre | Autre
  stat : En cours | Expiré | Résilié | Suspendu | En négociation
• Litige : {"ref":"LTG-001","obj":"","adv":"","jur":"","ctr":"","tags":[],"risque":"","niv":"Modere","stat":"Actif","date":"AAAA-MM-JJ","aud":"","rg":"","honoraires":"","notes":"","date_dec":"","type_presc":"","events":[],"checks":[],"analyse":""}
  jur : Tribunal Judiciaire | Tribunal de Commerce | Cour d'Appel | Cour de Cassation | Tribunal Administratif | Conseil de Prud'hommes | Tribunal Correctionnel | Chambre Arbitrale | Amiable / Médiation | Autre
  niv : Critique | Eleve | Modere | Faible
  stat : Actif | En appel | Transactionnel | Expertise | Instruction | Cloture - gagne | Cloture - perdu | Cloture - transactionnel
  type_presc : ViceCache, GarantieDecennale, Commercial… ou "" pour laisser le logiciel le déduire
  événement : {"id":"ev-LTG-001-1","date":"AAAA-MM-JJ","type":"Assignation|Audience|Jugement|Appel|Transaction|Expertise|Mise en demeure|Ordonnance|Autre","desc":"","auteur":"Import Excel"}
• Consultation : {"ref":"CONS-001","obj":"","dem":"","pri":"Normale","tags":[],"date":"AAAA-MM-JJ","stat":"En cours","desc":""}
  pri : Critique | Urgente | Normale — stat : En attente | En cours | Répondu | Clôturé

════ RÈGLES DE MAPPING ════
• nom (société) → « Raison sociale », « Dénomination », « Société », « Company name »
• titre (contrat) → « Objet du contrat », « Intitulé », « Titre », « Contract », « Title »
• partie (contrat) → « Cocontractant », « Fournisseur », « Client », « Counterparty »
• obj (litige) → « Objet du litige », « Affaire », « Nature », « Matter »
• risque (litige) → « Montant », « Enjeu », « Amount at stake » ; niv à défaut selon le montant : plus de 100 000 → Critique, de 50 000 à 100 000 → Eleve, de 10 000 à 50 000 → Modere, moins de 10 000 → Faible
• obj et dem (consultation) → « Question », « Sujet » et « Demandeur », « Service », « Requester »

════ RÈGLES DE LIAISON ════
1. Le champ "soc" d'un contrat reçoit la référence SOC- de la société concernée.
2. Le champ "ctr" d'un litige reçoit la référence CTR- du contrat concerné.
3. Références continues pour chaque type : SOC-001, CTR-001, LTG-001 et CONS-001, puis la suite.

════ RÈGLES DE QUALITÉ ════
1. Toute date au format AAAA-MM-JJ.
2. Montants en nombres simples dans un texte, sans € ni espace.
3. Niveaux sans accents.
4. "checks" vaut toujours [] et "analyse" toujours "".
5. Les événements viennent des colonnes d'événements ou de dates.
6. Aucune donnée inventée : "" ou [] quand une valeur manque.
7. Réponds uniquement avec l'objet JSON brut : aucun commentaire, pas de markdown, pas de balises de code.
8. Au plus 3 tags courts par litige.
9. JSON strictement valide.

════ EXEMPLE DE SORTIE ATTENDUE ════
{"soc":[{"ref":"SOC-001","nom":"SAS CORMADEC","forme":"SAS","siren":"512348761","pays":"France","tags":["Filiale"],"stat":"Active","notes":""}],"ctr":[{"ref":"CTR-001","titre":"Bail commercial dépôt de Lorvic","type":"Bail commercial","partie":"SCI LES HAUTS DE MERVAL","soc":"SOC-001","debut":"2022-04-01","fin":"2031-03-31","val":"36000","stat":"En cours","tags":[],"notes":""}],"lit":[{"ref":"LTG-001","obj":"Arriérés de loyers dépôt de Lorvic","adv":"SCI LES HAUTS DE MERVAL","jur":"Tribunal Judiciaire","ctr":"CTR-001","tags":["Bail"],"risque":"18500","niv":"Modere","stat":"Actif","date":"2024-09-03","aud":"","rg":"","honoraires":"","notes":"","date_dec":"","type_presc":"","events":[{"id":"ev-LTG-001-1","date":"2024-09-03","type":"Mise en demeure","desc":"Mise en demeure du bailleur","auteur":"Import Excel"}],"checks":[],"analyse":""}],"cons":[]}

Voici mon/mes fichier(s) :`,
};
