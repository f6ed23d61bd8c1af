/*
 * Dispute analysis: the risk radar panel of the dispute page (container #risk-radar-panel) — the five risk
 * axes of the open dispute as a pentagon chart, their legend with bars, and the exposure with its band and
 * the first detected grounds. Drawn by renderRiskRadar at each opening of a dispute page (openTimeline calls
 * it); nothing else redraws it.
 * Shared state: reads the open dispute (currentLit). Uses computeRiskAxes, exposureBand, esc.
 * Window names: renderRiskRadar (reaches whatever renderRiskRadar is bound to when it is called).
 */

const RADAR = { width: 340, height: 310, cx: 170, cy: 155, radius: 90, labelGap: 30 };
const RADAR_AXES_DRAWN = 5;
const RADAR_GROUNDS_SHOWN = 4;

const RADAR_PANEL_MARKUP = `
<div class="risk-radar-left">
  <div class="risk-radar-title"><svg class="an-ico" viewBox="0 0 24 24" aria-hidden="true"><circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="5"/><circle cx="12" cy="12" r="1"/></svg>Carte de risque dynamique</div>
  <svg id="risk-radar-svg" xmlns="http://www.w3.org/2000/svg"></svg>
</div>
<div class="risk-radar-right">
  <div class="risk-radar-title">Axes d&apos;analyse</div>
  <div id="risk-axes-legend"></div>
  <div id="risk-global-score"></div>
</div>`;

/** The angle of axis i of n: the first straight up, then clockwise. */
function radarAngle(i, n) {
  return (2 * Math.PI * i) / n - Math.PI / 2;
}

/** The point at distance r on axis i, with one decimal: [x, y] as texts. */
function radarPoint(i, n, r) {
  const a = radarAngle(i, n);
  return [(RADAR.cx + r * Math.cos(a)).toFixed(1), (RADAR.cy + r * Math.sin(a)).toFixed(1)];
}

function radarPolygon(n, distanceOf) {
  return Array.from({ length: n }, (_, i) => radarPoint(i, n, distanceOf(i)).join(',')).join(' ');
}

function radarLabelAnchor(angle) {
  const cos = Math.cos(angle);
  if (cos < -0.1) return 'end';
  if (cos > 0.1) return 'start';
  return 'middle';
}

/** Draws the axes into the SVG risk-radar-svg, replacing its whole content. */
function drawRadar(axes) {
  const svg = document.getElementById('risk-radar-svg');
  if (!svg) return;
  const n = axes.length;
  const R = RADAR.radius;
  svg.setAttribute('width', String(RADAR.width));
  svg.setAttribute('height', String(RADAR.height));
  svg.setAttribute('viewBox', `0 0 ${RADAR.width} ${RADAR.height}`);
  const parts = [];
  for (const pct of [25, 50, 75, 100]) {
    const r = (R * pct) / 100;
    parts.push(`<polygon class="radar-ring" points="${radarPolygon(n, () => r)}" fill="none" stroke="rgba(255,255,255,.09)" stroke-width="1"/>`);
    if (pct < 100) {
      parts.push(`<text class="radar-ring-label" x="${RADAR.cx}" y="${RADAR.cy - r - 3}" text-anchor="middle" font-size="7" fill="rgba(255,255,255,.28)">${pct}%</text>`);
    }
  }
  for (let i = 0; i < n; i++) {
    const [x, y] = radarPoint(i, n, R);
    parts.push(`<line class="radar-axis" x1="${RADAR.cx}" y1="${RADAR.cy}" x2="${x}" y2="${y}" stroke="rgba(255,255,255,.13)" stroke-width="1"/>`);
  }
  const distance = (i) => (axes[i].val / 100) * R;
  parts.push(`<polygon class="radar-data" points="${radarPolygon(n, distance)}" fill="rgba(201,169,75,.18)" stroke="rgba(201,169,75,.85)" stroke-width="2"/>`);
  axes.forEach((axis, i) => {
    const [x, y] = radarPoint(i, n, distance(i));
    parts.push(`<circle class="radar-dot" cx="${x}" cy="${y}" r="4.5" fill="${esc(axis.color)}" stroke="var(--navy2)" stroke-width="1.5"/>`);
  });
  axes.forEach((axis, i) => {
    const [x, y] = radarPoint(i, n, R + RADAR.labelGap).map(Number);
    const anchor = radarLabelAnchor(radarAngle(i, n));
    parts.push(`<text class="radar-label" x="${x.toFixed(1)}" y="${(y - 5).toFixed(1)}" text-anchor="${anchor}" font-size="10" font-weight="700" fill="${esc(axis.color)}">${esc(axis.label)}</text>`);
    parts.push(`<text class="radar-value" x="${x.toFixed(1)}" y="${(y + 9).toFixed(1)}" text-anchor="${anchor}" font-size="9" fill="rgba(255,255,255,.6)">${esc(axis.val)}%</text>`);
  });
  svg.innerHTML = parts.join('');
}

function renderRiskLegend(axes) {
  const legend = document.getElementById('risk-axes-legend');
  if (!legend) return;
  legend.innerHTML = axes.map((axis) => `<div class="risk-axis-item">`
    + `<span class="risk-axis-dot" style="background:${esc(axis.color)}"></span>`
    + `<span class="risk-axis-label">${esc(axis.label)}</span>`
    + `<span class="risk-axis-bar"><span class="risk-axis-fill" style="width:${esc(axis.val)}%;background:${esc(axis.color)}"></span></span>`
    + `<span class="risk-axis-val">${esc(axis.val)}%</span></div>`).join('');
}

function renderRiskGlobal(result) {
  const box = document.getElementById('risk-global-score');
  if (!box) return;
  const band = exposureBand(result.expo);
  let markup = 'Exposition globale'
    + `<div class="risk-global-val" id="risk-global-val" style="color:${band.color}">${esc(result.expo)}%</div>`
    + `<div class="risk-global-band" style="color:${band.color}">${esc(band.label)}</div>`;
  if (result.fondements.length) {
    markup += '<div class="risk-grounds"><strong>Fondements detectes :</strong><br>'
      + result.fondements.slice(0, RADAR_GROUNDS_SHOWN).map((g) => `<span class="risk-ground-tag">${esc(g.code)}</span>`).join('')
      + '</div>';
  }
  box.innerHTML = markup;
}

/** Draws the radar of the open dispute and puts the analysis panel back to its invitation line. */
function renderRiskRadar() {
  const l = currentLit();
  if (!l) return;
  resetAnalysisBody();
  const result = computeRiskAxes(l);
  const drawn = result.axes.slice(0, RADAR_AXES_DRAWN);
  drawRadar(drawn);
  renderRiskLegend(drawn);
  renderRiskGlobal(result);
}

/** Fills the empty container of the dispute page with the panel, once, at start-up. */
function buildRiskRadarPanel() {
  const panel = document.getElementById('risk-radar-panel');
  if (!panel) return;
  panel.classList.add('risk-radar-wrap');
  panel.innerHTML = RADAR_PANEL_MARKUP;
}

buildRiskRadarPanel();

window.renderRiskRadar = () => renderRiskRadar();
