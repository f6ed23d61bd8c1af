// The host mirror of the data writes: the migrated write goes to the new profile's mirror, saves to the
// active profile's, and a write the store refuses sends nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readStorage, settle } from './harness.mjs';
import { useProbedPage } from './store-fixtures.mjs';

const { openProbed } = useProbedPage();

/** A host test double that records every command and answers true. */
function recordingHost() {
  const calls = [];
  const host = async (command, args) => {
    calls.push({ command, args });
    return true;
  };
  return { calls, host };
}
const saves = (calls) => calls.filter((c) => c.command === 'save_database').map((c) => c.args);

test('the migrated write reaches the mirror under the new profile\'s id', async () => {
  const { calls, host } = recordingHost();
  const legacy = '{"soc":[{"ref":"SOC-1","nom":"Ancienne"}], "ctr":[],"lit":[],"cons":[]}';
  const page = await openProbed({ storage: { qv1: legacy, 'qv-last-pf': 'p1600000000000' }, host });
  await settle(page, 100);
  const [first] = JSON.parse((await readStorage(page))['qv-profiles']);
  assert.notEqual(first.id, 'p1600000000000');
  assert.deepEqual(saves(calls), [{ profileId: first.id, dataJson: legacy }]);
  await page.context().close();
});

test('a save of the active profile mirrors exactly the stored text; a refused one sends nothing', async () => {
  const { calls, host } = recordingHost();
  const storage = {
    'qv-profiles': JSON.stringify([{ id: 'p1', name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qvp-p1-data': '{"soc":[],"ctr":[],"lit":[],"cons":[]}',
  };
  const initScript = () => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (window.__refuse && String(key).endsWith('-data')) throw new DOMException('full', 'QuotaExceededError');
      return original.call(this, key, value);
    };
  };
  const page = await openProbed({ storage, host, initScript });
  await settle(page, 100);
  await page.evaluate(() => {
    window.__storeProbe.change((db) => db.soc.push({ ref: 'SOC-1', nom: 'Alpha' }));
    window.__storeProbe.persist();
  });
  await settle(page, 50);
  const stored = (await readStorage(page))['qvp-p1-data'];
  assert.deepEqual(saves(calls), [{ profileId: 'p1', dataJson: stored }]);

  await page.evaluate(() => {
    window.__refuse = true;
    window.__storeProbe.change((db) => db.soc.push({ ref: 'SOC-2' }));
    window.__storeProbe.persist();
  });
  await settle(page, 50);
  assert.equal(saves(calls).length, 1);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
