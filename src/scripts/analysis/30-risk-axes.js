/*
 * Dispute analysis: computeRiskAxes, the five risk scores of a dispute (financial risk, procedural complexity,
 * urgency, probability of winning, age), its exposure score and the legal grounds found by RISK_GROUND_RULES.
 * A pure computation on one dispute and the present moment; it stores nothing. Independent of the local
 * analysis: it scans the events' descriptions (not the adversary) and rounds day counts upward.
 * Shared state: none. Uses num, roundHalfUp (shell).
 */

/** The text the axes scan: obj, notes and every event description, joined by blanks, in lower case. */
function riskScanText(l) {
  const descs = anEvents(l).map((e) => anText(e.desc));
  return [anText(l.obj), anText(l.notes), descs.join(' ')].join(' ').toLowerCase();
}

/** Whole days since a stored day, rounded upward; null when the text names no day. */
function riskDaysSinceRoundedUp(text) {
  const days = anDaysSinceUtcDay(text);
  return days === null ? null : Math.ceil(days);
}

/** Adds points, keeping the value at most `top` (every capped step of the axes). */
function riskAddCapped(value, points, top = 100) {
  return Math.min(top, value + points);
}

/** The value of the first [bound, value] row whose bound `amount` exceeds strictly, else `otherwise`. */
function riskFirstAbove(steps, amount, otherwise) {
  const row = steps.find(([bound]) => amount > bound);
  return row ? row[1] : otherwise;
}

function financialRisk(l, text) {
  let v = riskFirstAbove(RISK_AMOUNT_STEPS, num(l.risque), 0);
  v = riskAddCapped(v, riskFirstAbove(RISK_FEE_STEPS, num(l.honoraires), 0));
  for (const word of RISK_FINANCIAL_WORDS) if (anHasWord(text, word)) v = riskAddCapped(v, 4);
  return v;
}

function anHasText(value) {
  return anText(value).trim() !== '';
}

function complexityRisk(l, text) {
  const events = anEvents(l);
  const types = new Set(events.map((e) => anText(e.type)));
  const hasType = (type) => types.has(type);
  let v = Math.min(5 * events.length, 30) + Math.min(6 * types.size, 24);
  if (anHasText(l.avocat)) v += 12;
  const ctr = anText(l.ctr);
  if (ctr !== '' && ctr !== 'Aucun') v += 8;
  if (hasType('Appel')) v += 10;
  if (hasType('Expertise')) v += 8;
  if (hasType('Jugement') && hasType('Appel')) v += 5;
  const jur = anText(l.jur).toLowerCase();
  for (const term of RISK_COURT_TERMS) if (anHasWord(jur, term)) v += 4;
  for (const word of RISK_COMPLEXITY_WORDS) if (anHasWord(text, word)) v = riskAddCapped(v, 3);
  return Math.min(v, 100);
}

/** Days until the hearing, rounded upward (0 or less once its day has begun in UTC); null without one. */
function riskDaysToHearing(l) {
  const start = anUtcDayStart(l.aud);
  return start === null ? null : Math.ceil((start - Date.now()) / AN_MS_PER_DAY);
}

function urgencyRisk(l, text) {
  const days = riskDaysToHearing(l);
  let v = 0;
  if (days !== null) {
    const row = RISK_HEARING_STEPS.find(([bound]) => days <= bound);
    v = row ? row[1] : RISK_HEARING_LATER;
  }
  v = riskAddCapped(v, anOwnValue(RISK_LEVEL_URGENCY, l.niv, 0));
  if (days === null && (l.stat === 'Actif' || l.stat === 'En appel') && v < 20) v = 20;
  for (const word of RISK_URGENCY_WORDS) if (anHasWord(text, word)) v = riskAddCapped(v, 5);
  return v;
}

function winProbability(l, text) {
  let v = 50;
  for (const [word, points] of RISK_WIN_WORDS) if (anHasWord(text, word)) v = Math.min(95, v + points);
  for (const [word, points] of RISK_LOSS_WORDS) if (anHasWord(text, word)) v = Math.max(5, v - points);
  v = anOwnValue(RISK_STATUS_WIN, l.stat, v);
  if (anHasText(l.avocat)) v = Math.min(95, v + 6);
  if (anText(l.rg).length > 10) v = Math.min(95, v + 5);
  return v;
}

function ageRisk(l) {
  const days = riskDaysSinceRoundedUp(l.date);
  if (days === null) return 0;
  return riskFirstAbove(RISK_AGE_STEPS, days, RISK_AGE_RECENT);
}

/** The weighted exposure, summed in this order in double precision, rounded halves upward. */
function exposureScore(financial, complexity, urgency, probability, age) {
  return roundHalfUp(0.30 * financial + 0.20 * complexity + 0.25 * urgency + 0.15 * (100 - probability) + 0.10 * age);
}

/** The legal grounds whose keywords occur, in rule order, at most one entry per code. */
function riskGrounds(text) {
  const found = [];
  const codes = new Set();
  for (const [words, code, label] of RISK_GROUND_RULES) {
    if (!words.some((word) => anHasWord(text, word)) || codes.has(code)) continue;
    codes.add(code);
    found.push({ code, label });
  }
  return found;
}

/** The bands of the exposure: label and colour. */
function exposureBand(expo) {
  if (expo >= 70) return { label: 'Exposition elevee', color: 'var(--danger)' };
  if (expo >= 40) return { label: 'Exposition moderee', color: 'var(--warning)' };
  return { label: 'Exposition faible', color: 'var(--success)' };
}

function computeRiskAxes(l) {
  const text = riskScanText(l);
  const values = [financialRisk(l, text), complexityRisk(l, text), urgencyRisk(l, text), winProbability(l, text), ageRisk(l)];
  const expo = exposureScore(...values);
  values.push(expo);
  const axes = RISK_AXIS_DEFS.map((def, i) => ({ label: def.label, val: values[i], color: def.color }));
  return { axes, fondements: riskGrounds(text), expo };
}
