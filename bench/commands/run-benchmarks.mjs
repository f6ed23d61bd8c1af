// Benchmarks of the command layer, each side by side with its baseline in one run:
//   save_database of a 5 MB text and save_attachment of a 10 MB file through build/tarnivo-commands, against
//   a plain program writing the same bytes (target: ratio at most 1.3);
//   base64 decoding and encoding of the same 10 MB, against coreutils' base64 (target: ratio at least 1).
// Every figure is the median wall time of whole program runs (start, read, work, write), alternating the
// two sides so that a busy machine weighs on both alike.
// Usage: node bench/commands/run-benchmarks.mjs [runs]   (TARNIVO_BUILD_DIR picks the build, default build/)
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync, readFileSync, rmSync, openSync, closeSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const BUILD_DIR = process.env.TARNIVO_BUILD_DIR ? path.resolve(process.env.TARNIVO_BUILD_DIR) : path.join(ROOT, 'build');
const DRIVER = path.join(BUILD_DIR, 'tarnivo-commands');
const OUT = path.join(ROOT, 'bench/out/commands');
const RUNS = Number(process.argv[2] || 15);
const MB = 1024 * 1024;

if (!existsSync(DRIVER)) {
  console.error(`${DRIVER} is missing: build first (cmake --build ${path.relative(ROOT, BUILD_DIR)})`);
  process.exit(1);
}
rmSync(OUT, { recursive: true, force: true });
mkdirSync(OUT, { recursive: true });

// --- Tools -------------------------------------------------------------------------------------------
const cxx = (output, sources) => execFileSync('g++', ['-std=c++20', '-O2', '-I', path.join(ROOT, 'host/src'),
  ...sources.map((s) => path.join(ROOT, s)), '-o', path.join(OUT, output)]);
cxx('plain_write', ['bench/commands/plain_write.cpp']);
cxx('base64_tool', ['bench/commands/base64_tool.cpp', 'host/src/commands/base64.cpp', 'host/src/commands/utf8.cpp']);

// --- Inputs ------------------------------------------------------------------------------------------
/** A small deterministic generator, so that every run writes the same inputs. */
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state;
  };
}

/** A database text like the page's: records with French text, about `size` bytes. */
function databaseText(size) {
  const next = generator(42);
  const words = ['société', 'contrat', 'litige', 'audience', 'délai', 'prescription', 'créance', 'tribunal',
    'commerce', 'arrêt', 'appel', 'expertise', 'résiliation', 'garantie', '"clause"', 'pénalité'];
  const phrase = (n) => Array.from({ length: n }, () => words[next() % words.length]).join(' ');
  const lit = [];
  let length = 0;
  for (let i = 1; length < size; i++) {
    const record = { ref: `LIT-${String(i).padStart(4, '0')}`, objet: phrase(8), statut: 'Actif',
      montant: next() % 1000000, events: [{ date: '2024-03-15', titre: phrase(4), notes: phrase(40) }] };
    length += JSON.stringify(record).length + 1;
    lit.push(record);
  }
  return JSON.stringify({ soc: [], ctr: [], lit, cons: [] }).slice(0, size);
}

function randomBytes(size) {
  const next = generator(7);
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; i += 4) bytes.writeUInt32LE(next(), i);
  return bytes;
}

const file = (name) => path.join(OUT, name);
const dbText = databaseText(5 * MB);
const attachment = randomBytes(10 * MB);
const attachmentBase64 = attachment.toString('base64');
writeFileSync(file('database.json'), dbText);
writeFileSync(file('attachment.bin'), attachment);
writeFileSync(file('attachment.b64'), attachmentBase64);
writeFileSync(file('save-database.jsonl'),
  `${JSON.stringify({ command: 'save_database', args: { profileId: 'bench', dataJson: dbText } })}\n`);
writeFileSync(file('save-attachment.jsonl'), `${JSON.stringify({ command: 'save_attachment', args: {
  profileId: 'bench', litigeRef: 'LIT-0001', eventId: '', fileName: 'piece.pdf', fileDataBase64: attachmentBase64,
  mimeType: 'application/pdf' } })}\n`);

// --- Timing ------------------------------------------------------------------------------------------
const dataHome = file('data');
const env = { ...process.env, XDG_DATA_HOME: dataHome };

