// What both browsers' tests read: PNG files, the picture on the canvas, and
// the native program's run that the page must equal.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// The image's bytes from its inflated rows, each undone by its PNG filter
// (bytesPerPixel apart for the filters that look left).
function unfilter(raw, width, height, bytesPerPixel) {
  const stride = width * bytesPerPixel;
  const out = new Uint8Array(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const v = raw[y * (stride + 1) + 1 + i];
      const left = i >= bytesPerPixel ? out[y * stride + i - bytesPerPixel] : 0;
      const up = y > 0 ? out[(y - 1) * stride + i] : 0;
      const upLeft = i >= bytesPerPixel && y > 0 ? out[(y - 1) * stride + i - bytesPerPixel] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predictor = a <= b && a <= c ? left : b <= c ? up : upLeft;
      }
      out[y * stride + i] = (v + predictor) & 0xFF;
    }
  }
  return out;
}

// Counts checks and prints each; `summary()` prints the count and exits
// with the status the checks give.
export function checker(label = '') {
  const prefix = label ? ` (${label})` : '';
  let passed = 0, failed = 0;
  return {
    check(condition, what) {
      if (condition) passed += 1;
      else failed += 1;
      console.log(`${condition ? 'ok' : 'FAILED'}${prefix}: ${what}`);
    },
    summary() {
      console.log(`${label ? label + ': ' : ''}${passed} passed, ${failed} failed`);
      process.exit(failed === 0 ? 0 : 1);
    },
  };
}

// An 8-bit indexed PNG as its palette (RGB triples) and its indices.
export function decodeIndexedPng(bytes) {
  let offset = 8, width = 0, height = 0, palette = null;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (crc32(bytes.subarray(offset + 4, offset + 8 + length)) !== bytes.readUInt32BE(offset + 8 + length))
      throw new Error(`the ${type} chunk's CRC is wrong`);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') palette = Buffer.from(body);
    else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const indices = unfilter(inflateSync(Buffer.concat(data)), width, height, 1);
  return { width, height, palette, indices };
}

// An 8-bit RGB or RGBA PNG (a screenshot) with its pixels' RGB.
export function decodeRgbPng(bytes) {
  let offset = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('not an 8-bit RGB(A) PNG');
    } else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const out = unfilter(inflateSync(Buffer.concat(data)), width, height, channels);
  return { width, height, pixel: (x, y) => out.subarray((y * width + x) * channels, (y * width + x) * channels + 3) };
}

export function sameBytes(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

// An expression for the page: kept right after frame n is shown, with the
// display's colour at the centre of each of the picture's scaled pixels
// (base64 RGB), the frame, the mode and the layout.
export function pictureAtFrame(n) {
  // (What the page says is read at the frame; the pixels come from the
  // drawing worker after it, asked before the program goes on.)
  return `starfield.whenFrame(${n}).then(() => {
    const at = { frames: starfield.frames, mode: starfield.mode, layout: starfield.layout };
    return starfield.displayPixels().then((canvas) => [at, canvas]);
  }).then(([at, canvas]) => {
    const l = at.layout;
    const data = canvas.data;
    const rgb = new Uint8Array(320 * 200 * 3);
    for (let y = 0; y < 200; ++y)
      for (let x = 0; x < 320; ++x) {
        const cx = Math.floor(l.x + (x + 0.5) * l.width / 320);
        const cy = Math.floor(l.y + (y + 0.5) * l.height / 200);
        const i = (cy * canvas.width + cx) * 4, o = (y * 320 + x) * 3;
        rgb[o] = data[i]; rgb[o + 1] = data[i + 1]; rgb[o + 2] = data[i + 2];
      }
    let s = '';
    for (const b of rgb) s += String.fromCharCode(b);
    return { ...at, drawing: starfield.drawing, rgb: btoa(s) };
  })`;
}

// How many of the 64,000 pixels differ from the native picture's colours.
export function wrongPixels(rgb, expected) {
  let wrong = 0;
  for (let i = 0; i < 64000; ++i) {
    const p = expected.indices[i] * 3;
    if (rgb[i * 3] !== expected.palette[p] || rgb[i * 3 + 1] !== expected.palette[p + 1] ||
        rgb[i * 3 + 2] !== expected.palette[p + 2]) ++wrong;
  }
  return wrong;
}

// The native program's run of the same keys, headless, in a folder of its
// own (`work`, the caller's to remove): the picture's indices at frame 50 of
// 1760 stars, and the text a run of any keys leaves.
export function nativeReference(native, prefix) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  const shot = join(work, 'native.png');
  execFileSync(native, ['--display=none', '--keys=1760\\r', '--frames=50', `--screenshot=${shot}`]);
  const nativeText = (keys) => {
    try {
      return execFileSync(native, ['--display=none', `--keys=${keys}`]).toString('latin1');
    } catch (e) {
      return e.stdout.toString('latin1');  // an error report ends with its number as status
    }
  };
  return { work, expected: decodeIndexedPng(readFileSync(shot)), nativeText };
}
