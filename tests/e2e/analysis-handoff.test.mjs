// The AI hand-off buttons in the real window: real clicks (xdotool) on "Perplexity" and "Copilot" of a seeded
// dispute, and the addresses that reach the desktop's default handler, recorded by the throwaway home's
// recorder — the search page with its question, the Copilot application's own address, and Copilot's web
// page 1,500 ms later — with the clipboard's toast. A first run has no application for the Copilot address:
// the page stays as it is and the web page still follows.
// Scripts run in the page through WebKitGTK's own remote inspector (see webkit-remote-console.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import {
  startDisplay, makeHome, findWindow, windowGeometry, waitFor, x, screenshot, COLD_START,
} from './xvfb.mjs';
import { launchInspected, reloadPage, PAGE_URL } from './webkit-remote-console.mjs';

const DISPUTE = {
  ref: 'LIT-0042', obj: 'Résiliation & pénalités #2', adv: 'Société Dupont & Fils', jur: 'Tribunal de commerce de Paris',
  niv: 'Eleve', risque: '125000.5', stat: 'Actif', notes: 'Ligne 1\nLigne 2 #tag & co', rg: '', honoraires: '',
  avocat: '', ctr: '', date: '', tags: [],
  events: [{ type: 'Mise en demeure', date: '2025-01-10', desc: 'Lettre & relance #1', docs: [] }],
};
const QUESTION = 'Je suis juriste et j analyse le litige suivant. Objet : Résiliation & pénalités #2. '
  + 'Adversaire : Société Dupont & Fils. Juridiction : Tribunal de commerce de Paris. Niveau de risque : Eleve. '
  + 'Risque financier : 125000.5 EUR. Etapes de procedure : Mise en demeure (2025-01-10): Lettre & relance #1. '
  + 'Notes : Ligne 1\nLigne 2 #tag & co. Quels sont les fondements juridiques applicables en droit francais, '
  + 'les risques principaux, la strategie recommandee et la jurisprudence pertinente ?';
const COPILOT_WEB = 'https://copilot.microsoft.com/';

let display;
before(async () => { display = await startDisplay(); });
after(async () => { await display?.stop(); });

/** Adds the Copilot application's scheme to the schemes the home's recorder takes. */
async function recordCopilotScheme(home) {
  const desktop = path.join(home.dir, '.local/share/applications/record-address.desktop');
  await writeFile(desktop, (await readFile(desktop, 'utf8')).replace(/^MimeType=(.*)$/m, 'MimeType=$1x-scheme-handler/ms-copilot;'));
  const mimeapps = path.join(home.dir, '.config/mimeapps.list');
  await writeFile(mimeapps, (await readFile(mimeapps, 'utf8')) + 'x-scheme-handler/ms-copilot=record-address.desktop\n');
}

/** Starts Tarnivo in a fresh home holding one profile with the dispute, its page open. */
async function startWithDispute({ copilotApp }) {
  const home = await makeHome();
  if (copilotApp) await recordCopilotScheme(home);
  const started = await launchInspected({ display, home });
  const { app, page } = started;
  // Seeded once the first start has written its own profile, which would otherwise replace the seeded one.
  await waitFor('the page loaded', () => page.evaluate('document.readyState === "complete"'), { timeout: COLD_START, display });
  const storage = {
    'qv-profiles': JSON.stringify([{ id: 'p1', name: 'Test', role: '', color: '#c9a84c', pin: '' }]),
    'qv-last-pf': 'p1',
    'qvp-p1-data': JSON.stringify({ soc: [], ctr: [], lit: [DISPUTE], cons: [] }),
    'qvp-p1-cnt': JSON.stringify({ s: 1, c: 1, l: 2, k: 1 }),
  };
  await page.evaluate(`(() => { for (const [k, v] of Object.entries(${JSON.stringify(storage)})) localStorage.setItem(k, v); return true; })()`);
  await reloadPage(page, "typeof window._openTimeline === 'function'", { what: 'the seeded dispute' });
  await page.evaluate('(window._openTimeline(0), true)');
  const id = await findWindow(display);
  return {
    home, app, page, id,
    async stop() {
      page.close();
      await app.stop();
      await home.remove();
    },
  };
}

/** A real click in the middle of the element, brought into view at once, through the X server. */
async function clickElement(run, elementId) {
  const rect = await run.page.evaluate(`(() => {
    const el = document.getElementById(${JSON.stringify(elementId)});
    el.scrollIntoView({ block: 'center', behavior: 'instant' });
    const r = el.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight ? [r.left + r.width / 2, r.top + r.height / 2] : null;
  })()`);
  assert.ok(rect, `${elementId} is in view`);
  const win = await windowGeometry(display, run.id);
  await x(display, 'xdotool', ['windowfocus', '--sync', run.id]);
  await x(display, 'xdotool', ['mousemove', '--sync', String(Math.round(win.x + rect[0])), String(Math.round(win.y + rect[1]))]);
  await x(display, 'xdotool', ['click', '1']);
}

async function openedAddresses(home) {
  return (await readFile(home.openedFile, 'utf8').catch(() => '')).split('\n').filter(Boolean);
}

test('Perplexity and Copilot reach the default handler; the Copilot application address too', async () => {
  const run = await startWithDispute({ copilotApp: true });
  try {
    await clickElement(run, 'btn-pplx');
    await waitFor('the search page at the default handler', async () => (await openedAddresses(run.home)).length >= 1);
    const [search] = await openedAddresses(run.home);
    assert.equal(search, 'https://www.perplexity.ai/search?q=' + encodeURIComponent(QUESTION));

    await clickElement(run, 'btn-copilot');
    await waitFor('the Copilot application address', async () => (await openedAddresses(run.home)).length >= 2);
    assert.equal((await openedAddresses(run.home))[1], 'ms-copilot:');
    assert.equal(await run.page.evaluate("document.getElementById('toast').textContent"), 'Prompt copie ! Colle-le dans Copilot (Ctrl+V)');
    await waitFor('the Copilot web page', async () => (await openedAddresses(run.home)).length >= 3, { timeout: COLD_START });
    assert.deepEqual((await openedAddresses(run.home)).slice(1), ['ms-copilot:', COPILOT_WEB]);
    await screenshot(display, 'analysis-handoff');
  } finally {
    await run.stop();
  }
});

test('without an application for the Copilot address the page stays as it was and the web page follows', async () => {
  const run = await startWithDispute({ copilotApp: false });
  try {
    const pageBefore = await run.page.evaluate("document.getElementById('page-timeline').innerHTML");
    const started = Date.now();
    await clickElement(run, 'btn-copilot');
    await waitFor('the Copilot web page', async () => (await openedAddresses(run.home)).length >= 1, { timeout: COLD_START });
    // A lower bound only: the page's delay starts after the click, and no load can make a timer fire early.
    assert.ok(Date.now() - started >= 1400, 'the web page comes after the delay');
    assert.deepEqual(await openedAddresses(run.home), [COPILOT_WEB]);
    assert.equal(await run.page.evaluate('location.href'), PAGE_URL);
    assert.equal(await run.page.evaluate("document.getElementById('page-timeline').innerHTML"), pageBefore);
    assert.equal(await run.page.evaluate("document.getElementById('page-timeline').classList.contains('active')"), true);
  } finally {
    await run.stop();
  }
});
