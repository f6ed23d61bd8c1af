// Date fields in the real window, used as a user does, with clicks and keys through the X server: a click into a
// date field and the digits typed next fill its day, month and year, and the record keeps the date; the calendar
// that drops down under the field follows the typing, picks a day and closes on Escape, the page's dialog
// staying open, and Space or Enter opens it again under the field without scrolling anything; closing it, again
// and again, leaves GTK silent and the window drawn as before; a date typed at once after the click, on a machine
// with every core busy, is kept as typed; an empty date field reads as empty ("jj/mm/aaaa" in the placeholder
// colour), in both themes.
// Element positions and stored records are read through WebKitGTK's remote inspector (webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { availableParallelism } from 'node:os';
import { findWindow, windowGeometry, screenshot, waitFor, sleep, x, COLD_START } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, seedDatabase, showPage, dialogSettled } from './webkit-remote-console.mjs';
import { histogram, pixels, luminance, near, mode, rgbOfHex } from './pixels.mjs';

let win;
let inside;
let profile;

const DB = {
  soc: [],
  cons: [],
  ctr: [{ ref: 'CTR-0001', titre: 'Bail commercial', partie: 'SCI Les Tilleuls', type: 'Bail commercial', stat: 'En cours',
    debut: '', fin: '', tags: [] }],
  lit: [
    { ref: 'LIT-0101', obj: 'Loyers impayés', adv: 'SCI Les Tilleuls', stat: 'Actif', niv: 'Modere', date: '2024-09-03',
      tags: [], events: [{ date: '2024-09-03', type: 'Assignation', desc: 'Assignation délivrée', docs: [] }],
      checklist: [], hist: [] },
    { ref: 'LIT-0102', obj: 'Malfaçons du dallage', adv: 'Velmora SAS', stat: 'Actif', niv: 'Faible', date: '2025-05-20',
      tags: [], events: [], checklist: [], hist: [] },
  ],
};

before(async () => {
  win = await startInspectedWindow();
  const id = await findWindow(win.display);
  inside = await windowGeometry(win.display, id);
  profile = await seedDatabase(win.page, DB, "document.querySelectorAll('#list-lit tr').length === 2");
  // The keys go to the window that has the focus.
  await x(win.display, 'xdotool', ['windowfocus', '--sync', id]);
});
after(() => stopInspectedWindow(win));

const evaluate = (expression) => win.page.evaluate(expression);
const goTo = (name) => showPage(win.page, name);
const clickId = (id) => evaluate(`(document.getElementById(${JSON.stringify(id)}).click(), true)`);
const setText = (id, text) => evaluate(`(document.getElementById(${JSON.stringify(id)}).value = ${JSON.stringify(text)}, true)`);
const valueOf = (id) => evaluate(`document.getElementById(${JSON.stringify(id)}).value`);
const stored = async () => JSON.parse(await evaluate(`localStorage.getItem(${JSON.stringify(`qvp-${profile}-data`)})`));
const shownDisputes = () => evaluate(`[...document.querySelectorAll('#list-lit tr')].map((tr) => tr.textContent)
  .map((t) => /LIT-\\d+/.exec(t)?.[0]).filter(Boolean).join(' ')`);
const dialogShown = (id) => dialogSettled(win.page, id);
/** What the host said of the date fields on its error output since `mark` (a length of that output). */
const hostSaidSince = (mark) => win.app.output.stderr.slice(mark).split('\n').filter((l) => l.startsWith('date fields:'));

/** The element's box in the window, once scrolled into view (unless `scroll` is false). */
function box(id, scroll = true) {
  return evaluate(`(() => {
    const el = document.getElementById(${JSON.stringify(id)});
    if (${scroll}) el.scrollIntoView({ block: 'center', behavior: 'instant' });
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
  })()`);
}

/** Clicks near the left end of the field, where its day part stands, and waits for it to have the focus. */
async function clickIntoDay(id) {
  const b = await box(id);
  await x(win.display, 'xdotool', ['mousemove', '--sync', String(inside.x + b.x + 16), String(inside.y + b.y + Math.round(b.height / 2)),
    'click', '1']);
  await waitFor(`${id} focused`, () => evaluate(`document.activeElement?.id === ${JSON.stringify(id)}`), { timeout: 15000 });
  return b;
}

