// The AI hand-off buttons: the exact Perplexity address and Copilot prompt for disputes whose texts hold
// accents, "&", "#" and line breaks; the Copilot application's address sent through the host; the web page
// 1,500 ms later only while the page is visible; both toasts. The page runs with recording doubles of
// window.open, the clipboard, the page's visibility and the host.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { blankLit, openFrozen, openDispute } from './analysis-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

function recordingDoubles() {
  window.__opened = [];
  window.__copied = [];
  window.__toasts = [];
  window.__clipboardFails = false;
  window.__hidden = false;
  window.open = (url, target) => { window.__opened.push([String(url), target]); return null; };
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: {
      writeText: (text) => {
        window.__copied.push(text);
        return window.__clipboardFails ? Promise.reject(new DOMException('denied', 'NotAllowedError')) : Promise.resolve();
      },
    },
  });
  Object.defineProperty(Document.prototype, 'visibilityState', {
    configurable: true, get() { return window.__hidden ? 'hidden' : 'visible'; },
  });
  document.addEventListener('DOMContentLoaded', () => {
    const t = document.getElementById('toast');
    if (!t) return;
    new MutationObserver(() => { if (t.classList.contains('show')) window.__toasts.push(t.textContent); })
      .observe(t, { attributes: true, attributeFilter: ['class'] });
  });
}

/** Opens the page on these disputes with the doubles; `opener` lists the addresses the host was asked to open. */
async function openWithDoubles(lits, { refuseApp = false } = {}) {
  const opener = [];
  const page = await openFrozen(browser, lits, {
    initScript: recordingDoubles,
    host: async (command, args) => {
      if (command !== 'opener:open_url') return null;
      opener.push(args.url);
      if (refuseApp) throw `cannot open ${args.url}: Operation not supported`;
      return null;
    },
  });
  return { page, opener };
}

