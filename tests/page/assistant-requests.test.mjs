// The assistant's requests to each provider (address, method, headers, body) and how answers and failures
// are shown. Every provider's address is routed to a fake answer; nothing leaves the machine.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import {
  SYSTEM_PROMPT, ask, bubbles, chooseModel, openAssistant, replyBody, routeProviders, saveKey,
} from './assistant-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const Q1 = 'Quel est le délai de prescription en matière commerciale ?';
const Q2 = "Et s'il y a eu une reconnaissance de dette ?";

const PROVIDERS = [
  {
    model: 'claude-haiku-4-5-20251001', provider: 'anthropic', key: 'sk-ant-api03-abcdef',
    url: 'https://api.anthropic.com/v1/messages',
    headers: { 'x-api-key': 'sk-ant-api03-abcdef', 'anthropic-version': '2023-06-01',
      'anthropic-dangerous-direct-browser-access': 'true' },
    body: (model, turns) => ({ model, max_tokens: 2048, system: SYSTEM_PROMPT, messages: turns }),
  },
  {
    model: 'gpt-4o-mini', provider: 'openai', key: 'sk-proj-abcdef',
    url: 'https://api.openai.com/v1/chat/completions',
    headers: { authorization: 'Bearer sk-proj-abcdef' },
    body: (model, turns) => ({ model, max_tokens: 2048, messages: [{ role: 'system', content: SYSTEM_PROMPT }, ...turns] }),
  },
  {
    model: 'gemini-2.0-flash', provider: 'google', key: 'AIzaSyAbcdef',
    url: 'https://generativelanguage.googleapis.com/v1beta/models/gemini-2.0-flash:generateContent?key=AIzaSyAbcdef',
    headers: {},
    body: (model, turns) => ({
      system_instruction: { parts: [{ text: SYSTEM_PROMPT }] },
      contents: turns.map((t) => ({ role: t.role === 'assistant' ? 'model' : 'user', parts: [{ text: t.content }] })),
      generationConfig: { maxOutputTokens: 2048 },
    }),
  },
  {
    model: 'mistral-large-latest', provider: 'mistral', key: 'mistral0123456789abcdefXYZ',
    url: 'https://api.mistral.ai/v1/chat/completions',
    headers: { authorization: 'Bearer mistral0123456789abcdefXYZ' },
    body: (model, turns) => ({ model, max_tokens: 2048, messages: [{ role: 'system', content: SYSTEM_PROMPT }, ...turns] }),
  },
];

for (const p of PROVIDERS) {
  test(`${p.provider}: the documented request with the recent turns, and its answer shown`, async () => {
    const page = await openAssistant(browser);
    const requests = await routeProviders(page, (provider) => ({
      body: replyBody(provider, requests.length === 1 ? 'Cinq ans.' : 'Le délai **recommence** à courir.'),
    }));
    await chooseModel(page, p.model);
    await saveKey(page, p.provider, `  ${p.key}  `);
    await ask(page, Q1);
    await ask(page, Q2);

    assert.equal(requests.length, 2);
    const turns1 = [{ role: 'user', content: Q1 }];
    const turns2 = [...turns1, { role: 'assistant', content: 'Cinq ans.' }, { role: 'user', content: Q2 }];
    for (const [req, turns] of [[requests[0], turns1], [requests[1], turns2]]) {
      assert.equal(req.provider, p.provider);
      assert.equal(req.method, 'POST');
      assert.equal(req.url, p.url);
      assert.equal(req.headers['content-type'], 'application/json');
      for (const [name, value] of Object.entries(p.headers)) assert.equal(req.headers[name], value, name);
      assert.deepEqual(req.body, p.body(p.model, turns));
    }
    if (p.provider === 'google') {
      // The key travels in the query key `key` only.
      for (const [name, value] of Object.entries(requests[0].headers)) assert.ok(!value.includes(p.key), name);
    }
    assert.deepEqual((await bubbles(page)).map((b) => [b.role, b.text]), [
      ['user', Q1], ['assistant', 'Cinq ans.'], ['user', Q2], ['assistant', 'Le délai recommence à courir.'],
    ]);
    assert.equal(await page.locator('#ai-msgs .ai-msg-bot strong').last().textContent(), 'recommence');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

const FAILURES = [
  ['an error object with its message', { status: 401, body: { type: 'error', error: { type: 'authentication_error', message: 'invalid x-api-key' } } },
    'Erreur : invalid x-api-key'],
  ['a body that is not JSON', { status: 502, body: '<html>Bad gateway</html>' }, 'Erreur : Erreur 502'],
  ['JSON without an error message', { status: 429, body: { error: 'rate limited' } }, 'Erreur : Erreur 429'],
  ['a success without the reply field', { status: 200, body: { content: [] } },
    'Erreur : Réponse inattendue du fournisseur : aucun texte de réponse.'],
  ['a success whose body is not JSON', { status: 200, body: 'not json' },
    'Erreur : Réponse inattendue du fournisseur : aucun texte de réponse.'],
];

test('failed requests: the provider\'s message or the status, in a danger-coloured bubble, and nothing is stuck', async () => {
  const page = await openAssistant(browser);
  let next = null;
  const requests = await routeProviders(page, async (_provider, _req, route) => {
    if (next === 'abort') {
      await route.abort('connectionrefused');
      return 'hold';
    }
    return next;
  });
  await saveKey(page, 'anthropic', 'sk-ant-key');
  for (const [what, answer, shown] of FAILURES) {
    next = answer;
    await ask(page, `Question (${what})`);
    const last = (await bubbles(page)).at(-1);
    assert.equal(last.role, 'assistant', what);
    assert.equal(last.text, shown, what);
    assert.equal(await page.locator('#ai-msgs .ai-msg-bot').last().locator('.ai-error').count(), 1, what);
  }
  next = 'abort';
  await ask(page, 'Question sans réseau');
  assert.match((await bubbles(page)).at(-1).text, /^Erreur : \S/);
  assert.equal(requests.length, FAILURES.length + 1);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
