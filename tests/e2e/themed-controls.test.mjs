// Form controls in the real window, in both themes: WebKitGTK draws some controls itself (a drop-down list as a
// light native box, number spinners, check boxes, scroll bars) unless the page's style takes them over. Each
// control is measured in a screenshot of the window: the colour it is drawn in against the colour the page's
// style gives it and against the text field beside it.
// Element positions are read through WebKitGTK's remote inspector (webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { findWindow, windowGeometry, screenshot, waitFor, sleep } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, seedDatabase, showPage, dialogSettled } from './webkit-remote-console.mjs';
import { histogram, luminance, near, mode, rgbOf, rgbOfHex } from './pixels.mjs';

let win;
let inside;

const DB = {
  soc: [{ ref: 'SOC-0001', nom: 'Velmora SAS', forme: 'SAS', statut: 'Active', pays: 'France', tags: [] },
    { ref: 'SOC-0002', nom: 'SCI Les Tilleuls', forme: 'SCI', statut: 'Active', pays: 'France', tags: [] }],
  ctr: [{ ref: 'CTR-0001', titre: 'Bail commercial', partie: 'Velmora SAS', type: 'Bail', stat: 'En cours', tags: [] }],
  cons: [],
  lit: [{ ref: 'LIT-0001', obj: 'Loyers impayés', adv: 'Velmora SAS', stat: 'Actif', niv: 'Modere', tags: [], events: [],
    checklist: [{ id: 1, task: 'Assigner', done: true, phase: '' }, { id: 2, task: 'Conclure', done: false, phase: '' }] }],
};

before(async () => {
  win = await startInspectedWindow();
  inside = await windowGeometry(win.display, await findWindow(win.display));
  await seedDatabase(win.page, DB, "document.querySelectorAll('#v360-sel option, #list-soc tr').length > 0");
});
after(() => stopInspectedWindow(win));

const evaluate = (expression) => win.page.evaluate(expression);

function hue([r, g, b]) {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  if (max === min) return 0;
  const d = max - min;
  const h = max === r ? ((g - b) / d) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return (h * 60 + 360) % 360;
}

/** The element's box in the window and its style's colours; with `scroll`, the page is scrolled to show it first. */
function box(selector, scroll = false) {
  return evaluate(`(() => {
    const el = document.querySelector(${JSON.stringify(selector)});
    if (!el) return null;
    if (${scroll}) el.scrollIntoView({ block: 'center', behavior: 'instant' });
    const r = el.getBoundingClientRect();
    const s = getComputedStyle(el);
    return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height),
      background: s.backgroundColor, accent: s.accentColor };
  })()`);
}

/** What a drop-down list looks like in a screenshot, beside the text field `field` (null: none). */
async function measureList(file, list, field) {
  const inner = { x: list.x + 3, y: list.y + 3, width: list.width - 36, height: list.height - 6 };
  const arrow = { x: list.x + list.width - 26, y: list.y + 3, width: 22, height: list.height - 6 };
  const colours = await histogram(file, inner);
  const ground = mode(colours);
  const result = {
    ground,
    styled: rgbOf(list.background),
    textContrast: Math.max(...colours.map((c) => Math.abs(luminance(c.rgb) - luminance(ground)))),
    arrowContrast: Math.max(...(await histogram(file, arrow)).map((c) => Math.abs(luminance(c.rgb) - luminance(ground)))),
  };
  if (field) {
    result.field = mode(await histogram(file, { x: field.x + 3, y: field.y + 3, width: field.width - 6, height: field.height - 6 }));
  }
  return result;
}

const listLooksStyled = (m) => near(m.ground, m.styled) && m.textContrast >= 0.3 && m.arrowContrast >= 0.2
  && (!m.field || Math.abs(luminance(m.ground) - luminance(m.field)) <= 0.05);

const goTo = (name) => showPage(win.page, name);
const clickId = (id) => evaluate(`(document.getElementById(${JSON.stringify(id)}).click(), true)`);
const dialogShown = (id) => dialogSettled(win.page, id);

// Where the lists stand: record forms, list filters, the dispute page's event type, the quick note's link and
// the 360° view's company selector. `field` is the text field beside them, drawn in the same colour.
const SCENES = [
  { name: 'company-form', open: async () => { await goTo('societes'); await clickId('btn-new-soc'); await dialogShown('m-soc'); },
    close: () => clickId('btn-soc-cancel'), lists: ['#s-forme', '#s-statut'], field: '#s-nom' },
  { name: 'contract-form', open: async () => { await goTo('contrats'); await clickId('btn-new-ctr'); await dialogShown('m-ctr'); },
    close: () => clickId('btn-ctr-cancel'), lists: ['#c-type', '#c-statut'], field: '#c-titre' },
  { name: 'dispute-form', open: async () => { await goTo('litiges'); await clickId('btn-new-lit'); await dialogShown('m-lit'); },
    close: () => clickId('btn-lit-cancel'), lists: ['#l-niv', '#l-stat', '#l-ctr-sel'], field: '#l-obj' },
  { name: 'company-filters', open: () => goTo('societes'), lists: ['#filter-soc-forme', '#filter-soc-stat'], field: '#search-soc' },
  { name: 'dispute-filters', open: () => goTo('litiges'), lists: ['#filter-lit-stat', '#filter-lit-niv', '#fadv-lit-niv2'], field: '#search-lit' },
  { name: 'event-type', open: () => evaluate('(window._openTimeline(0), true)'), lists: ['#te-type'], field: '#te-desc' },
  { name: 'frieze-filter', open: () => evaluate('(window._openTimeline(0), true)'), lists: ['#tl-search-type'], field: '#tl-search-input' },
  { name: 'quick-note', open: async () => { await clickId('fab-note'); await sleep(400); },
    close: () => clickId('fab-note'), lists: ['#note-link'], field: '#note-text' },
  { name: 'vue360', open: () => goTo('vue360'), lists: ['#v360-sel'], field: null },
];

