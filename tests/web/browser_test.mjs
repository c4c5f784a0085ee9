// The page in Debian's chromium, driven through its DevTools protocol with
// real key events, against the native program's headless run of the same
// keys. `node tests/web/browser_test.mjs NATIVE_STARFIELD PAGE_FOLDER
// [SCREENSHOT_FOLDER]`.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, mainThreadMsAFrame, pageInBox } from './devtools.mjs';
import { checker, decodeIndexedPng, nativeReference, decodeRgbPng, pictureAtFrame, sameBytes, wrongPixels } from './shared.mjs';
import { serve } from '../../scripts/web-serve.mjs';

const [native, pageFolder, shotFolder = 'build/web-test'] = process.argv.slice(2);
if (!native || !pageFolder) {
  console.error('usage: browser_test.mjs NATIVE_STARFIELD PAGE_FOLDER [SCREENSHOT_FOLDER]');
  process.exit(2);
}

const { check, summary } = checker();

// Every name and value in the page's accessibility tree, a line each: what
// a screen reader can read out.
async function accessibleText(page) {
  const { nodes } = await page.send('Accessibility.getFullAXTree');
  return nodes.flatMap((n) => [n.name?.value, n.value?.value]).filter((t) => t).join('\n');
}

// The native program's run of the same keys, headless.
const { work, expected, nativeText } = nativeReference(native, 'starfield-web-test-');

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
  check(await page.evaluate(`document.hasFocus() && document.activeElement.id === 'display' && document.getElementById('note').hidden`),
        'a freshly loaded page gives the display the keyboard, and no note covers it');
  const said = await page.evaluate(`Promise.all([...document.querySelectorAll('link[rel=icon], link[rel=manifest]')].map((l) =>
      fetch(l.href).then((r) => r.ok && (l.rel === 'manifest' || r.headers.get('Content-Type') === 'image/png'))))
    .then((served) => ({ title: document.title, description: document.querySelector('meta[name=description]').content,
                         served, help: document.getElementById('help').textContent }))`);
  check(said.title.includes('star field') && said.description.length > 40 && said.served.length >= 2 &&
        said.served.every((ok) => ok) && said.help.includes('Ctrl+/ leaves the screen') && /Alt\+Enter\s+or\s+Esc[^.]*leaves it/.test(said.help),
        `the page says what it is ("${said.title}"), its icons and manifest are there, and its help names the keys out`);
  writeFileSync(join(shotFolder, 'prompt.png'), await page.screenshot());
  await page.click(600, 300);
  check(await page.evaluate(`document.getElementById('note').hidden && document.activeElement.id === 'display'`),
        'a click leaves the display the focus, without a note');
  await page.type('1760');

  // Read at frame 50 itself, in the page, before the program goes on: the
  // canvas at the centre of each of the picture's scaled pixels.
  const atFrame50 = page.evaluate(pictureAtFrame(50));
  // Only now Enter: the page takes commands in order, so the wait for frame
  // 50 is in place before the animation can begin.
  await page.type('\r');
  await page.waitFor(`starfield.frames >= 10`, 'the animation');
  writeFileSync(join(shotFolder, 'animation.png'), await page.screenshot());
  const whileRunning = await accessibleText(page);
  check(whileRunning.includes('Stars stream from the centre') && ['Help', 'Keypad', 'Full screen'].every((b) => whileRunning.includes(b)),
        'a screen reader hears what the animation shows, and finds the named buttons');
  const seen = await atFrame50;
  check(seen.frames === 50 && seen.mode === 'graphics', 'the canvas is read at frame 50, in graphics');
  check(seen.drawing === 'worker', `the picture is drawn off the main thread (by the ${seen.drawing})`);
  const l = seen.layout;
  check(Math.abs(l.width / l.height - 4 / 3) < 0.01 && (l.width === l.canvasWidth || l.height === l.canvasHeight) &&
        Math.abs(2 * l.x + l.width - l.canvasWidth) <= 1 && Math.abs(2 * l.y + l.height - l.canvasHeight) <= 1,
        `the picture is the largest 4:3 box, centred (${l.width}x${l.height} at ${l.x},${l.y} on ${l.canvasWidth}x${l.canvasHeight})`);
  const rgb = Buffer.from(seen.rgb, 'base64');
  const wrong = wrongPixels(rgb, expected);
  check(wrong === 0, `the canvas shows the native picture through its palette (${wrong} of 64000 pixels differ)`);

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
  check((await accessibleText(page)).includes('Tervana starfield by Mossbell!'),
        'a screen reader finds the closing line');

  // The page's PNG encoder (the browser's deflate) on the pictures that are
  // hard for it and easy: every index in a row of noise beside scattered
  // stars, and a black sky.
  for (const [what, picture, limit] of [['stars, a ramp and noise', 'stars', 64000 + 2000], ['all black', 'black', 4000]]) {
    const made = await page.evaluate(`(() => {
      const indices = new Uint8Array(64000), palette = new Uint8Array(768);
      if ('${picture}' === 'stars') {
        let state = 12345;
        for (let i = 0; i < 64000; ++i) {
          state = (Math.imul(state, 1103515245) + 12345) >>> 0;
          if (state >>> 28 === 0) indices[i] = (state >>> 16) & 0xFF;
        }
        for (let x = 0; x < 320; ++x) indices[100 * 320 + x] = (x * 37) & 0xFF;
        for (let i = 0; i < 256; ++i) palette.set([i, i, 255 - i], i * 3);
      }
      return StarfieldPng.indexedPng(indices, palette).then((png) => ({
        png: btoa(String.fromCharCode(...png)), indices: btoa(String.fromCharCode(...indices)),
        palette: btoa(String.fromCharCode(...palette)) }));
    })()`);
    const png = Buffer.from(made.png, 'base64');
    const decoded = decodeIndexedPng(png);
    check(decoded.width === 320 && decoded.height === 200 && png.length < limit &&
          sameBytes(decoded.indices, Buffer.from(made.indices, 'base64')) &&
          sameBytes(decoded.palette, Buffer.from(made.palette, 'base64')),
          `the page's PNG of ${what} decodes as it was, CRCs and checksum right (${png.length} bytes)`);
  }

  const timing = await page.evaluate('starfield.timing');
  const rate = ((timing.frames - 1) * 1000) / (timing.lastFrameAt - timing.firstFrameAt);
  check(rate < 72, `the animation is paced, at most 70 frames a second (${rate.toFixed(1)} measured, in step with the display)`);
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
  const heard = (await accessibleText(page)).split('\n');
  check(heard.includes('Number of stars (0 to end, 1760 = max):abc') && heard.includes('Redo from start') &&
        heard.includes('Number of stars (0 to end, 1760 = max):'),
        'a screen reader finds the prompt, the echo and "Redo from start", a line each');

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

  // ---- a break with the prompt on row 24, the last of the text area: the
  // key prompt is written from column 1 over the prompt, nothing scrolls
  await page.click(600, 300);
  await page.evaluate(`document.getElementById('again').click()`);
  await page.waitFor(`starfield.state === 'running' && starfield.runs === 3 && starfield.text.startsWith('Number of stars')`, 'the third run');
  const prompt = 'Number of stars (0 to end, 1760 = max):';
  for (let i = 0; i < 7; ++i) await page.type('abc\r');
  await page.type('1761\r12');
  await page.waitFor(`starfield.text.split('\\n')[23] === ${JSON.stringify(prompt + '12')}`, 'the prompt on row 24');
  await page.press({ key: 'c', code: 'KeyC', keyCode: 67, modifiers: 2 });
  await page.waitFor(`starfield.text.includes('Hit any key to return to system')`, 'the break report on row 24');
  const bottom = (await page.evaluate('starfield.text')).split('\n');
  const overPrompt = ['Redo from start', prompt + '1761', 'Too many!',
                    'Hit any key to return to system = max):12*Break*', ''];
  check(bottom[0] === prompt + 'abc' && bottom.slice(20, 25).join('|') === overPrompt.join('|'),
        `the break on row 24 writes the key prompt over the prompt: ${JSON.stringify(bottom.slice(20, 25))}`);
  await page.type('x');
  await page.waitFor(`starfield.state === 'ended'`, 'the end after the break on row 24');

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


  // ---- the keyboard alone: the first key counts, nothing leaks into the next run
  const keyboard = await browser.newPage();
  await keyboard.goto(`${base}?frames=20&screenshot`);
  await keyboard.waitFor(`starfield.text.startsWith('Number of stars')`, 'the prompt');
  await keyboard.type('100\r');
  await keyboard.waitFor(`starfield.state === 'ended' && starfield.screenshot`, 'the end of 20 frames');
  const hundred = join(work, 'hundred.png');
  execFileSync(native, ['--display=none', '--keys=100\\r', '--frames=20', `--screenshot=${hundred}`]);
  check(sameBytes(Buffer.from(await keyboard.evaluate(`btoa(String.fromCharCode(...starfield.screenshot))`), 'base64'),
                  decodeIndexedPng(readFileSync(hundred)).indices),
        '"100" Enter typed without a click gives the native picture of 100 stars');
  await keyboard.type('55\t');
  check(await keyboard.evaluate(`document.activeElement.id`) === 'again', 'after the end, Tab reaches "Run again"');
  await keyboard.type('\r');
  await keyboard.waitFor(`starfield.runs === 2 && starfield.text.startsWith('Number of stars')`, 'the second run');
  await keyboard.type('7');
  await keyboard.waitFor(`starfield.text.includes(':7')`, 'the echo');
  check(await keyboard.evaluate(`starfield.text.split('\\n')[0]`) === 'Number of stars (0 to end, 1760 = max):7',
        'keys pressed after the end stay out of the next run: its prompt holds only what is typed in it');
  await keyboard.press({ key: '/', code: 'Slash', keyCode: 191, modifiers: 2 });
  check(await keyboard.evaluate(`document.activeElement.closest('#bar') !== null && starfield.text.split('\\n')[0].endsWith(':7')`),
        'Ctrl+/ leaves the display for the buttons without typing');
  // Another page now has the keyboard: this one says so, over its prompt.
  const other = await browser.newPage();
  // (The note comes with the page's blur event, a moment after.)
  check(await keyboard.waitFor(`!document.hasFocus() && !document.getElementById('note').hidden`,
                               'the note').then(() => true, () => false),
        'the note shows when the keyboard is with another page');
  await other.send('Page.close').catch(() => {});

  // ---- what went wrong, said: the address's options as the command line's
  const launcherSays = (args) => {
    try {
      execFileSync(native, ['--display=none', '--keys=0\\r', ...args], { stdio: 'pipe' });
      return { status: 0, message: '' };
    } catch (e) {
      return { status: e.status, message: e.stderr.toString().trim() };
    }
  };
  const optionCases = [
    { query: 'frame=50', native: ['--frame=50'] },
    { query: 'fps=0', native: ['--fps=0'] },
    { query: 'keys=%7BNope%7D', native: ['--keys={Nope}'] },
    { query: 'display=window', message: 'starfield: option --display does not apply to the page' },
    { query: 'scale=2', message: 'starfield: option --scale does not apply to the page' },
    { query: 'record=a.gif', message: 'starfield: option --record does not apply to the page' },
    { query: 'keys=1&keys=2', message: 'starfield: option --keys given twice' },
    { query: 'mute=2', message: "starfield: invalid value '2' for --mute (expected 1 or 0)" },
  ];
  for (const c of optionCases) {
    const expected = c.native ? launcherSays(c.native) : { status: 2, message: c.message };
    const p = await browser.newPage();
    await p.goto(`${base}?${c.query}`);
    await p.waitFor(`starfield.state === 'ended'`, `the end of ?${c.query}`);
    const seen = await p.evaluate(`({ status: starfield.status, message: document.getElementById('message').textContent,
                                      note: !document.getElementById('note').hidden })`);
    check(seen.status === 2 && expected.status === 2 && seen.message === expected.message && !seen.note,
          `?${c.query}: status 2 and "${seen.message}", no note over it`);
    await p.send('Page.close').catch(() => {});
  }
  for (const [query, muted] of [['mute', true], ['mute=1', true], ['mute=0', false], ['', false]]) {
    const p = await browser.newPage();
    await p.goto(`${base}?${query}`);
    await p.waitFor(`starfield.text.startsWith('Number of stars')`, 'the prompt');
    check(await p.evaluate('starfield.mute') === muted, `?${query}: ${muted ? 'no beep' : 'the beep'}`);
    await p.send('Page.close').catch(() => {});
  }
  // A page whose module does not arrive says so.
  for (const missing of ['starfield.wasm', 'starfield.js', 'look.wasm', 'display_worker.js']) {
    const partial = mkdtempSync(join(work, 'page-'));
    for (const f of readdirSync(pageFolder)) if (f !== missing) cpSync(join(pageFolder, f), join(partial, f), { recursive: true });
    const partialServer = await serve(partial);
    const p = await browser.newPage({ isolated: true });
    await p.goto(`http://127.0.0.1:${partialServer.address().port}/index.html`);
    await p.waitFor(`starfield.state === 'ended'`, `the failed load without ${missing}`);
    const said = await p.evaluate(`document.getElementById('message').textContent`);
    check(said.startsWith('starfield: the program could not be loaded') &&
          await p.evaluate(`document.getElementById('note').hidden`),
          `without ${missing} the page says: "${said}"`);
    await p.send('Page.close').catch(() => {});
    partialServer.close();
  }
  // The server takes an address as long as typed-ahead keys can usefully be.
  const longKeys = encodeURIComponent('{Left}'.repeat(6000));
  const long = await fetch(`${base}?keys=${longKeys}`);
  check(long.status === 200, `an address of ${longKeys.length} characters is served (${long.status})`);

  // ---- unpaced: whenFrame at its frame exactly, and settled past the end
  const unpaced = await browser.newPage();
  await unpaced.goto(`${base}?keys=1760&fps=max&frames=300`);
  await unpaced.waitFor(`starfield.text.startsWith('Number of stars (0 to end, 1760 = max):1760')`, 'the typed-ahead number');
  const exact = unpaced.evaluate(`Promise.all([40, 41, 120].map((n) => starfield.whenFrame(n).then(() => starfield.frames)))`);
  const past = unpaced.evaluate(`starfield.whenFrame(100000)`);
  await unpaced.type('\r');
  const atFrames = await exact;
  check(atFrames.join() === '40,41,120', `with fps=max, whenFrame(n) is kept at frame n itself (${atFrames})`);
  check(await past === 300, `whenFrame past the end is kept with the last frame's number (${await past})`);
  const u = await unpaced.evaluate('starfield.timing');
  const seconds = (u.lastFrameAt - u.firstFrameAt) / 1000;
  console.log(`unpaced: ${(u.frames / seconds).toFixed(0)} frames and ${(u.refreshes / seconds).toFixed(0)} display refreshes a second`);
  check(u.refreshes > 0, `the display is refreshed while the program runs unpaced (${u.refreshes} refreshes)`);

  // ---- a phone: touch alone, in portrait and landscape
  const phone = await browser.newPage();
  await phone.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
  await phone.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await phone.goto(base);
  await phone.waitFor(`starfield.text.startsWith('Number of stars')`, 'the prompt on a phone');
  check(await phone.evaluate(`!document.getElementById('keypad').hidden`), 'a touch screen gets the keypad');
  for (const label of ['1', '7', '6', '0', '9', 'Backspace']) await phone.tapOn(`#keypad button[data-code="${label.length === 1 ? 'Digit' + label : label}"]`);
  await phone.waitFor(`starfield.text.includes(':1760') && !starfield.text.includes(':17609')`, 'the number typed on the keypad');
  const cellWidth = async (p) => p.evaluate(`(() => { const l = starfield.layout, c = starfield.cursor, r = devicePixelRatio;
    const cell = l.width / (l.frameWidth / 9);
    return { css: cell / r, cursorInView: l.x + (c.column + 1) * cell <= l.canvasWidth && l.y + (c.row + 1) * l.height / 25 <= l.canvasHeight }; })()`);
  const portrait = await cellWidth(phone);
  writeFileSync(join(shotFolder, 'phone-portrait.png'), await phone.screenshot());
  check(portrait.css >= 8 && portrait.cursorInView,
        `390x844 portrait: text cells ${portrait.css.toFixed(2)} CSS px wide, the typed number in view`);
  await phone.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3, mobile: true,
                                                           screenOrientation: { type: 'landscapePrimary', angle: 90 } });
  await phone.waitFor(`starfield.layout.canvasWidth < starfield.layout.canvasHeight * 3`, 'the landscape layout');
  const landscape = await cellWidth(phone);
  writeFileSync(join(shotFolder, 'phone-landscape.png'), await phone.screenshot());
  check(landscape.css >= 8 && landscape.cursorInView,
        `844x390 landscape: text cells ${landscape.css.toFixed(2)} CSS px wide, the typed number in view`);
  await phone.tapOn('#keypad button[data-code="Enter"]');
  await phone.waitFor(`starfield.mode === 'graphics' && starfield.frames >= 5`, 'the animation on a phone');
  await phone.tapOn('#display');
  await phone.waitFor(`starfield.state === 'ended'`, 'the end by a tap');
  check(await phone.evaluate(`starfield.text.split('\\n')[0]`) === 'Tervana starfield by Mossbell!', 'a tap ends the animation');
  await phone.tapOn('#again');
  await phone.waitFor(`starfield.runs === 2 && starfield.text.startsWith('Number of stars')`, 'the second run on a phone');
  await phone.tapOn('#keypad button[data-code="Digit0"]');
  await phone.tapOn('#keypad button[data-code="Enter"]');
  await phone.waitFor(`starfield.state === 'ended'`, 'the second run\'s end');
  check(await phone.evaluate('starfield.status') === 0, '"Run again" by a tap, then 0 on the keypad ends the second run');

  // ---- sharp at fractional pixel ratios: only the text's two colours on the screen
  const sharp = await browser.newPage();
  await sharp.goto(base);
  await sharp.waitFor(`starfield.text.startsWith('Number of stars')`, 'the prompt');
  for (const ratio of [1.25, 1.5, 1.75]) {
    await sharp.send('Emulation.setDeviceMetricsOverride', { width: 1001, height: 601, deviceScaleFactor: ratio, mobile: false });
    await sharp.waitFor(`devicePixelRatio === ${ratio} && starfield.layout.canvasWidth > 1001 * ${ratio} - 8`, `the canvas at ratio ${ratio}`);
    // (Drawn in the new box: the drawing worker has taken everything before it.)
    await sharp.evaluate(`starfield.displayPixels({ x: 0, y: 0, width: 1, height: 1 }).then(() => true)`);
    const l = await sharp.evaluate('starfield.layout');
    const shot = decodeRgbPng(await sharp.screenshot());
    let blends = 0, total = 0;
    const top = l.y, bottom = l.y + Math.floor(l.height * 3 / 25);
    for (let y = top; y < bottom; ++y)
      for (let x = l.x; x < l.x + Math.floor(l.width / 2); ++x) {
        const [r, g, b] = shot.pixel(x, y);
        total += 1;
        if (!((r === 0 && g === 0 && b === 0) || (r === 0xAA && g === 0xAA && b === 0xAA))) blends += 1;
      }
    check(total > 0 && blends === 0, `at pixel ratio ${ratio} the prompt has no blended pixel (${blends} of ${total})`);
  }

  // ---- installable, and offline after one visit
  const appServer = await serve(pageFolder);
  const app = await browser.newPage();
  await app.send('Network.enable');
  const wire = [];
  browser.listeners.push((m) => { if (m.sessionId === app.sessionId && m.method === 'Network.loadingFinished') wire.push(m.params.encodedDataLength); });
  const appBase = `http://127.0.0.1:${appServer.address().port}/index.html`;
  await app.goto(appBase);
  await app.waitFor(`navigator.serviceWorker.controller !== null && starfield.text.startsWith('Number of stars')`, 'the service worker');
  console.log(`a first visit: ${wire.reduce((a, b) => a + b, 0)} bytes over the wire in ${wire.length} responses`);
  const kept = await app.evaluate(`caches.open('starfield').then((c) => c.keys()).then((k) => k.map((r) => new URL(r.url).pathname.slice(1)))`);
  const notKept = readdirSync(pageFolder, { recursive: true })
    .filter((f) => f !== 'service-worker.js' && statSync(join(pageFolder, f)).isFile() && !kept.includes(f));
  check(notKept.length === 0, `the offline copy has every file of the page (${notKept.length ? 'not ' + notKept.join(', ') : kept.length + ' kept'})`);
  const { installabilityErrors } = await app.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `the page installs as an app (${JSON.stringify(installabilityErrors)})`);
  await app.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  appServer.closeAllConnections();
  await new Promise((resolve) => appServer.close(resolve));
  const reloaded = browser.event('Page.loadEventFired', app.sessionId);
  await app.send('Page.reload');
  await reloaded;
  await app.waitFor(`starfield.text.startsWith('Number of stars')`, 'the prompt offline');
  await app.type('5');
  await app.waitFor(`starfield.text.includes(':5')`, 'the echo offline');
  // (The display drawn: its worker and the look's module came from the copy too.)
  await app.waitFor(`starfield.painted > 0 && starfield.drawing === 'worker'`, 'the display drawn offline');
  check(true, 'with the network cut off and the server gone, the page reloads to a working prompt, drawn');


  // ---- ten seconds of 1760 stars in step with the display: every refresh
  // shows exactly one new frame, and no frame is drawn without being shown
  const paced = await browser.newPage();
  await paced.goto(`${base}?keys=1760%5Cr`);
  await paced.waitFor(`starfield.frames >= 30 && starfield.refreshRate > 0`, 'the animation');
  const counted = await paced.evaluate(`new Promise((resolve) => {
    const r = starfield.refreshes;
    r.none = r.one = r.more = 0;
    const framesBefore = starfield.frames, start = performance.now();
    const look = () => {
      if (performance.now() - start < 10000) return requestAnimationFrame(look);
      resolve({ ...starfield.refreshes, frames: starfield.frames - framesBefore,
                seconds: (performance.now() - start) / 1000, hz: starfield.refreshRate });
    };
    look();
  })`);
  // Headless chromium refreshes 60 times a second, where a frame is one refresh.
  check(counted.hz < 93 && counted.none === 0 && counted.more === 0 && counted.one >= 9 * counted.hz &&
        Math.abs(counted.frames - counted.one) <= 1,
        `over ${counted.seconds.toFixed(1)} s at ${counted.hz.toFixed(1)} Hz each refresh showed one new frame ` +
        `(${counted.one} refreshes with one, ${counted.none} with none, ${counted.more} with more; ${counted.frames} frames)`);
  await paced.click(600, 300);
  await paced.type('x');
  await paced.waitFor(`starfield.state === 'ended'`, 'the end after a key');

  // ---- the monitor's look: the lines on the canvas, and its cost a frame
  // (At 1440x1080, the picture a 1920x1080 screen shows, the look has its lines.)
  // Read at frame 50: the digest of the picture's pixels, and its light by rows.
  const crtLines = `starfield.whenFrame(50).then(() => {
    const l = starfield.layout;
    return starfield.displayPixels(l).then(({ data }) => [l, data]);
  }).then(([l, data]) => {
    // FNV-1a over each pixel's bytes as the window holds them (blue,
    // green, red, opacity), as tests/host/crt_look_test.cpp digests them.
    let digest = 0x811c9dc5;
    for (let i = 0; i < data.length; i += 4)
      for (const b of [data[i + 2], data[i + 1], data[i], data[i + 3]])
        digest = Math.imul(digest ^ b, 0x01000193) >>> 0;
    // Over the whole picture, the light of each row by its place among
    // the 400 lines: the rows at a line's centre against those between.
    let centres = 0, gaps = 0;
    for (let y = 0; y < l.height; ++y) {
      const phase = (y * 400 / l.height) % 1;
      let sum = 0;
      for (let x = 0; x < l.width; ++x) sum += data[(y * l.width + x) * 4 + 1];
      if (phase < 0.2 || phase > 0.8) centres += sum; else if (phase > 0.35 && phase < 0.65) gaps += sum;
    }
    return { centres, gaps, digest, width: l.width, height: l.height, frameWidth: l.frameWidth };
  })`;
  // A page at 1440x1080 with look=crt, drawn by the worker or the page.
  const crtPage = async (drawing) => {
    const p = await pageInBox(browser, drawing);
    await p.goto(`${base}?keys=1760%5Cr&frames=200&look=crt`);
    await p.waitFor(`starfield.frames >= 1`, 'the animation with look=crt');
    const lines = await p.evaluate(crtLines);
    check(await p.evaluate('starfield.drawing') === drawing, `the page knows who draws: the ${drawing}`);
    check(lines.frameWidth === lines.width && lines.centres > 1.3 * lines.gaps,
          `look=crt drawn by the ${drawing} has the 400 lines at the box's size (${lines.width}x${lines.height}; light at the lines' centres ${lines.centres}, between them ${lines.gaps})`);
    // Frame 50 of 1760 stars in the native unit test's look at this size.
    check(lines.digest === 1549826403,
          `the page's look=crt pixels at frame 50 drawn by the ${drawing} are the native ones, bit for bit (digest ${lines.digest})`);
    return { p, lines };
  };
  const { p: crt, lines } = await crtPage('worker');
  // The main thread's busy time a shown frame (the browser's own count of
  // its tasks), the median of five blocks of 25 frames, with look=crt and
  // then sharp, in the same box.
  const crtMainMs = await mainThreadMsAFrame(crt);
  await crt.waitFor(`starfield.state === 'ended'`, 'the end of the look=crt run');
  const crtTiming = await crt.evaluate('starfield.timing');
  console.log(`main thread a frame with look=crt at ${lines.width}x${lines.height}: ` +
              `${(crtTiming.programMs / (crtTiming.frames - 1)).toFixed(2)} ms of program and ` +
              `${(crtTiming.presentMs / crtTiming.frames).toFixed(2)} ms of drawing`);
  const sharpLook = await pageInBox(browser);
  await sharpLook.goto(`${base}?keys=1760%5Cr&frames=200`);
  const sharpMainMs = await mainThreadMsAFrame(sharpLook);
  console.log(`main thread busy a shown frame at 1760 stars in a 1440x1080 box (median of 5 blocks ` +
              `of 25 frames): look=crt ${crtMainMs.toFixed(2)} ms, sharp ${sharpMainMs.toFixed(2)} ms`);
  await sharpLook.waitFor(`starfield.state === 'ended'`, 'the end of the sharp run');
  // Too small a box for the lines: sharp pixels, said once.
  const small = await browser.newPage();
  await small.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 700, deviceScaleFactor: 1, mobile: false });
  await small.goto(`${base}?keys=1760%5Cr&frames=40&look=crt`);
  await small.waitFor(`starfield.state === 'ended'`, 'the end of look=crt in a small box');
  const fellBack = small.warnings.filter((w) => w.startsWith("starfield: the page's picture is"));
  const smallLayout = await small.evaluate('starfield.layout');
  check(fellBack.length === 1 && fellBack[0].endsWith('too few for the lines of look=crt (800); drawing sharp pixels') &&
        smallLayout.frameWidth === 720 && await small.evaluate(`starfield.painted > 0 && starfield.drawing === 'worker'`),
        `look=crt in a box too small for its lines is drawn sharp, said once: ${JSON.stringify(fellBack)}`);
  // The same with the page drawing for itself, where a browser's workers cannot.
  const { p: crtHere } = await crtPage('page');
  const crtHereMs = await mainThreadMsAFrame(crtHere);
  console.log(`main thread busy a shown frame with look=crt drawn by the page itself: ${crtHereMs.toFixed(2)} ms`);
  // The drawing is the worker's: what is left to the page's main thread is
  // the program and the frame's hand-over. (Under 1 ms a frame on an idle
  // machine, a tenth of the page's own drawing; timed on a loaded one, both
  // figures grow, so the check is their ratio, not a bound in milliseconds.)
  check(crtMainMs <= crtHereMs / 3,
        `with look=crt the drawing worker leaves the main thread ${crtMainMs.toFixed(2)} ms a shown frame, ` +
        `the page drawing itself ${crtHereMs.toFixed(2)} ms`);
  await crtHere.waitFor(`starfield.state === 'ended'`, 'the end of the look=crt run drawn by the page');


  // ---- the program's work per frame, unpaced, against the native program's
  // The page's: blocks of 100 frames after the first 50 (the browser's clock
  // is too coarse for single frames), two from each of seven runs of 250
  // frames. The native program's: the difference of a 1050-frame and a
  // 50-frame run, the arithmetics in turn. The two take turns, a page run
  // then a native pair, each while the other is still (the page's run has
  // ended), on the processors this test was given: a load that comes and goes
  // falls on both alike, and the medians are of its quiet turns.
  const measured = await browser.newPage();
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const blocks = [];
  const nativeMs = { coprocessor: [], software: [] };
  for (let r = 0; r < 7; ++r) {
    await measured.goto(`${base}?fps=max&frames=250`);
    await measured.waitFor(`starfield.text.startsWith('Number of stars')`, 'the prompt');
    await measured.click(600, 300);
    await measured.type('1760\r');
    await measured.waitFor(`starfield.state === 'ended'`, 'the end of 250 unpaced frames');
    const programAt = await measured.evaluate('starfield.timing.programAt');
    for (const from of [50, 150]) blocks.push((programAt[from + 100] - programAt[from]) / 100);
    for (const [name, env] of [['coprocessor', {}], ['software', { NO87: '' }]])
      // Seconds for 1000 frames: milliseconds a frame.
      nativeMs[name].push(nativeSeconds(1050, env) - nativeSeconds(50, env));
  }
  const pageMs = median(blocks);
  const coprocessorMs = median(nativeMs.coprocessor), softwareMs = median(nativeMs.software);
  const spread = (values) => `${Math.min(...values).toFixed(3)}-${Math.max(...values).toFixed(3)}`;
  console.log(`program work per frame at 1760 stars: page ${pageMs.toFixed(3)} ms (${spread(blocks)}); native ` +
              `${coprocessorMs.toFixed(3)} ms (coprocessor, ${spread(nativeMs.coprocessor)}), ` +
              `${softwareMs.toFixed(3)} ms (NO87=, ${spread(nativeMs.software)}); ` +
              `page / native ${(pageMs / coprocessorMs).toFixed(2)}x, ${(pageMs / softwareMs).toFixed(2)}x`);

  for (const p of [page, second, keyboard, unpaced, phone, sharp, app, paced, crt, sharpLook, small, crtHere, measured])
    check(p.errors.length === 0, `no script errors (${p.errors.join('; ')})`);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
summary();
