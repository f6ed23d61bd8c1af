// The AI conversion prompts of the data page: their first drawing, tabs, copying, their texts, and the files of
// the shape they ask for, which the imports must take.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { stopClock } from './shell-testpage.mjs';
import { useExchangePage, makeDb, stored, pickFile, click, banner } from './exchange-fixture.mjs';

const { open } = useExchangePage();
const NOW = '2026-03-10T10:00:00+01:00';

const PANELS = [
  { key: 'json', box: 'ai-prompt-box', tab: 'ai-prompt-tab', attr: 'prompt', copy: 'ai-prompt-copy', mark: 'ai-prompt-copied', first: 500 },
  { key: 'csv', box: 'ai-csv-prompt-box', tab: 'ai-csv-tab', attr: 'csvprompt', copy: 'ai-csv-prompt-copy', mark: 'ai-csv-prompt-copied', first: 600 },
  { key: 'xls', box: 'ai-xls-prompt-box', tab: 'ai-xls-tab', attr: 'xlsprompt', copy: 'ai-xls-prompt-copy', mark: 'ai-xls-prompt-copied', first: 700 },
];

// Records the moment each prompt box is first filled.
function recordBoxes() {
  window.__boxFilled = {};
  new MutationObserver((records) => {
    for (const r of records) {
      const id = r.target.id;
      if (/prompt-box$/.test(id) && r.target.textContent && !window.__boxFilled[id]) window.__boxFilled[id] = Date.now();
    }
  }).observe(document, { subtree: true, childList: true });
}

const prompts = (page) => page.evaluate(() => window.__exchangeProbe.prompts());
const boxText = (page, id) => page.evaluate((i) => document.getElementById(i).textContent, id);

test('each panel first shows its company prompt 500, 600 and 700 ms after the script ran', async () => {
  const page = await open(makeDb(), { initScript: recordBoxes });
  await page.waitForFunction(() => Object.keys(window.__boxFilled).length === 3);
  const { ranAt } = await page.evaluate(() => ({ ranAt: window.__exchangeProbe.ranAt }));
  const filled = await page.evaluate(() => window.__boxFilled);
  const all = await prompts(page);
  for (const p of PANELS) {
    assert.ok(filled[p.box] - ranAt >= p.first, `${p.box} drawn ${filled[p.box] - ranAt} ms after the script`);
    assert.equal(await boxText(page, p.box), all[p.key].soc);
  }
  // In order; a busy page may run two of the timers in the same millisecond.
  assert.ok(filled['ai-prompt-box'] <= filled['ai-csv-prompt-box'] && filled['ai-csv-prompt-box'] <= filled['ai-xls-prompt-box']);
});

test("a tab chooses its panel's prompt only; copying puts it on the clipboard and shows the mark for 2 s", async () => {
  const page = await open(makeDb(), { now: NOW });
  // The page's test origin is not a secure one, so it has no clipboard interface of its own: a recording one
  // stands in for the web view's.
  await page.evaluate(() => {
    window.__clipboard = [];
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: (t) => { window.__clipboard.push(t); return Promise.resolve(); } } });
  });
  await page.evaluate(() => document.querySelector('.nav-item[data-page="donnees"]').click());
  await page.waitForFunction(() => document.getElementById('ai-xls-prompt-box').textContent !== '');
  const all = await prompts(page);
  // A click inside the tab (on its text) counts as a click on it.
  await page.click('.ai-prompt-tab[data-prompt="all"]');
  await page.click('.ai-csv-tab[data-csvprompt="lit"]');
  const active = await page.evaluate((panels) => panels.map((p) => [...document.querySelectorAll('.' + p.tab)]
    .filter((t) => t.classList.contains('active')).map((t) => t.dataset[p.attr])), PANELS);
  assert.deepEqual(active, [['all'], ['lit'], ['soc']]);
  assert.equal(await boxText(page, 'ai-prompt-box'), all.json.all);
  assert.equal(await boxText(page, 'ai-csv-prompt-box'), all.csv.lit);
  assert.equal(await boxText(page, 'ai-xls-prompt-box'), all.xls.soc);

  await stopClock(page);
  await click(page, 'ai-prompt-copy');
  await page.waitForFunction(() => document.getElementById('ai-prompt-copied').classList.contains('show'));
  assert.deepEqual(await page.evaluate(() => window.__clipboard), [all.json.all]);
  const opacity = () => page.evaluate(() => getComputedStyle(document.getElementById('ai-prompt-copied')).opacity);
  await page.clock.runFor(1990);
  assert.equal(await page.evaluate(() => document.getElementById('ai-prompt-copied').classList.contains('show')), true);
  await page.clock.runFor(20);
  assert.equal(await page.evaluate(() => document.getElementById('ai-prompt-copied').classList.contains('show')), false);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('ai-prompt-copied')).opacity === '0');
  assert.equal(await opacity(), '0');
});

