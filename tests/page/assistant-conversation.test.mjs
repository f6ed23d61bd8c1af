// The assistant's conversation: the window of recent turns and how each provider gets it, the 120-second
// limit, answers holding markup, clearing, the question field and one request at a time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import {
  ask, bubbles, chooseModel, openAssistant, replyBody, routeProviders, saveKey,
} from './assistant-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

/** The turns a request carried, as [role, text], whatever the provider's own shape. */
function sentTurns(req) {
  if (req.provider === 'google') return req.body.contents.map((c) => [c.role === 'model' ? 'assistant' : 'user', c.parts[0].text]);
  return req.body.messages.filter((m) => m.role !== 'system').map((m) => [m.role, m.content]);
}

test('a question without a key shows both bubbles, sends nothing and is not kept for later', async () => {
  const page = await openAssistant(browser);
  const requests = await routeProviders(page);
  await ask(page, 'Première question');
  assert.deepEqual((await bubbles(page)).map((b) => [b.role, b.text]), [
    ['user', 'Première question'],
    ['assistant', '⚠ Aucune clé API configurée pour Anthropic.\n\nEntrez votre clé dans le panneau de gauche.'],
  ]);
  assert.equal(await page.locator('#ai-msgs .ai-msg-bot .ai-error strong').textContent(), 'Anthropic');
  assert.equal(requests.length, 0);
  await saveKey(page, 'anthropic', 'sk-ant-key');
  await ask(page, 'Deuxième question');
  assert.deepEqual(sentTurns(requests[0]), [['user', 'Deuxième question']]);
  await page.context().close();
});

const WINDOWS = [
  // After six exchanges the 13th turn goes with the nine before it at most; a window that would open with a
  // reply opens with the next question where the provider wants turns to begin with one.
  ['openai', 'gpt-4o', 'sk-test', 10, 'assistant'],
  ['anthropic', 'claude-sonnet-4-20250514', 'sk-ant-test', 9, 'user'],
  ['google', 'gemini-2.0-flash', 'AIzaTest', 9, 'user'],
];

for (const [provider, model, key, count, firstRole] of WINDOWS) {
  test(`${provider}: the window of the last ten turns as the provider accepts it`, async () => {
    const page = await openAssistant(browser);
    const requests = await routeProviders(page, (p) => ({ body: replyBody(p, `R${requests.length}`) }));
    await chooseModel(page, model);
    await saveKey(page, provider, key);
    for (let i = 1; i <= 7; i++) await ask(page, `Q${i}`);
    const turns = sentTurns(requests[6]);
    assert.equal(turns.length, count);
    assert.equal(turns[0][0], firstRole);
    assert.deepEqual(turns.at(-1), ['user', 'Q7']);
    assert.ok(!turns.some(([, text]) => text === 'Q1' || text === 'R1' || text === 'Q2'));
    assert.equal((await bubbles(page)).length, 14, 'the conversation shown keeps every turn');
    await page.context().close();
  });
}

test('after a failed request the unanswered question gives way to the next where turns must alternate', async () => {
  for (const [provider, model, key, expected] of [
    ['anthropic', 'claude-sonnet-4-20250514', 'sk-ant-test', [['user', 'Q2']]],
    ['mistral', 'mistral-large-latest', 'x'.repeat(24), [['user', 'Q2']]],
    ['openai', 'gpt-4o', 'sk-test', [['user', 'Q1'], ['user', 'Q2']]],
  ]) {
    const page = await openAssistant(browser);
    const requests = await routeProviders(page, (p) => (requests.length === 1
      ? { status: 500, body: { error: { message: 'surcharge' } } }
      : { body: replyBody(p, 'Réponse') }));
    await chooseModel(page, model);
    await saveKey(page, provider, key);
    await ask(page, 'Q1');
    await ask(page, 'Q2');
    assert.deepEqual(sentTurns(requests[1]), expected, provider);
    assert.deepEqual((await bubbles(page)).map((b) => b.text), ['Q1', 'Erreur : surcharge', 'Q2', 'Réponse'], provider);
    await page.context().close();
  }
});

test('a request without an answer ends after 120 seconds and a new question can be sent', async () => {
  const page = await openAssistant(browser, { now: '2026-03-02T09:00:00Z' });
  let hold = true;
  const held = [];
  const requests = await routeProviders(page, (p, _req, route) => {
    if (hold) {
      held.push(route);
      return 'hold';
    }
    return { body: replyBody(p, 'Enfin une réponse') };
  });
  await saveKey(page, 'anthropic', 'sk-ant-key');
  await page.clock.pauseAt(new Date('2026-03-02T09:02:00Z'));
  await page.fill('#ai-input-2', 'Question lente');
  await page.press('#ai-input-2', 'Enter');
  await page.waitForFunction(() => document.getElementById('ai-typing-indicator'));
  await page.clock.runFor(119_000);
  assert.equal(await page.locator('#ai-typing-indicator').count(), 1, 'still waiting before 120 s');
  await page.clock.runFor(2_000);
  await page.waitForFunction(() => !document.getElementById('ai-typing-indicator'));
  assert.equal((await bubbles(page)).at(-1).text,
    'Erreur : Aucune réponse après 120 secondes. La demande a été abandonnée, vous pouvez la renvoyer.');
  hold = false;
  await page.clock.resume();
  await ask(page, 'Question suivante');
  assert.equal((await bubbles(page)).at(-1).text, 'Enfin une réponse');
  assert.equal(requests.length, 2);
  for (const route of held) await route.abort().catch(() => {});
  await page.context().close();
});

