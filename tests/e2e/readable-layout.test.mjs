// The real window at its 1400 × 900 size, driven with the pointer and the keyboard as a user would: a refusal
// for lack of room stays readable, a record dialog opens at its top each time, a drag of the frieze selects
// no text, and the dispute list's row buttons and the row popover's notes keep to one line.
// Scripts run in the page through WebKitGTK's remote inspector (webkit-remote-console.mjs); the clicks, drags
// and keys go through the X server. The screenshots are kept to be looked at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, findWindow, windowGeometry, screenshot, sleep, x } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, seedDatabase, showPage } from './webkit-remote-console.mjs';

let display;
let home;
let app;
let page;
let win;

// The first 40 characters end on a blank.
const NOTES = 'Relance faite le 3 octobre au bailleur, sans réponse à ce jour ; conclusions à déposer.';
const disputeOf = (n) => ({
  ref: `LIT-000${n}`, obj: `Bail commercial n° ${n} — loyers impayés`, adv: 'SCI Les Tilleuls', jur: 'TJ Paris',
  risque: '185000', niv: 'Eleve', stat: 'Actif', date: '2024-09-03', notes: NOTES, tags: ['bail'], hist: [],
  events: [
    { date: '2024-09-03', type: 'Assignation', desc: 'Assignation délivrée', docs: [] },
    { date: '2025-01-15', type: 'Audience', desc: 'Mise en état', docs: [] },
    { date: '2026-06-01', type: 'Audience', desc: 'Plaidoiries', docs: [] },
  ],
});

before(async () => {
  ({ display, home, app, page } = await startInspectedWindow());
  win = await findWindow(display);
  const db = { soc: [], ctr: [], cons: [], lit: [1, 2, 3].map(disputeOf) };
  await seedDatabase(page, db, 'typeof window._openTimeline === "function"');
});
after(() => stopInspectedWindow({ display, home, app, page }));

/** The window's inside on the screen. */
const inside = () => windowGeometry(display, win);

/** The middle of the first element that `selector` finds, in the window, once scrolled into view; null when hidden. */
async function middleOf(selector) {
  return page.evaluate(`(() => {
    const el = document.querySelector(${JSON.stringify(selector)});
    if (!el) return null;
    el.scrollIntoView({ block: 'nearest', behavior: 'instant' });
    const r = el.getBoundingClientRect();
    return r.width > 0 ? [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)] : null;
  })()`);
}

/** Clicks the middle of a page element with the pointer. */
async function click(selector) {
  const at = await middleOf(selector);
  assert.ok(at, `${selector} is shown`);
  const g = await inside();
  await x(display, 'xdotool', ['mousemove', '--sync', String(g.x + at[0]), String(g.y + at[1]), 'click', '1']);
}

/** Presses keys in the window, which has the focus first. */
async function key(...keys) {
  await x(display, 'xdotool', ['windowfocus', '--sync', win]);
  await x(display, 'xdotool', ['key', '--window', win, ...keys]);
}

const shot = async (name) => screenshot(display, name, await inside());

test('the refusal of a save for lack of room stays until clicked, and nothing stored is lost', async () => {
  await showPage(page, 'litiges');
  await page.evaluate('(window._openTimeline(0), true)');
  await waitFor('the dispute page', () => page.evaluate('document.getElementById("tl-title").textContent.includes("LIT-0001")'));
  const stored = await page.evaluate('JSON.stringify(Object.entries(localStorage).filter(([k]) => !k.endsWith("-act")))');
  // Local storage filled to the last unit: the next save of the notes is refused.
  await page.evaluate(`(() => {
    let room = 5 * 1024 * 1024;
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      room -= k.length + localStorage.getItem(k).length;
    }
    let size = room - 'filler'.length;
    for (;;) {
      try { localStorage.setItem('filler', 'x'.repeat(size)); return true; } catch { size -= 64; }
    }
  })()`);
  try {
    await page.evaluate(`(document.getElementById('tl-notes-area').value += ' Nouvelle ligne.', true)`);
    await click('#btn-save-notes');
    await waitFor('the refusal', () => page.evaluate(
      '/^Espace de stockage plein/.test(document.getElementById("toast").textContent) && document.getElementById("toast").className === "show err"'));
    // Read 4 s later by the page's own clock: an ordinary message's 3 s timer, had it been set, has fired by then.
    assert.equal(await page.evaluate('new Promise((r) => setTimeout(() => r(document.getElementById("toast").className), 4000))'),
      'show err', 'still shown 4 s later');
    await shot('refusal-kept');
    await click('#toast');
    await waitFor('the refusal closed by a click', () => page.evaluate('document.getElementById("toast").className === ""'));
  } finally {
    await page.evaluate("(localStorage.removeItem('filler'), true)");
  }
  assert.equal(await page.evaluate('JSON.stringify(Object.entries(localStorage).filter(([k]) => !k.endsWith("-act")))'), stored);
});

