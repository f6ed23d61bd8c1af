import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { ZONES, addDays, monthStart, emptyDb, ctr, lit, openDashboard, settle } from './dashboard-fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.closeAll(); });

/** What the dashboard shows, read from the document. */
function readDashboard(page) {
  return page.evaluate(() => {
    const iconOf = (e) => [...(e.querySelector('.dash-ico')?.classList || [])].find((c) => c.startsWith('di-')) || null;
    const texts = (sel) => [...document.querySelectorAll(sel)].map((e) => e.textContent.replace(/\s+/g, ' ').trim());
    const pill = document.getElementById('alerts-count');
    return {
      alerts: [...document.querySelectorAll('#dash-alerts .al')].map((e) => ({
        cls: e.className, text: e.textContent.trim(), bold: e.querySelector('b')?.textContent, icon: iconOf(e),
      })),
      alertsEmpty: texts('#dash-alerts > p'),
      banner: texts('#smart-banner-items .sb-item'),
      bannerIcons: [...document.querySelectorAll('#smart-banner-items .sb-item')].map(iconOf),
      bannerShown: document.getElementById('smart-banner').classList.contains('has-alerts')
        && getComputedStyle(document.getElementById('smart-banner')).display !== 'none',
      pill: { text: pill.textContent.trim(), display: pill.style.display, visible: pill.getBoundingClientRect().width > 0 },
      urgences: [...document.querySelectorAll('#dash-urgences > *')].map((e) => ({
        cls: e.className,
        label: e.querySelector('.urgence-label')?.textContent,
        title: e.querySelector('.urgence-title')?.textContent,
        sub: e.querySelector('.urgence-sub')?.textContent,
        badge: e.querySelector('.urgence-badge')?.textContent,
        badgeColor: e.querySelector('.urgence-badge') ? getComputedStyle(e.querySelector('.urgence-badge')).color : null,
        empty: e.querySelector('.urgence-empty')?.textContent,
      })),
      ech: [...document.querySelectorAll('#dash-ech tr')].map((tr) => ({
        i: tr.dataset.ctrI, cells: [...tr.cells].map((td) => td.textContent.trim()), span: tr.cells[0].colSpan,
        badge: tr.querySelector('.jx')?.className,
      })),
      lit: [...document.querySelectorAll('#dash-lit tr')].map((tr) => ({
        i: tr.dataset.litI, cells: [...tr.cells].map((td) => td.textContent.trim()), span: tr.cells[0].colSpan,
      })),
    };
  });
}

function cssColor(page, token) {
  return page.evaluate((t) => {
    const probe = document.createElement('span');
    probe.style.color = `var(${t})`;
    document.body.append(probe);
    const color = getComputedStyle(probe).color;
    probe.remove();
    return color;
  }, token);
}