test('answers and questions holding markup are shown as text; only line breaks and **bold** are formatted', async () => {
  const page = await openAssistant(browser);
  const reply = '<img src="x" onerror="window.__pwned = 1"> **Article 2224** et **2240**\n' +
    '<script>window.__pwned = 2</script>**<b onclick="window.__pwned = 3">gras</b>** * seul ** sans fin';
  await routeProviders(page, (p) => ({ body: replyBody(p, reply) }));
  await saveKey(page, 'anthropic', 'sk-ant-key');
  await ask(page, '<iframe src="javascript:window.__pwned=4"></iframe> & "guillemets"');
  const [question, answer] = await bubbles(page);
  assert.equal(question.text, '<iframe src="javascript:window.__pwned=4"></iframe> & "guillemets"');
  assert.equal(answer.text, '<img src="x" onerror="window.__pwned = 1"> Article 2224 et 2240\n' +
    '<script>window.__pwned = 2</script><b onclick="window.__pwned = 3">gras</b> * seul ** sans fin');
  assert.deepEqual(await page.locator('#ai-msgs .ai-msg-bot strong').allTextContents(),
    ['Article 2224', '2240', '<b onclick="window.__pwned = 3">gras</b>']);
  const elements = await page.evaluate(() => [...document.querySelectorAll('#ai-msgs .ai-bubble *')].map((e) => e.tagName));
  assert.ok(elements.every((t) => ['SPAN', 'STRONG', 'BR', 'svg', 'path'].includes(t)), elements.join());
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  await page.context().close();
});

test('"Effacer" empties the conversation; a reply arriving afterwards opens the new one', async () => {
  const page = await openAssistant(browser);
  let release;
  const requests = await routeProviders(page, async (p) => {
    if (requests.length === 2) await new Promise((resolve) => { release = resolve; });
    return { body: replyBody(p, `R${requests.length}`) };
  });
  await chooseModel(page, 'gpt-4o');
  await saveKey(page, 'openai', 'sk-test');
  await ask(page, 'Q1');
  await page.fill('#ai-input-2', 'Q2');
  await page.click('#ai-send-btn');
  await page.waitForFunction(() => document.getElementById('ai-typing-indicator'));
  await page.click('#ai-clear-btn');
  assert.equal(await page.locator('#ai-msgs').innerText(), 'Assistant juridique IA\nConversation effacée. Posez une nouvelle question.');
  release();
  await page.waitForFunction(() => document.querySelectorAll('#ai-msgs .ai-msg').length === 1);
  await ask(page, 'Q3');
  assert.deepEqual(sentTurns(requests[2]), [['assistant', 'R2'], ['user', 'Q3']]);
  assert.deepEqual((await bubbles(page)).map((b) => b.text), ['R2', 'Q3', 'R3']);
  await page.context().close();
});

test('the question field: Enter sends, Shift+Enter breaks the line, its height follows up to 120 px; one request at a time', async () => {
  const page = await openAssistant(browser);
  let release;
  const requests = await routeProviders(page, async (p) => {
    await new Promise((resolve) => { release = resolve; });
    return { body: replyBody(p, 'OK') };
  });
  await saveKey(page, 'anthropic', 'sk-ant-key');
  const input = page.locator('#ai-input-2');
  await input.click();
  await page.keyboard.type('Ligne 1');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.type('Ligne 2');
  assert.equal(await input.inputValue(), 'Ligne 1\nLigne 2');
  for (let i = 0; i < 8; i++) await page.keyboard.press('Shift+Enter');
  assert.equal(await input.evaluate((e) => e.getBoundingClientRect().height), 120);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('ai-typing-indicator'));
  assert.equal(await input.inputValue(), '');
  assert.ok(await input.evaluate((e) => e.getBoundingClientRect().height) < 60, 'height reset');
  await chooseModel(page, 'gpt-4o'); // applies to the next question only
  await input.fill('Pendant l’attente');
  await page.click('#ai-send-btn');
  await page.keyboard.press('Enter');
  assert.equal(await input.inputValue(), 'Pendant l’attente', 'ignored while a request is outstanding');
  release();
  await page.waitForFunction(() => !document.getElementById('ai-typing-indicator'));
  assert.equal(requests.length, 1);
  assert.equal(requests[0].provider, 'anthropic');
  assert.deepEqual(sentTurns(requests[0]), [['user', 'Ligne 1\nLigne 2']]);
  await page.context().close();
});