const typeKeys = (keys) => x(win.display, 'xdotool', ['type', '--delay', '20', keys]);
const press = (key) => x(win.display, 'xdotool', ['key', key]);

// Where dates are typed: a record form, the event editor, the event form of the dispute page and a list filter.
// `saved` reads what the page made of the date once the record is saved (or, for the filter, the list it drew).
const TYPED = [
  {
    place: 'the contract form\'s "Début"', field: 'c-debut', keys: '01032025', value: '2025-03-01',
    async open() {
      await goTo('contrats');
      await clickId('btn-new-ctr');
      await dialogShown('m-ctr');
      await setText('c-titre', 'Bail du dépôt');
    },
    save: () => clickId('btn-ctr-save'),
    saved: async () => (await stored()).ctr.find((c) => c.titre === 'Bail du dépôt')?.debut,
    expected: '2025-03-01',
  },
  {
    // Typed with the separators too: the field has moved on by itself after the day, so "/" must not skip the month.
    place: 'the dispute form\'s "Date ouverture", with slashes', field: 'l-date', keys: '03/09/2024', value: '2024-09-03',
    async open() {
      await goTo('litiges');
      await clickId('btn-new-lit');
      await dialogShown('m-lit');
      await setText('l-obj', 'Retard de livraison');
    },
    save: () => clickId('btn-lit-save'),
    saved: async () => (await stored()).lit.find((l) => l.obj === 'Retard de livraison')?.date,
    expected: '2024-09-03',
  },
  {
    place: 'the event editor (a date already there)', field: 'evm-date', keys: '15062026', value: '2026-06-15',
    async open() {
      await evaluate('(window._openTimeline(0), window.openEvModal(0, 0), true)');
      await waitFor('the event editor', () => evaluate("document.getElementById('ev-modal-overlay').classList.contains('open')"));
      await sleep(300);
    },
    save: () => clickId('evm-save'),
    saved: async () => (await stored()).lit[0].events[0].date,
    expected: '2026-06-15',
  },
  {
    place: 'the event form of the dispute page', field: 'te-date', keys: '30092025', value: '2025-09-30',
    async open() {
      await evaluate('(window._openTimeline(0), true)');
      await setText('te-desc', 'Conclusions déposées');
    },
    save: () => clickId('btn-te-save'),
    saved: async () => (await stored()).lit[0].events.find((e) => e.desc === 'Conclusions déposées')?.date,
    expected: '2025-09-30',
  },
  {
    // A filter keeps no record: the list keeps the disputes opened on or after that day.
    place: 'the disputes\' "Du" filter', field: 'fadv-lit-from', keys: '01012025', value: '2025-01-01',
    open: () => goTo('litiges'),
    save: async () => {},
    saved: shownDisputes,
    expected: 'LIT-0102',
  },
];

test('a date typed after a click into a date field fills its day, month and year, and the record keeps it', async () => {
  const results = [];
  for (const c of TYPED) {
    await c.open();
    await clickIntoDay(c.field);
    await typeKeys(c.keys);
    const value = await waitFor(`${c.field} = ${c.value}`, async () => {
      const v = await valueOf(c.field);
      return v === c.value ? v : null;
    }, { timeout: 15000 }).catch(() => valueOf(c.field));
    await screenshot(win.display, `date-typed-${c.field}`, inside);
    await c.save();
    await sleep(300);
    results.push({ place: c.place, value, saved: await c.saved() });
  }
  assert.deepEqual(results, TYPED.map((c) => ({ place: c.place, value: c.value, saved: c.expected })));
});

/** The light calendar under the field `b` in a screenshot: its share of near-white pixels. */
async function calendarShare(file, b) {
  // The calendar points at the middle of the field.
  const region = { x: b.x + Math.round(b.width / 2) - 90, y: b.y + b.height + 16, width: 180, height: 110 };
  const colours = await histogram(file, region);
  const all = colours.reduce((s, c) => s + c.n, 0);
  return colours.filter((c) => c.rgb.every((v) => v >= 235)).reduce((s, c) => s + c.n, 0) / all;
}

