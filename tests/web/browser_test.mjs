// The page in Debian's chromium, driven through its DevTools protocol with
// real key events, against the native program's headless run of the same
// keys. `node tests/web/browser_test.mjs NATIVE_STARFIELD PAGE_FOLDER
// [SCREENSHOT_FOLDER]`.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { launchBrowser } from './devtools.mjs';
import { serve } from '../../scripts/web-serve.mjs';

const [native, pageFolder, shotFolder = 'build/web-test'] = process.argv.slice(2);
if (!native || !pageFolder) {
  console.error('usage: browser_test.mjs NATIVE_STARFIELD PAGE_FOLDER [SCREENSHOT_FOLDER]');
  process.exit(2);
}

let passed = 0, failed = 0;
function check(condition, what) {
  if (condition) {
    passed += 1;
    console.log(`ok: ${what}`);
  } else {
    failed += 1;
    console.log(`FAILED: ${what}`);
  }
}

// An 8-bit indexed PNG as its palette (RGB triples) and its indices.
function decodeIndexedPng(bytes) {
  let offset = 8, width = 0, height = 0, palette = null;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') palette = Buffer.from(body);
    else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; ++x) {
      const v = raw[y * (width + 1) + 1 + x];
      const left = x > 0 ? indices[y * width + x - 1] : 0;
      const up = y > 0 ? indices[(y - 1) * width + x] : 0;
      const upLeft = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predictor = a <= b && a <= c ? left : b <= c ? up : upLeft;
      }
      indices[y * width + x] = (v + predictor) & 0xFF;
    }
  }
  return { width, height, palette, indices };
}