/** Waits in real time until the condition holds (at most 60 s, which only a condition that never holds takes). */
async function waitFor(condition) {
  for (const end = Date.now() + 60000; !condition();) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const seen = (page) => page.evaluate(() => ({ opened: window.__opened, copied: window.__copied, toasts: window.__toasts }));
const click = (page, id) => page.evaluate((el) => document.getElementById(el).click(), id);

const MARKED = blankLit({
  ref: 'LIT-0042', obj: 'Résiliation & pénalités #2', adv: 'Société Dupont & Fils', jur: 'Tribunal de commerce de Paris',
  niv: 'Eleve', risque: '125000.5', stat: 'Actif', notes: 'Ligne 1\nLigne 2 #tag & co, rupture du contrat',
  events: [
    { type: 'Mise en demeure', date: '2025-01-10', desc: 'Lettre & relance #1', docs: [] },
    { type: 'Assignation', date: '', desc: '', docs: [] },
  ],
});

const QUESTION_END = 'Quels sont les fondements juridiques applicables en droit francais, '
  + 'les risques principaux, la strategie recommandee et la jurisprudence pertinente ?';
const PROMPT_END = 'Question: Quels sont les fondements juridiques applicables, les risques principaux et la strategie recommandee en droit francais ?';

test('Perplexity: the search page with the whole question in q, encoded', async () => {
  const { page } = await openWithDoubles([MARKED, blankLit({ ref: 'LIT-0043' })]);
  await openDispute(page, 0);
  await click(page, 'btn-pplx');
  await openDispute(page, 1);
  await click(page, 'btn-pplx');
  const question = 'Je suis juriste et j analyse le litige suivant. Objet : Résiliation & pénalités #2. '
    + 'Adversaire : Société Dupont & Fils. Juridiction : Tribunal de commerce de Paris. Niveau de risque : Eleve. '
    + 'Risque financier : 125000.5 EUR. Etapes de procedure : Mise en demeure (2025-01-10): Lettre & relance #1, Assignation. '
    + 'Notes : Ligne 1\nLigne 2 #tag & co, rupture du contrat. ' + QUESTION_END;
  const bare = 'Je suis juriste et j analyse le litige suivant. Objet : N/A. Adversaire : N/A. Juridiction : N/A. '
    + 'Niveau de risque : N/A. Risque financier : N/A. ' + QUESTION_END;
  const { opened, copied } = await seen(page);
  assert.deepEqual(opened, [
    ['https://www.perplexity.ai/search?q=' + encodeURIComponent(question), '_blank'],
    ['https://www.perplexity.ai/search?q=' + encodeURIComponent(bare), '_blank'],
  ]);
  assert.ok(opened[0][0].includes('q=Je%20suis%20juriste'));
  assert.ok(opened[0][0].includes('R%C3%A9siliation%20%26%20p%C3%A9nalit%C3%A9s%20%232'), 'accents, & and # are encoded');
  assert.ok(opened[0][0].includes('Ligne%201%0ALigne%202'), 'the line break is encoded');
  assert.equal(new URL(opened[0][0]).searchParams.get('q'), question);
  assert.deepEqual(copied, []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('Copilot: the prompt copied, the application asked for at once, the web page 1,500 ms later', async () => {
  const { page, opener } = await openWithDoubles([MARKED]);
  await openDispute(page, 0);
  await click(page, 'btn-copilot');
  // Axes of this dispute: financial 60 (above 100 000), complexity 2 × 5 + 2 × 6 + commerce 4 = 26, urgency the
  // floor 20 (high 15), probability 50, age 0; the texts fire rules 1, 5 and 14.
  const prompt = 'Analyse juridique - LIT-0042 --- Objet: Résiliation & pénalités #2 | Adversaire: Société Dupont & Fils | '
    + 'Juridiction: Tribunal de commerce de Paris | Risque: 125\u202f000,5 EUR | Niveau: Eleve --- '
    + 'Scores: Risque financier: 60% | Complexite: 26% | Urgence: 20% | Prob. de gain: 50% | Anciennete: 0% --- '
    + 'Fondements: Art. 1103 C.civ (Force obligatoire des contrats) | Art. 1224 C.civ (Resolution / resiliation contractuelle) | '
    + 'Art. L.442-1 II C.com (Rupture brutale relation commerciale etablie) --- '
    + 'Evenements: Mise en demeure (10/01/2025): Lettre & relance #1 | Assignation --- '
    + 'Notes: Ligne 1\nLigne 2 #tag & co, rupture du contrat --- ' + PROMPT_END;
  let now = await seen(page);
  assert.deepEqual(now.copied, [prompt]);
  assert.deepEqual(now.toasts, ['Prompt copie ! Colle-le dans Copilot (Ctrl+V)']);
  // The page's clock stands still: the call reaches the host without any of the page's time passing.
  await waitFor(() => opener.length > 0);
  assert.deepEqual(opener, ['ms-copilot:']);
  assert.deepEqual(now.opened, []);
  await page.clock.runFor(1499);
  assert.deepEqual((await seen(page)).opened, []);
  await page.clock.runFor(1);
  now = await seen(page);
  assert.deepEqual(now.opened, [['https://copilot.microsoft.com/', '_blank']]);
  assert.deepEqual(opener, ['ms-copilot:'], 'the application is asked for once');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('Copilot: a refused copy has its own toast; a hidden page opens no web page; a refusal of the host changes nothing', async () => {
  const { page, opener } = await openWithDoubles([MARKED], { refuseApp: true });
  await openDispute(page, 0);
  const pageBefore = await page.evaluate(() => document.getElementById('page-timeline').innerHTML);
  await page.evaluate(() => { window.__clipboardFails = true; });
  await click(page, 'btn-copilot');
  await waitFor(() => opener.length > 0);
  await page.clock.runFor(1000);
  await page.evaluate(() => { window.__hidden = true; }); // the application took the screen
  await page.clock.runFor(500);
  const now = await seen(page);
  assert.deepEqual(now.toasts, ['Prompt copie - ouvre Copilot et colle (Ctrl+V)']);
  assert.equal(now.copied.length, 1);
  assert.deepEqual(opener, ['ms-copilot:']);
  assert.deepEqual(now.opened, [], 'no web page while the page is hidden');
  assert.equal(await page.evaluate(() => document.getElementById('page-timeline').innerHTML), pageBefore);
  assert.equal(await page.evaluate(() => location.pathname), '/index.html');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('long texts: the last five events with descriptions cut at 80, notes cut at 300 for Copilot and whole for Perplexity', async () => {
  const desc = (n) => `${n}`.padEnd(79, 'd') + 'Y' + 'z'.repeat(20);
  const notes = 'é'.repeat(299) + 'X' + ' la suite';
  const lit = blankLit({
    ref: '', notes,
    events: [1, 2, 3, 4, 5, 6].map((n) => ({ type: 'E' + n, date: n === 6 ? '2026-02-28' : '', desc: desc(n), docs: [] })),
  });
  const { page } = await openWithDoubles([lit, blankLit({ ref: 'LIT-9' })]);
  await openDispute(page, 0);
  await click(page, 'btn-copilot');
  await click(page, 'btn-pplx');
  await openDispute(page, 1);
  await click(page, 'btn-copilot');
  const { copied, opened } = await seen(page);
  const cut = (n) => `${n}`.padEnd(79, 'd') + 'Y';
  // Six events of six types: complexity 30 + 24; nothing else moves.
  assert.equal(copied[0], 'Analyse juridique -  --- Objet: N/A | Adversaire: N/A | Juridiction: N/A | Risque: N/A | Niveau: N/A --- '
    + 'Scores: Risque financier: 0% | Complexite: 54% | Urgence: 0% | Prob. de gain: 50% | Anciennete: 0% --- '
    + `Evenements: E2: ${cut(2)} | E3: ${cut(3)} | E4: ${cut(4)} | E5: ${cut(5)} | E6 (28/02/2026): ${cut(6)} --- `
    + `Notes: ${'é'.repeat(299)}X --- ` + PROMPT_END);
  assert.equal(copied[1], 'Analyse juridique - LIT-9 --- Objet: N/A | Adversaire: N/A | Juridiction: N/A | Risque: N/A | Niveau: N/A --- '
    + 'Scores: Risque financier: 0% | Complexite: 0% | Urgence: 0% | Prob. de gain: 50% | Anciennete: 0% --- ' + PROMPT_END,
  'no grounds, events or notes: no such pieces');
  const question = new URL(opened[0][0]).searchParams.get('q');
  assert.ok(question.includes(`Notes : ${notes}. `), 'Perplexity gets the whole notes');
  assert.ok(question.includes(`E1: ${desc(1)}, E2: `) && question.includes(`E6 (2026-02-28): ${desc(6)}. `), 'every event, whole');
  await page.context().close();
});

test('with no dispute open the buttons do nothing', async () => {
  const { page, opener } = await openWithDoubles([MARKED]);
  await click(page, 'btn-pplx');
  await click(page, 'btn-copilot');
  await click(page, 'btn-run-analyse');
  await page.clock.runFor(2000);
  assert.deepEqual(await seen(page), { opened: [], copied: [], toasts: [] });
  assert.deepEqual(opener, []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
