// A dispute saved by an older build whose lists hold null or bare values among their records: the dispute
// page opens, draws the records and skips the rest, addresses records by their place in the stored list, and
// leaves the stored lists as they were.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { dispute, openDispute, storedDb, openWithAttachments, attachment } from './attachments-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

const ev = (date, type, extra = {}) => ({ date, type, desc: type, docs: [], ...extra });
const task = (text, done = false) => ({ task: text, phase: 'Instance', done });
const pdf = (id) => attachment(id, id + '.pdf');
const OLD_LINE = { date: '01/02/2026 09:30', txt: 'Ancienne ligne', type: 'edit' };

/** What the dispute page draws: frieze nodes (place in `events`), history lines, checklist, files and badges. */
function drawn(page) {
  return page.evaluate(() => ({
    timeline: document.getElementById('page-timeline').classList.contains('active'),
    nodes: [...document.querySelectorAll('#tl-wrap .tl-h-node')].map((n) => n.dataset.evI),
    hist: [...document.querySelectorAll('#tl-hist-list .hist-txt')].map((t) => t.lastChild.textContent),
    checklist: document.getElementById('chk-sub').textContent,
    files: [...document.querySelectorAll('#pj-list .lit-attach-item')].map((r) => r.dataset.pjId),
    badges: [...document.querySelectorAll('#tl-wrap .tl-h-badge-attach')].map((b) => b.textContent.trim()),
  }));
}

const NOTHING = {
  timeline: true, nodes: [], hist: ['Fiche consultee'], checklist: 'Aucune tâche — ajoutez-en ou choisissez un modèle.',
  files: [], badges: [],
};

test('each list of the dispute skips its elements that are not objects and draws the others', async () => {
  const cases = [
    {
      name: 'events',
      lists: { events: [null, ev('2026-01-05', 'Audience'), 'x', [ev('2026-01-06', 'Jugement')], ev('', 'Appel'), 4] },
      shows: { nodes: ['1', '4'] },
    },
    { name: 'history', lists: { hist: [null, OLD_LINE, 7, ['y']] }, shows: { hist: ['Fiche consultee', 'Ancienne ligne'] } },
    {
      name: 'checklist',
      lists: { checklist: [null, task('A'), 'z', task('B', true), []] },
      shows: { checklist: '1 / 2 tâches complétée' },
    },
    {
      name: "the dispute's files and an event's files",
      lists: { attachments: [[], pdf('pj-1'), null], events: [ev('2026-01-05', 'Audience', { attachments: [null, pdf('pj-2'), 'w'] })] },
      shows: { nodes: ['0'], files: ['pj-1', 'pj-2'], badges: ['1 PJ'] },
    },
    { name: "an event's documents", lists: { events: [ev('2026-01-05', 'Audience', { docs: [null, { nom: 'a', url: '' }] })] }, shows: { nodes: ['0'] } },
  ];
  for (const c of cases) {
    const page = await openWithAttachments(browser, [dispute(1, c.lists)]);
    await openDispute(page, 0);
    assert.deepEqual(page.errors, [], c.name);
    assert.deepEqual(await drawn(page), { ...NOTHING, ...c.shows }, c.name);
    await page.context().close();
  }
});

test('ticking a task and opening an event address the stored place; the stored lists keep every element', async () => {
  const lists = {
    events: [null, ev('2026-01-05', 'Audience', { attachments: [null, pdf('pj-2')] }), 'x'],
    hist: [null, OLD_LINE],
    checklist: [null, task('A'), 'z', task('B')],
    attachments: [[], pdf('pj-1')],
  };
  const page = await openWithAttachments(browser, [dispute(1, lists)]);
  await openDispute(page, 0);
  // Task B is the second row on screen and the fourth element of the stored list.
  await page.locator('#chk-phases input[type=checkbox]').nth(1).check();
  const stored = (await storedDb(page)).lit[0];
  assert.deepEqual(stored.checklist, [null, task('A'), 'z', task('B', true)]);
  assert.deepEqual(stored.events, lists.events);
  assert.deepEqual(stored.attachments, lists.attachments);
  assert.deepEqual(stored.hist.slice(1), lists.hist, 'the visit line is added before the stored lines');
  await page.click('#tl-wrap .tl-h-node');
  assert.equal(await page.inputValue('#evm-date'), '2026-01-05');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
