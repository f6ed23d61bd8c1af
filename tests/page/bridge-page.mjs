// A bare page that loads nothing but the built bridge script, so that the bridge's tests do not depend on
// the page's own scripts.
import { mkdtemp, writeFile, copyFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { PAGE_DIR } from './harness.mjs';

/** Creates the page in a temporary folder (give it to openPage as `pageDir`) and returns the folder. */
export async function createBareBridgePage() {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'tarnivo-bare-page-'));
  await writeFile(path.join(dir, 'index.html'),
    '<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>bare</title></head>'
    + '<body><script src="host-bridge.js"></script></body></html>');
  await copyFile(path.join(PAGE_DIR, 'host-bridge.js'), path.join(dir, 'host-bridge.js'));
  return dir;
}

export function removeBareBridgePage(dir) {
  return rm(dir, { recursive: true, force: true });
}