/** The selected day of the calendar under the field `b`: the box of its blue mark, or null. */
async function selectedDay(file, b) {
  const region = { x: b.x - 20, y: b.y + b.height + 8, width: b.width + 40, height: 200 };
  const blue = (await pixels(file, region)).filter(({ rgb: [r, g, bl] }) => bl > 180 && r < 100 && g > 100 && g < 170);
  if (blue.length < 20) return null;
  const xs = blue.map((p) => p.x);
  const ys = blue.map((p) => p.y);
  return { x: region.x + Math.min(...xs), y: region.y + Math.min(...ys),
    width: Math.max(...xs) - Math.min(...xs) + 1, height: Math.max(...ys) - Math.min(...ys) + 1 };
}

test('the calendar under a clicked date field follows the typing, picks a day, and Escape closes it alone', async () => {
  await goTo('contrats');
  await clickId('btn-new-ctr');
  await dialogShown('m-ctr');
  await setText('c-titre', 'Bail de la réserve');
  const b = await clickIntoDay('c-fin');
  let shot = await waitFor('the calendar shown', async () => {
    const file = await screenshot(win.display, 'date-calendar-shown', inside);
    return (await calendarShare(file, b)) > 0.3 ? file : null;
  }, { timeout: 30000, interval: 300 });

  await typeKeys('01032025');
  await waitFor('the typed date', async () => (await valueOf('c-fin')) === '2025-03-01', { timeout: 15000 });
  // The calendar now shows the 1st of March 2025 selected; the day under it in the grid is the 8th.
  const day = await waitFor('the typed day selected in the calendar', async () => {
    shot = await screenshot(win.display, 'date-calendar-typed', inside);
    return selectedDay(shot, b);
  }, { timeout: 30000, interval: 300 });
  await x(win.display, 'xdotool', ['mousemove', '--sync', String(inside.x + day.x + Math.round(day.width / 2)),
    String(inside.y + day.y + Math.round(day.height * 1.5)), 'click', '1']);
  await waitFor('the picked date', async () => (await valueOf('c-fin')) === '2025-03-08', { timeout: 15000 });

  await press('Escape');
  await waitFor('the calendar closed', async () => {
    shot = await screenshot(win.display, 'date-calendar-closed', inside);
    return (await calendarShare(shot, b)) < 0.05;
  }, { timeout: 30000, interval: 300 });
  assert.equal(await evaluate("document.getElementById('m-ctr').classList.contains('open')"), true, 'the form stays open');
  assert.equal(await evaluate('document.activeElement.id'), 'c-fin');

  await press('space');
  await waitFor('the calendar shown again by Space', async () => {
    shot = await screenshot(win.display, 'date-calendar-space', inside);
    return (await calendarShare(shot, b)) > 0.3;
  }, { timeout: 30000, interval: 300 });
  await press('Escape');
  await clickId('btn-ctr-save');
  await sleep(300);
  assert.equal((await stored()).ctr.find((c) => c.titre === 'Bail de la réserve')?.fin, '2025-03-08');
});

/** The scroll positions of the page and of every box around the element: what a key must leave as it was. */
const scrollsAround = (id) => evaluate(`(() => {
  const at = [document.scrollingElement.scrollTop];
  for (let el = document.getElementById(${JSON.stringify(id)}).parentElement; el; el = el.parentElement) at.push(el.scrollTop);
  return at.join(' ');
})()`);

const calendarShown = (b, shot) => waitFor(`the calendar shown (${shot})`, async () => {
  const file = await screenshot(win.display, shot, inside);
  return (await calendarShare(file, b)) > 0.3;
}, { timeout: 30000, interval: 300 });

const calendarClosed = (b, shot) => waitFor(`the calendar closed (${shot})`, async () => {
  const file = await screenshot(win.display, shot, inside);
  return (await calendarShare(file, b)) < 0.05;
}, { timeout: 30000, interval: 300 });

// Where Space once scrolled: the new-dispute dialog (by 68 px, the calendar then pointing at the next field) and
// the dispute page, whose event form sits low (by about 720 px).
const REOPENED = [
  {
    place: 'the new-dispute dialog', field: 'l-date-dec',
    async open() {
      await goTo('litiges');
      await clickId('btn-new-lit');
      await dialogShown('m-lit');
    },
    close: () => clickId('btn-lit-cancel'),
  },
  {
    place: 'the event form of the dispute page', field: 'te-date',
    open: () => evaluate('(window._openTimeline(0), true)'),
    close: async () => {},
  },
];

