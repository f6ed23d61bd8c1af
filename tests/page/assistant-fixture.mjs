// Fixtures of the assistant tests: the page opened on "Assistant IA", the four providers' addresses routed
// to fake answers that record each request, a host double that seals like the real one (nothing readable
// in what it gives back), and small drivers of the page's controls.
import { openPage } from './harness.mjs';

export const PROVIDER_HOSTS = {
  anthropic: 'https://api.anthropic.com/',
  openai: 'https://api.openai.com/',
  google: 'https://generativelanguage.googleapis.com/',
  mistral: 'https://api.mistral.ai/',
};

export const SYSTEM_PROMPT =
  'Vous êtes un assistant juridique expert en droit français. ' +
  "Vous aidez les juristes dans l'analyse des litiges, la rédaction d'actes, le calcul des délais de prescription " +
  'et la stratégie procédurale. Réponses précises et professionnelles en markdown.';

/** The body each provider answers with, holding `text` as its reply. */
export function replyBody(provider, text) {
  if (provider === 'anthropic') return { id: 'msg_1', type: 'message', content: [{ type: 'text', text }] };
  if (provider === 'google') return { candidates: [{ content: { role: 'model', parts: [{ text }] } }] };
  return { id: 'chat_1', choices: [{ index: 0, message: { role: 'assistant', content: text } }] };
}

/** A sealing double: the sealed text reveals nothing of the plain one, and only its own texts open. */
export function sealingHost(calls = []) {
  return async (command, args) => {
    calls.push({ command, args });
    if (command === 'keys:seal') return 'tv1:' + Buffer.from(args.text, 'utf8').toString('base64').split('').reverse().join('');
    if (command === 'keys:open') {
      if (typeof args.sealed !== 'string' || !args.sealed.startsWith('tv1:')) {
        throw "cannot open the sealed text: it was not sealed with this user's key or was altered";
      }
      return Buffer.from(args.sealed.slice(4).split('').reverse().join(''), 'base64').toString('utf8');
    }
    throw `command ${command} not found`;
  };
}

/**
 * Routes every provider's address to `answer(provider, request)` (default: a reply "Réponse n" per
 * request) and records the requests: {provider, method, url, headers, body}. Returns the list.
 */
export async function routeProviders(page, answer) {
  const requests = [];
  for (const [provider, host] of Object.entries(PROVIDER_HOSTS)) {
    await page.route(`${host}**`, async (route) => {
      const request = route.request();
      if (request.method() === 'OPTIONS') return route.fulfill({ status: 204 });
      const entry = {
        provider, method: request.method(), url: request.url(), headers: request.headers(),
        body: request.postDataJSON(),
      };
      requests.push(entry);
      const reply = answer ? await answer(provider, entry, route) : { body: replyBody(provider, `Réponse ${requests.length}`) };
      if (reply === 'hold') return undefined;
      return route.fulfill({
        status: reply.status || 200,
        contentType: 'application/json',
        body: typeof reply.body === 'string' ? reply.body : JSON.stringify(reply.body),
      });
    });
  }
  return requests;
}

/** Opens the page and shows the assistant page. Options as openPage's. */
export async function openAssistant(browser, options = {}) {
  const page = await openPage(browser, options);
  await page.click('.nav-item[data-page="ai"]');
  await page.locator('#page-ai.active').waitFor();
  return page;
}

export async function chooseModel(page, model) {
  await page.click(`.ai-model-option[data-model="${model}"]`);
}

/** Types a key for the selected provider and saves it. */
export async function saveKey(page, provider, key) {
  await page.fill(`#ai-apikey-${provider}`, key);
  await page.click('#ai-save-key');
}

/** Sends a question with Enter and waits until its request has been answered and shown. */
export async function ask(page, question) {
  const before = await page.locator('#ai-msgs .ai-msg').count();
  await page.fill('#ai-input-2', question);
  await page.press('#ai-input-2', 'Enter');
  await page.waitForFunction((n) => !document.getElementById('ai-typing-indicator') &&
    document.querySelectorAll('#ai-msgs .ai-msg').length >= n + 2, before);
}

/** The bubbles shown: [{role, text, html}]. */
export function bubbles(page) {
  return page.evaluate(() => [...document.querySelectorAll('#ai-msgs .ai-msg')].map((row) => ({
    role: row.classList.contains('ai-msg-user') ? 'user' : 'assistant',
    text: row.querySelector('.ai-bubble').innerText,
    html: row.querySelector('.ai-bubble').innerHTML,
  })));
}
