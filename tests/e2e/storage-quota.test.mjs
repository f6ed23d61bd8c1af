// Local storage in the real window: WebKit counts a stored text at one byte a character only while the engine
// holds it as a one-byte string, so a database near the 5 Mo quota must still save once its journal holds an
// icon and its records hold "’" and "€"; after a restart it reads back the same, and the host's mirror file
// holds the same data.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { waitFor } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, launchInspected, reloadPage } from './webkit-remote-console.mjs';

let window;

before(async () => {
  window = await startInspectedWindow();
});
after(() => stopInspectedWindow(window));

const TARGET_CHARS = 4500000;
const mirrorFile = (profile) => path.join(window.home.dir, '.local/share/com.tarnivo.app/profiles', profile, 'database.json');

/** In the page: the active profile's id once the profile start has run. */
const activeProfile = () => waitFor('the first profile', () => window.page.evaluate('localStorage.getItem("qv-last-pf")'));

test('a 4.5 M-character profile saves a journal entry with its icon and a record holding "’" and "€", and reads back the same after a restart', async () => {
  const profile = await activeProfile();
  // A database of plain text near 4.5 M characters, stored and loaded as the page would load it.
  await window.page.evaluate(`(() => {
    const filler = 'Conclusions du demandeur sur le bail commercial, pièce numéro ';
    const lit = [];
    for (let i = 0; lit.length * 2300 < ${TARGET_CHARS}; i++) {
      lit.push({ ref: 'LIT-' + String(i + 1).padStart(4, '0'), obj: 'Bail commercial ' + i, stat: 'Actif', tags: [],
        events: [], hist: [], notes: filler.repeat(36) + i });
    }
    localStorage.setItem('qvp-${profile}-data', JSON.stringify({ soc: [], ctr: [], lit, cons: [] }));
    return true;
  })()`);
  // Built in the page rather than sent through the inspector; the reload is the one seedDatabase ends with.
  await reloadPage(window.page, 'window._openTimeline !== undefined');

  // A journal entry (its icon) and a record holding "’" and "€", each saved as the page saves them.
  const saved = await window.page.evaluate(`(() => {
    window._qvLog('edit', 'Modification', 'Statut mis a jour : Clôturé – gagné');
    window._openTimeline(0);
    document.getElementById('tl-notes-area').value = 'L’audience est fixée ; provision de 1 200 € 😀';
    document.getElementById('btn-save-notes').click();
    return { toast: document.getElementById('toast').textContent };
  })()`);
  assert.doesNotMatch(saved.toast, /Espace de stockage plein/);
  const stored = await window.page.evaluate(`(() => {
    const text = localStorage.getItem('qvp-${profile}-data');
    const db = JSON.parse(text);
    return { chars: text.length, notes: db.lit[0].notes, journal: db._journal.map((e) => [e.desc, e.icon]), text };
  })()`);
  assert.ok(stored.chars > TARGET_CHARS, `the stored text holds ${stored.chars} characters`);
  assert.equal(stored.notes, 'L’audience est fixée ; provision de 1 200 € 😀');
  assert.ok(stored.journal.some(([desc, icon]) => desc === 'Statut mis a jour : Clôturé – gagné' && icon.includes('<svg')));

  // Twice as many bytes as characters would not fit: the engine holds the text one byte a character.
  assert.ok(2 * stored.chars > 5 * 1024 * 1024);

  const mirror = await waitFor('the mirror file with the last save', async () => {
    const text = await readFile(mirrorFile(profile), 'utf8').catch(() => '');
    return text === stored.text ? text : null;
  });
  assert.deepEqual(JSON.parse(mirror), JSON.parse(stored.text));

  // After a restart the page reads the same data back, and saves again.
  window.page.close();
  await window.app.stop();
  Object.assign(window, await launchInspected({ display: window.display, home: window.home }));
  await waitFor('the page after the restart', () => window.page.evaluate(
    "document.readyState === 'complete' && window._openTimeline !== undefined"), { timeout: 60000 });
  const reread = await window.page.evaluate(`(() => {
    window._openTimeline(0);
    const notes = document.getElementById('tl-notes-area').value;
    const text = localStorage.getItem('qvp-${profile}-data');
    window._qvLog('note', 'Note ajoutée', 'Après le redémarrage ’ €');
    return { notes, changed: localStorage.getItem('qvp-${profile}-data') !== text, toast: document.getElementById('toast').textContent,
      journal: JSON.parse(localStorage.getItem('qvp-${profile}-data'))._journal.map((e) => e.desc) };
  })()`);
  assert.equal(reread.notes, 'L’audience est fixée ; provision de 1 200 € 😀');
  assert.ok(reread.changed, 'the save after the restart was stored');
  assert.doesNotMatch(reread.toast, /Espace de stockage plein/);
  assert.deepEqual(reread.journal.slice(-2), ['Statut mis a jour : Clôturé – gagné', 'Après le redémarrage ’ €']);
});
