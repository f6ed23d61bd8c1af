/*
 * Data exchange: the three AI prompt panels of the data page — tabs choosing a prompt, the box showing it as
 * plain text, and the copy button with its "Copié !" mark.
 * Shared state: each panel's current key (inside its own closure).
 * Wrapped names: none.
 */

const PROMPT_COPIED_MS = 2000;

const PROMPT_PANELS = [
  { prompts: JSON_PROMPTS, tabClass: 'ai-prompt-tab', keyAttr: 'prompt', box: 'ai-prompt-box', copy: 'ai-prompt-copy', copied: 'ai-prompt-copied', firstDrawMs: 500 },
  { prompts: CSV_PROMPTS, tabClass: 'ai-csv-tab', keyAttr: 'csvprompt', box: 'ai-csv-prompt-box', copy: 'ai-csv-prompt-copy', copied: 'ai-csv-prompt-copied', firstDrawMs: 600 },
  { prompts: XLS_PROMPTS, tabClass: 'ai-xls-tab', keyAttr: 'xlsprompt', box: 'ai-xls-prompt-box', copy: 'ai-xls-prompt-copy', copied: 'ai-xls-prompt-copied', firstDrawMs: 700 },
];

/** Copies a text: the clipboard interface when the web view has one (nothing shown when it refuses), else the copy command. */
function copyPromptText(text, onCopied) {
  if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
    navigator.clipboard.writeText(text).then(onCopied, () => {});
    return;
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.style.position = 'fixed';
  area.style.left = '-999px';
  document.body.appendChild(area);
  area.select();
  try {
    document.execCommand('copy');
  } finally {
    area.remove();
  }
  onCopied();
}

function wirePromptPanel(panel) {
  let current = 'soc';
  let copiedTimer = null;
  const draw = () => {
    const box = document.getElementById(panel.box);
    if (box) box.textContent = panel.prompts[current] || '';
  };
  document.addEventListener('click', (e) => {
    const tab = e.target instanceof Element ? e.target.closest('.' + panel.tabClass) : null;
    if (!tab || !Object.prototype.hasOwnProperty.call(panel.prompts, tab.dataset[panel.keyAttr])) return;
    document.querySelectorAll('.' + panel.tabClass).forEach((t) => t.classList.remove('active'));
    tab.classList.add('active');
    current = tab.dataset[panel.keyAttr];
    draw();
  });
  const copyButton = document.getElementById(panel.copy);
  if (copyButton) {
    copyButton.addEventListener('click', () => {
      copyPromptText(panel.prompts[current], () => {
        const mark = document.getElementById(panel.copied);
        if (!mark) return;
        mark.classList.add('show');
        clearTimeout(copiedTimer);
        copiedTimer = setTimeout(() => mark.classList.remove('show'), PROMPT_COPIED_MS);
      });
    });
  }
  setTimeout(draw, panel.firstDrawMs);
}

PROMPT_PANELS.forEach(wirePromptPanel);