/** Runs a program with stdin from a file and stdout to a file; gives the wall time in ms and its output. */
function timed(program, args, input, output) {
  const stdin = openSync(input, 'r');
  const stdout = openSync(output, 'w');
  const start = process.hrtime.bigint();
  const result = spawnSync(program, args, { stdio: [stdin, stdout, 'inherit'], env });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  closeSync(stdin);
  closeSync(stdout);
  if (result.status !== 0) throw new Error(`${program} ${args.join(' ')} ended with ${result.status}`);
  return ms;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

/** Alternates the two sides RUNS times (after one warm-up each); `prepare` runs untimed before each of ours. */
function sideBySide(ours, baseline, prepare = () => {}) {
  const times = { ours: [], baseline: [] };
  for (let i = -1; i < RUNS; i++) {
    for (const [side, run] of [['ours', ours], ['baseline', baseline]]) {
      if (side === 'ours') prepare();
      const ms = run();
      if (i >= 0) times[side].push(ms);
    }
  }
  return { ours: median(times.ours), baseline: median(times.baseline) };
}

const answerOf = (output) => JSON.parse(readFileSync(output, 'utf8'));
const rows = [];

// save_database: the mirror is written through a temporary file, fsync and rename; the baseline does the same.
{
  const answer = file('answer.jsonl');
  const m = sideBySide(
    () => timed(DRIVER, [], file('save-database.jsonl'), answer),
    () => timed(file('plain_write'), [file('plain-database.json'), '--atomic'], file('database.json'), '/dev/null'));
  if (!answerOf(answer).ok) throw new Error(`save_database failed: ${readFileSync(answer, 'utf8')}`);
  const mirror = path.join(dataHome, 'com.tarnivo.app/profiles/bench/database.json');
  if (readFileSync(mirror, 'utf8') !== dbText) throw new Error('the mirror does not hold the text saved');
  const plain = sideBySide(
    () => timed(file('plain_write'), [file('plain-database.json'), '--atomic'], file('database.json'), '/dev/null'),
    () => timed(file('plain_write'), [file('plain-database.json')], file('database.json'), '/dev/null'));
  rows.push({ what: 'save_database, 5 MB text', ours: m.ours, baseline: m.baseline,
    baselineName: 'plain write + fsync + rename', note: `plain write without fsync: ${plain.baseline.toFixed(1)} ms`,
    ratio: m.ours / m.baseline, target: '<= 1.3' });
}

// save_attachment: decoded from base64 and written in place, then the index (fsync, rename).
{
  const answer = file('answer.jsonl');
  const clear = () => rmSync(path.join(dataHome, 'com.tarnivo.app/attachments'), { recursive: true, force: true });
  const m = sideBySide(
    () => timed(DRIVER, [], file('save-attachment.jsonl'), answer),
    () => timed(file('plain_write'), [file('plain-attachment.bin')], file('attachment.bin'), '/dev/null'),
    clear);
  const record = answerOf(answer).ok;
  if (!record) throw new Error(`save_attachment failed: ${readFileSync(answer, 'utf8')}`);
  const stored = readFileSync(path.join(dataHome, 'com.tarnivo.app/attachments/bench', record.stored_name));
  if (!stored.equals(attachment)) throw new Error('the stored file differs from the one sent');
  rows.push({ what: 'save_attachment, 10 MB file', ours: m.ours, baseline: m.baseline, baselineName: 'plain write',
    ratio: m.ours / m.baseline, target: '<= 1.3' });
}

// base64 throughput on the same 10 MB.
{
  const decode = sideBySide(
    () => timed(file('base64_tool'), ['decode'], file('attachment.b64'), file('decoded-ours.bin')),
    () => timed('base64', ['-d'], file('attachment.b64'), file('decoded-coreutils.bin')));
  if (!readFileSync(file('decoded-ours.bin')).equals(attachment)) throw new Error('our decoding differs');
  const encode = sideBySide(
    () => timed(file('base64_tool'), ['encode'], file('attachment.bin'), file('encoded-ours.b64')),
    () => timed('base64', ['-w0'], file('attachment.bin'), file('encoded-coreutils.b64')));
  if (readFileSync(file('encoded-ours.b64'), 'utf8') !== attachmentBase64) throw new Error('our encoding differs');
  const mbps = (ms) => `${(10 / (ms / 1000)).toFixed(0)} MB/s`;
  rows.push({ what: 'base64 decode, 10 MB', ours: decode.ours, baseline: decode.baseline, baselineName: 'coreutils base64 -d',
    note: `${mbps(decode.ours)} vs ${mbps(decode.baseline)}`, ratio: decode.baseline / decode.ours, target: '>= 1 (throughput)' });
  rows.push({ what: 'base64 encode, 10 MB', ours: encode.ours, baseline: encode.baseline, baselineName: 'coreutils base64 -w0',
    note: `${mbps(encode.ours)} vs ${mbps(encode.baseline)}`, ratio: encode.baseline / encode.ours, target: '>= 1 (throughput)' });
}

console.log(`Medians of ${RUNS} runs each (whole program runs), ${new Date().toISOString()}, load ${
  readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
for (const r of rows) {
  console.log(`${r.what.padEnd(28)} ours ${r.ours.toFixed(1).padStart(7)} ms | ${r.baselineName} ${
    r.baseline.toFixed(1).padStart(7)} ms | ratio ${r.ratio.toFixed(2)} (target ${r.target})${r.note ? ` | ${r.note}` : ''}`);
}
