// The activity log: one entry per save, labelled with the page shown, the last 24 hours, at most 100 entries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readStorage } from './harness.mjs';
import { useProbedPage, profile } from './store-fixtures.mjs';

const { openProbed } = useProbedPage();

const NOW = Date.parse('2025-03-10T09:00:00Z');
const HOUR = 3600000;

async function open(storage) {
  const page = await openProbed({ storage, now: new Date(NOW) });
  await page.clock.pauseAt(new Date(NOW + 10 * 60000));
  return page;
}
const T = NOW + 10 * 60000;

function oneProfile(act) {
  const seed = {
    'qv-profiles': JSON.stringify([profile('p1', 'Alice')]),
    'qvp-p1-data': JSON.stringify({ soc: [], ctr: [], lit: [{ ref: 'LIT-0001', obj: 'Bail', events: [], hist: [] }], cons: [] }),
  };
  if (act) seed['qvp-p1-act'] = JSON.stringify(act);
  return seed;
}
const storedLog = async (page) => JSON.parse((await readStorage(page))['qvp-p1-act'] || '[]');
const save = (page) => page.evaluate(() => window.__storeProbe.persist());

test('the label is "Modif. " and the page shown: a register, the dispute page, or nothing when no page is shown', async () => {
  const page = await open(oneProfile());
  await save(page);
  await page.click('#nav .nav-item[data-page="litiges"]');
  await save(page);
  await page.evaluate(() => window._openTimeline(0));
  await save(page);
  await page.evaluate(() => document.querySelectorAll('.page.active').forEach((el) => el.classList.remove('active')));
  await save(page);
  const labels = (await storedLog(page)).map((e) => e.l);
  // Opening a dispute saves its history line itself, so its page adds a save of its own.
  assert.deepEqual(labels.filter((l, i) => i === 0 || l !== labels[i - 1]), ['Modif. dashboard', 'Modif. litiges', 'Modif. timeline', 'Modif. ']);
  assert.ok((await storedLog(page)).every((e) => e.t === T));
  assert.deepEqual(await page.evaluate(() => window.__storeProbe.act()), await storedLog(page));
  await page.context().close();
});

test('entries of 24 hours or more are dropped at the next save; younger ones stay, oldest first', async () => {
  const old = [
    { t: T - 25 * HOUR, l: 'Modif. a' },
    { t: T - 24 * HOUR, l: 'Modif. b' },
    { t: T - 24 * HOUR + 1, l: 'Modif. c' },
    { t: T - 23 * HOUR, l: 'Modif. d' },
  ];
  const page = await open(oneProfile(old));
  await save(page);
  assert.deepEqual(await storedLog(page), [old[2], old[3], { t: T, l: 'Modif. dashboard' }]);
  await page.context().close();
});

test('150 saves within an hour leave the last 100 entries', async () => {
  const seeded = Array.from({ length: 60 }, (_, i) => ({ t: T - HOUR + i, l: 'Modif. seed' + i }));
  const page = await open(oneProfile(seeded));
  await page.evaluate(() => { for (let i = 0; i < 150; i += 1) window.__storeProbe.persist(); });
  const log = await storedLog(page);
  assert.equal(log.length, 100);
  assert.ok(log.every((e) => e.l === 'Modif. dashboard'), 'the 60 older entries went first');
  await page.context().close();
});

test('after a profile switch the next save goes to the log of the profile now active only', async () => {
  const seed = {
    'qv-profiles': JSON.stringify([profile('p1', 'Alice'), profile('p2', 'Bruno')]),
    'qvp-p2-act': JSON.stringify([{ t: T - HOUR, l: 'Modif. avant' }]),
  };
  const page = await open(seed);
  await page.click('#pf-grid .pf-card[data-pid="p1"] .pf-name');
  await save(page);
  await page.click('#sb-pf-btn');
  await page.click('#pf-grid .pf-card[data-pid="p2"] .pf-name');
  await save(page);
  const stored = await readStorage(page);
  assert.deepEqual(JSON.parse(stored['qvp-p1-act']), [{ t: T, l: 'Modif. dashboard' }]);
  assert.deepEqual(JSON.parse(stored['qvp-p2-act']), [{ t: T - HOUR, l: 'Modif. avant' }, { t: T, l: 'Modif. dashboard' }]);
  await page.context().close();
});