for (const c of REOPENED) {
  test(`in ${c.place}, Space and Enter in a date field open its calendar under it, scroll nothing and keep the focus`, async () => {
    await c.open();
    const seen = [];
    for (const key of ['space', 'Return']) {
      const b = await clickIntoDay(c.field);
      await calendarShown(b, `date-reopen-${c.field}-click`);
      await press('Escape');
      await calendarClosed(b, `date-reopen-${c.field}-escape`);
      const scrolls = await scrollsAround(c.field);
      await press(key);
      const shown = await calendarShown(b, `date-reopen-${c.field}-${key}`).then(() => true, () => false);
      seen.push({ key, shown, scrolls: await scrollsAround(c.field), box: await box(c.field, false),
        focus: await evaluate('document.activeElement.id') });
      await press('Escape');
      await calendarClosed(b, `date-reopen-${c.field}-${key}-closed`);
      assert.deepEqual(seen.at(-1), { key, shown: true, scrolls, box: b, focus: c.field });
    }
    await c.close();
  });
}

/** The share of the pixels of two pictures of the same region that differ by more than `tolerance` in a channel. */
async function differingShare(a, b, region, tolerance = 24) {
  const [pa, pb] = await Promise.all([pixels(a, region), pixels(b, region)]);
  return pa.filter((p, i) => !near(p.rgb, pb[i].rgb, tolerance)).length / pa.length;
}

test('closing the calendar by Escape, a scroll or a click elsewhere, again and again, leaves GTK silent and the window drawn as before', async () => {
  // The window's top-left corner, where an undrawn box once stayed after Escape.
  const corner = { x: 0, y: 0, width: 300, height: 220 };
  // A picture of the corner that stays the same for 300 ms and, given `unlike`, differs from it. On two busy
  // cores the window has shown the previous page for half a minute after the switch.
  const stillCorner = (name, unlike) => waitFor(`the corner still (${name})`, async () => {
    const first = await screenshot(win.display, name, inside);
    if (unlike && (await differingShare(unlike, first, corner)) < 0.005) return null;
    await sleep(300);
    const second = await screenshot(win.display, `${name}-2`, inside);
    return (await differingShare(first, second, corner)) === 0 ? first : null;
  }, { timeout: COLD_START, display: win.display });
  await goTo('contrats');
  const withoutDialog = await stillCorner('date-corner-page');
  await clickId('btn-new-ctr');
  await dialogShown('m-ctr');
  // The dialog's shade over the page is part of the picture to keep: on a busy machine the window may show it
  // well after the page has opened the dialog.
  await evaluate(`Promise.all(document.getAnimations().filter((a) => a.effect?.getTiming().iterations !== Infinity)
    .map((a) => a.finished.catch(() => null))).then(() => true)`);
  const before = await stillCorner('date-corner-before', withoutDialog);
  const closes = [
    ...Array(3).fill(['Escape', () => press('Escape')]),
    ...Array(3).fill(['a scroll', (b) => x(win.display, 'xdotool', ['mousemove', '--sync',
      String(inside.x + b.x + b.width + 40), String(inside.y + b.y - 30), 'click', '5'])]),
    ['a click elsewhere', async () => {
      const title = await box('c-titre', false);
      await x(win.display, 'xdotool', ['mousemove', '--sync', String(inside.x + title.x + 20),
        String(inside.y + title.y + Math.round(title.height / 2)), 'click', '1']);
    }],
  ];
  const differences = [];
  for (const [how, close] of closes) {
    const b = await clickIntoDay('c-debut');
    await calendarShown(b, 'date-close-shown');
    await close(b);
    await calendarClosed(b, 'date-close-closed');
    let share = 1;
    await waitFor(`the corner drawn again after ${how}`, async () => {
      const after = await screenshot(win.display, 'date-corner-after', inside);
      share = await differingShare(before, after, corner);
      return share < 0.005;
    }, { timeout: 10000, interval: 300 }).catch(() => {});
    differences.push({ how, share: share < 0.005 ? 'same' : share });
  }
  await clickId('btn-ctr-cancel');
  assert.deepEqual(differences, closes.map(([how]) => ({ how, share: 'same' })));
  assert.doesNotMatch(win.app.output.stderr, /Gtk-(CRITICAL|WARNING)/, win.app.output.stderr);
});

