// The assistant's settings: the key format checks, the choice of model and its storage, the keys sealed by
// the host before they are stored (and kept in memory only outside the host), and the page's place.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { PAGE_DIR, launchBrowser, readStorage } from './harness.mjs';
import {
  ask, bubbles, chooseModel, openAssistant, routeProviders, saveKey, sealingHost,
} from './assistant-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

function keyStatus(page, provider) {
  return page.locator(`#ai-apikey-status-${provider}`).evaluate((e) => ({ cls: e.className, text: e.textContent }));
}

const EMPTY = { cls: 'ai-apikey-status empty', text: '○ Aucune clé configurée' };
const VALID = { cls: 'ai-apikey-status valid', text: ' Format valide' };
const INVALID = { cls: 'ai-apikey-status invalid', text: ' Format incorrect' };

const FORMATS = [
  ['anthropic', 'claude-sonnet-4-20250514', 'sk-ant-api03-x', VALID],
  ['anthropic', 'claude-sonnet-4-20250514', 'sk-proj-123', INVALID],
  ['openai', 'gpt-4o', 'sk-abc', VALID],
  ['openai', 'gpt-4o', 'sk-proj-abc', VALID],
  ['openai', 'gpt-4o', 'pk-abc', INVALID],
  ['google', 'gemini-2.0-flash', 'AIzaSyB', VALID],
  ['google', 'gemini-2.0-flash', 'aizasyb', INVALID],
  ['mistral', 'mistral-large-latest', 'a'.repeat(20), INVALID],
  ['mistral', 'mistral-large-latest', 'a'.repeat(21), VALID],
  ['mistral', 'mistral-large-latest', `  ${'a'.repeat(20)}  `, INVALID],
  ['openai', 'gpt-4o', '   ', EMPTY],
];

test('key format checks on every input, by each provider\'s rule; a key that fails can still be used', async () => {
  const page = await openAssistant(browser);
  for (const [provider, model, key, expected] of FORMATS) {
    await chooseModel(page, model);
    await page.fill(`#ai-apikey-${provider}`, key);
    assert.deepEqual(await keyStatus(page, provider), expected, `${provider} ${JSON.stringify(key)}`);
  }
  const requests = await routeProviders(page);
  await chooseModel(page, 'claude-sonnet-4-20250514');
  await saveKey(page, 'anthropic', 'not-an-anthropic-key');
  await ask(page, 'Question');
  assert.equal(requests[0].headers['x-api-key'], 'not-an-anthropic-key');
  await page.context().close();
});

test('choosing a model: mark, key group, label, badge, stored choice; restored at the next start', async () => {
  const page = await openAssistant(browser);
  await chooseModel(page, 'gpt-4o');
  const view = await page.evaluate(() => ({
    selected: [...document.querySelectorAll('.ai-model-option.selected')].map((o) => o.dataset.model),
    checks: [...document.querySelectorAll('.ai-model-check')].filter((c) => c.querySelector('svg')).length,
    groups: ['anthropic', 'openai', 'google', 'mistral'].filter((p) => {
      const g = document.getElementById(`ai-apikey-group-${p}`);
      return getComputedStyle(g).display === 'flex' && getComputedStyle(g).flexDirection === 'column';
    }),
    label: document.getElementById('ai-apikey-provider-label').textContent,
    badge: document.getElementById('ai-model-badge-2').textContent,
  }));
  assert.deepEqual(view, { selected: ['gpt-4o'], checks: 1, groups: ['openai'], label: 'OpenAI', badge: 'GPT-4o' });
  assert.deepEqual(JSON.parse((await readStorage(page)).qv_ai_model), { model: 'gpt-4o', provider: 'openai' });
  await page.context().close();

  for (const [stored, badge, label] of [
    [JSON.stringify({ model: 'gemini-2.0-flash', provider: 'google' }), 'Gemini Flash', 'Google AI'],
    [JSON.stringify({ model: 'retired-model', provider: 'openai' }), 'Claude Sonnet 4', 'Anthropic'],
    ['{not json', 'Claude Sonnet 4', 'Anthropic'],
  ]) {
    const again = await openAssistant(browser, { storage: { qv_ai_model: stored } });
    assert.equal(await again.locator('#ai-model-badge-2').textContent(), badge, stored);
    assert.equal(await again.locator('#ai-apikey-provider-label').textContent(), label, stored);
    assert.deepEqual(again.errors, []);
    await again.context().close();
  }
});

