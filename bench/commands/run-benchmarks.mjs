// Benchmarks of the command layer, each side by side with its baseline in one run:
//   save_database of a 5 MB text and save_attachment of a 10 MB file through build/tarnivo-commands, against
//   a plain program writing the same bytes (target: ratio at most 1.3);
//   base64 decoding and encoding of the same 10 MB, against coreutils' base64 (target: ratio at least 1).
// Every figure is the median of whole program runs (start, read, work, write), in wall time and in processor
// time (perf stat), alternating the sides so that a busy machine weighs on both alike.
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
  ...sources.map((s) => (s.startsWith('-') ? s : path.join(ROOT, s))), '-o', path.join(OUT, output)]);
cxx('plain_write', ['bench/commands/plain_write.cpp']);
// Linked with the C++ runtime inside, so that loading it does not weigh on a 10 MB comparison with a C program.
cxx('base64_tool', ['bench/commands/base64_tool.cpp', 'host/src/commands/base64.cpp', 'host/src/commands/utf8.cpp',
  '-static-libstdc++', '-static-libgcc']);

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

/**
 * Runs a program with stdin from a file and stdout to a file, under `perf stat`; gives its wall time and its
 * processor time (task clock: user + system) in ms. On a shared, busy machine the processor time is the
 * steadier figure.
 */
