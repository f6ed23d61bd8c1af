/*
 * Dispute analysis: the two hand-off buttons of the analysis panel, which pass a summary of the open dispute
 * to outside AI services through the desktop. "Perplexity" opens its web search with a French question in
 * `q`; "Copilot" copies a structured prompt to the clipboard, asks the host to hand the Copilot application's
 * own address to the system and, when the page is still visible 1,500 ms later, opens Copilot's web page.
 * Web pages open through window.open, which the host gives to the default browser; the application's address
 * goes through the host's opener command. Nothing is stored and no request of the application's own is made.
 * Shared state: reads the open dispute (currentLit). Uses computeRiskAxes, fmtDate, fmtNum, num, toast.
 */

const PPLX_SEARCH_URL = 'https://www.perplexity.ai/search';
const COPILOT_WEB_URL = 'https://copilot.microsoft.com/';
const COPILOT_APP_ADDRESS = 'ms-copilot:';
const COPILOT_WEB_DELAY_MS = 1500;

/** A field as written in the summaries: its text, or "N/A" when empty. */
function handoffOrNA(value) {
  const text = anText(value);
  return text === '' ? 'N/A' : text;
}

/** The first `count` characters of a text (a character outside the basic plane is never cut in two). */
function handoffFirstChars(text, count) {
  return Array.from(text).slice(0, count).join('');
}

/** Opens a web address in a new window (the host hands it to the default browser). */
function handoffOpenWebPage(address) {
  window.open(address, '_blank', 'noopener,noreferrer');
}

/** The question sent to Perplexity's search. */
function perplexityQuestion(l) {
  const events = anEvents(l);
  const amount = anText(l.risque) === '' ? 'N/A' : anText(l.risque) + ' EUR';
  let q = 'Je suis juriste et j analyse le litige suivant. '
    + 'Objet : ' + handoffOrNA(l.obj) + '. '
    + 'Adversaire : ' + handoffOrNA(l.adv) + '. '
    + 'Juridiction : ' + handoffOrNA(l.jur) + '. '
    + 'Niveau de risque : ' + handoffOrNA(l.niv) + '. '
    + 'Risque financier : ' + amount + '. ';
  if (events.length) {
    const steps = events.map((e) => anText(e.type)
      + (anText(e.date) ? ' (' + anText(e.date) + ')' : '')
      + (anText(e.desc) ? ': ' + anText(e.desc) : ''));
    q += 'Etapes de procedure : ' + steps.join(', ') + '. ';
  }
  if (anText(l.notes)) q += 'Notes : ' + anText(l.notes) + '. ';
  return q + 'Quels sont les fondements juridiques applicables en droit francais, '
    + 'les risques principaux, la strategie recommandee et la jurisprudence pertinente ?';
}

function perplexityAddress(l) {
  return PPLX_SEARCH_URL + '?q=' + encodeURIComponent(perplexityQuestion(l));
}

/** The structured prompt copied for Copilot. */
function copilotPrompt(l, risk) {
  const events = anEvents(l).slice(-5).map((e) => anText(e.type)
    + (anText(e.date) ? ' (' + fmtDate(anText(e.date)) + ')' : '')
    + (anText(e.desc) ? ': ' + handoffFirstChars(anText(e.desc), 80) : ''));
  const scores = risk.axes.slice(0, 5).map((a) => a.label + ': ' + a.val + '%').join(' | ');
  const grounds = risk.fondements.slice(0, 4).map((g) => g.code + ' (' + g.label + ')').join(' | ');
  const amount = anText(l.risque) === '' ? 'N/A' : fmtNum(num(l.risque)) + ' EUR';
  let prompt = 'Analyse juridique - ' + anText(l.ref) + ' --- '
    + 'Objet: ' + handoffOrNA(l.obj) + ' | '
    + 'Adversaire: ' + handoffOrNA(l.adv) + ' | '
    + 'Juridiction: ' + handoffOrNA(l.jur) + ' | '
    + 'Risque: ' + amount + ' | '
    + 'Niveau: ' + handoffOrNA(l.niv) + ' --- '
    + 'Scores: ' + scores + ' --- ';
  if (grounds) prompt += 'Fondements: ' + grounds + ' --- ';
  if (events.length) prompt += 'Evenements: ' + events.join(' | ') + ' --- ';
  if (anText(l.notes)) prompt += 'Notes: ' + handoffFirstChars(anText(l.notes), 300) + ' --- ';
  return prompt + 'Question: Quels sont les fondements juridiques applicables, les risques principaux et la strategie recommandee en droit francais ?';
}

/** Copies a text to the clipboard; resolves true when the copy succeeded. */
function handoffCopyToClipboard(text) {
  try {
    if (!navigator.clipboard || typeof navigator.clipboard.writeText !== 'function') return Promise.resolve(false);
    return navigator.clipboard.writeText(text).then(() => true, () => false);
  } catch (err) {
    return Promise.resolve(false);
  }
}

/** Asks the host to hand the Copilot application's address to the system; a refusal changes nothing. */
function openCopilotApp() {
  const host = window.__HOST_INTERNALS__;
  if (!host || typeof host.invoke !== 'function') return;
  try {
    Promise.resolve(host.invoke('opener:open_url', { url: COPILOT_APP_ADDRESS })).catch(() => {});
  } catch (err) {
    // No application takes the address: the web page opened below is the way to Copilot.
  }
}

function handOffToPerplexity() {
  const l = currentLit();
  if (!l) return;
  handoffOpenWebPage(perplexityAddress(l));
}

function handOffToCopilot() {
  const l = currentLit();
  if (!l) return;
  const prompt = copilotPrompt(l, computeRiskAxes(l));
  handoffCopyToClipboard(prompt).then((copied) => {
    toast(copied ? 'Prompt copie ! Colle-le dans Copilot (Ctrl+V)' : 'Prompt copie - ouvre Copilot et colle (Ctrl+V)');
  });
  openCopilotApp();
  setTimeout(() => {
    if (document.visibilityState === 'visible') handoffOpenWebPage(COPILOT_WEB_URL);
  }, COPILOT_WEB_DELAY_MS);
}

document.getElementById('btn-pplx').addEventListener('click', () => handOffToPerplexity());
document.getElementById('btn-copilot').addEventListener('click', () => handOffToCopilot());
