/*
 * Page shell: accent hue, dark-theme palettes and the light theme.
 * Shared state: curHue (the accent hue in whole degrees).
 * Start-up: the hue is applied at script run; the palette and the theme when the window has loaded.
 */

const DEFAULT_HUE = 43;
const ACCENTS = [
  { name: 'Or (défaut)', hue: 43, color: '#c9a84c' },
  { name: 'Indigo', hue: 230, color: '#5b6abf' },
  { name: 'Émeraude', hue: 160, color: '#34a07e' },
  { name: 'Rose', hue: 340, color: '#c44466' },
  { name: 'Cyan', hue: 190, color: '#2098a8' },
  { name: 'Violet', hue: 270, color: '#8844cc' },
  { name: 'Corail', hue: 15, color: '#d05540' },
  { name: 'Forêt', hue: 145, color: '#2e8b57' },
];
const PALETTES = {
  blue: {
    '--navy': '#08111F', '--navy2': '#0C1A2E', '--card': '#0F2040', '--card2': '#132847',
    '--border': '#1D3557', '--border2': '#2A4A72', '--text2': '#6B87A8', '--text3': '#3D5A7A',
  },
  grey: {
    '--navy': '#1a1a1a', '--navy2': '#242424', '--card': '#2e2e2e', '--card2': '#383838',
    '--border': '#3a3a3a', '--border2': '#484848', '--text2': '#a0a0a0', '--text3': '#707070',
  },
};

let curHue = DEFAULT_HUE;

/** Sets the accent to hue h on the root element and stores it. */
function applyHue(h) {
  curHue = h;
  localStorage.setItem('qv-hue', String(h));
  const root = document.documentElement.style;
  root.setProperty('--gold', 'hsl(' + h + ', 55%, 54%)');
  root.setProperty('--gold2', 'hsl(' + h + ', 60%, 65%)');
}

/** Writes the "blue" palette for "blue" and the "grey" one for anything else, then stores p. */
function applyPalette(p) {
  const values = p === 'blue' ? PALETTES.blue : PALETTES.grey;
  const root = document.documentElement.style;
  Object.entries(values).forEach(([token, value]) => root.setProperty(token, value));
  localStorage.setItem('qv-palette', p);
}

/** The stored hue as a whole number, or the default when absent or unreadable. */
function storedHue() {
  const h = parseInt(localStorage.getItem('qv-hue'), 10);
  return Number.isNaN(h) ? DEFAULT_HUE : h;
}

function toggleTheme() {
  document.body.classList.toggle('light');
}

applyHue(storedHue());

const themeBtn = document.getElementById('theme-btn');
if (themeBtn) themeBtn.addEventListener('click', toggleTheme);

window.addEventListener('load', () => {
  applyPalette(localStorage.getItem('qv-palette') || 'blue');
  if (localStorage.getItem('qv-theme') === 'light') document.body.classList.add('light');
});
