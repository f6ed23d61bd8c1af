// The global search: scores, groups, highlight, the attachment rule, pattern and markup characters in the
// query, the keyboard in the field, the key F, and rows that open their own record after a re-sort.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { settle } from './harness.mjs';
import { useFindingPage, makeDb, calls, focusNothing } from './finding-fixture.mjs';

const { open } = useFindingPage();

const contract = (n, extra = {}) => ({ ref: 'CTR-' + String(n).padStart(4, '0'), titre: 'Contrat ' + n, type: 'Fourniture', partie: '', val: '', stat: 'En cours', fin: '', tags: [], ...extra });
const dispute = (n, extra = {}) => ({ ref: 'LIT-' + String(n).padStart(4, '0'), obj: 'Objet ' + n, adv: 'Adverse ' + n, jur: '', risque: '', niv: 'Modere', stat: 'Actif', tags: [], events: [], ...extra });
const PDF = 'data:application/pdf;base64,JVBERi0xLjcKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFI+PgpzdHJlYW0K';

async function search(page, text) {
  await focusNothing(page);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'search-global');
  await page.keyboard.press('Control+a');
  await page.keyboard.type(text);
}

/** What the result area shows: summary, and per group its head, count, row titles and more line. */
function results(page) {
  return page.evaluate(() => ({
    summary: document.querySelector('#search-out .srch-summary span')?.textContent ?? null,
    text: document.getElementById('search-out').textContent,
    groups: Array.from(document.querySelectorAll('#search-out .srch-group')).map((g) => ({
      label: g.querySelector('.srch-group-label').textContent,
      count: g.querySelector('.srch-group-count').textContent,
      rows: Array.from(g.querySelectorAll('.srch-row-title')).map((t) => t.textContent),
      more: g.querySelector('.srch-more')?.textContent ?? null,
    })),
  }));
}

