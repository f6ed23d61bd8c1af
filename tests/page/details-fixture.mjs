// Shared fixture of the popover and detail-window tests: one profile without PIN holding a given database, a
// fixed clock (Tuesday 10 March 2026, 10:00 in Paris, 09:00 UTC), a recording clipboard, and readers of what the
// popover and the detail window show.
import { openPage, buildPageCopy, readStorage } from './harness.mjs';

export const NOW = '2026-03-10T10:00:00+01:00';
export const NNBSP = '\u202f';

/**
 * A test copy of the page whose closure hands the database to the tests as window.__db(), and the detail
 * window's opening as window.__showDetail(kind, index), and the board's drawing as window.__renderBoard().
 */
let pageCopy = null;
async function pageDir() {
  if (!pageCopy) {
    pageCopy = buildPageCopy({
      insideClosure: 'window.__db = () => DB; window.__showDetail = (k, i) => showDetailModal(k, i);'
        + ' window.__renderBoard = () => renderKanban();',
      prefix: 'tarnivo-details-',
    });
  }
  return pageCopy;
}

export function makeDb(parts = {}) {
  return { soc: [], ctr: [], lit: [], cons: [], ...parts };
}

/** Records every clipboard write and every toast shown. */
function recorders() {
  window.__clipboard = [];
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: { writeText: (text) => { window.__clipboard.push(text); return Promise.resolve(); } },
  });
  window.__toastsShown = [];
  document.addEventListener('DOMContentLoaded', () => {
    const t = document.getElementById('toast');
    if (!t) return;
    new MutationObserver(() => {
      if (t.classList.contains('show')) window.__toastsShown.push(t.textContent);
    }).observe(t, { attributes: true, attributeFilter: ['class'] });
  });
}

export async function openDb(browser, db, { pins, ...options } = {}) {
  const storage = {
    'qv-profiles': JSON.stringify([{ id: 'p1', name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': 'p1',
    'qvp-p1-data': JSON.stringify(db),
    'qvp-p1-cnt': JSON.stringify({ s: 1, c: 1, l: 1, k: 1 }),
  };
  if (pins) storage['qvp-p1-pins'] = JSON.stringify(pins);
  const page = await openPage(browser, {
    storage, now: NOW, timezone: 'Europe/Paris', initScript: recorders, pageDir: await pageDir(), ...options,
  });
  await page.waitForFunction(() => document.readyState === 'complete' && document.getElementById('list-soc').children.length > 0);
  return page;
}

/** The open popover: its title text, and its rows as [label, value, colour class]. */
export function popover(page) {
  return page.evaluate(() => {
    const pop = document.querySelector('.fm-popover');
    if (!pop) return null;
    return {
      title: pop.querySelector('h4').textContent.trim(),
      rows: [...pop.querySelectorAll('.fm-pop-row')].map((r) => {
        const v = r.querySelector('.fm-pop-val');
        const tone = [...v.classList].find((c) => c.startsWith('c-')) || '';
        return [r.querySelector('.fm-pop-lbl').textContent, v.textContent, tone];
      }),
      actions: [...pop.querySelectorAll('.fm-pop-btn')].map((b) => b.textContent.trim()),
    };
  });
}

export async function clickPopoverAction(page, label) {
  await page.locator('.fm-popover .fm-pop-btn', { hasText: label }).click();
}

/** The open detail window: its title and rows [label, value] and its buttons. */
export function detailWindow(page) {
  return page.evaluate(() => {
    const all = document.querySelectorAll('.detail-modal-bg');
    if (!all.length) return null;
    const bg = all[all.length - 1];
    return {
      count: all.length,
      title: bg.querySelector('.detail-title').textContent.trim(),
      rows: [...bg.querySelectorAll('.detail-row')].map((r) => [r.querySelector('.detail-lbl').textContent, r.querySelector('.detail-val').textContent]),
      buttons: [...bg.querySelectorAll('.detail-actions button')].map((b) => b.textContent.trim()),
    };
  });
}

export async function storedPins(page) {
  return JSON.parse((await readStorage(page))['qvp-p1-pins'] || '[]');
}
