/*
 * Record registers: the tag inputs of the four record forms and the tag chips that lists and cards show.
 * Shared state: tags (one buffer per form, keyed s, c, l, k). Wrapped names: none.
 * Defines setTags, renderTagBadges (used by other views), drawTagChips, wireTagInput.
 */

/** The tags shown in each open form, in the order typed. */
const tags = { s: [], c: [], l: [], k: [] };

/** Loads a copy of a list (anything else counts as none) into a form's tag buffer and redraws its chips. */
function setTags(kind, wrapId, inputId, list) {
  tags[kind] = Array.isArray(list) ? list.slice() : [];
  drawTagChips(kind, wrapId, inputId);
}

/** Rebuilds the chips of a tag input: one chip per buffered tag, placed before the input. */
function drawTagChips(kind, wrapId, inputId) {
  const wrap = document.getElementById(wrapId);
  const input = document.getElementById(inputId);
  if (!wrap || !input) return;
  wrap.querySelectorAll('.tag').forEach((chip) => chip.remove());
  tags[kind].forEach((tag, position) => {
    const chip = document.createElement('span');
    chip.className = 'tag';
    chip.appendChild(document.createTextNode(String(tag) + ' '));
    const remove = document.createElement('span');
    remove.className = 'tag-x';
    remove.dataset.i = String(position);
    remove.textContent = '×';
    chip.appendChild(remove);
    wrap.insertBefore(chip, input);
  });
}

/**
 * Enter and "," confirm the typed tag (neither reaches the field): trimmed, commas removed, and appended unless
 * empty or already buffered. A click on a chip's "×" drops that tag.
 */
function wireTagInput(kind, wrapId, inputId) {
  const wrap = document.getElementById(wrapId);
  const input = document.getElementById(inputId);
  if (!wrap || !input) return;
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' && e.key !== ',') return;
    e.preventDefault();
    // Trimmed again after the commas go, so a pasted " a, " is stored as "a".
    const tag = input.value.trim().replace(/,/g, '').trim();
    input.value = '';
    if (tag === '' || tags[kind].includes(tag)) return;
    tags[kind].push(tag);
    drawTagChips(kind, wrapId, inputId);
  });
  wrap.addEventListener('click', (e) => {
    const remove = e.target.closest('.tag-x');
    if (!remove || !wrap.contains(remove)) return;
    tags[kind].splice(Number(remove.dataset.i), 1);
    drawTagChips(kind, wrapId, inputId);
  });
}

/** The tag chips of a record for lists, cards and other views: "–" when it has none. */
function renderTagBadges(list) {
  if (!Array.isArray(list) || list.length === 0) return '–';
  let html = '<div class="td-tags">';
  for (const tag of list) html += '<span class="tag">' + esc(tag) + '</span>';
  return html + '</div>';
}
