// A small client of the browser's DevTools protocol over the pipe that
// --remote-debugging-pipe opens (file descriptors 3 and 4, messages ended by
// a NUL byte), for driving Debian's chromium without any other package.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launchBrowser({ width = 1200, height = 800 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'starfield-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', '--mute-audio',
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    '--remote-debugging-pipe', 'about:blank',
  ];
  // The sandbox needs user namespaces that root does not get here; as
  // anyone else it stays on.
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const child = spawn(process.env.CHROMIUM || 'chromium', args, {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
  });
  let log = '';
  child.stderr.on('data', (d) => { log = (log + d).slice(-20000); });
  const browser = new Browser(child, child.stdio[3], child.stdio[4], () => log);
  const exited = new Promise((resolve) => child.once('exit', resolve));
  browser.close = async () => {
    try { await browser.send('Browser.close'); } catch {}
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
    rmSync(profile, { recursive: true, force: true });
  };
  await browser.send('Browser.getVersion');
  return browser;
}

class Browser {
  constructor(child, writable, readable, log) {
    this.child = child;
    this.writable = writable;
    this.log = log;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    readable.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end; (end = buffer.indexOf(0)) >= 0; ) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    child.once('exit', (code) => {
      for (const { reject } of this.pending.values())
        reject(new Error(`chromium ended (${code}):\n${log()}`));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.writable.write(JSON.stringify(message) + '\0');
    });
  }

  // Resolves with the first event of this name (in this session) for which
  // `accept` holds.
  event(method, sessionId, accept = () => true) {
    return new Promise((resolve) => {
      const listener = (message) => {
        if (message.method === method && message.sessionId === sessionId &&
            accept(message.params)) {
          this.listeners = this.listeners.filter((l) => l !== listener);
          resolve(message.params);
        }
      };
      this.listeners.push(listener);
    });
  }

  // A page of its own; `isolated` gives it a profile of its own too (no
  // service worker, storage or cache of the other pages).
  async newPage({ isolated = false } = {}) {
    const target = { url: 'about:blank' };
    if (isolated)
      target.browserContextId = (await this.send('Target.createBrowserContext')).browserContextId;
    const { targetId } = await this.send('Target.createTarget', target);
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.errors = [];
    this.warnings = [];  // what the page says with console.warn
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.exceptionThrown')
        this.errors.push(message.params.exceptionDetails.exception?.description ||
                         message.params.exceptionDetails.text);
      if (message.method === 'Runtime.consoleAPICalled' && message.params.type === 'error')
        this.errors.push(message.params.args.map((a) => a.value ?? a.description).join(' '));
      if (message.method === 'Runtime.consoleAPICalled' && message.params.type === 'warning')
        this.warnings.push(message.params.args.map((a) => a.value ?? a.description).join(' '));
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async goto(url) {
    const loaded = this.browser.event('Page.loadEventFired', this.sessionId);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // The value of an expression, awaited when it is a promise.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails)
      throw new Error(`in the page: ${exceptionDetails.exception?.description ||
                                      exceptionDetails.text}`);
    return result.value;
  }

  // Waits for an expression to hold, by the page's own state: the page
  // checks it on each of its animation frames, so nothing is timed here.
  async waitFor(expression, what) {
    const held = this.evaluate(`new Promise((resolve) => {
      const check = () => { const v = (${expression}); if (v) resolve(v); else requestAnimationFrame(check); };
      check();
    })`);
    return withDeadline(held, what, () => this.evaluate('JSON.stringify({state: starfield.state, text: starfield.text})'));
  }

  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  // One key pressed and released, as the keyboard would send it.
  async press({ key, code, text, keyCode, modifiers = 0 }) {
    await this.send('Input.dispatchKeyEvent', {
      type: text ? 'keyDown' : 'rawKeyDown', key, code, text, unmodifiedText: text,
      windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers,
    });
    await this.send('Input.dispatchKeyEvent', {
      type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode,
      modifiers,
    });
  }

  // A finger's tap at (x, y) in CSS pixels, by touch events alone.
  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A tap at the centre of the element that `selector` finds.
  async tapOn(selector) {
    const { x, y } = await this.evaluate(`(() => {
      const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    })()`);
    await this.tap(x, y);
  }

  async type(characters) {
    for (const c of characters) {
      if (c === '\r') {
        await this.press({ key: 'Enter', code: 'Enter', text: '\r', keyCode: 13 });
      } else if (c === '\t') {
        await this.press({ key: 'Tab', code: 'Tab', text: '\t', keyCode: 9 });
      } else if (/[0-9]/.test(c)) {
        await this.press({ key: c, code: `Digit${c}`, text: c, keyCode: c.charCodeAt(0) });
      } else if (/[a-z]/.test(c)) {
        await this.press({ key: c, code: `Key${c.toUpperCase()}`, text: c,
                           keyCode: c.toUpperCase().charCodeAt(0) });
      } else {
        throw new Error(`no key for ${JSON.stringify(c)}`);
      }
    }
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }
}

// A generous bound, so that a page that never gets there fails the test
// with what it shows instead of hanging it; the condition itself is the
// page's state, not a time.
export async function withDeadline(promise, what, describe, seconds = 120) {
  let timer;
  const deadline = new Promise((_, reject) => {
    timer = setTimeout(async () => {
      let state = '';
      try { state = await describe(); } catch {}
      reject(new Error(`gave up waiting for ${what}; the page: ${state}`));
    }, seconds * 1000);
  });
  try {
    return await Promise.race([promise, deadline]);
  } finally {
    clearTimeout(timer);
  }
}

// The page's main thread busy a shown frame: the browser's own count of its
// main thread's tasks (Performance.getMetrics TaskDuration) over five
// blocks of 25 frames after frame 60, the median block, in milliseconds.
export async function mainThreadMsAFrame(p) {
  await p.send('Performance.enable');
  const busy = async () => (await p.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value * 1000;
  await p.waitFor(`starfield.frames >= 60`, 'frame 60');
  let frames = await p.evaluate('starfield.frames'), ms = await busy();
  const blocks = [];
  for (let b = 0; b < 5; ++b) {
    // (The page's own promise, not a wait that looks at every refresh,
    // which would give the page a frame of its own to paint at each.)
    await p.evaluate(`starfield.whenFrame(${frames + 25})`);
    const f = await p.evaluate('starfield.frames'), m = await busy();
    blocks.push((m - ms) / (f - frames));
    frames = f;
    ms = m;
  }
  return [...blocks].sort((a, b) => a - b)[2];
}

// A new page in a 1440x1080 box (the picture a 1920x1080 screen shows),
// drawn by the drawing worker or, where `drawing` is 'page', by the page
// itself (a browser whose workers cannot draw: the canvas cannot be handed
// over).
export async function pageInBox(browser, drawing = 'worker') {
  const p = await browser.newPage();
  if (drawing === 'page')
    await p.send('Page.addScriptToEvaluateOnNewDocument',
                 { source: 'delete HTMLCanvasElement.prototype.transferControlToOffscreen;' });
  await p.send('Emulation.setDeviceMetricsOverride',
               { width: 1440, height: 1080, deviceScaleFactor: 1, mobile: false });
  return p;
}
