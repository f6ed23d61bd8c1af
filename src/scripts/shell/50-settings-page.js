/*
 * Page shell: the settings page (theme and palette, accent hue, dashboard tiles, the shortcut list).
 * Shared state: none of its own. Reads and changes curHue (through applyHue), kpiVis (through saveKpi) and the
 * stored qv-theme / qv-palette keys; everything it changes applies at once and is kept outside any profile.
 * Reached by goPage('settings') through its renderer name, renderSettings.
 */

const SWATCH_CHECK_SVG = '<svg class="sw-check" width="14" height="14" viewBox="0 0 24 24" fill="none" '
  + 'stroke="#fff" stroke-width="3" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">'
  + '<path d="M5 12.5l4.5 4.5L19 7.5"/></svg>';

/** Stores the theme choice; the sidebar button's moon or sun follows the body's class. */
function setStoredTheme(light) {
  document.body.classList.toggle('light', light);
  localStorage.setItem('qv-theme', light ? 'light' : 'dark');
}

const SETTINGS_THEME_ACTIONS = {
  'set-dark': () => {
    setStoredTheme(false);
    applyPalette(localStorage.getItem('qv-palette') || 'blue');
  },
  'set-light': () => setStoredTheme(true),
  'set-blue': () => {
    setStoredTheme(false);
    applyPalette('blue');
  },
  'set-grey': () => {
    setStoredTheme(false);
    applyPalette('grey');
  },
};

function bindThemeButtons() {
  Object.entries(SETTINGS_THEME_ACTIONS).forEach(([id, action]) => {
    const btn = document.getElementById(id);
    // Assigned, not added: every drawing replaces the action, so actions never pile up.
    if (btn) btn.onclick = action;
  });
}

/** Marks the swatch whose hue is exactly h, and only that one. */
function markSwatch(row, h) {
  row.querySelectorAll('button[data-h]').forEach((sw) => {
    sw.classList.toggle('sel', Number(sw.dataset.h) === h);
  });
}

function fillAccentSwatches() {
  const row = document.getElementById('accent-sw');
  if (!row) return;
  row.replaceChildren(...ACCENTS.map((accent) => {
    const sw = document.createElement('button');
    sw.type = 'button';
    sw.className = 'accent-swatch';
    sw.dataset.h = String(accent.hue);
    sw.title = accent.name;
    sw.style.background = accent.color;
    sw.innerHTML = SWATCH_CHECK_SVG;
    sw.onclick = () => {
      applyHue(accent.hue);
      renderSettings();
    };
    return sw;
  }));
  markSwatch(row, curHue);
}

function bindHueSlider() {
  const slider = document.getElementById('hue-slider');
  const value = document.getElementById('hue-val');
  const row = document.getElementById('accent-sw');
  if (!slider || !value) return;
  slider.value = String(curHue);
  value.textContent = curHue + '°';
  slider.oninput = () => {
    const h = parseInt(slider.value, 10);
    applyHue(h);
    value.textContent = h + '°';
    if (row) markSwatch(row, h);
  };
}

function bindAccentReset() {
  const btn = document.getElementById('reset-accent');
  if (!btn) return;
  btn.onclick = () => {
    applyHue(DEFAULT_HUE);
    renderSettings();
  };
}

function toggleKpiVisible(id) {
  const at = kpiVis.indexOf(id);
  if (at >= 0) kpiVis.splice(at, 1);
  else kpiVis.push(id);
  saveKpi();
}

function fillKpiChips() {
  const box = document.getElementById('kpi-cfg');
  if (!box) return;
  box.replaceChildren(...KPI_DEFS.map((def) => {
    const chip = document.createElement('button');
    chip.type = 'button';
    chip.className = 'kpi-toggle-chip' + (kpiVis.includes(def.id) ? ' on' : '');
    chip.dataset.kc = def.id;
    chip.textContent = def.lbl;
    chip.onclick = () => {
      toggleKpiVisible(def.id);
      renderSettings();
    };
    return chip;
  }));
}

/** Draws the settings page from the current hue and the visible tile list. */
function renderSettings() {
  bindThemeButtons();
  fillAccentSwatches();
  bindHueSlider();
  bindAccentReset();
  fillKpiChips();
}