test('in the host: keys are sealed before they are stored and opened at the next start', async () => {
  const calls = [];
  const page = await openAssistant(browser, { host: sealingHost(calls) });
  assert.equal(await page.locator('#ai-key-note-text').textContent(), 'Stockée localement uniquement.');
  await saveKey(page, 'anthropic', '  sk-ant-api03-SECRET  ');
  await chooseModel(page, 'mistral-large-latest');
  await saveKey(page, 'mistral', 'mistral-SECRET-0123456789');
  // "Sauvegardée !" on the success colour (reached at the end of the button's transition).
  await page.waitForFunction(() => {
    const button = document.getElementById('ai-save-key');
    return button.textContent === 'Sauvegardée !' && getComputedStyle(button).backgroundColor === 'rgb(52, 211, 153)';
  });
  const expected = { anthropic: 'sk-ant-api03-SECRET', mistral: 'mistral-SECRET-0123456789' };
  const sealed = await sealingHost()('keys:seal', { text: JSON.stringify(expected) });
  await page.waitForFunction((value) => localStorage.getItem('qv_ai_keys') === value, sealed);
  assert.deepEqual(JSON.parse(calls.filter((c) => c.command === 'keys:seal').at(-1).args.text), expected);
  const storage = await readStorage(page);
  assert.match(storage.qv_ai_keys, /^tv1:/);
  for (const value of Object.values(storage)) assert.ok(!value.includes('SECRET'), 'a key lies in clear in storage');
  await page.context().close();

  const again = await openAssistant(browser, { host: sealingHost(), storage: { qv_ai_keys: storage.qv_ai_keys,
    qv_ai_model: storage.qv_ai_model } });
  await again.waitForFunction(() => document.getElementById('ai-apikey-anthropic').value);
  assert.equal(await again.inputValue('#ai-apikey-anthropic'), 'sk-ant-api03-SECRET');
  assert.equal(await again.inputValue('#ai-apikey-mistral'), 'mistral-SECRET-0123456789');
  assert.deepEqual(await keyStatus(again, 'anthropic'), VALID);
  assert.deepEqual(await keyStatus(again, 'openai'), EMPTY);
  const requests = await routeProviders(again);
  await ask(again, 'Question');
  assert.equal(requests[0].provider, 'mistral');
  assert.equal(requests[0].headers.authorization, 'Bearer mistral-SECRET-0123456789');
  await again.context().close();
});

test('in the host: a stored value that cannot be opened reads as no keys', async () => {
  for (const stored of ['{"anthropic":"sk-ant-in-clear"}', 'tv1:@@damaged@@', 'tv1:' + Buffer.from('[1,2]').toString('base64')]) {
    const page = await openAssistant(browser, { host: sealingHost(), storage: { qv_ai_keys: stored } });
    const requests = await routeProviders(page);
    await ask(page, 'Question');
    assert.equal(requests.length, 0, stored);
    assert.equal(await page.inputValue('#ai-apikey-anthropic'), '', stored);
    assert.match((await bubbles(page)).at(-1).text, /^⚠ Aucune clé API configurée pour Anthropic\./, stored);
    await page.context().close();
  }
});

test('outside the host: keys stay in memory only, never in storage, and the page says so', async () => {
  const page = await openAssistant(browser, { storage: { qv_ai_keys: '{"openai":"sk-stored-in-clear"}' },
    now: '2026-03-02T09:00:00Z' });
  assert.equal(await page.locator('#ai-key-note-text').textContent(),
    "Hors de l'application, la clé reste en mémoire uniquement : elle n'est jamais enregistrée.");
  assert.equal(await page.inputValue('#ai-apikey-openai'), '', 'a stored value is not read outside the host');
  await page.clock.pauseAt(new Date('2026-03-02T09:02:00Z'));
  await saveKey(page, 'anthropic', 'sk-ant-memory-only');
  assert.equal(await page.locator('#ai-save-key').textContent(), 'Sauvegardée !');
  await page.clock.runFor(1_990);
  assert.equal(await page.locator('#ai-save-key').textContent(), 'Sauvegardée !');
  await page.clock.runFor(20);
  assert.equal(await page.locator('#ai-save-key').textContent(), 'Sauvegarder la clé');
  await page.clock.resume();
  const requests = await routeProviders(page);
  await ask(page, 'Question');
  assert.equal(requests[0].headers['x-api-key'], 'sk-ant-memory-only');
  const storage = await readStorage(page);
  for (const [k, value] of Object.entries(storage)) assert.ok(!value.includes('sk-ant-memory-only'), k);
  assert.equal(storage.qv_ai_keys, '{"openai":"sk-stored-in-clear"}', 'left as it was');
  await page.context().close();
});

test('the page comes after the main script and is moved into the main area; the eye shows and hides a key', async () => {
  const html = await readFile(path.join(PAGE_DIR, 'index.html'), 'utf8');
  assert.ok(html.indexOf('id="page-ai"') > html.indexOf('/* ~~ end of the main closure ~~ */'));
  const page = await openAssistant(browser);
  assert.equal(await page.evaluate(() => document.getElementById('page-ai').parentElement.id), 'main');
  assert.equal(await page.locator('#page-ai').isVisible(), true);
  const eye = page.locator('#ai-apikey-group-anthropic .ai-apikey-eye');
  const shownIcon = await eye.innerHTML();
  await eye.click();
  assert.equal(await page.getAttribute('#ai-apikey-anthropic', 'type'), 'text');
  assert.notEqual(await eye.innerHTML(), shownIcon);
  await eye.click();
  assert.equal(await page.getAttribute('#ai-apikey-anthropic', 'type'), 'password');
  assert.equal(await eye.innerHTML(), shownIcon);
  await page.click('.nav-item[data-page="dashboard"]');
  await page.locator('#page-ai').waitFor({ state: 'hidden' });
  await page.click('.nav-item[data-page="ai"]');
  assert.equal(await page.locator('#ai-apikey-anthropic').getAttribute('type'), 'password');
  await page.context().close();
});
