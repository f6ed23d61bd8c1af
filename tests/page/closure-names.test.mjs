// The page's scripts share one closure, so two subsystems declaring a function of the same name would not fail:
// the later declaration silently replaces the earlier one for every caller; and a function and a constant of the
// same name stop the whole script. Every top-level name of the closure, and of the global blocks after it, must
// be declared once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { PAGE_DIR } from './harness.mjs';

const MAIN_SCRIPT_START = "<script>\n(function () {\n'use strict';\n";
const CLOSURE_END_MARKER = '/* ~~ end of the main closure ~~ */';

/** Names declared at the start of a line (the files' top level), functions and variables alike, with their counts. */
function topLevelNames(text) {
  const counts = new Map();
  const declarations = /^(?:(?:async\s+)?function\s*\*?\s*|(?:const|let|var|class)\s+)([A-Za-z_$][\w$]*)/gm;
  for (const m of text.matchAll(declarations)) counts.set(m[1], (counts.get(m[1]) || 0) + 1);
  return counts;
}

test('no two top-level declarations of the page share a name', async () => {
  const html = await readFile(path.join(PAGE_DIR, 'index.html'), 'utf8');
  const start = html.indexOf(MAIN_SCRIPT_START);
  const end = html.indexOf(CLOSURE_END_MARKER, start);
  assert.ok(start >= 0 && end > start, 'the main closure is found');
  const closure = topLevelNames(html.slice(start, end));
  const globals = topLevelNames(html.slice(end, html.indexOf('</script>', end)));
  assert.ok(closure.size > 100, `the closure's names are read (${closure.size})`);
  const twice = [...closure].filter(([, n]) => n > 1).map(([name]) => name);
  assert.deepEqual(twice, [], 'declared more than once in the closure');
  const again = [...globals].filter(([name, n]) => n > 1 || closure.has(name)).map(([name]) => name);
  assert.deepEqual(again, [], 'declared again in the global blocks');
});