async function setTheme(theme) {
  const light = await evaluate('document.body.classList.contains("light")');
  if (light !== (theme === 'light')) await clickId('theme-btn');
  // The theme change moves the body's colours over 0.3 s.
  await sleep(500);
}

for (const theme of ['dark', 'light']) {
  test(`${theme} theme: every drop-down list is drawn in its field colour, with readable text and an arrow`, async () => {
    await setTheme(theme);
    const failures = [];
    for (const scene of SCENES) {
      await scene.open();
      await sleep(300);
      let measured = [];
      // The dialogs' blurred backdrop takes a moment to be painted; the lists are measured once it has.
      await waitFor(`${scene.name} drawn as styled`, async () => {
        // The first list is scrolled into view; the field and the other lists stand beside it.
        const lists = [];
        for (const [i, selector] of scene.lists.entries()) lists.push(await box(selector, i === 0));
        const field = scene.field ? await box(scene.field) : null;
        await sleep(100);
        const file = await screenshot(win.display, `controls-${scene.name}-${theme}`, inside);
        measured = [];
        for (const [i, selector] of scene.lists.entries()) measured.push({ selector, ...await measureList(file, lists[i], field) });
        return measured.every(listLooksStyled);
      }, { timeout: 60000, interval: 500 }).catch(() => {
        failures.push(...measured.filter((m) => !listLooksStyled(m)).map((m) => `${scene.name} ${JSON.stringify(m)}`));
      });
      await scene.close?.();
    }
    assert.deepEqual(failures, []);
  });

  test(`${theme} theme: date and number fields, their spinners, check boxes and scroll bars follow the theme`, async () => {
    await setTheme(theme);
    await goTo('contrats');
    await clickId('btn-new-ctr');
    await dialogShown('m-ctr');
    const fields = { date: await box('#c-debut', true), number: await box('#c-val') };
    await waitFor('the contract form drawn', async () => {
      const file = await screenshot(win.display, `controls-fields-${theme}`, inside);
      const date = mode(await histogram(file, { x: fields.date.x + 3, y: fields.date.y + 3, width: 40, height: fields.date.height - 6 }));
      const number = mode(await histogram(file, { x: fields.number.x + 3, y: fields.number.y + 3, width: 40, height: fields.number.height - 6 }));
      return near(date, rgbOf(fields.date.background)) && near(number, rgbOf(fields.number.background));
    }, { timeout: 60000, interval: 500 });
    // The spinner's buttons stand at the field's right end: a native light pair would stand out in the dark theme.
    const file = await screenshot(win.display, `controls-fields-${theme}`, inside);
    const n = fields.number;
    const spinner = mode(await histogram(file, { x: n.x + n.width - 20, y: n.y + Math.round(n.height / 2) - 6, width: 12, height: 12 }));
    assert.ok(Math.abs(luminance(spinner) - luminance(rgbOf(n.background))) <= 0.25,
      `spinner ${spinner} on a field of ${n.background}`);
    await clickId('btn-ctr-cancel');

    // The dispute page: its checklist's ticked box in the accent, and the window's scroll bar, thin and in the
    // strong border colour.
    await evaluate('(window._openTimeline(0), true)');
    const tick = await box('input[data-chk-i="0"]', true);
    const accentHue = hue(rgbOf(tick.accent));
    const tinted = async (file) => (await histogram(file, tick)).some(({ rgb }) =>
      Math.max(...rgb) - Math.min(...rgb) > 30 && Math.abs(hue(rgb) - accentHue) <= 12);
    let shot;
    await waitFor(`the ticked box in the accent ${tick.accent}`, async () => {
      shot = await screenshot(win.display, `controls-checklist-${theme}`, inside);
      return tinted(shot);
    }, { timeout: 60000, interval: 500 });

    const thumb = rgbOfHex(await evaluate('getComputedStyle(document.body).getPropertyValue("--border2")'));
    const share = async (x, width) => {
      const colours = await histogram(shot, { x, y: 0, width, height: inside.height });
      const all = colours.reduce((s, c) => s + c.n, 0);
      return colours.filter((c) => near(c.rgb, thumb, 6)).reduce((s, c) => s + c.n, 0) / all;
    };
    assert.ok(await share(inside.width - 6, 6) > 0.05, 'the scroll bar thumb in the strong border colour');
    assert.ok(await share(inside.width - 14, 6) < 0.01, 'the scroll bar is at most 6 px wide');
  });
}

test('a register table that fits its frame leaves the frame without a sideways scroll bar', async () => {
  const overflowing = {};
  for (const page of ['societes', 'contrats', 'litiges']) {
    await goTo(page);
    // Measured once the column widths have been fixed (the resizing pass runs shortly after the page shows).
    const frame = await waitFor(`${page}: the columns' widths fixed`, () => evaluate(`(() => {
      const table = document.querySelector('#page-${page} table.tbl-resizable');
      const th = table && table.querySelector('thead th');
      if (!th || th.offsetWidth === 0 || th.style.width !== th.offsetWidth + 'px') return null;
      const frame = table.closest('.tw');
      return JSON.stringify({ client: frame.clientWidth, scroll: frame.scrollWidth });
    })()`), { timeout: 60000, interval: 300 }).then(JSON.parse);
    if (frame.scroll > frame.client) overflowing[page] = frame;
  }
  assert.deepEqual(overflowing, {});
});
