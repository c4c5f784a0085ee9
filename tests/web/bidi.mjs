// A small client of WebDriver BiDi, the remote protocol Debian's firefox-esr
// speaks over a WebSocket, for driving it headless without any other package
// (Node's own WebSocket: run with --experimental-websocket on Node 20).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { withDeadline } from './devtools.mjs';

export async function launchFirefox({ width = 1200, height = 800 } = {}) {
  if (typeof WebSocket !== 'function')
    throw new Error('this Node has no WebSocket: run it with --experimental-websocket');
  const profile = mkdtempSync(join(tmpdir(), 'starfield-firefox-'));
  // No first-run pages, updates or telemetry to wait for.
  writeFileSync(join(profile, 'user.js'), [
    'user_pref("browser.shell.checkDefaultBrowser", false);',
    'user_pref("browser.startup.homepage_override.mstone", "ignore");',
    'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
    'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);',
    'user_pref("app.update.disabledForTesting", true);',
    'user_pref("browser.startup.page", 0);',
    'user_pref("media.autoplay.default", 0);',
    'user_pref("dom.disable_open_during_load", false);',
  ].join('\n'));
  const child = spawn(process.env.FIREFOX || 'firefox-esr', [
    '--headless', '--no-remote', '--profile', profile, `--width=${width}`, `--height=${height}`,
    '--remote-debugging-port=0', 'about:blank',
  ], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  const listening = new Promise((resolve, reject) => {
    const onData = (d) => {
      log = (log + d).slice(-20000);
      const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(log);
      if (m) resolve(m[1]);
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.once('exit', (code) => reject(new Error(`firefox-esr ended (${code}):\n${log}`)));
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const url = await withDeadline(listening, 'firefox-esr to listen', () => log, 60);
  const socket = new WebSocket(`${url}/session`);
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error(`no WebDriver BiDi session at ${url}:\n${log}`));
  });
  const firefox = new Firefox(socket, () => log);
  // A browser that goes answers nothing more: every question still waiting
  // fails, so that a test never waits on it for ever.
  const gone = (why) => {
    for (const { reject, method } of firefox.pending.values()) reject(new Error(`${method}: ${why}:\n${log}`));
    firefox.pending.clear();
  };
  child.once('exit', (code) => gone(`firefox-esr ended (${code})`));
  socket.onclose = () => gone('the WebDriver BiDi connection closed');
  await firefox.send('session.new', { capabilities: {} });
  firefox.close = async () => {
    try { await firefox.send('browser.close'); } catch {}
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
    rmSync(profile, { recursive: true, force: true });
  };
  return firefox;
}

class Firefox {
  constructor(socket, log) {
    this.socket = socket;
    this.log = log;
    this.nextId = 1;
    this.pending = new Map();
    socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      const waiter = this.pending.get(message.id);
      if (message.id === undefined || !waiter) return;
      this.pending.delete(message.id);
      if (message.type === 'error') waiter.reject(new Error(`${waiter.method}: ${message.error}: ${message.message}`));
      else waiter.resolve(message.result);
    };
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  async newPage() {
    const { context } = await this.send('browsingContext.create', { type: 'tab' });
    return new FirefoxPage(this, context);
  }
}

// A page with the same calls as the chromium client's where the tests need them.
class FirefoxPage {
  constructor(firefox, context) {
    this.firefox = firefox;
    this.context = context;
  }

  goto(url) {
    return this.firefox.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }

  // The value of an expression (awaited when it is a promise), through JSON.
  async evaluate(expression) {
    const result = await this.firefox.send('script.evaluate', {
      expression: `Promise.resolve(${expression}).then((v) => JSON.stringify(v === undefined ? null : v))`,
      target: { context: this.context }, awaitPromise: true, resultOwnership: 'none',
    });
    if (result.type === 'exception')
      throw new Error(`in the page: ${result.exceptionDetails.text}`);
    return JSON.parse(result.result.value);
  }

  async waitFor(expression, what) {
    const held = this.evaluate(`new Promise((resolve) => {
      const check = () => { const v = (${expression}); if (v) resolve(v); else requestAnimationFrame(check); };
      check();
    })`);
    return withDeadline(held, what, () => this.evaluate('({state: starfield.state, text: starfield.text})').then(JSON.stringify));
  }

  async click(x, y) {
    await this.firefox.send('input.performActions', { context: this.context, actions: [{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x, y }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
    }] });
  }

  // Keys as WebDriver names them: a character, or '\uE007' for Enter and
  // so on; `ctrl` holds Control down around them.
  async type(text, { ctrl = false } = {}) {
    const actions = [];
    if (ctrl) actions.push({ type: 'keyDown', value: '\uE009' });
    for (const c of text) {
      const value = c === '\r' ? '\uE007' : c;
      actions.push({ type: 'keyDown', value }, { type: 'keyUp', value });
    }
    if (ctrl) actions.push({ type: 'keyUp', value: '\uE009' });
    await this.firefox.send('input.performActions', { context: this.context, actions: [{ type: 'key', id: 'keyboard', actions }] });
  }
}
