// Helpers shared by the page benchmarks: a page holding a generated database, and timing of page tasks read
// from a Chromium trace.
//
// Each measured operation runs as one task of the page's main thread (a timer callback) that first sets a
// performance mark "bench:<label>". The trace gives that task's wall time and its thread CPU time; the CPU time
// is what the operation costs the page, and stays meaningful when the machine is shared (a busy machine
// stretches the wall time with waits for a core, not the CPU time).
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { openPage } from '../../tests/page/harness.mjs';
import { profileStorage } from './generate-data.mjs';

/**
 * The script the executable injects before the page's own (host/src/platform/host_internals_script.cpp), given
 * a call token as the host gives it its own.
 */
export async function hostInternalsScript() {
  const source = await readFile(path.join(import.meta.dirname, '../../host/src/platform/host_internals_script.cpp'), 'utf8');
  return `${source.slice(source.indexOf('R"JS(') + 5, source.indexOf(')JS"'))}('${'0'.repeat(64)}');\n`;
}

/** The value given after `--name` on the command line, or `fallback`. */
export function option(name, fallback) {
  const args = process.argv.slice(2);
  const at = args.indexOf(`--${name}`);
  return at >= 0 ? args[at + 1] : fallback;
}

/** Whether `--name` is on the command line. */
export function flag(name) {
  return process.argv.slice(2).includes(`--${name}`);
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/**
 * Opens the page on one profile holding the database and waits until the profile's activation has drawn the
 * registers. Throws when the database text does not fit in local storage.
 */
export async function openPageWithData(browser, db, cnt, options = {}) {
  const page = await openPage(browser, { storage: profileStorage(db, cnt), ...options });
  page.setDefaultTimeout(180000);
  await page.waitForFunction(() => ['list-soc', 'list-ctr', 'list-lit'].every((id) => {
    const el = document.getElementById(id);
    return el && el.children.length > 4;
  }), null, { timeout: 180000 });
  return page;
}

/** Runs `body` while the browser traces the page's tasks; returns {label: {wall, cpu}} in ms for each mark. */
export async function traceTasks(browser, page, body) {
  await browser.startTracing(page, { categories: ['toplevel', 'blink.user_timing'] });
  let buffer;
  try {
    await body();
  } finally {
    buffer = await browser.stopTracing();
  }
  return taskTimesByMark(JSON.parse(buffer.toString()));
}

/** The wall and thread CPU time of the task enclosing each "bench:" mark of a trace. */
export function taskTimesByMark(trace) {
  const events = Array.isArray(trace) ? trace : trace.traceEvents;
  const tasks = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask');
  const times = {};
  for (const mark of events) {
    if (typeof mark.name !== 'string' || !mark.name.startsWith('bench:') || mark.ph === 'X') continue;
    const task = tasks.find((t) => t.pid === mark.pid && t.tid === mark.tid && t.ts <= mark.ts && mark.ts <= t.ts + t.dur);
    if (task) times[mark.name.slice('bench:'.length)] = { wall: task.dur / 1000, cpu: (task.tdur ?? task.dur) / 1000 };
  }
  return times;
}

/**
 * Runs in the page (pass it to page.evaluate once): installs the operations that runTask calls.
 *   redraw {search, body, text}   types nothing: sets the search field and sends the input event a keystroke
 *                                 sends, then forces layout;
 *   capture {body, cards}         keeps the markup now in the table body (and the card grid when shown);
 *   place {body, cards}           assigns the kept markup back to the same containers, then forces layout;
 *   click {id, body}              clicks a control that redraws a list, then forces layout;
 *   plainTable {rows, columns}    places a plain text table of that size (the machine's scale), then
 *                                 dropPlainTable removes it.
 */
export function installBenchOps() {
  const layout = (id) => document.getElementById(id).getBoundingClientRect().height + document.body.offsetHeight;
  const shownGrid = (id) => {
    const grid = id && document.getElementById(id);
    return grid && grid.style.display !== 'none' ? grid : null;
  };
  window.__benchOps = {
    redraw({ search, body, text }) {
      const input = document.getElementById(search);
      input.value = text;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      layout(body);
    },
    capture({ body, cards }) {
      const grid = shownGrid(cards);
      window.__benchKept = { rows: document.getElementById(body).innerHTML, cards: grid ? grid.innerHTML : null };
      return document.getElementById(body).querySelectorAll('tr[data-i]').length;
    },
    // The scale of the machine: a plain text table (no style of its own) of the same size, placed the same way.
    plainTable({ rows, columns }) {
      let markup = '';
      for (let r = 0; r < rows; r++) {
        markup += '<tr>';
        for (let c = 0; c < columns; c++) markup += '<td>Texte ' + r + '-' + c + '</td>';
        markup += '</tr>';
      }
      let holder = document.getElementById('bench-plain');
      if (!holder) {
        holder = document.createElement('table');
        holder.id = 'bench-plain';
        holder.style.cssText = 'all: initial; display: table';
        document.body.prepend(holder);
      }
      holder.innerHTML = markup;
      document.body.offsetHeight; // eslint-disable-line no-unused-expressions
    },
    dropPlainTable() {
      const holder = document.getElementById('bench-plain');
      if (holder) holder.remove();
    },
    // A click on a control that redraws a list (the board's filter buttons), layout included.
    click({ id, body }) {
      document.getElementById(id).click();
      layout(body);
    },
    place({ body, cards }) {
      document.getElementById(body).innerHTML = window.__benchKept.rows;
      const grid = shownGrid(cards);
      if (grid && window.__benchKept.cards !== null) grid.innerHTML = window.__benchKept.cards;
      layout(body);
    },
  };
}

/** Runs one installed operation as a task of its own, marked with the label; resolves with its result. */
export function runTask(page, label, op, args) {
  return page.evaluate(({ label: name, op: which, args: given }) => new Promise((resolve) => {
    setTimeout(() => {
      performance.mark('bench:' + name);
      resolve(window.__benchOps[which](given));
    }, 0);
  }), { label, op, args });
}

/**
 * Arms the page to mark the next key press in a field and to force layout once its input event has been
 * handled (the listener is added after the page's own, so it runs after the redraw).
 */
export function armKeystroke(page, label, fieldId) {
  return page.evaluate(({ name, id }) => {
    const input = document.getElementById(id);
    const onKey = () => performance.mark('bench:' + name);
    const onInput = () => {
      document.body.offsetHeight; // eslint-disable-line no-unused-expressions
      input.removeEventListener('keydown', onKey, true);
      input.removeEventListener('input', onInput);
    };
    input.addEventListener('keydown', onKey, true);
    input.addEventListener('input', onInput);
  }, { name: label, id: fieldId });
}

/** Runs in the page: the time of a fixed loop of plain arithmetic, in ms (about 10 on an idle desktop core). */
export function cpuCalibration() {
  const t0 = performance.now();
  let x = 0;
  for (let i = 0; i < 1e7; i++) x += i % 7;
  return { ms: performance.now() - t0, x };
}
