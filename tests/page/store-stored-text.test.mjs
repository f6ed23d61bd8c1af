// The stored texts hold no character beyond Latin-1 (WebKit would count the whole text two bytes a character)
// and read back to the same data, whatever characters the records hold. A stored text may differ from
// JSON.stringify(DB) only by such escapes, so the comparisons are made on the parsed data, in the page, where
// a lone surrogate survives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useProbedPage, profile } from './store-fixtures.mjs';

const { openProbed } = useProbedPage();

const TEXTS = {
  accents: 'Clôturé, gagné, à Besançon',
  dash: 'Clôturé – gagné',
  apostrophe: 'L’audience',
  euro: '1 200 €',
  emoji: 'Dossier 😀 urgent 📎',
  'lone high surrogate': 'avant \ud83d après',
  'lone low surrogate': '\ude00 seul',
  'line separators': 'ligne\u2028suivante\u2029fin',
  'script end': '</script><!-- <b>',
  'C1 control and Latin-1 top': '\u0085 ÿ \u00a0',
  plain: 'Bail commercial',
};

function seed() {
  return {
    'qv-profiles': JSON.stringify([profile('p1', 'Test')]),
    'qv-last-pf': 'p1',
    'qvp-p1-data': JSON.stringify({ soc: [], ctr: [], lit: [], cons: [] }),
  };
}

test('every stored text is Latin-1 only and parses back to the same database, for every kind of character', async () => {
  const page = await openProbed({ storage: seed() });
  const results = await page.evaluate((texts) => {
    const out = {};
    for (const [kind, text] of Object.entries(texts)) {
      window.__storeProbe.change((db) => {
        // A record long enough to be written member by member, with the text deep inside, in a member's name
        // and in a small record beside it; an undefined member and array element as JSON.stringify treats them.
        const pdf = 'data:application/pdf;base64,' + 'QUJD'.repeat(6000);
        db.lit = [
          { ref: 'LIT-0001', obj: text, notes: undefined, events: [{ desc: text, attachments: [{ name: text + '.pdf', data: pdf }] }],
            attachments: [{ name: 'a.pdf', data: pdf }], [text]: [text, undefined, 1] },
          { ref: 'LIT-0002', obj: 'sans' },
        ];
        db._journal = [{ type: 'edit', icon: '<svg></svg>', title: 'Modification', desc: text }];
        db.extra = { note: text };
      });
      const saved = window.__storeProbe.persist();
      const stored = localStorage.getItem('qvp-p1-data');
      const expected = JSON.stringify(window.__storeProbe.db());
      out[kind] = {
        saved,
        latin1Only: !/[^\u0000-\u00ff]/.test(stored),
        sameData: JSON.stringify(JSON.parse(stored)) === expected,
        sameText: stored === expected,
      };
    }
    return out;
  }, TEXTS);
  for (const [kind, r] of Object.entries(results)) {
    assert.equal(r.saved, true, kind);
    assert.equal(r.latin1Only, true, kind);
    assert.equal(r.sameData, true, kind);
  }
  // Nothing is escaped in a text that needs no escape: it is JSON.stringify's text itself.
  for (const kind of ['accents', 'script end', 'C1 control and Latin-1 top', 'plain']) assert.equal(results[kind].sameText, true, kind);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the counters, the activity log, the pins and the profile list are stored Latin-1 only, and the page reads them back', async () => {
  const storage = seed();
  storage['qv-profiles'] = JSON.stringify([profile('p1', 'Équipe d’Anne 😀')]);
  storage['qvp-p1-data'] = JSON.stringify({ soc: [], ctr: [], lit: [{ ref: 'LIT-0001 ’€', obj: 'Bail', stat: 'Actif', tags: [], events: [] }], cons: [] });
  const page = await openProbed({ storage });
  await page.click('#nav .nav-item[data-page="litiges"]');
  await page.click('#list-lit [data-act="pin-lit"]');
  // A save from the profile editor rewrites the profile list.
  await page.click('#sb-pf-btn', { button: 'right' });
  await page.fill('#pf-m-name', 'Équipe d’Anne – 2026 😀');
  await page.click('#pf-m-ok');
  await page.evaluate(() => window.__storeProbe.persist());
  const stored = await page.evaluate(() => Object.fromEntries(['qv-profiles', 'qvp-p1-cnt', 'qvp-p1-act', 'qvp-p1-pins', 'qvp-p1-data']
    .map((k) => [k, localStorage.getItem(k)])));
  for (const [key, text] of Object.entries(stored)) {
    assert.ok(text !== null, key);
    assert.doesNotMatch(text, /[^\u0000-\u00ff]/, key);
  }
  assert.equal(JSON.parse(stored['qv-profiles'])[0].name, 'Équipe d’Anne – 2026 😀');
  assert.deepEqual(JSON.parse(stored['qvp-p1-pins']), ['LIT-0001 ’€']);
  assert.equal(await page.evaluate(() => document.getElementById('sbp-name').textContent), 'Équipe d’Anne – 2026 😀');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
