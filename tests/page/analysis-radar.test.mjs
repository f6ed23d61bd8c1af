// The risk radar of the dispute page: the pentagon's points computed by hand for two disputes, the outer ring,
// label anchors, the legend and the exposure block, and that it follows a change at the next opening.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { blankLit, openFrozen, openDispute } from './analysis-fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

/** Everything the radar panel shows, read from the page. */
function readRadar(page) {
  return page.evaluate(() => {
    const svg = document.getElementById('risk-radar-svg');
    const all = (sel) => [...svg.querySelectorAll(sel)];
    return {
      size: [svg.getAttribute('width'), svg.getAttribute('height'), svg.getAttribute('viewBox')],
      rings: all('.radar-ring').map((p) => p.getAttribute('points')),
      ringLabels: all('.radar-ring-label').map((t) => [t.textContent, t.getAttribute('y')]),
      axisEnds: all('.radar-axis').map((l) => `${l.getAttribute('x2')},${l.getAttribute('y2')}`),
      data: svg.querySelector('.radar-data').getAttribute('points'),
      dots: all('.radar-dot').map((c) => `${c.getAttribute('cx')},${c.getAttribute('cy')}`),
      dotColours: all('.radar-dot').map((c) => c.getAttribute('fill')),
      labels: all('.radar-label').map((t) => [t.textContent, t.getAttribute('text-anchor')]),
      values: all('.radar-value').map((t) => t.textContent),
      firstLabelAt: [all('.radar-label')[0].getAttribute('x'), all('.radar-label')[0].getAttribute('y'), all('.radar-value')[0].getAttribute('y')],
      legend: [...document.querySelectorAll('#risk-axes-legend .risk-axis-item')].map((row) => [
        row.querySelector('.risk-axis-label').textContent, row.querySelector('.risk-axis-val').textContent,
        row.querySelector('.risk-axis-fill').style.width,
      ]),
      global: document.getElementById('risk-global-val').textContent,
      band: document.querySelector('#risk-global-score .risk-global-band').textContent,
      bandColour: document.getElementById('risk-global-val').style.color,
      grounds: [...document.querySelectorAll('#risk-global-score .risk-ground-tag')].map((t) => t.textContent),
      groundsBlock: document.querySelector('#risk-global-score .risk-grounds')?.firstElementChild.textContent ?? null,
    };
  });
}

const ONLY_ACTIVE = blankLit({ ref: 'LIT-A', stat: 'Actif' }); // axes 0, 0, 20, 50, 0; exposure 13
const RICH = blankLit({ // axes 72, 57, 68, 95, 65; exposure 57 (see the risk-axes tests)
  ref: 'LIT-B', obj: 'Contrat de distribution', notes: 'Provision accordee par le juge; astreinte; refere urgent', ctr: 'CTR-0001',
  jur: 'Tribunal de commerce de Lyon', avocat: 'Me Blanc', rg: 'RG 25/00042', niv: 'Eleve', stat: 'Actif',
  risque: '150000', honoraires: '25000', date: '2024-01-15', aud: '2026-04-20',
  events: [
    { type: 'Assignation', date: '2025-02-01', desc: 'Assignation devant le tribunal', docs: [] },
    { type: 'Audience', date: '2025-06-01', desc: 'Renvoi', docs: [] },
    { type: 'Audience', date: '2025-09-01', desc: '', docs: [] },
  ],
});
const CAPPED = blankLit({ // axes 100, 100, 25, 11, 100 and seven grounds; exposure 30 + 20 + 6.25 + 13.35 + 10 = 79.6
  ref: 'LIT-C', stat: 'Cloture - perdu', niv: 'Critique', risque: '3000000', date: '2019-01-01', avocat: 'Me Noir', ctr: 'CTR-9',
  jur: "Cour d'appel, cassation, conseil d'etat, administratif, prud, commerce, arbitrage, europ",
  notes: 'contrat manquement loyaute erreur rupture faute',
  events: ['Assignation', 'Audience', 'Jugement', 'Appel', 'Expertise'].map((type) => ({ type, date: '', desc: '', docs: [] })),
});

const LABELS = ['Risque financier', 'Complexite', 'Urgence', 'Prob. de gain', 'Anciennete'];