function timed(program, args, input, output) {
  const stdin = openSync(input, 'r');
  const stdout = openSync(output, 'w');
  const report = file('perf.txt');
  const start = process.hrtime.bigint();
  const result = spawnSync('perf', ['stat', '-x,', '-e', 'task-clock', '-o', report, program, ...args],
    { stdio: [stdin, stdout, 'inherit'], env });
  const wall = Number(process.hrtime.bigint() - start) / 1e6;
  closeSync(stdin);
  closeSync(stdout);
  if (result.status !== 0) throw new Error(`${program} ${args.join(' ')} ended with ${result.status}`);
  const line = readFileSync(report, 'utf8').split('\n').find((l) => l.includes('task-clock'));
  return { wall, cpu: Number(line.split(',')[0]) };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

/** Alternates the sides RUNS times (after one warm-up each); `prepare` runs untimed before each of ours. */
function sideBySide(sides, prepare = () => {}) {
  const times = Object.fromEntries(Object.keys(sides).map((name) => [name, { wall: [], cpu: [] }]));
  for (let i = -1; i < RUNS; i++) {
    for (const [name, run] of Object.entries(sides)) {
      if (name === 'ours') prepare();
      const t = run();
      if (i >= 0) {
        times[name].wall.push(t.wall);
        times[name].cpu.push(t.cpu);
      }
    }
  }
  return Object.fromEntries(Object.entries(times).map(([name, t]) => [name, { wall: median(t.wall), cpu: median(t.cpu) }]));
}

const answerOf = (output) => JSON.parse(readFileSync(output, 'utf8'));
const fmt = (t) => `${t.wall.toFixed(1)} ms wall / ${t.cpu.toFixed(1)} ms processor`;
const rows = [];

const plain = (target, extra = []) => () => timed(file('plain_write'), [file(target), ...extra], file(target.endsWith('.json') ? 'database.json' : 'attachment.bin'), '/dev/null');

// save_database: the mirror is written through a temporary file, fsync and rename; so is the baseline's.
{
  const answer = file('answer.jsonl');
  const m = sideBySide({
    ours: () => timed(DRIVER, [], file('save-database.jsonl'), answer),
    baseline: plain('plain-database.json', ['--atomic']),
    streaming: plain('plain-database.json', ['--atomic', '--stream']),
    noSync: plain('plain-database.json'),
  });
  if (!answerOf(answer).ok) throw new Error(`save_database failed: ${readFileSync(answer, 'utf8')}`);
  const mirror = path.join(dataHome, 'com.tarnivo.app/profiles/bench/database.json');
  if (readFileSync(mirror, 'utf8') !== dbText) throw new Error('the mirror does not hold the text saved');
  rows.push({ what: 'save_database, 5 MB text', m, baselineName: 'plain program, whole text, one write + fsync + rename',
    extra: `streaming copy + fsync + rename ${fmt(m.streaming)}; plain write without fsync ${fmt(m.noSync)}`,
    ratio: (t) => m.ours[t] / m.baseline[t], target: '<= 1.3' });
}

// save_attachment: decoded from base64 into a temporary file, fsync and rename, then the index the same way;
// the baseline writes the file with the same guarantee.
{
  const answer = file('answer.jsonl');
  const clear = () => rmSync(path.join(dataHome, 'com.tarnivo.app/attachments'), { recursive: true, force: true });
  const m = sideBySide({
    ours: () => timed(DRIVER, [], file('save-attachment.jsonl'), answer),
    baseline: plain('plain-attachment.bin', ['--atomic']),
    streaming: plain('plain-attachment.bin', ['--atomic', '--stream']),
    noSync: plain('plain-attachment.bin'),
  }, clear);
  const record = answerOf(answer).ok;
  if (!record) throw new Error(`save_attachment failed: ${readFileSync(answer, 'utf8')}`);
  const stored = readFileSync(path.join(dataHome, 'com.tarnivo.app/attachments/bench', record.stored_name));
  if (!stored.equals(attachment)) throw new Error('the stored file differs from the one sent');
  rows.push({ what: 'save_attachment, 10 MB file', m, baselineName: 'plain program, whole file, one write + fsync + rename',
    extra: `streaming copy + fsync + rename ${fmt(m.streaming)}; plain write without fsync ${fmt(m.noSync)}`,
    ratio: (t) => m.ours[t] / m.baseline[t], target: '<= 1.3' });
}

// base64 throughput on the same 10 MB: the ratio is coreutils' time over ours (above 1: ours is faster).
{
  const decode = sideBySide({
    ours: () => timed(file('base64_tool'), ['decode'], file('attachment.b64'), file('decoded-ours.bin')),
    baseline: () => timed('base64', ['-d'], file('attachment.b64'), file('decoded-coreutils.bin')),
  });
  if (!readFileSync(file('decoded-ours.bin')).equals(attachment)) throw new Error('our decoding differs');
  const encode = sideBySide({
    ours: () => timed(file('base64_tool'), ['encode'], file('attachment.bin'), file('encoded-ours.b64')),
    baseline: () => timed('base64', ['-w0'], file('attachment.bin'), file('encoded-coreutils.b64')),
  });
  if (readFileSync(file('encoded-ours.b64'), 'utf8') !== attachmentBase64) throw new Error('our encoding differs');
  const mbps = (ms) => `${(10 / (ms / 1000)).toFixed(0)} MB/s`;
  for (const [what, m, name] of [['base64 decode, 10 MB', decode, 'coreutils base64 -d'],
    ['base64 encode, 10 MB', encode, 'coreutils base64 -w0']]) {
    rows.push({ what, m, baselineName: name, extra: `processor-time throughput ${mbps(m.ours.cpu)} vs ${mbps(m.baseline.cpu)}`,
      ratio: (t) => m.baseline[t] / m.ours[t], target: '>= 1' });
  }
}

console.log(`Medians of ${RUNS} runs each (whole program runs), ${new Date().toISOString()}, load ${
  readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
for (const r of rows) {
  console.log(`\n${r.what}  (target ${r.target})`);
  console.log(`  ours:     ${fmt(r.m.ours)}`);
  console.log(`  baseline: ${fmt(r.m.baseline)}  [${r.baselineName}]`);
  console.log(`  ratio:    ${r.ratio('wall').toFixed(2)} wall, ${r.ratio('cpu').toFixed(2)} processor`);
  if (r.extra) console.log(`  also:     ${r.extra}`);
}