test('an empty database shows every empty text, empty charts and no pill', async () => {
  const page = await openDashboard(browser, { db: emptyDb() });
  const dash = await readDashboard(page);
  assert.deepEqual(dash.alerts, []);
  assert.deepEqual(dash.alertsEmpty, ['Aucune alerte pour le moment']);
  assert.deepEqual(dash.banner, []);
  assert.equal(dash.bannerShown, false);
  assert.deepEqual(dash.pill, { text: '', display: 'none', visible: false });
  assert.deepEqual(dash.ech, [{ i: undefined, cells: ['Aucune echeance'], span: 3, badge: undefined }]);
  assert.deepEqual(dash.lit, [{ i: undefined, cells: ['Aucun litige'], span: 4 }]);
  assert.deepEqual(dash.urgences.map((u) => [u.cls, u.label, u.empty, u.badge]), [
    ['urgence-card', 'Prochaine audience', 'Aucune audience planifiée', undefined],
    ['urgence-card', 'Prochaine échéance contrat', 'Aucune échéance imminente', undefined],
  ]);
  const charts = await page.evaluate(() => ['chart-c', 'chart-l'].map((id) => [...document.querySelectorAll(`#${id} .bar-row`)].map((row) => ({
    lbl: row.querySelector('.bar-lbl').textContent,
    fill: row.querySelector('.bar-fill').style.width,
    inner: row.querySelector('.bar-fill').textContent,
    n: row.querySelector('.bar-n').textContent,
  }))));
  assert.deepEqual(charts[0].map((r) => r.lbl),
    ['Fourniture', 'Prestation de services', 'Distribution', 'Bail commercial', 'NDA', 'Partenariat', 'Cession']);
  assert.deepEqual(charts[1].map((r) => r.lbl), ['Faible', 'Modere', 'Eleve', 'Critique']);
  for (const row of [...charts[0], ...charts[1]]) assert.deepEqual([row.fill, row.inner, row.n], ['0%', '', '0']);
  const bars = await page.evaluate(() => [...document.querySelectorAll('#chart-activity .act-bar')].map((b) => b.getBoundingClientRect().height));
  assert.equal(bars.length, 24);
  assert.ok(bars.every((h) => h === 2), `bar heights ${bars}`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

for (const zone of ZONES) {
  test(`alerts, banner, pill, urgent cards and contract ends count local calendar days (${zone.timezone})`, async () => {
    const day = (n) => addDays(zone.today, n);
    const db = emptyDb();
    db.ctr = [
      ctr({ ref: 'CTR-0001', titre: 'Bail <b>Lyon</b> & Co', partie: 'Foncière <i>Sud</i>', fin: day(0) }),
      ctr({ ref: 'CTR-0002', titre: 'Maintenance', fin: day(3) }),
      ctr({ ref: 'CTR-0003', titre: 'Transport', fin: day(4) }),
      ctr({ ref: 'CTR-0004', titre: 'Nettoyage', fin: day(7) }),
      ctr({ ref: 'CTR-0005', titre: 'Gardiennage', fin: day(8) }),
      ctr({ ref: 'CTR-0006', titre: 'Licence', fin: day(30) }),
      ctr({ ref: 'CTR-0007', titre: 'Ancien bail', fin: day(2), stat: 'Expiré' }),
      ctr({ ref: 'CTR-0008', titre: 'Passé', fin: day(-1) }),
      ctr({ ref: 'CTR-0009', titre: 'Lointain', fin: day(31) }),
    ];
    db.lit = [
      lit({ ref: 'LIT-0001', obj: 'Rupture <script>', adv: 'Durand & fils', niv: 'Critique' }),
      lit({ ref: 'LIT-0002', obj: 'Appel prud’homal', adv: 'Martin', stat: 'En appel', aud: day(5) }),
      lit({ ref: 'LIT-0003', obj: 'Clos', adv: 'Petit', stat: 'Cloture - gagne', aud: day(1) }),
    ];
    const page = await openDashboard(browser, { db, zone });
    const dash = await readDashboard(page);
    const fmt = (iso) => iso.split('-').reverse().join('/');

    assert.deepEqual(dash.alerts, [
      { cls: 'al al-r', text: 'Litige critique : Rupture <script> — Durand & fils', bold: 'Rupture <script>', icon: 'di-ring' },
      { cls: 'al al-r', text: `Expire dans 7 jours : Bail <b>Lyon</b> & Co — ${fmt(day(0))}`, bold: 'Bail <b>Lyon</b> & Co', icon: 'di-clock' },
      { cls: 'al al-r', text: `Expire dans 7 jours : Maintenance — ${fmt(day(3))}`, bold: 'Maintenance', icon: 'di-clock' },
      { cls: 'al al-r', text: `Expire dans 7 jours : Transport — ${fmt(day(4))}`, bold: 'Transport', icon: 'di-clock' },
      { cls: 'al al-r', text: `Expire dans 7 jours : Nettoyage — ${fmt(day(7))}`, bold: 'Nettoyage', icon: 'di-clock' },
      { cls: 'al al-y', text: `A renouveler : Gardiennage — ${fmt(day(8))}`, bold: 'Gardiennage', icon: 'di-warn' },
      { cls: 'al al-y', text: `A renouveler : Licence — ${fmt(day(30))}`, bold: 'Licence', icon: 'di-warn' },
    ]);
    assert.deepEqual(dash.banner, [
      "Contrat CTR-0001 — Bail <b>Lyon</b> & Co expire aujourd'hui",
      'Contrat CTR-0002 — Maintenance expire dans 3 jours',
      'Contrat CTR-0003 — Transport expire dans 4 jours',
      'Contrat CTR-0004 — Nettoyage expire dans 7 jours',
      'Audience LIT-0002 dans 5 jours — Appel prud’homal',
      'Audience LIT-0003 dans 1 jour — Clos',
      'Litige critique LIT-0001 — Rupture <script> (Durand & fils)',
    ]);
    assert.deepEqual(dash.bannerIcons, ['di-ring', 'di-ring', 'di-ring', 'di-ring', null, null, 'di-info']);
    assert.equal(dash.bannerShown, true);
    assert.deepEqual(dash.pill, { text: '14', display: 'inline-block', visible: true });

    const danger = await cssColor(page, '--danger');
    assert.deepEqual(dash.urgences.map((u) => [u.cls, u.label, u.title, u.sub, u.badge, u.badgeColor]), [
      ['urgence-card urgent', 'Prochaine audience', 'LIT-0002 — Appel prud’homal', `Martin · ${fmt(day(5))}`, 'J-5', danger],
      ['urgence-card urgent', 'Prochaine échéance contrat', 'Bail <b>Lyon</b> & Co', `Foncière <i>Sud</i> · ${fmt(day(0))}`, 'J-0', danger],
    ]);

    assert.deepEqual(dash.ech.map((r) => [r.i, r.cells[0], r.badge]), [
      ['0', 'Bail <b>Lyon</b> & Co', 'jx jx-crit'],
      ['6', 'Ancien bail', 'jx jx-crit'],
      ['1', 'Maintenance', 'jx jx-crit'],
      ['2', 'Transport', 'jx jx-crit'],
      ['3', 'Nettoyage', 'jx jx-crit'],
    ]);
    assert.deepEqual(dash.ech[0].cells.slice(1), [`${fmt(day(0))}Aujourd'hui`, 'En cours']);
    assert.deepEqual(dash.ech[1].cells.slice(1), [`${fmt(day(2))}J-2`, 'Expiré']);
    assert.deepEqual(dash.lit.map((r) => [r.i, r.cells]), [
      ['0', ['LIT-0001', 'Durand & fils', 'Critique', '–']],
      ['1', ['LIT-0002', 'Martin', 'Faible', 'J-5']],
    ]);
    // Record text stays text: no markup from the records reached the document.
    assert.equal(await page.locator('#page-dashboard i:not(.dash-ico), #page-dashboard script, #page-dashboard b b').count(), 0);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test('urgent cards take their class and badge colour from the day count', async () => {
  const zone = ZONES[0];
  for (const [days, cls, badgeToken] of [[7, 'urgence-card urgent', '--danger'], [8, 'urgence-card warn', '--warning'],
    [30, 'urgence-card warn', '--warning'], [45, 'urgence-card', '--warning']]) {
    const db = emptyDb();
    db.ctr = [ctr({ ref: 'CTR-0001', titre: 'Seul', partie: 'P', fin: addDays(zone.today, days) })];
    const page = await openDashboard(browser, { db, zone });
    const dash = await readDashboard(page);
    assert.deepEqual([dash.urgences[1].cls, dash.urgences[1].badge, dash.urgences[1].badgeColor],
      [cls, `J-${days}`, await cssColor(page, badgeToken)], `contract ending in ${days} days`);
    if (days === 45) assert.deepEqual(dash.ech.map((r) => r.cells[0]), ['Aucune echeance']);
    await page.context().close();
  }
});

test('the tables keep at most five rows: contract ends nearest first, open disputes in database order', async () => {
  const zone = ZONES[1];
  const day = (n) => addDays(zone.today, n);
  const db = emptyDb();
  db.ctr = [
    ctr({ titre: 'c20', fin: day(20) }), ctr({ titre: 'c5a', fin: day(5), stat: 'Suspendu' }), ctr({ titre: 'c29', fin: day(29) }),
    ctr({ titre: 'c5b', fin: day(5) }), ctr({ titre: 'c1', fin: day(1), stat: 'Résilié' }), ctr({ titre: 'c12', fin: day(12) }),
    ctr({ titre: 'sans date', fin: '' }), ctr({ titre: 'illisible', fin: 'bientôt' }),
  ];
  db.lit = [
    lit({ ref: 'L1', aud: day(40) }), lit({ ref: 'L2', stat: 'Cloture - perdu' }), lit({ ref: 'L3', stat: 'En appel', aud: day(2) }),
    lit({ ref: 'L4' }), lit({ ref: 'L5', stat: 'Transactionnel' }), lit({ ref: 'L6', aud: day(1) }), lit({ ref: 'L7' }),
    lit({ ref: 'L8', aud: day(0) }),
  ];
  const page = await openDashboard(browser, { db, zone });
  const dash = await readDashboard(page);
  assert.deepEqual(dash.ech.map((r) => [r.i, r.cells[0]]), [['4', 'c1'], ['1', 'c5a'], ['3', 'c5b'], ['5', 'c12'], ['0', 'c20']]);
  assert.deepEqual(dash.lit.map((r) => [r.i, r.cells[0]]), [['0', 'L1'], ['2', 'L3'], ['3', 'L4'], ['5', 'L6'], ['6', 'L7']]);
  // The hearing card takes the earliest hearing of an open dispute, wherever it stands in the table.
  assert.equal(dash.urgences[0].title, 'L8 — ');
  assert.equal(dash.urgences[0].badge, 'J-0');
  await page.context().close();
});

test('bar charts count only the fixed keys and scale to the largest count', async () => {
  const db = emptyDb();
  db.ctr = [ctr({ type: 'NDA' }), ctr({ type: 'Autre' }), ctr({ type: 'NDA' }), ctr({ type: 'Cession' }), ctr({ type: 'Autre' }), ctr({ type: 'Autre' })];
  db.lit = [lit({ niv: 'Critique' }), lit({ niv: '' }), lit({ niv: 'Modere' }), lit({ niv: 'Modere' }), lit({ niv: 'Modere' }), lit({ niv: 'Modere' })];
  const page = await openDashboard(browser, { db });
  const rows = await page.evaluate(() => ['chart-c', 'chart-l'].map((id) => [...document.querySelectorAll(`#${id} .bar-row`)]
    .map((row) => [row.querySelector('.bar-lbl').textContent, row.querySelector('.bar-fill').style.width,
      row.querySelector('.bar-fill').textContent, row.querySelector('.bar-n').textContent])));
  assert.deepEqual(rows[0], [
    ['Fourniture', '0%', '', '0'], ['Prestation de services', '0%', '', '0'], ['Distribution', '0%', '', '0'],
    ['Bail commercial', '0%', '', '0'], ['NDA', '100%', '2', '2'], ['Partenariat', '0%', '', '0'], ['Cession', '50%', '1', '1'],
  ]);
  assert.deepEqual(rows[1], [['Faible', '0%', '', '0'], ['Modere', '100%', '4', '4'], ['Eleve', '0%', '', '0'], ['Critique', '25%', '1', '1']]);
  await page.context().close();
});

for (const zone of ZONES) {
  test(`the activity chart covers the current month and the eleven before it (${zone.timezone})`, async () => {
    const db = emptyDb();
    db.ctr = [
      ctr({ debut: monthStart(zone.today, 0) }), ctr({ debut: zone.today }), ctr({ debut: addDays(monthStart(zone.today, 12), 5) }),
      ctr({ debut: monthStart(zone.today, 11) }), ctr({ debut: addDays(zone.today, 40) }), ctr({ debut: 'hier' }),
    ];
    db.lit = [lit({ date: addDays(monthStart(zone.today, 5), 27) }), lit({ date: '' })];
    const page = await openDashboard(browser, { db, zone });
    const cols = await page.evaluate(() => [...document.querySelectorAll('#chart-activity .act-bar-wrap')].map((w) => {
      const [c, l] = w.querySelectorAll('.act-bar');
      return [w.querySelector('.act-lbl').textContent, c.title, Math.round(c.getBoundingClientRect().height), l.title,
        Math.round(l.getBoundingClientRect().height)];
    }));
    const initials = 'JFMAMJJASOND';
    const month = Number(zone.today.slice(5, 7)) - 1;
    assert.deepEqual(cols.map((c) => c[0]).join(''), [...Array(12)].map((_, k) => initials[(month + 1 + k) % 12]).join(''));
    const expected = cols.map(() => ['Contrats: 0', 2, 'Litiges: 0', 2]);
    expected[11] = ['Contrats: 2', 70, 'Litiges: 0', 2];
    expected[0] = ['Contrats: 1', 35, 'Litiges: 0', 2];
    expected[6] = ['Contrats: 0', 2, 'Litiges: 1', 35];
    assert.deepEqual(cols.map((c) => c.slice(1)), expected);
    const legend = await page.locator('#chart-activity').textContent();
    assert.match(legend, /■ Contrats.*■ Litiges/);
    await page.context().close();
  });
}

test('the alerts body folds and unfolds and keeps its state across redraws', async () => {
  const db = emptyDb();
  db.lit = [lit({ ref: 'LIT-0001', obj: 'O', adv: 'A', niv: 'Critique' })];
  const page = await openDashboard(browser, { db });
  const shown = () => page.evaluate(() => getComputedStyle(document.getElementById('alerts-content')).display);
  const chevron = () => page.evaluate(() => getComputedStyle(document.getElementById('alerts-icon')).transform);
  assert.equal(await shown(), 'none');
  const closedChevron = await chevron();
  await page.click('#alerts-toggle');
  assert.equal(await shown(), 'block');
  await settle(page, 350);
  assert.notEqual(await chevron(), closedChevron);
  assert.deepEqual((await readDashboard(page)).pill, { text: '2', display: 'inline-block', visible: true });
  await page.click('.nav-item[data-page="dashboard"]');
  await settle(page, 300);
  assert.equal(await shown(), 'block');
  await page.click('#alerts-toggle');
  assert.equal(await shown(), 'none');
  await page.context().close();
});

test('a contract-ends row and the contract card lead to the contracts page', async () => {
  const zone = ZONES[0];
  const db = emptyDb();
  db.ctr = [ctr({ titre: 'T', fin: addDays(zone.today, 4) })];
  for (const selector of ['#dash-ech tr[data-ctr-i="0"] td:nth-child(2)', '#dash-urgences [data-urg="fin"]']) {
    const page = await openDashboard(browser, { db, zone });
    await page.click('#alerts-toggle');
    await page.click(selector);
    await settle(page, 100);
    assert.equal(await page.evaluate(() => document.querySelector('.page.active').id), 'page-contrats', selector);
    await page.context().close();
  }
});

/** Records, from now on, each page that becomes active, in order. */
function recordPageSwitches(page) {
  return page.evaluate(() => {
    window.__pageSwitches = [];
    new MutationObserver((records) => {
      for (const r of records) {
        if (r.target.classList.contains('page') && r.target.classList.contains('active')
          && window.__pageSwitches.at(-1) !== r.target.id) {
          window.__pageSwitches.push(r.target.id);
        }
      }
    }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'] });
  });
}

test('an open-dispute row and the hearing card open that dispute’s page through the disputes page', async () => {
  const zone = ZONES[0];
  const db = emptyDb();
  db.lit = [lit({ ref: 'LIT-0001', obj: 'Clos', stat: 'Cloture - gagne' }), lit({ ref: 'LIT-0002', obj: 'Premier ouvert' }),
    lit({ ref: 'LIT-0003', obj: 'Audience proche', aud: addDays(zone.today, 3) })];
  for (const [selector, ref] of [['#dash-lit tr[data-lit-i="2"]', 'LIT-0003'], ['#dash-lit tr[data-lit-i="1"]', 'LIT-0002'],
    ['#dash-urgences [data-urg="aud"]', 'LIT-0003']]) {
    const page = await openDashboard(browser, { db, zone });
    await page.click('#alerts-toggle');
    await recordPageSwitches(page);
    await page.click(selector);
    await page.waitForFunction(() => document.getElementById('page-timeline').classList.contains('active'), null, { timeout: 10000 });
    await settle(page, 400);
    const switches = await page.evaluate(() => window.__pageSwitches);
    assert.deepEqual(switches, ['page-litiges', 'page-timeline'], selector);
    assert.match(await page.locator('#page-timeline').textContent(), new RegExp(ref));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test('a dispute row whose position does not read as a number does nothing', async () => {
  const db = emptyDb();
  db.lit = [lit({ ref: 'LIT-0001', obj: 'Ouvert' })];
  const page = await openDashboard(browser, { db });
  await page.evaluate(() => document.querySelector('#dash-lit tr[data-lit-i]').setAttribute('data-lit-i', 'x'));
  await recordPageSwitches(page);
  await page.click('#dash-lit tr');
  await settle(page, 400);
  assert.deepEqual(await page.evaluate(() => window.__pageSwitches), []);
  assert.equal(await page.evaluate(() => document.querySelector('.page.active').id), 'page-dashboard');
  await page.context().close();
});

test('the dashboard drawn again after midnight counts from the new day', async () => {
  const db = emptyDb();
  db.ctr = [ctr({ ref: 'CTR-0001', titre: 'Bail', fin: '2025-03-16' })];
  const zone = { timezone: 'Europe/Paris', now: '2025-03-15T23:59:00+01:00', today: '2025-03-15' };
  const page = await openDashboard(browser, { db, zone });
  const banner = () => page.locator('#smart-banner-items .sb-item').allTextContents();
  assert.deepEqual(await banner(), ['Contrat CTR-0001 — Bail expire dans 1 jour']);
  await page.clock.fastForward('02:00');
  await page.click('.nav-item[data-page="dashboard"]');
  await settle(page, 300);
  assert.deepEqual(await banner(), ["Contrat CTR-0001 — Bail expire aujourd'hui"]);
  assert.equal(await page.locator('#dash-ech .jx').textContent(), "Aujourd'hui");
  await page.context().close();
});
