/*
 * Dispute file: the procedure templates, ready-made series of undated steps appended to the open dispute.
 * Shared state: reads the open dispute (currentLit). Wrapped names: none.
 */

const TEMPLATES = {
  commercial: [
    ['Mise en demeure', 'Envoi mise en demeure recommandee'],
    ['Assignation', 'Assignation devant le Tribunal de commerce'],
    ['Audience', 'Audience de mise en etat'],
    ['Audience', 'Audience de plaidoiries'],
    ['Jugement', 'Rendu du jugement'],
  ],
  appel: [
    ['Appel', 'Declaration d appel'],
    ['Audience', 'Orientation - conseiller de la mise en etat'],
    ['Audience', 'Audience de plaidoiries'],
    ['Jugement', 'Arret de la Cour d appel'],
  ],
  expertise: [
    ['Assignation', 'Saisine du juge pour expertise'],
    ['Expertise', 'Premiere reunion d expertise'],
    ['Expertise', 'Depot du rapport d expertise'],
    ['Audience', 'Audience sur le fond'],
    ['Jugement', 'Jugement au fond'],
  ],
  prud: [
    ['Assignation', 'Saisine du Conseil de Prud hommes'],
    ['Audience', 'Bureau de conciliation et d orientation'],
    ['Audience', 'Audience de jugement'],
    ['Jugement', 'Rendu du jugement'],
  ],
  recouvrement: [
    ['Mise en demeure', 'Mise en demeure de payer'],
    ['Assignation', 'Requete en injonction de payer'],
    ['Jugement', 'Ordonnance portant injonction de payer'],
    ['Assignation', 'Signification de l ordonnance'],
  ],
  transaction: [
    ['Mise en demeure', 'Mise en demeure amiable'],
    ['Audience', 'Negociation et echanges de propositions'],
    ['Transaction', 'Signature du protocole transactionnel'],
  ],
};

function applyTemplate(key) {
  if (!Object.prototype.hasOwnProperty.call(TEMPLATES, key)) return;
  const l = currentLit();
  if (!l) return;
  const steps = TEMPLATES[key];
  const question = 'Ajouter ' + steps.length
    + ' etapes de procedure a ce litige ? Les etapes existantes seront conservees.';
  if (!confirm(question)) return;
  if (!Array.isArray(l.events)) l.events = [];
  for (const [type, desc] of steps) l.events.push({ type, desc, date: '', doc: '', url: '' });
  if (!saveLitChange()) return;
  closeM('m-tpl');
  renderTL();
  toast('Modele applique : ' + steps.length + ' etapes ajoutees');
}

document.getElementById('btn-tpl-open').addEventListener('click', () => openM('m-tpl'));
document.getElementById('btn-tpl-cancel').addEventListener('click', () => closeM('m-tpl'));
document.getElementById('m-tpl').addEventListener('click', (e) => {
  const card = e.target.closest('.tpl-card[data-tpl]');
  if (card) applyTemplate(card.dataset.tpl);
});