test('the radar of two disputes: data points, dots, legend and exposure', async () => {
  const page = await openFrozen(browser, [ONLY_ACTIVE, RICH]);
  await openDispute(page, 0);
  const a = await readRadar(page);
  // Radius 90 from (170, 155); axis i at 72 i − 90 degrees. Urgency 20 → 18 at 54°: (180.6, 169.6);
  // probability 50 → 45 at 126°: (143.5, 191.4); the three axes at 0 sit on the centre.
  const pointsA = ['170.0,155.0', '170.0,155.0', '180.6,169.6', '143.5,191.4', '170.0,155.0'];
  assert.equal(a.data, pointsA.join(' '));
  assert.deepEqual(a.dots, pointsA);
  assert.deepEqual(a.dotColours, ['#fc8181', '#b794f4', '#f6ad55', '#48bb78', '#63b3ed']);
  assert.deepEqual(a.values, ['0%', '0%', '20%', '50%', '0%']);
  assert.deepEqual(a.legend, [
    ['Risque financier', '0%', '0%'], ['Complexite', '0%', '0%'], ['Urgence', '20%', '20%'],
    ['Prob. de gain', '50%', '50%'], ['Anciennete', '0%', '0%'],
  ]);
  assert.deepEqual([a.global, a.band, a.bandColour], ['13%', 'Exposition faible', 'var(--success)']);
  assert.deepEqual([a.groundsBlock, a.grounds], [null, []], 'no grounds, no grounds block');

  await openDispute(page, 1);
  const b = await readRadar(page);
  // 72 → 64.8 up: (170.0, 90.2); 57 → 51.3 at −18°: (218.8, 139.1); 68 → 61.2 at 54°: (206.0, 204.5);
  // 95 → 85.5 at 126°: (119.7, 224.2); 65 → 58.5 at 198°: (114.4, 136.9).
  const pointsB = ['170.0,90.2', '218.8,139.1', '206.0,204.5', '119.7,224.2', '114.4,136.9'];
  assert.equal(b.data, pointsB.join(' '));
  assert.deepEqual(b.dots, pointsB);
  assert.deepEqual(b.legend.map((row) => row[1]), ['72%', '57%', '68%', '95%', '65%']);
  assert.deepEqual([b.global, b.band, b.bandColour], ['57%', 'Exposition moderee', 'var(--warning)']);
  assert.deepEqual([b.groundsBlock, b.grounds], ['Fondements detectes :', ['Art. 1103 C.civ', 'Art. L.330-3 C.com', 'Art. 808 CPC']]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the frame: rings, ring labels, axis lines, outer points, label anchors and at most four grounds', async () => {
  const page = await openFrozen(browser, [CAPPED]);
  await openDispute(page, 0);
  const r = await readRadar(page);
  assert.deepEqual(r.size, ['340', '310', '0 0 340 310']);
  const outer = ['170.0,65.0', '255.6,127.2', '222.9,227.8', '117.1,227.8', '84.4,127.2'];
  assert.equal(r.rings.length, 4);
  assert.equal(r.rings[3], outer.join(' '));
  assert.equal(r.rings[1], ['170.0,110.0', '212.8,141.1', '196.5,191.4', '143.5,191.4', '127.2,141.1'].join(' '));
  assert.deepEqual(r.ringLabels, [['25%', '129.5'], ['50%', '107'], ['75%', '84.5']]);
  assert.deepEqual(r.axisEnds, outer);
  assert.deepEqual([r.dots[0], r.dots[1], r.dots[4]], [outer[0], outer[1], outer[4]], 'axes at 100 sit on the outer ring');
  assert.deepEqual(r.values, ['100%', '100%', '25%', '11%', '100%']);
  assert.deepEqual(r.labels, LABELS.map((label, i) => [label, ['middle', 'start', 'start', 'end', 'end'][i]]));
  assert.deepEqual(r.firstLabelAt, ['170.0', '30.0', '44.0'], 'labels 120 from the centre, 5 above and 9 below');
  assert.deepEqual(r.grounds, ['Art. 1103 C.civ', 'Art. 1217 C.civ', 'Art. 1104 C.civ', 'Art. 1130 C.civ']);
  assert.deepEqual([r.global, r.band, r.bandColour], ['80%', 'Exposition elevee', 'var(--danger)']);
  await page.context().close();
});

test('the radar follows a change of the dispute at its next opening, and only then', async () => {
  const page = await openFrozen(browser, [blankLit({ stat: 'Actif' })]);
  await openDispute(page, 0);
  assert.equal((await readRadar(page)).values[2], '20%');
  await page.evaluate(() => {
    document.getElementById('tl-notes-area').value = 'Dossier urgent';
    document.getElementById('btn-save-notes').click();
  });
  assert.equal((await readRadar(page)).values[2], '20%', 'a save on the page does not redraw the radar');
  await openDispute(page, 0);
  const after = await readRadar(page);
  assert.equal(after.values[2], '25%');
  assert.equal(after.global, '14%', '0.25 × 25 + 0.15 × 50 = 13.75');
  assert.equal(after.dots[2], '183.2,173.2', 'urgency 25 → 22.5 at 54°');
  await page.context().close();
});
