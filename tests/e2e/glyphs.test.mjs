// Every character the page can show has a glyph in the real window: none falls to the empty box that a font
// draws for a character it lacks (the lock of a protected profile, the frieze's zoom signs, the emoji of buttons
// and headings, the arrows and marks of the tables), and the monospace family the page names is installed.
// A character is drawn into a canvas in the font its element uses and compared with a character that no font
// has; the web view falls back through the system's fonts exactly as it does for the page's own text.
// Screenshots of the places that show symbols are kept for a person to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { findWindow, windowGeometry, screenshot, waitFor, sleep } from './xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow, seedDatabase } from './webkit-remote-console.mjs';

let win;
let inside;
const evaluate = (expression) => win.page.evaluate(expression);

before(async () => {
  win = await startInspectedWindow();
  inside = await windowGeometry(win.display, await findWindow(win.display));
});
after(() => stopInspectedWindow(win));

// Page-side helpers, installed once: `__glyphMissing(font, ch)` tells whether `ch` is drawn in `font` exactly as
// an unassigned code point is (the font's empty box, or nothing at all), and `__glyphsOf(root)` lists the
// characters shown under `root` (text, and the generated content of ::before and ::after) with their fonts.
const HELPERS = `(() => {
  const NO_GLYPH = '\\u0378';
  const draw = (font, ch) => {
    const canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 48;
    const ctx = canvas.getContext('2d');
    ctx.font = font;
    ctx.textBaseline = 'middle';
    ctx.fillText(ch, 8, 24);
    return canvas.toDataURL();
  };
  window.__glyphMissing = (font, ch) => draw(font, ch) === draw(font, NO_GLYPH);
  // Spaces, joiners and variation selectors draw nothing of their own.
  const shown = (ch) => ch > '\\u007f' && !/[\\p{White_Space}\\p{Cf}\\u{FE00}-\\u{FE0F}]/u.test(ch);
  window.__glyphsOf = (root) => {
    const found = new Map();
    const add = (text, el, pseudo) => {
      const style = getComputedStyle(el, pseudo);
      const font = style.fontStyle + ' ' + style.fontWeight + ' 20px ' + style.fontFamily;
      for (const ch of text) if (shown(ch)) found.set(font + '|' + ch, { font, ch, where: el.id || el.className || el.tagName });
    };
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) add(walker.currentNode.data, walker.currentNode.parentElement);
    for (const el of root.querySelectorAll('*')) {
      for (const pseudo of ['::before', '::after']) {
        const content = getComputedStyle(el, pseudo).content;
        if (content && content.startsWith('"')) add(JSON.parse(content), el, pseudo);
      }
    }
    return [...found.values()];
  };
  return true;
})()`;

/** The characters under `selector` (default: the whole document) that are drawn as an empty box. */
async function missingGlyphs(selector = 'html') {
  return evaluate(`window.__glyphsOf(document.querySelector(${JSON.stringify(selector)}))
    .filter((g) => window.__glyphMissing(g.font, g.ch))
    .map((g) => g.ch + ' U+' + g.ch.codePointAt(0).toString(16).toUpperCase() + ' in ' + g.where)`);
}

async function seedAndReload() {
  const profile = await waitFor('the first profile', () => evaluate('localStorage.getItem("qv-last-pf")'));
  const db = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0001', obj: 'Loyers impayés', adv: 'SCI Les Tilleuls', stat: 'Actif',
    niv: 'Eleve', tags: [], events: [{ date: '2026-01-05', type: 'Audience', desc: 'Mise en état' },
      { date: '2026-04-01', type: 'Jugement', desc: 'Délibéré' }] }] };
  const profiles = [{ id: profile, name: 'Profil 1', role: 'Juriste', color: '#2E7D52', pin: '' },
    { id: 'protege', name: 'Direction', role: 'Direction', color: '#2E5090', pin: '1234' }];
  // Two profiles, one protected: the chooser shows at start, with a lock on the protected card.
  await seedDatabase(win.page, db, "!!document.querySelector('#pf-grid .pf-lock')",
    { entries: { 'qv-profiles': JSON.stringify(profiles) } });
  await evaluate(HELPERS);
}

test('the detector sees a missing glyph, and draws ordinary letters', async () => {
  await evaluate(HELPERS);
  assert.deepEqual(await evaluate(`[window.__glyphMissing('20px sans-serif', '\\u0379'),
    window.__glyphMissing('20px sans-serif', 'A'), window.__glyphMissing('20px sans-serif', 'é')]`), [true, false, false]);
});

test("the page's monospace family is installed", async () => {
  // Text in "family, fallback" keeps one width whatever the fallback only when the family itself is there.
  const [family, widths] = await evaluate(`(() => {
    const family = getComputedStyle(document.documentElement).getPropertyValue('--font-mono').split(',')[0].trim()
      .replace(/['"]/g, '');
    const ctx = document.createElement('canvas').getContext('2d');
    const width = (fallback) => { ctx.font = '20px "' + family + '", ' + fallback; return ctx.measureText('iiiiWWWW').width; };
    return [family, [width('serif'), width('sans-serif'), width('cursive')]];
  })()`);
  assert.equal(family, 'JetBrains Mono');
  assert.ok(widths.every((w) => w === widths[0]), `${family} drawn in its fallbacks: ${widths}`);
});

test('every character of the page has a glyph: the lock, the zoom signs, emoji, arrows and marks', async () => {
  await seedAndReload();
  await sleep(500);
  await screenshot(win.display, 'glyphs-profile-lock', inside);
  assert.deepEqual(await missingGlyphs('#profile-screen'), [], 'the profile chooser');

  await evaluate("(document.querySelector('#pf-grid .pf-card[data-pid]').click(), true)");
  await waitFor('the profile opened', () => evaluate("getComputedStyle(document.getElementById('profile-screen')).display === 'none'"));
  await evaluate('(window._openTimeline(0), true)');
  await waitFor('the frieze', () => evaluate("!!document.getElementById('tl-zoom-in')"));
  await evaluate("(document.getElementById('tl-wrap').scrollIntoView({ block: 'center', behavior: 'instant' }), true)");
  await sleep(500);
  await screenshot(win.display, 'glyphs-frieze', inside);
  assert.deepEqual(await missingGlyphs('#tl-wrap'), [], 'the frieze');

  await evaluate("(document.getElementById('btn-rapport').click(), true)");
  await waitFor('the report', () => evaluate("document.getElementById('rapport-overlay').style.display === 'block'"));
  await sleep(500);
  await screenshot(win.display, 'glyphs-report', inside);
  await evaluate("(document.getElementById('rapport-close').click(), true)");

  await evaluate("(document.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true })), true)");
  await waitFor('the command palette', () => evaluate("document.getElementById('cmd-overlay').classList.contains('show')"));
  await sleep(300);
  await screenshot(win.display, 'glyphs-palette', inside);

  // Then everything the document holds, shown or not, its script's texts included (toasts, icons, titles).
  assert.deepEqual(await missingGlyphs(), [], 'the whole document');
});
