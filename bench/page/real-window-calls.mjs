// Benchmark of the page's calls to the host in the real window, and of the page's own load.
//
//   TARNIVO_BUILD_DIR=build node bench/page/real-window-calls.mjs [--reps 400] [--loads 7] [--json]
//
// The executable runs under Xvfb; everything is timed inside its page (performance.now(), which WebKit gives
// to the millisecond: a call's figure is that of a round of `reps` calls, divided by `reps`), through the page's
// own __HOST_INTERNALS__.invoke:
//   framework   calls of "app:name" one at a time, each answer awaited before the next (the round trip alone);
//   command     calls of load_database for a profile never saved, one at a time (the command layer answers null);
//   in flight   calls of "app:name" sent together, until the last has settled;
//   save 1 MB   save_database of a one-megabyte text (it travels beside the JSON, as a record save's does);
//   load        a reload of the page: from the document's start to the end of its DOMContentLoaded handlers
//               (the page's one inline script, the bridge and the profile's start).
// Each figure is a median (the fastest beside it: the machine's load moves single figures a lot). No target:
// the figures are compared before and after a change of the calls' road or of what is served with the page.
import { waitFor } from '../../tests/e2e/xvfb.mjs';
import { startInspectedWindow, stopInspectedWindow } from '../../tests/e2e/webkit-remote-console.mjs';
import { median, option, flag } from './page-bench.mjs';

const REPS = Number(option('reps', 400));
const LOADS = Number(option('loads', 7));

/** Runs in the page: the call timings, in milliseconds. */
async function timeCalls(reps) {
  const host = window.__HOST_INTERNALS__;
  const one = async (call) => {
    const t0 = performance.now();
    await call();
    return performance.now() - t0;
  };
  const series = async (call, count) => {
    const times = [];
    for (let i = 0; i < count; i++) times.push(await one(call));
    return times;
  };
  const ROUNDS = 9;
  const sequentialRounds = (call) => series(async () => {
    for (let i = 0; i < reps; i++) await call();
  }, ROUNDS).then((times) => times.map((t) => t / reps));
  await sequentialRounds(() => host.invoke('app:name'));  // warm-up
  const framework = await sequentialRounds(() => host.invoke('app:name'));
  const command = await sequentialRounds(() => host.invoke('load_database', { profileId: 'bench-never-saved' }));
  const inFlight = (await series(() => Promise.all(Array.from({ length: reps }, () => host.invoke('app:name'))), ROUNDS))
    .map((t) => t / reps);
  const text = JSON.stringify({ lit: [{ notes: 'x'.repeat(1024 * 1024) }] });
  const save = await series(() => host.invoke('save_database', { profileId: 'bench-calls', dataJson: text }), 15);
  return { framework, command, inFlight, save };
}

async function main() {
  const window = await startInspectedWindow();
  try {
    const { page } = window;
    const calls = await page.evaluate(`(${timeCalls})(${REPS})`);
    const loads = [];
    for (let i = 0; i < LOADS; i++) {
      await page.evaluate('(window.__beforeReload = true, setTimeout(() => location.reload(), 100), true)');
      const load = await waitFor('the page after the reload', () => page.evaluate(`!window.__beforeReload
        && document.readyState === 'complete' && performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd`),
      { timeout: 60000 });
      loads.push(load);
    }
    const figure = (values) => ({ median: median(values), fastest: Math.min(...values) });
    const result = {
      framework: figure(calls.framework), command: figure(calls.command), inFlight: figure(calls.inFlight),
      save1MB: figure(calls.save), load: figure(loads),
    };
    if (flag('json')) {
      console.log(JSON.stringify(result));
      return;
    }
    const ms = (value) => `${value.toFixed(3)} ms`;
    const rows = [['framework call (app:name), one at a time', result.framework],
      ['command (load_database), one at a time', result.command],
      ['calls in flight, per call', result.inFlight],
      ['save_database of 1 MB', result.save1MB],
      ['page load to DOMContentLoaded end', result.load]];
    for (const [what, { median: mid, fastest }] of rows) {
      console.log(`${what.padEnd(44)} median ${ms(mid).padStart(12)}   fastest ${ms(fastest).padStart(12)}`);
    }
  } finally {
    await stopInspectedWindow(window);
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