test('a refused clipboard write shows no mark and no message; without the clipboard the copy command is used', async () => {
  const page = await open(makeDb());
  await page.waitForFunction(() => document.getElementById('ai-csv-prompt-box').textContent !== '');
  const toastsBefore = await page.evaluate(() => window.__toasts.length);
  await page.evaluate(() => {
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: () => Promise.reject(new Error('refusé')) } });
  });
  await click(page, 'ai-csv-prompt-copy');
  await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
  assert.equal(await page.evaluate(() => document.getElementById('ai-csv-prompt-copied').classList.contains('show')), false);
  assert.equal(await page.evaluate(() => window.__toasts.length), toastsBefore);

  const copied = await page.evaluate(() => {
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: undefined });
    let seen = null;
    document.execCommand = (command) => {
      const area = document.activeElement;
      seen = { command, text: area.value, left: area.style.left, position: area.style.position };
      return true;
    };
    document.getElementById('ai-csv-prompt-copy').click();
    return { seen, areas: document.querySelectorAll('textarea').length, mark: document.getElementById('ai-csv-prompt-copied').classList.contains('show') };
  });
  const all = await prompts(page);
  assert.deepEqual(copied.seen, { command: 'copy', text: all.csv.soc, left: '-999px', position: 'fixed' });
  assert.equal(copied.mark, true);
  assert.equal(copied.areas, await page.evaluate(() => document.querySelectorAll('textarea').length));
});