function sameBytes(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

// The native program's run of the same keys, headless.
const work = mkdtempSync(join(tmpdir(), 'starfield-web-test-'));
const nativeShot = join(work, 'native.png');
execFileSync(native, ['--display=none', '--keys=1760\\r', '--frames=50', `--screenshot=${nativeShot}`]);
const expected = decodeIndexedPng(readFileSync(nativeShot));
const nativeText = (keys) => {
  try {
    return execFileSync(native, ['--display=none', `--keys=${keys}`]).toString('latin1');
  } catch (e) {
    return e.stdout.toString('latin1');  // an error report ends with its number as status
  }
};

// The native frame cost at 1760 stars: the difference of two unpaced runs.
function nativeSeconds(frames, env) {
  const start = process.hrtime.bigint();
  execFileSync(native, ['--display=none', '--keys=1760\\r', `--frames=${frames}`, '--fps=max'],
               { env: { ...process.env, ...env } });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

mkdirSync(shotFolder, { recursive: true });
const server = await serve(pageFolder);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await launchBrowser({ width: 1200, height: 800 });
try {
  // ---- 1760 stars, 50 frames: the picture and the canvas
  const page = await browser.newPage();
  await page.goto(`${base}?frames=50&screenshot`);
  await page.waitFor(`starfield.text.startsWith('Number of stars (0 to end, 1760 = max):')`, 'the prompt');
  check(await page.evaluate(`!document.getElementById('note').hidden`),
        'the note asks for a click before the display has the focus');
  writeFileSync(join(shotFolder, 'prompt.png'), await page.screenshot());
  await page.click(600, 300);
  check(await page.evaluate(`document.getElementById('note').hidden && document.activeElement.id === 'display'`),
        'a click gives the display the focus and takes the note away');
  await page.type('1760');

  // Read at frame 50 itself, in the page, before the program goes on: the
  // canvas at the centre of each of the picture's scaled pixels.
  const atFrame50 = page.evaluate(`starfield.whenFrame(50).then(() => {
    const canvas = document.getElementById('display');
    const l = starfield.layout;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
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
    return { frames: starfield.frames, mode: starfield.mode, layout: l, rgb: btoa(s) };
  })`);
  // Only now Enter: the page takes commands in order, so the wait for frame
  // 50 is in place before the animation can begin.
  await page.type('\r');
  await page.waitFor(`starfield.frames >= 10`, 'the animation');
  writeFileSync(join(shotFolder, 'animation.png'), await page.screenshot());
  const seen = await atFrame50;
  check(seen.frames === 50 && seen.mode === 'graphics', 'the canvas is read at frame 50, in graphics');
  const l = seen.layout;
  check(Math.abs(l.width / l.height - 4 / 3) < 0.01 && (l.width === l.canvasWidth || l.height === l.canvasHeight) &&
        Math.abs(2 * l.x + l.width - l.canvasWidth) <= 1 && Math.abs(2 * l.y + l.height - l.canvasHeight) <= 1,
        `the picture is the largest 4:3 box, centred (${l.width}x${l.height} at ${l.x},${l.y} on ${l.canvasWidth}x${l.canvasHeight})`);
  const rgb = Buffer.from(seen.rgb, 'base64');
  let wrongPixels = 0;
  for (let i = 0; i < 64000; ++i) {
    const p = expected.indices[i] * 3;
    if (rgb[i * 3] !== expected.palette[p] || rgb[i * 3 + 1] !== expected.palette[p + 1] ||
        rgb[i * 3 + 2] !== expected.palette[p + 2]) ++wrongPixels;
  }
  check(wrongPixels === 0, `the canvas shows the native picture through its palette (${wrongPixels} of 64000 pixels differ)`);

  await page.waitFor(`starfield.state === 'ended' && starfield.screenshot`, 'the end and the picture');
  const indices = Buffer.from(await page.evaluate(`btoa(String.fromCharCode(...starfield.screenshot))`), 'base64');
  check(sameBytes(indices, expected.indices), "the page's picture indices are the native run's");
  const offered = decodeIndexedPng(Buffer.from(await page.evaluate(
    `fetch(document.getElementById('save').href).then((r) => r.arrayBuffer()).then((b) => btoa(String.fromCharCode(...new Uint8Array(b))))`), 'base64'));
  check(offered.width === 320 && offered.height === 200 && sameBytes(offered.indices, expected.indices) &&
        sameBytes(offered.palette, expected.palette),
        'the offered download is an indexed PNG of the same picture and palette');
  check(await page.evaluate(`starfield.text.split('\\n')[0] === 'Tervana starfield by Mossbell!' && starfield.status === 0 && !document.getElementById('again').hidden`),
        'the key after frame 50 leaves the closing line, status 0 and "Run again"');

  const timing = await page.evaluate('starfield.timing');
  const rate = ((timing.frames - 1) * 1000) / (timing.lastFrameAt - timing.firstFrameAt);
  check(rate < 72, `the animation is paced at 70 frames a second (${rate.toFixed(1)} measured)`);
  const webPresent = timing.presentMs / timing.frames;
  console.log(`drawing a frame on the page: ${webPresent.toFixed(2)} ms`);

  // ---- run again, then the prompt's answers
  await page.click(600, 300);
  await page.evaluate(`document.getElementById('again').click()`);
  await page.waitFor(`starfield.state === 'running' && starfield.runs === 2 && starfield.text.startsWith('Number of stars')`, 'the second run');
  check(true, '"Run again" starts the program afresh');

  await page.type('abc\r');
  await page.waitFor(`starfield.text.includes('Redo from start')`, '"Redo from start"');
  const redo = (await page.evaluate('starfield.text')).replace(/\n+$/, '').split('\n');
  const nativeRedo = nativeText('abc\\r').split('\r\n');
  check(redo[0] === nativeRedo[0] + 'abc' && redo.slice(1, 4).join('|') === nativeRedo.slice(1, 4).join('|'),
        `"abc" Enter asks again as the native program does: ${JSON.stringify(redo.slice(0, 4))}`);

  await page.press({ key: 'c', code: 'KeyC', keyCode: 67, modifiers: 2 });
  await page.waitFor(`starfield.text.includes('Hit any key to return to system')`, 'the break report');
  const broken = (await page.evaluate('starfield.text')).replace(/\n+$/, '').split('\n');
  // Headless, the native program's report goes to standard output, without
  // the key wait of an attended console.
  const nativeBreak = nativeText('{Ctrl+C}').replace(/\r\n/g, '\n').replace(/\n+$/, '');
  check(broken[3] === nativeBreak && broken[4] === 'Hit any key to return to system' &&
        await page.evaluate(`starfield.state === 'running'`),
        `Ctrl+C at the prompt gives the native break report and waits for a key: ${JSON.stringify(broken.slice(3))}`);
  await page.type('x');
  await page.waitFor(`starfield.state === 'ended'`, 'the end after the break');
  check(await page.evaluate('starfield.status') === 0, 'a key after the break ends the run with status 0');

  // ---- a real key during the animation
  const second = await browser.newPage();
  await second.goto(base);
  await second.waitFor(`starfield.text.startsWith('Number of stars')`, 'the prompt');
  await second.click(600, 300);
  await second.type('1760\r');
  await second.waitFor(`starfield.frames >= 5`, 'the animation');
  await second.type('x');
  await second.waitFor(`starfield.state === 'ended'`, 'the end after a key');
  check(await second.evaluate(`starfield.text.split('\\n')[0] === 'Tervana starfield by Mossbell!' && starfield.mode === 'text'`),
        'a key during the animation ends it with the closing line in text mode');

  // ---- the program's work per frame, unpaced, against the native program's
  // The page's: the median of ten blocks of 100 frames after the first 50
  // (the browser's clock is too coarse for single frames). The native
  // program's: the difference of a 1050-frame and a 50-frame run, the
  // median of five pairs, the arithmetics in turn.
  const measured = await browser.newPage();
  await measured.goto(`${base}?fps=max`);
  await measured.waitFor(`starfield.text.startsWith('Number of stars')`, 'the prompt');
  await measured.click(600, 300);
  await measured.type('1760\r');
  await measured.waitFor(`starfield.frames >= 1050`, '1050 unpaced frames');
  const programAt = await measured.evaluate('starfield.timing.programAt');
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const blocks = [];
  for (let b = 0; b < 10; ++b) blocks.push((programAt[150 + 100 * b] - programAt[50 + 100 * b]) / 100);
  const pageMs = median(blocks);
  const nativeMs = { coprocessor: [], software: [] };
  for (let r = 0; r < 5; ++r) {
    for (const [name, env] of [['coprocessor', {}], ['software', { NO87: '' }]])
      // Seconds for 1000 frames: milliseconds a frame.
      nativeMs[name].push(nativeSeconds(1050, env) - nativeSeconds(50, env));
  }
  const coprocessorMs = median(nativeMs.coprocessor), softwareMs = median(nativeMs.software);
  console.log(`program work per frame at 1760 stars: page ${pageMs.toFixed(3)} ms; native ` +
              `${coprocessorMs.toFixed(3)} ms (coprocessor), ${softwareMs.toFixed(3)} ms (NO87=); ` +
              `page / native ${(pageMs / coprocessorMs).toFixed(2)}x, ${(pageMs / softwareMs).toFixed(2)}x`);

  for (const p of [page, second, measured]) check(p.errors.length === 0, `no script errors (${p.errors.join('; ')})`);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