let busyLoops = [];
/** Keeps every core busy twice over, as on a loaded desktop, until quiet() ends the loops. */
function keepCoresBusy() {
  busyLoops = Array.from({ length: availableParallelism() * 2 },
    () => spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }));
}
function quiet() {
  for (const loop of busyLoops) loop.kill('SIGKILL');
  busyLoops = [];
}
after(quiet);

/** A click into the field's day part and the keys, in one X command: the keys follow the click at once. */
async function clickAndType(id, keys, delay) {
  const b = await box(id);
  await x(win.display, 'xdotool', ['mousemove', '--sync', String(inside.x + b.x + 16), String(inside.y + b.y + Math.round(b.height / 2)),
    'click', '1', 'type', '--delay', String(delay), keys]);
}

// Where a date is typed at once after the click, each try with a record of its own.
const AT_ONCE = [
  {
    place: 'the contract form\'s "Début"', field: 'c-debut',
    async open(name) {
      await goTo('contrats');
      await clickId('btn-new-ctr');
      await dialogShown('m-ctr');
      await setText('c-titre', name);
    },
    save: () => clickId('btn-ctr-save'),
    saved: async (name) => (await stored()).ctr.find((c) => c.titre === name)?.debut,
  },
  {
    place: 'the new-dispute dialog\'s "Date ouverture"', field: 'l-date',
    async open(name) {
      await goTo('litiges');
      await clickId('btn-new-lit');
      await dialogShown('m-lit');
      await setText('l-obj', name);
    },
    save: () => clickId('btn-lit-save'),
    saved: async (name) => (await stored()).lit.find((l) => l.obj === name)?.date,
  },
  {
    place: 'the event form of the dispute page', field: 'te-date',
    async open(name) {
      await evaluate('(window._openTimeline(1), true)');
      await setText('te-desc', name);
    },
    save: () => clickId('btn-te-save'),
    saved: async (name) => (await stored()).lit[1].events.find((e) => e.desc === name)?.date,
  },
];
const DELAYS = [0, 5, 10, 20];
// Notes each key the page gets from here on, with its time stamp (the web view's own reading of when it was
// typed), and each press of the mouse and move of the focus, with the element they went to.
const noteKeyTimes = `(window.__keyTimes = [], window.__notingKeys || (window.__notingKeys = true,
  addEventListener('keydown', (e) => window.__keyTimes.push(e.key + '@' + Math.round(e.timeStamp)), true),
  addEventListener('mousedown', (e) => window.__keyTimes.push('press on ' + (e.target.id || e.target.tagName) + ' at '
    + Math.round(e.clientX) + ',' + Math.round(e.clientY) + '@' + Math.round(e.timeStamp)), true),
  addEventListener('focusin', (e) => window.__keyTimes.push('focus to ' + (e.target.id || e.target.tagName) + '@'
    + Math.round(e.timeStamp)), true)), true)`;

test('on a busy machine, a date typed at once after the click is kept as typed, every time', async () => {
  const results = [];
  try {
    keepCoresBusy();
    for (const c of AT_ONCE) {
      for (const delay of DELAYS) {
        const name = `Essai ${c.field} ${delay}`;
        await c.open(name);
        await evaluate(noteKeyTimes);
        const hostSaidBefore = win.app.output.stderr.length;
        await clickAndType(c.field, '01032025', delay);
        await waitFor(`${c.field} filled`, async () => (await valueOf(c.field)) === '2025-03-01', { timeout: 15000 }).catch(() => {});
        await c.save();
        const saved = await waitFor(`${name} saved`, () => c.saved(name), { timeout: 15000 }).catch(() => c.saved(name));
        // A wrong date comes with the keys as the page got them and their time stamps, in ms, and with what the
        // host said of the date fields meanwhile.
        const hostSaid = hostSaidSince(hostSaidBefore);
        results.push({ place: c.place, delay, saved, ...(saved === '2025-03-01' ? {}
          : { keys: await evaluate('window.__keyTimes'), ...(hostSaid.length ? { hostSaid } : {}) }) });
      }
    }
  } finally {
    quiet();
  }
  assert.deepEqual(results, AT_ONCE.flatMap((c) => DELAYS.map((delay) => ({ place: c.place, delay, saved: '2025-03-01' }))));
});