test('the prompt texts: their opening, sections, lists, closing line and the raw-output rule', async () => {
  const page = await open();
  const all = await prompts(page);
  const texts = [
    ...Object.entries(all.json).map(([k, t]) => ['json', k, t]),
    ...Object.entries(all.csv).map(([k, t]) => ['csv', k, t]),
    ...Object.entries(all.xls).map(([k, t]) => ['xls', k, t]),
  ];
  assert.equal(texts.length, 10);
  const closing = { json: 'Voici mon fichier :', csv: 'Voici mon fichier :', xls: 'Voici mon fichier Excel :' };
  for (const [panel, key, text] of texts) {
    const name = panel + '/' + key;
    assert.ok(text.startsWith('Tu es un expert en '), name);
    assert.ok(text.endsWith(key === 'all' ? 'Voici mon/mes fichier(s) :' : closing[panel]), name);
    assert.match(text, /\n════ [A-ZÀ-Ü' ()]+[^\n]* ════\n/, name);
    assert.match(text, /aucun commentaire, pas de markdown, pas de balises de code/, name);
    assert.match(text, /\n• \S[^\n]* → /, name);
  }
  const CSV_HEADERS = { soc: 'ref;nom;forme;siren;pays;tags;stat', ctr: 'ref;titre;type;partie;debut;fin;val;stat', lit: 'ref;obj;adv;jur;risque;niv;stat;date;date_dec;type_presc' };
  for (const key of ['soc', 'ctr', 'lit']) {
    for (const panel of ['csv', 'xls']) assert.ok(all[panel][key].includes('En-tête : ' + CSV_HEADERS[key] + '\n'), panel + key);
    assert.ok(all.xls[key].includes('MAPPING INTELLIGENT DES COLONNES'), key);
    assert.ok(!all.xls[key].includes('EXEMPLE DE SORTIE'), key);
  }
  const contains = [
    ['json', 'soc', 'Active | En liquidation | Dissoute | En sommeil'],
    ['json', 'soc', 'SAS, SARL, SA, SNC, SCI, EURL, SASU, GIE, SELARL, SCP, association, fondation, SE, SCA'],
    ['json', 'soc', '"nom":"SAS CORMADEC"'], ['json', 'soc', '"tags":["Velmora","Filiale"]'], ['json', 'soc', 'Filiale distribution matériaux'],
    ['json', 'ctr', "Fourniture | Prestation de services | Bail commercial | Bail professionnel | Distribution | Partenariat | NDA / Confidentialité | Cession de droits | Cession de fonds de commerce | Licence | Franchise | Sous-traitance | Mandat | Prêt | Garantie | Protocole d'accord | Accord-cadre | Contrat de travail | Convention de trésorerie | Autre"],
    ['json', 'ctr', 'En cours | Expiré | Résilié | Suspendu | En négociation'],
    ['json', 'lit', 'Actif | En appel | Transactionnel | Expertise | Instruction | Cloture - gagne | Cloture - perdu | Cloture - transactionnel | Cloture - désistement'],
    ['json', 'lit', "Tribunal Judiciaire | Tribunal de Commerce | Cour d'Appel | Cour de Cassation | Tribunal Administratif | Cour Administrative d'Appel | Conseil d'État | Conseil de Prud'hommes | Tribunal Correctionnel | Cour d'Assises | Chambre Arbitrale | CMAP | CCI | Amiable / Médiation | Autre"],
    ['json', 'lit', 'Assignation | Expertise | Audience | Jugement | Arrêt | Appel | Pourvoi | Transaction | Mise en demeure | Référé | Ordonnance | Conciliation | Médiation | Arbitrage | Clôture | Autre'],
    ['json', 'lit', '"GarantieParfaitAchevement" : garantie de parfait achèvement — 1 an'], ['json', 'lit', 'Critique | Eleve | Modere | Faible'],
    ['json', 'all', 'Assignation|Audience|Jugement|Appel|Transaction|Expertise|Mise en demeure|Ordonnance|Autre'],
    ['json', 'all', "Tribunal Judiciaire | Tribunal de Commerce | Cour d'Appel | Cour de Cassation | Tribunal Administratif | Conseil de Prud'hommes | Tribunal Correctionnel | Chambre Arbitrale | Amiable / Médiation | Autre"],
    ['json', 'all', 'Critique | Urgente | Normale'], ['json', 'all', 'En attente | En cours | Répondu | Clôturé'], ['json', 'all', '"cons":[]}'],
    ['csv', 'soc', 'SOC-001;SAS CORMADEC;SAS;'], ['csv', 'soc', 'SAS, SARL, SA, SNC, SCI, EURL, SASU, GIE, SELARL, SCP, SCOP, EPIC, association'],
    ['csv', 'lit', 'ViceCache | NonConformite | GarantieParfaitAchevement | GarantieBiennale | GarantieDecennale | Social | Penal | Commercial | PI | Civil'],
    ['xls', 'soc', 'SCOP, EPIC, association, SE, SCA, fondation'], ['xls', 'lit', '45366'] /* named among the date rules */,
  ];
  for (const [panel, key, text] of contains) assert.ok(all[panel][key].includes(text), `${panel}/${key} holds ${text}`);
  assert.ok(!all.csv.lit.includes('Cloture - désistement'));
  assert.ok(!all.json.all.includes('Cloture - désistement'));
});

/** The example output a prompt carries: the text between its example heading and its closing line. */
function exampleOf(text) {
  const start = text.indexOf('\n', text.indexOf('EXEMPLE DE SORTIE ATTENDUE')) + 1;
  return text.slice(start, text.lastIndexOf('\n\nVoici')).trim();
}

test("each JSON prompt's example, saved as a file, is taken by the JSON import with its records unchanged", async () => {
  const page = await open();
  const all = await prompts(page);
  await page.context().close();
  for (const key of ['soc', 'ctr', 'lit', 'all']) {
    const example = JSON.parse(exampleOf(all.json[key]));
    const target = await open(makeDb({ lit: [{ ref: 'LIT-0001', obj: 'avant' }] }));
    await pickFile(target, 'input-import-json', 'ia-' + key + '.json', JSON.stringify(example, null, 2));
    await target.waitForFunction(() => !document.getElementById('import-json-confirm').hidden);
    assert.match((await banner(target)).text, /^📂 ia-/, key);
    await click(target, 'btn-import-json-ok');
    await target.waitForFunction(() => window.__toasts.some((t) => t.text.startsWith('✓ Import réussi')));
    const db = (await stored(target)).db;
    const expected = Array.isArray(example) ? { [key]: example } : example;
    for (const kind of ['soc', 'ctr', 'lit', 'cons']) assert.deepEqual(db[kind], expected[kind] || [], key + ' ' + kind);
    await target.context().close();
  }
});

test("each CSV prompt's example, and a file under each Excel prompt's header, is taken by the CSV import", async () => {
  const page = await open();
  const all = await prompts(page);
  await page.context().close();
  const DONE = { soc: 'sociétés importées', ctr: 'contrats importés', lit: 'litiges importés' };
  const cases = [];
  for (const key of ['soc', 'ctr', 'lit']) {
    cases.push({ name: 'csv/' + key, key, text: exampleOf(all.csv[key]), count: 3 });
    const header = /En-tête : (\S+)\n/.exec(all.xls[key])[1];
    cases.push({ name: 'xls/' + key, key, text: header + '\n' + header.split(';').map((f) => f.toUpperCase()).join(';'), count: 1 });
  }
  for (const c of cases) {
    const target = await open();
    await pickFile(target, 'inp-csv', 'ia.csv', c.text);
    await target.waitForFunction(() => !document.getElementById('csv-result').hidden);
    assert.equal(await target.evaluate(() => document.getElementById('csv-result').textContent), c.count + ' ' + DONE[c.key], c.name);
    const records = (await stored(target)).db[c.key];
    const header = c.text.split('\n')[0].split(';');
    const firstRow = c.text.split('\n')[1];
    // Every column of the prompt's header is kept in the record (the quoted title with a semicolon included).
    if (c.name === 'csv/ctr') assert.equal(records[2].titre, 'Accord de confidentialité ; projet Héliade');
    if (c.name === 'csv/soc') assert.deepEqual(records[0].tags, ['Velmora', 'Filiale']);
    if (!firstRow.includes('"')) {
      const values = firstRow.split(';');
      header.forEach((field, i) => {
        const stored = Array.isArray(records[0][field]) ? records[0][field].join(',') : records[0][field];
        assert.equal(stored, values[i], `${c.name} ${field}`);
      });
    }
    await target.context().close();
  }
});
