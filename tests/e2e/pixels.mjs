// Reading colours out of screenshots: the pixels of a region with their counts, and small colour measures.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** Every pixel colour of a picture, or of a region {x, y, width, height} of it, with its count: [{n, rgb: [r, g, b]}]. */
export async function histogram(file, region) {
  const crop = region ? ['-crop', `${region.width}x${region.height}+${region.x}+${region.y}`, '+repage'] : [];
  const { stdout } = await run('convert', [file, ...crop, '-format', '%c', 'histogram:info:-'],
    { maxBuffer: 64 * 1024 * 1024 });
  return stdout.split('\n').map((line) => /^\s*(\d+):\s*\(\s*([\d.]+),\s*([\d.]+),\s*([\d.]+)/.exec(line))
    .filter(Boolean).map((m) => ({ n: Number(m[1]), rgb: [Number(m[2]), Number(m[3]), Number(m[4])] }));
}

/** Relative luminance, 0 (black) to 1 (white), of sRGB values 0-255 (without the gamma curve). */
export const luminance = ([r, g, b]) => (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;

/** Whether two colours differ by at most `tolerance` in every channel. */
export const near = (a, b, tolerance = 10) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

/** The most frequent colour of a histogram. */
export const mode = (colours) => colours.reduce((a, b) => (b.n > a.n ? b : a)).rgb;

/** The channels of a CSS colour as the inspector gives it ("rgb(1, 2, 3)" or "rgba(…)"). */
export const rgbOf = (css) => css.match(/[\d.]+/g).slice(0, 3).map(Number);

/** The channels of a "#rrggbb" colour. */
export const rgbOfHex = (hex) => hex.trim().slice(1).match(/../g).map((h) => parseInt(h, 16));

/** Every pixel of a region {x, y, width, height} of a picture: [{x, y, rgb}], positions within the region. */
export async function pixels(file, region) {
  const { stdout } = await run('convert', [file, '-crop', `${region.width}x${region.height}+${region.x}+${region.y}`, '+repage',
    'txt:-'], { maxBuffer: 256 * 1024 * 1024 });
  return [...stdout.matchAll(/^(\d+),(\d+): \(\s*([\d.]+),\s*([\d.]+),\s*([\d.]+)/gm)]
    .map((m) => ({ x: Number(m[1]), y: Number(m[2]), rgb: [Number(m[3]), Number(m[4]), Number(m[5])] }));
}
