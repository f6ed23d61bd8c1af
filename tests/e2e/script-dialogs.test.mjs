// The real window speaks French whatever the process locale (the tests run under LANG=C.UTF-8): the web
// view's language and its date fields, and the page's confirm and alert shown as the application's own
// dialogs (prompt too, which the page does not use), modal to the window, answered with the keyboard, in
// the page's dark and light themes.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, findWindow, visibleWindows, windowGeometry, frameGeometry, screenshot, x, sleep, COLD_START } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;
let mainWindow;

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow());
  mainWindow = await findWindow(display);
});
after(() => stopInspectedWindow({ display, home, app, page }));

/** The X properties of a window that tell what kind of window it is, as xprop prints them. */
const propertiesOf = (id) => x(display, 'xprop', ['-id', id, '_NET_WM_NAME', '_NET_WM_WINDOW_TYPE', '_NET_WM_STATE', 'WM_TRANSIENT_FOR']);

/** Waits for a visible dialog window titled "Tarnivo" (the first may take a cold start's time); resolves with its id and properties. */
function dialogWindow(timeout = COLD_START) {
  return waitFor('a dialog titled Tarnivo', async () => {
    for (const id of await visibleWindows(display)) {
      const properties = await propertiesOf(id);
      if (/_NET_WM_WINDOW_TYPE_DIALOG/.test(properties)) return { id, properties };
    }
    return null;
  }, { timeout, interval: 200, display });
}

const activeWindow = async () => Number((await x(display, 'xdotool', ['getactivewindow'])).trim());

test('the web view is French under a C locale: language, dates and date fields in day/month/year', async () => {
  assert.equal(await page.evaluate('navigator.language'), 'fr-FR');
  assert.equal(await page.evaluate('new Date(2026, 11, 17).toLocaleDateString()'), '17/12/2026');

  // A date typed as the French write it lands in the right parts of the field.
  await page.evaluate(`(() => {
    const field = document.createElement('input');
    field.type = 'date';
    field.id = 'typed-date';
    field.style.cssText = 'position:fixed;top:120px;left:420px;z-index:99999;font-size:20px';
    document.body.appendChild(field);
    return true;
  })()`);
  await x(display, 'xdotool', ['windowfocus', '--sync', mainWindow]);
  await page.evaluate("(document.getElementById('typed-date').focus(), true)");
  for (const key of ['1', '7', 'Right', '1', '2', 'Right', '2', '0', '2', '6']) {
    await x(display, 'xdotool', ['key', key]);
    await sleep(100);
  }
  await waitFor('the typed date', async () => (await page.evaluate("document.getElementById('typed-date').value")) === '2026-12-17');
  await screenshot(display, 'french-date-field', await windowGeometry(display, mainWindow));
  await page.evaluate("document.getElementById('typed-date').remove(), true");
});

// The page's script waits at the dialog; what it got and how long it waited are kept on the window. The
// dialog comes 300 ms after the call. The inspector's answers wait with the page, and on a busy machine its
// answer to the call itself may come after those 300 ms, so only once the dialog is answered: the call is not
// waited for (a call that fails shows as a dialog that never comes).
const ask = (call) => {
  page.evaluate(`(setTimeout(() => {
    const asked = Date.now();
    const answer = ${call};
    window.__dialogOutcome = { answer: answer === undefined ? 'undefined' : answer, waited: Date.now() - asked };
  }, 300), window.__dialogOutcome = null, true)`).catch(() => {});
};

const CASES = [
  { what: 'a confirmation accepted with Enter, dark theme', call: "confirm('Supprimer le profil \"<b>Cabinet</b> & associés\" et toutes ses données ?')",
    key: 'Return', answer: true, theme: 'dark', shot: 'confirm-dialog-dark' },
  { what: 'a confirmation refused with Escape, light theme', call: "confirm('Vider l historique ?')",
    key: 'Escape', answer: false, theme: 'light', shot: 'confirm-dialog-light' },
  { what: 'an alert closed with Enter', call: "alert('Le nom de la société est obligatoire.')",
    key: 'Return', answer: 'undefined', theme: 'dark', shot: 'alert-dialog' },
  { what: 'an alert closed with Escape', call: "alert('Fichier invalide')", key: 'Escape', answer: 'undefined', theme: 'light' },
  { what: 'a prompt accepted with Enter gives its text', call: "prompt('Nom du dossier ?', 'Litige Lorvic')",
    key: 'Return', answer: 'Litige Lorvic', theme: 'dark', shot: 'prompt-dialog' },
  { what: 'a prompt cancelled with Escape gives null', call: "prompt('Nom du dossier ?', 'Litige Lorvic')",
    key: 'Escape', answer: null, theme: 'dark' },
];

