// The core of the browser test in a second engine: Debian's firefox-esr,
// headless, driven through WebDriver BiDi. The picture at frame 50, typing,
// the break and the end, against the native program's headless run.
// `node --experimental-websocket tests/web/firefox_test.mjs NATIVE_STARFIELD PAGE_FOLDER`.
import { rmSync } from 'node:fs';
import { launchFirefox } from './bidi.mjs';
import { checker, nativeReference, pictureAtFrame, sameBytes, wrongPixels } from './shared.mjs';
import { serve } from '../../scripts/web-serve.mjs';

const [native, pageFolder] = process.argv.slice(2);
if (!native || !pageFolder) {
  console.error('usage: firefox_test.mjs NATIVE_STARFIELD PAGE_FOLDER');
  process.exit(2);
}

const { check, summary } = checker('firefox-esr');

const { work, expected, nativeText } = nativeReference(native, 'starfield-firefox-test-');

const server = await serve(pageFolder);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const firefox = await launchFirefox();
try {
  const page = await firefox.newPage();
  await page.goto(`${base}?frames=50&screenshot&mute`);
  await page.waitFor(`starfield.text.startsWith('Number of stars (0 to end, 1760 = max):')`, 'the prompt');
  await page.click(600, 300);
  await page.type('1760');
  const atFrame50 = page.evaluate(pictureAtFrame(50));
  await page.type('\r');
  const seen = await atFrame50;
  const wrong = wrongPixels(Buffer.from(seen.rgb, 'base64'), expected);
  check(seen.frames === 50 && seen.mode === 'graphics' && wrong === 0 && seen.drawing === 'worker',
        `the canvas at frame 50 shows the native picture (${wrong} of 64000 pixels differ), drawn by the ${seen.drawing}`);
  await page.waitFor(`starfield.state === 'ended' && starfield.screenshot`, 'the end and the picture');
  const indices = Buffer.from(await page.evaluate(`btoa(String.fromCharCode(...starfield.screenshot))`), 'base64');
  check(sameBytes(indices, expected.indices) &&
        await page.evaluate(`starfield.text.split('\\n')[0] === 'Tervana starfield by Mossbell!' && starfield.status === 0`),
        "the picture's indices are the native run's; the closing line and status 0");

  await page.evaluate(`document.getElementById('again').click()`);
  await page.waitFor(`starfield.runs === 2 && starfield.text.startsWith('Number of stars')`, 'the second run');
  await page.type('abc\r');
  await page.waitFor(`starfield.text.includes('Redo from start')`, '"Redo from start"');
  const redo = (await page.evaluate('starfield.text')).replace(/\n+$/, '').split('\n');
  const nativeRedo = nativeText('abc\\r').split('\r\n');
  check(redo[0] === nativeRedo[0] + 'abc' && redo.slice(1, 4).join('|') === nativeRedo.slice(1, 4).join('|'),
        `"abc" Enter asks again as the native program does: ${JSON.stringify(redo.slice(0, 4))}`);
  await page.type('c', { ctrl: true });
  await page.waitFor(`starfield.text.includes('Hit any key to return to system')`, 'the break report');
  const broken = (await page.evaluate('starfield.text')).replace(/\n+$/, '').split('\n');
  const nativeBreak = nativeText('{Ctrl+C}').replace(/\r\n/g, '\n').replace(/\n+$/, '');
  check(broken[3] === nativeBreak && broken[4] === 'Hit any key to return to system',
        `Ctrl+C gives the native break report: ${JSON.stringify(broken.slice(3))}`);
  await page.type('x');
  await page.waitFor(`starfield.state === 'ended'`, 'the end after the break');
  check(await page.evaluate('starfield.status') === 0, 'a key after the break ends the run with status 0');
} finally {
  await firefox.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
summary();