test('a record dialog taller than the window opens at its top, by its button and by the L key', async () => {
  await showPage(page, 'litiges');
  const dialogTop = () => page.evaluate(`(() => {
    const box = document.querySelector('#m-lit .modal');
    return { scrollTop: box.scrollTop, overflows: box.scrollHeight > box.clientHeight,
      atBottom: box.scrollTop >= box.scrollHeight - box.clientHeight - 1,
      headingTop: document.getElementById('m-lit-t').getBoundingClientRect().top - box.getBoundingClientRect().top };
  })()`);
  for (const open of [() => click('#btn-new-lit'), () => key('l')]) {
    await open();
    await waitFor('the dispute form', () => page.evaluate('document.getElementById("m-lit").classList.contains("open")'));
    const first = await dialogTop();
    assert.ok(first.overflows, 'the form is taller than the window');
    assert.equal(first.scrollTop, 0);
    // Down to "Enregistrer" with the wheel, then cancelled.
    const g = await inside();
    await x(display, 'xdotool', ['mousemove', '--sync', String(g.x + 700), String(g.y + 450), 'click', '--repeat', '15', '5']);
    await waitFor('the form scrolled down to its end', async () => (await dialogTop()).atBottom);
    await click('#btn-lit-cancel');
    await waitFor('the form closed', () => page.evaluate('!document.getElementById("m-lit").classList.contains("open")'));
  }
  await key('l');
  await waitFor('the dispute form again', () => page.evaluate('document.getElementById("m-lit").classList.contains("open")'));
  await sleep(300);
  await shot('record-dialog-reopened');
  const again = await dialogTop();
  assert.equal(again.scrollTop, 0, 'opens at its top');
  assert.ok(again.headingTop > 0, 'its heading shows whole');
  await click('#btn-lit-cancel');
});

test('a drag of the frieze scrolls it and selects nothing', async () => {
  await page.evaluate('(window._openTimeline(0), true)');
  await waitFor('the frieze', () => page.evaluate('!!document.querySelector("#tl-wrap .tl-horiz-outer")'));
  await page.evaluate(`(document.getElementById('tl-zoom-in').click(), document.getElementById('tl-zoom-in').click(), true)`);
  const area = await page.evaluate(`(() => {
    const outer = document.querySelector('#tl-wrap .tl-horiz-outer');
    outer.scrollIntoView({ block: 'center', behavior: 'instant' });
    const r = outer.getBoundingClientRect();
    return [Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height)];
  })()`);
  const g = await inside();
  // From a year mark's row, across labels and badges, right to left.
  const y = g.y + area[1] + Math.round(area[3] / 2) + 20;
  await x(display, 'xdotool', ['mousemove', '--sync', String(g.x + area[0] + area[2] - 60), String(y), 'mousedown', '1']);
  for (let step = 1; step <= 10; step += 1) {
    await x(display, 'xdotool', ['mousemove', '--sync', String(g.x + area[0] + area[2] - 60 - step * 60), String(y - step * 8)]);
  }
  await x(display, 'xdotool', ['mouseup', '1']);
  await x(display, 'xdotool', ['mousemove', '0', '0']);
  await shot('frieze-dragged');
  assert.equal(await page.evaluate('window.getSelection().toString()'), '');
  assert.ok(await page.evaluate('document.querySelector("#tl-wrap .tl-horiz-outer").scrollLeft > 0'), 'the drag scrolled the frieze');
});

test('the dispute list keeps its row buttons on one line, and the row popover its notes', async () => {
  await showPage(page, 'litiges');
  await waitFor('the dispute rows', () => page.evaluate('document.querySelectorAll("#list-lit tr[data-act-row]").length === 3'));
  const buttonRows = await page.evaluate(`[...document.querySelectorAll('#list-lit tr[data-act-row]')].map((tr) =>
    new Set([...tr.querySelectorAll('.td-actions .btn')].map((b) => Math.round(b.getBoundingClientRect().top))).size)`);
  await shot('dispute-list');
  assert.deepEqual(buttonRows, [1, 1, 1], 'the three buttons of each row stand on one line');

  await click('#list-lit tr[data-act-row] td:nth-child(3)');
  await waitFor('the row popover', () => page.evaluate('!!document.querySelector(".fm-popover")'));
  await shot('dispute-popover');
  const notes = await page.evaluate(`(() => {
    const row = [...document.querySelectorAll('.fm-popover .fm-pop-row')].find((r) => r.querySelector('.fm-pop-lbl').textContent === 'Notes');
    const value = row.querySelector('.fm-pop-val');
    const range = document.createRange();
    range.selectNodeContents(value);
    return { text: value.textContent, lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size };
  })()`);
  assert.equal(notes.text, 'Relance faite le 3 octobre au bailleur,…');
  assert.equal(notes.lines, 1, 'the notes stand on one line');
  await key('Escape');
});