for (const c of CASES) {
  test(`the page's dialogs are the application's own: ${c.what}`, async () => {
    await page.evaluate(`(document.body.classList.toggle('light', ${c.theme === 'light'}), true)`);
    ask(c.call);
    const dialog = await dialogWindow();
    assert.match(dialog.properties, /_NET_WM_NAME\(UTF8_STRING\) = "Tarnivo"/);
    assert.match(dialog.properties, /_NET_WM_STATE_MODAL/);
    assert.match(dialog.properties, new RegExp(`WM_TRANSIENT_FOR\\(WINDOW\\): window id # 0x${Number(mainWindow).toString(16)}\\b`));
    await waitFor('the dialog to take the focus', async () => (await activeWindow()) === Number(dialog.id), { display });
    if (c.shot) await screenshot(display, c.shot, await frameGeometry(display, mainWindow));

    await sleep(1000);
    await x(display, 'xdotool', ['key', c.key]);
    await waitFor('the dialog to close', async () => !(await visibleWindows(display)).includes(dialog.id), { display });
    const outcome = await waitFor("the page's answer", () => page.evaluate('window.__dialogOutcome'));
    assert.equal(outcome.answer, c.answer);
    assert.ok(outcome.waited >= 1000, `the script waited ${outcome.waited} ms for the answer`);
  });
}

/** Answers the open dialog with `key` and waits for it to close and for the page's answer. */
async function answerDialog(dialog, key) {
  await x(display, 'xdotool', ['key', key]);
  await waitFor('the dialog to close', async () => !(await visibleWindows(display)).includes(dialog.id));
  return waitFor("the page's answer", () => page.evaluate('window.__dialogOutcome'));
}

test('a dialog is wide enough for its title, a short text and its buttons, and a long text widens it', async () => {
  ask("alert('Nom requis')");
  const short = await dialogWindow();
  await waitFor('the dialog to take the focus', async () => (await activeWindow()) === Number(short.id));
  const shortFrame = await frameGeometry(display, short.id);
  await screenshot(display, 'alert-short-text', shortFrame);
  // GTK sized it to the text, 145 px wide, and the window manager cut the title "Tarnivo" to "Ta…o".
  assert.ok((await windowGeometry(display, short.id)).width >= 300, `the alert is ${shortFrame.width} px wide`);
  assert.equal((await answerDialog(short, 'Return')).answer, 'undefined');

  ask(`confirm(${JSON.stringify('Supprimer la pièce jointe « Jugement du tribunal de commerce de Lyon, '
    + 'chambre commerciale, audience du 17 décembre 2026, affaire SCI Les Tilleuls contre Lorvic.pdf » ?')})`);
  const long = await dialogWindow();
  await waitFor('the dialog to take the focus', async () => (await activeWindow()) === Number(long.id));
  const longFrame = await frameGeometry(display, long.id);
  await screenshot(display, 'confirm-long-text', longFrame);
  assert.ok(longFrame.width > shortFrame.width + 100, `${longFrame.width} px against ${shortFrame.width} px`);
  assert.ok(longFrame.width < 1000, `the long text wraps (${longFrame.width} px)`);
  assert.equal((await answerDialog(long, 'Escape')).answer, false);
});

// A label lays out its whole text before the dialog shows: 8 MB of text never showed and froze the window;
// 20,000 lines took 42 s. The dialog shows the beginning of such a text, cut, and is answered as any other.
const HUGE = [
  { what: '8 MB of text in an alert', call: "alert('x'.repeat(8 * 1024 * 1024))", key: 'Return', answer: 'undefined' },
  { what: '20,000 lines in a confirmation', call: "confirm('Supprimer « ' + 'ligne\\n'.repeat(20000) + 'fin.pdf » ?')",
    key: 'Return', answer: true, shot: 'confirm-huge-text' },
];

for (const c of HUGE) {
  test(`a dialog with a huge text shows its beginning at once and is answered: ${c.what}`, async () => {
    ask(c.call);
    // A generous bound: it tells a frozen window (8 MB never showed) from a slow, shared machine.
    const dialog = await dialogWindow(60000);
    await waitFor('the dialog to take the focus', async () => (await activeWindow()) === Number(dialog.id));
    const frame = await frameGeometry(display, dialog.id);
    if (c.shot) await screenshot(display, c.shot, frame);
    assert.ok(frame.height < 1080 && frame.width < 1920, `the dialog fits on the screen (${frame.width} × ${frame.height})`);
    assert.equal((await answerDialog(dialog, c.key)).answer, c.answer);
  });
}