test('on a busy machine, digits typed at once after leaving a date field for a text field land as typed', async () => {
  const results = [];
  try {
    keepCoresBusy();
    for (const delay of DELAYS) {
      await goTo('contrats');
      await clickId('btn-new-ctr');
      await dialogShown('m-ctr');
      // A letter after the caret shows a Right key that the host would add: it would put the last digit after it.
      await setText('c-titre', 'Z');
      await box('c-debut');
      const [date, text] = [await box('c-debut', false), await box('c-titre', false)];
      await x(win.display, 'xdotool', ['mousemove', '--sync', String(inside.x + date.x + 16), String(inside.y + date.y + Math.round(date.height / 2)),
        'click', '1', 'key', '--delay', String(delay), '1',
        'mousemove', '--sync', String(inside.x + text.x + 3), String(inside.y + text.y + Math.round(text.height / 2)),
        'click', '1', 'type', '--delay', String(delay), '234']);
      const typed = await waitFor('the digits in the text field', async () => {
        const v = await valueOf('c-titre');
        return v.length === 4 ? v : null;
      }, { timeout: 15000 }).catch(() => valueOf('c-titre'));
      await screenshot(win.display, `date-left-for-text-${delay}`, inside);
      results.push({ delay, typed });
      await clickId('btn-ctr-cancel');
    }
  } finally {
    quiet();
  }
  assert.deepEqual(results, DELAYS.map((delay) => ({ delay, typed: '234Z' })));
});

test('a key that the page leaves alone holds up nothing after it', async () => {
  await goTo('contrats');
  await evaluate('(document.activeElement?.blur(), true)');
  const field = await box('search-ctr');
  const hostSaidBefore = win.app.output.stderr.length;
  // Escape with nothing to close is left alone by the page, and the view hands it back to GTK: the click right
  // after it must reach the page as soon as the page has answered for the Escape, not once the host gives up.
  await x(win.display, 'xdotool', ['key', 'Escape',
    'mousemove', '--sync', String(inside.x + field.x + 10), String(inside.y + field.y + Math.round(field.height / 2)), 'click', '1']);
  await waitFor('the search field focused', () => evaluate("document.activeElement?.id === 'search-ctr'"), { timeout: 60000 });
  assert.deepEqual(hostSaidSince(hostSaidBefore), []);
});

/** The colour of a field's text in a screenshot: among the pixels inside its border, the one furthest from its ground. */
async function inkOf(file, b) {
  const colours = await histogram(file, { x: b.x + 4, y: b.y + 4, width: b.width - 8, height: b.height - 8 });
  const ground = mode(colours);
  return colours.reduce((a, c) => (Math.abs(luminance(c.rgb) - luminance(ground)) > Math.abs(luminance(a) - luminance(ground))
    ? c.rgb : a), ground);
}

async function setTheme(theme) {
  const light = await evaluate('document.body.classList.contains("light")');
  if (light !== (theme === 'light')) await clickId('theme-btn');
  await sleep(500);
}

for (const theme of ['dark', 'light']) {
  test(`${theme} theme: an empty date field reads "jj/mm/aaaa" in the placeholder colour, a date in the text colour`, async () => {
    await setTheme(theme);
    await goTo('contrats');
    await clickId('btn-new-ctr');
    await dialogShown('m-ctr');
    await setText('c-fin', '2030-12-31');
    await evaluate("(document.getElementById('c-titre').focus(), true)");
    // Measured at one scroll of the form: the three fields stand in view together.
    await box('c-debut');
    const [empty, filled, placeholder] = [await box('c-debut', false), await box('c-fin', false), await box('c-ti', false)];
    const text = rgbOfHex(await evaluate('getComputedStyle(document.body).getPropertyValue("--text")'));
    let seen;
    const looksRight = (s) => near(s.empty, s.placeholder, 16) && near(s.filled, text, 40)
      && !near(s.empty, text, 40);
    await waitFor('the form drawn', async () => {
      const file = await screenshot(win.display, `date-empty-${theme}`, inside);
      seen = { empty: await inkOf(file, empty), placeholder: await inkOf(file, placeholder), filled: await inkOf(file, filled) };
      return looksRight(seen);
    }, { timeout: 60000, interval: 500 }).catch(() => {});
    await clickId('btn-ctr-cancel');
    assert.ok(looksRight(seen), `ink of the empty date ${seen.empty}, of a placeholder ${seen.placeholder}, of a date ${seen.filled} (text ${text})`);
  });
}
