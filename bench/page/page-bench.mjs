// Helpers shared by the page benchmarks: a page holding a generated database, and in-page timing.
import { openPage } from '../../tests/page/harness.mjs';
import { profileStorage } from './generate-data.mjs';

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/**
 * Opens the page on one profile holding the database and waits until the profile's activation has drawn the
 * four registers. Throws when the database text does not fit in local storage.
 */
export async function openPageWithData(browser, db, cnt, options = {}) {
  const page = await openPage(browser, { storage: profileStorage(db, cnt), ...options });
  await page.waitForFunction(() => ['list-soc', 'list-ctr', 'list-lit'].every((id) => {
    const el = document.getElementById(id);
    return el && el.children.length > 4;
  }), null, { timeout: 30000 });
  return page;
}

/**
 * Runs in the page (pass it to page.evaluate). Redraws a list through its search field (an input event, as a
 * keystroke gives) with `text`, forcing layout, `reps` times; after each redraw, assigns the markup it produced
 * back to the same table body (and card grid when shown) and forces layout again, which is what the browser
 * alone needs to place that markup. Returns the medians in ms and the number of rows drawn.
 */
export function measureInPage({ search, body, cards, text, reps }) {
  const mid = (values) => {
    const s = [...values].sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
  };
  const input = document.getElementById(search);
  const tbody = document.getElementById(body);
  const grid = document.getElementById(cards);
  const layout = () => tbody.getBoundingClientRect().height + document.body.offsetHeight;
  const redraw = () => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    layout();
  };
  redraw();
  redraw();
  const own = [];
  const place = [];
  for (let i = 0; i < reps; i++) {
    let t0 = performance.now();
    redraw();
    own.push(performance.now() - t0);
    const rowsMarkup = tbody.innerHTML;
    const cardsMarkup = grid && grid.style.display !== 'none' ? grid.innerHTML : null;
    t0 = performance.now();
    tbody.innerHTML = rowsMarkup;
    if (cardsMarkup !== null) grid.innerHTML = cardsMarkup;
    layout();
    place.push(performance.now() - t0);
  }
  return { redraw: mid(own), browser: mid(place), rows: tbody.querySelectorAll('tr[data-i]').length };
}