test('scores: containment first, then reference, main text, status, tags and each occurrence', async () => {
  const page = await open(makeDb());
  const cases = [
    // [record, query, score, why]
    [contract(1, { ref: 'CTR-BAIL', titre: 'Bail commercial' }), 'bail', 20, 'ref 10 + main text 8 + two occurrences'],
    [contract(2, { partie: 'Bailleur SA' }), 'bail', 1, 'one occurrence in partie'],
    [contract(3), 'cours', 5, 'status 4 + one occurrence'],
    [contract(4, { tags: ['urgent', 'bail'] }), 'urgent', 6, 'tags 5 + one occurrence'],
    [contract(5, { tags: ['a', 'b'] }), 'a b', 0, 'the tags score only when the searched text, where they are joined by commas, holds the query'],
    [contract(6, { titre: 'Banana' }), 'ana', 9, 'main text 8 + one occurrence: "anana" counts once, without overlap'],
    [{ nom: 'Alpha SA', forme: 'SA', stat: 'Active' }, 'alpha', 9, 'a company: nom is its main text'],
    [{ obj: '', titre: '', nom: 'Zeta' }, 'zeta', 9, 'the first main text that is not empty'],
    [contract(7, { val: 15000 }), '150', 1, 'a number counts as its text'],
    [contract(8, { titre: 'ALPHA' }), 'alpha', 9, 'every test in lower case'],
    [dispute(9, { obj: 'Bail', events: [{ desc: 'objection' }], hist: [{ txt: 'objet' }], checklist: [{ txt: 'obtenir' }] }), 'ob', 0, 'events, history and checklist are not searched'],
    [dispute(10, { attachments: [{ id: 'pj-1', name: 'a.pdf', data: PDF }], events: [{ desc: 'x', attachments: [{ name: 'b.pdf', data: PDF }] }] }), 'jvberi', 0, 'attachment contents are not searched'],
    [dispute(11, { attachments: [{ name: 'jvberi.pdf', data: PDF }] }), 'jvberi', 0, 'nor attachment names: a list of records'],
    [contract(12, { titre: 'Prix a.*( [x] $1' }), 'a.*(', 9, 'pattern characters are themselves'],
    [contract(13, { titre: 'Prix a.*( [x]' }), '[', 9, 'a lone bracket'],
    [contract(14, { titre: 'aaaa' }), '.*', 0, 'no pattern: ".*" is not in the text'],
    [contract(15, { titre: '<b>x</b>' }), '<b>x', 9, 'markup characters are text'],
    [null, 'x', 0, 'a missing record'],
  ];
  for (const [record, q, expected, why] of cases) {
    assert.equal(await page.evaluate(([r, query]) => window.__finding.score(r, query), [record, q]), expected, why);
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('results: groups in order, each by score, 8 rows and the more line, summary counts, filters', async () => {
  const ctr = Array.from({ length: 9 }, (_, i) => contract(i + 1, { partie: 'Zed ' + i }));
  ctr[4].titre = 'Zed en titre'; // scores 8 + 2 occurrences: first
  const db = makeDb({
    ctr,
    lit: [dispute(1, { adv: 'Zed avocat' }), dispute(2, { obj: 'Zed', niv: 'Critique', jur: 'TJ Paris', risque: '250000' })],
    soc: [{ ref: 'SOC-1', nom: 'Zed SA', forme: 'SA', stat: 'Active' }],
    cons: [{ ref: 'CONS-0001', obj: 'Question Zed', dem: 'Achats', date: '2026-01-05', stat: 'En attente' }],
  });
  const page = await open(db);
  await search(page, 'z');
  assert.equal((await results(page)).text, 'Saisissez au moins 2 caractères…Astuce : appuyez sur F depuis n\'importe quelle page pour lancer une recherche');
  await page.keyboard.type('ed');
  const all = await results(page);
  assert.equal(all.summary, '13 résultats pour « zed »');
  assert.deepEqual(all.groups.map((g) => [g.label, g.count]), [['Contrats', '9'], ['Litiges', '2'], ['Sociétés', '1'], ['Consultations', '1']]);
  assert.deepEqual(all.groups[0].rows, ['CTR-0005  Zed en titre', 'CTR-0001  Contrat 1', 'CTR-0002  Contrat 2', 'CTR-0003  Contrat 3',
    'CTR-0004  Contrat 4', 'CTR-0006  Contrat 6', 'CTR-0007  Contrat 7', 'CTR-0008  Contrat 8']);
  assert.equal(all.groups[0].more, '+1 autres résultats — affinez votre recherche');
  assert.deepEqual(all.groups[1].rows, ['LIT-0002  Zed', 'LIT-0001  Objet 1']);
  assert.equal(all.groups[1].more, null);
  const sub = await page.$$eval('#search-out .srch-row-sub', (els) => els.map((e) => e.textContent));
  assert.ok(sub.includes('Adverse 2 · TJ Paris · 250\u202f000 €'), sub.join(' | '));
  assert.ok(sub.includes('SA · '), 'a company without pays ends with " · "');
  assert.ok(sub.includes('Achats · 05/01/2026'));

  await page.click('#srch-filters [data-f="lit"]');
  const lit = await results(page);
  assert.equal(lit.summary, '2 résultats pour « zed »');
  assert.deepEqual(lit.groups.map((g) => g.label), ['Litiges']);
  assert.deepEqual(await page.$$eval('#srch-filters .active', (els) => els.map((e) => e.dataset.f)), ['lit']);

  await page.click('#srch-filters [data-f="soc"]');
  assert.equal((await results(page)).summary, '1 résultat pour « zed »');
  await page.fill('#search-global', 'qqq');
  assert.equal((await results(page)).text, 'Aucun résultat pour « qqq »Essayez une référence, un nom ou un tag');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the highlight is built on the raw text: markup and pattern characters never make elements or throw', async () => {
  const db = makeDb({ ctr: [contract(1, { titre: '<b>x</b> et <img src=y onerror="window.__pwned=1"> a.*( [z] A.*(' })] });
  const page = await open(db);
  await search(page, 'x');
  for (const [query, marks] of [['<b>x', ['<b>x']], ['a.*(', ['a.*(', 'A.*(']], ['[z', ['[z']], ['<img', ['<img']]]) {
    await page.fill('#search-global', query);
    await page.dispatchEvent('#search-global', 'input');
    const shown = await page.evaluate(() => ({
      hl: Array.from(document.querySelectorAll('#search-out .srch-hl')).map((e) => e.textContent),
      title: document.querySelector('#search-out .srch-row-title')?.textContent,
      q: document.querySelector('#search-out .srch-q')?.textContent,
      stray: document.querySelectorAll('#search-out img, #search-out .srch-row b, #search-out .srch-row i').length,
    }));
    assert.deepEqual(shown, { hl: marks, title: 'CTR-0001  <b>x</b> et <img src=y onerror="window.__pwned=1"> a.*( [z] A.*(', q: query, stray: 0 }, query);
  }
  await page.fill('#search-global', '<i>no');
  await page.dispatchEvent('#search-global', 'input');
  assert.equal(await page.textContent('#search-out b'), '<i>no');
  assert.equal(await page.locator('#search-out i').count(), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('contracts ending within 7 days, past ends included, carry the clock mark with the days left', async () => {
  const db = makeDb({ ctr: [
    contract(1, { titre: 'Fin 7', fin: '2026-03-17' }), contract(2, { titre: 'Fin -3', fin: '2026-03-07' }),
    contract(3, { titre: 'Fin 8', fin: '2026-03-18' }), contract(4, { titre: 'Fin 0', fin: '2026-03-10' }),
    contract(5, { titre: 'Fin illisible', fin: 'bientot' }),
  ] });
  const page = await open(db);
  await search(page, 'fin');
  const marks = await page.$$eval('#search-out .srch-row', (rows) => rows.map((r) => [
    r.querySelector('.srch-row-title').textContent.slice(10), r.querySelector('.srch-soon')?.textContent ?? null]));
  assert.deepEqual(marks, [['Fin 7', '7j'], ['Fin -3', '-3j'], ['Fin 8', null], ['Fin 0', '0j'], ['Fin illisible', null]]);
  await page.context().close();
});

test('the key F: once from anywhere, never while typing or with Ctrl; arrows, Enter and Escape in the field', async () => {
  const db = makeDb({ lit: [dispute(1, { obj: 'Bail Alpha' }), dispute(2, { obj: 'Bail Beta' }), dispute(3, { obj: 'Bail Gamma' })] });
  const page = await open(db);
  await page.click('.nav-item[data-page="contrats"]');
  await page.click('#search-ctr');
  await page.keyboard.press('f');
  assert.equal(await page.inputValue('#search-ctr'), 'f', 'F types in a field');
  await focusNothing(page);
  await page.keyboard.press('Control+f');
  await page.keyboard.press('Alt+f');
  assert.deepEqual((await calls(page)).goPage, ['contrats']);
  await page.keyboard.press('Shift+F');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'search-global');
  assert.deepEqual((await calls(page)).goPage, ['contrats', 'recherche'], 'one page switch for one F');
  assert.equal(await page.evaluate(() => document.querySelector('.page.active').id), 'page-recherche');

  await page.keyboard.type('bail');
  const focused = () => page.$$eval('#search-out .srch-row', (rows) => rows.map((r) => r.classList.contains('focused')));
  await page.keyboard.press('ArrowUp');
  assert.deepEqual(await focused(), [true, false, false], 'from no focus ArrowUp goes to the first');
  for (let i = 0; i < 4; i += 1) await page.keyboard.press('ArrowDown');
  assert.deepEqual(await focused(), [false, false, true], 'stays on the last');
  assert.equal(await page.evaluate(() => document.getElementById('search-global').selectionStart), 4, 'the caret did not move');
  await page.click('#srch-filters [data-f="lit"]');
  await page.focus('#search-global');
  await page.keyboard.press('Enter');
  assert.deepEqual((await calls(page)).goPage, ['contrats', 'recherche'], 'Enter with no focused row opens nothing');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.__calls.openTimeline.length === 1);
  assert.deepEqual((await calls(page)).openTimeline, ['LIT-0002']);
  assert.equal(await page.textContent('#tl-title'), 'Timeline — LIT-0002');

  await page.keyboard.press('f');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'search-global');
  assert.equal(await page.inputValue('#search-global'), 'bail', 'the results stay as last drawn');
  await page.keyboard.press('Escape');
  assert.equal(await page.inputValue('#search-global'), '');
  assert.match(await page.textContent('#search-out'), /^Saisissez au moins 2 caractères…/);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a row opens the record it shows after the registers were re-sorted', async () => {
  const db = makeDb({
    lit: [dispute(1, { obj: 'Zorro', risque: '100' }), dispute(2, { obj: 'Zorro bis', risque: '900' }), dispute(3, { obj: 'Autre', risque: '500' })],
    soc: [{ ref: 'SOC-1', nom: 'Zorro SA' }],
  });
  const page = await open(db);
  await search(page, 'zorro');
  // The dispute list is sorted by amount, highest first, which reorders DB.lit itself.
  await page.evaluate(() => window.__finding.change((d) => d.lit.reverse()));
  const row = page.locator('#search-out .srch-row', { hasText: 'LIT-0001' });
  await row.click();
  await page.waitForFunction(() => window.__calls.openTimeline.length === 1);
  assert.deepEqual((await calls(page)).openTimeline, ['LIT-0001']);
  assert.equal(await page.textContent('#tl-title'), 'Timeline — LIT-0001');
  assert.equal(await page.evaluate(() => document.querySelector('.page.active').id), 'page-timeline');

  await search(page, 'zorro');
  await page.evaluate(() => window.__finding.change((d) => d.lit.splice(d.lit.findIndex((l) => l.ref === 'LIT-0002'), 1)));
  await page.locator('#search-out .srch-row', { hasText: 'LIT-0002' }).click();
  await settle(page, 300);
  assert.deepEqual((await calls(page)).openTimeline, ['LIT-0001'], 'a deleted dispute opens no other');

  await search(page, 'zorro');
  await page.locator('#search-out .srch-row', { hasText: 'Zorro SA' }).click();
  // A company opens in the 360° view.
  assert.equal((await calls(page)).goPage.at(-1), 'vue360');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
