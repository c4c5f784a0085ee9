'use strict';
// The page's half of the web host: the canvas, the keyboard and the keypad,
// the text screen for screen readers, the beep, and what scripts and tests
// can read in window.starfield.

(() => {
  // How many of a run's first frames keep their timing in starfield.timing.
  const kTimedFrames = 2000;
  const canvas = document.getElementById('display');
  const note = document.getElementById('note');
  const message = document.getElementById('message');
  const save = document.getElementById('save');
  const again = document.getElementById('again');
  const fullscreenButton = document.getElementById('fullscreen');
  const helpButton = document.getElementById('help-button');
  const help = document.getElementById('help');
  const keypad = document.getElementById('keypad');
  const keypadButton = document.getElementById('keypad-button');
  const lines = document.getElementById('lines');
  const animationNote = document.getElementById('animation');
  const bar = document.getElementById('bar');

  // What scripts can read: the state of the run, the text screen, the
  // picture's indices when `screenshot` is in the address, the timing.
  const starfield = {
    state: 'loading',       // then 'running', and 'ended' with `status`
    status: null,
    mode: null,             // 'text' or 'graphics', as last shown
    frames: 0,              // frames of the animation shown in this run
    runs: 0,
    text: '',               // the text grid, a line a row
    cursor: { row: 0, column: 0 },
    mute: false,
    screenshot: null,       // Uint8Array of the 64,000 palette indices
    screenshotPng: null,    // the PNG file's bytes
    layout: null,           // where the display is drawn on the canvas
    painted: 0,             // pictures the display has drawn
    // Where the display is drawn: 'worker' (off the page's main thread),
    // or 'page' where a worker cannot draw.
    drawing: null,
    // programAt[n]: the program's own milliseconds up to frame n, for the
    // first kTimedFrames frames.
    timing: { frames: 0, programMs: 0, presentMs: 0, firstFrameAt: null, lastFrameAt: null,
              refreshes: 0, programAt: [] },
    // Each display refresh (animation frame of the page) while frames of
    // the animation are shown: how many refreshes came with no new frame,
    // with one, and with more than one (frames drawn and never shown).
    refreshes: { none: 0, one: 0, more: 0 },
    refreshRate: 0,         // the display's, as measured; 0 until known
    // A promise kept right after frame n of this run is shown, before the
    // program goes on; when the run ends before frame n, it is kept with the
    // number of the last frame shown, so a caller can tell.
    whenFrame(n) {
      if (this.frames >= n || this.state === 'ended') return Promise.resolve(this.frames);
      return new Promise((resolve) => frameWaiters.push({ n, resolve }));
    },
    // A promise of the display's pixels as shown, in `rect` ({ x, y, width,
    // height }) or all of them: { width, height, data } with data R, G, B, A.
    displayPixels(rect) { return display.pixels(rect); },
  };
  window.starfield = starfield;
  let frameWaiters = [];
  let frameJustAwaited = false;

  function settleFrameWaiters(upTo) {
    const due = frameWaiters.filter((w) => w.n <= upTo);
    frameWaiters = frameWaiters.filter((w) => w.n > upTo);
    for (const w of due) w.resolve(starfield.frames);
    return due.length > 0;
  }

  // ---- the display

  let aspect = [4, 3];
  let frameWidth = 0, frameHeight = 0;  // of the picture as last sent to be drawn
  const screenBox = document.getElementById('screen');

  // The drawing itself (painter.js) is a worker's that owns the canvas, so
  // that neither the monitor's look nor the scaling takes the page's own
  // time; where a worker cannot draw, the same code draws here. Frames go
  // as copies of the program's picture, their buffers handed back to be
  // used again.
  const buffers = [];
  function bufferFor(pixels) {
    const i = buffers.findIndex((b) => b.byteLength === pixels.byteLength);
    const buffer = i >= 0 ? buffers.splice(i, 1)[0] : new ArrayBuffer(pixels.byteLength);
    new Uint8Array(buffer).set(pixels);
    return buffer;
  }
  function keep(buffer) { if (buffers.length < 4) buffers.push(buffer); }

  function countRefresh(frames) {
    const r = starfield.refreshes;
    if (frames === 0) r.none += 1;
    else if (frames === 1) r.one += 1;
    else r.more += 1;
  }

  function drawingWorker() {
    const worker = new Worker('display_worker.js');
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({ type: 'canvas', canvas: offscreen }, [offscreen]);
    const asked = new Map();
    let asks = 0;
    worker.onmessage = ({ data }) => {
      if (data.type === 'refresh') {
        // (frames null: no frames counted; at null: no refresh, only
        // buffers handed back.)
        if (data.frames !== null) countRefresh(data.frames);
        starfield.painted = data.drawn;
        for (const b of data.buffers) keep(b);
        if (data.at !== null) onRefresh(data.at - performance.timeOrigin);
      } else if (data.type === 'pixels') {
        starfield.painted = data.drawn;
        asked.get(data.id)(data);
        asked.delete(data.id);
      } else if (data.type === 'failed') loadFailed(data.what);
    };
    worker.onerror = (event) => {
      loadFailed(`display_worker.js: ${event.message || 'did not start'}`);
      // Said as the page's own error, for whoever looks at the page's.
      setTimeout(() => { throw new Error(`starfield: the drawing worker failed: ${event.message}`); });
    };
    return {
      drawing: 'worker',
      frame(frame) { worker.postMessage({ type: 'frame', frame }, [frame.pixels]); },
      relayout(layout) { worker.postMessage({ type: 'layout', layout }); },
      pixels(rect) {
        return new Promise((resolve) => {
          asks += 1;
          asked.set(asks, resolve);
          worker.postMessage({ type: 'pixels', id: asks, rect });
        });
      },
    };
  }

  function drawingHere() {
    const lookModule = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'look.js';
      script.onload = () => StarfieldLook().then(resolve, reject);
      script.onerror = () => reject(new Error('look.js did not arrive'));
      document.head.append(script);
    });
    lookModule.catch((e) => {
      console.warn('starfield: look.wasm did not load:', e);
      loadFailed('look.wasm did not load');
    });
    const painter = StarfieldPainter.create({
      canvas, lookModule, recycle: keep,
      makeCanvas: (w, h) => Object.assign(document.createElement('canvas'), { width: w, height: h }),
    });
    return {
      drawing: 'page',
      frame(frame) {
        painter.frame(frame);
        painter.flush();
        starfield.painted = painter.drawn();
      },
      relayout(layout) { painter.relayout(layout); },
      pixels(rect) { return painter.ready.then(() => painter.pixels(rect)); },
    };
  }

  const workersDraw = typeof canvas.transferControlToOffscreen === 'function' &&
                      typeof OffscreenCanvas === 'function' && typeof Worker === 'function';
  const display = workersDraw ? drawingWorker() : drawingHere();
  starfield.drawing = display.drawing;

  // The canvas covers whole device pixels and whole CSS pixels at once: a
  // canvas a fraction of a pixel off its box is resampled to it, and blurs
  // (1001 CSS pixels at a ratio of 1.5 are 1501.5 device pixels, and 1501
  // device pixels are 1000.67 CSS pixels, which layout rounds).
  function wholePixels(cssPixels, ratio) {
    const most = Math.max(1, Math.floor(cssPixels * ratio + 1e-6));
    for (let n = most; n > 0 && n > most - 64; --n) {
      const css = n / ratio;
      if (Math.abs(css - Math.round(css)) < 1e-6) return n;
    }
    return most;
  }
  // Only when the box or the pixel ratio changes: reading the box forces
  // a layout, and setting the canvas's size another, for every frame.
  // A new pixel ratio (a zoom, another screen) need not change the box,
  // nor say so by an event in every browser.
  let fitted = false, fittedRatio = 0;
  let canvasWidth = 0, canvasHeight = 0;  // the canvas's pixels, which the painter sets
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    if (fitted && ratio === fittedRatio) return;
    fitted = true;
    fittedRatio = ratio;
    const box = screenBox.getBoundingClientRect();
    const width = wholePixels(box.width, ratio), height = wholePixels(box.height, ratio);
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    canvasWidth = width;
    canvasHeight = height;
  }

  // Text cells narrower than this many CSS pixels do not read (a phone in
  // portrait); the text is then drawn larger and the part with the cursor
  // shown.
  const minimumCellWidth = 8;

  // The largest box of the display's shape that fits the canvas.
  function box(shape) {
    fitCanvas();
    const W = canvasWidth, H = canvasHeight;
    let width = W, height = Math.floor((W * shape[1]) / shape[0]);
    if (height > H) {
      height = H;
      width = Math.floor((H * shape[0]) / shape[1]);
    }
    return { W, H, width, height, x: Math.floor((W - width) / 2), y: Math.floor((H - height) / 2) };
  }

  // Where the picture goes: that box, or for text too small to read a
  // larger one with the cursor in view.
  function layOut() {
    let { W, H, width, height, x, y } = box(aspect);
    let zoomed = false;
    const columns = frameWidth / 9, rows = frameHeight / 16;
    const cell = minimumCellWidth * (window.devicePixelRatio || 1);
    if (starfield.mode === 'text' && columns > 0 && width / columns < cell) {
      zoomed = true;
      width = Math.ceil(columns * cell);
      height = Math.floor((width * aspect[1]) / aspect[0]);
      const cellWidth = width / columns, cellHeight = height / rows;
      const { row, column } = starfield.cursor;
      // From the top left, moved only as far as keeps the cursor in view.
      x = Math.min(0, Math.max(W - width, Math.floor(W - (column + 2) * cellWidth)));
      y = Math.min(0, Math.max(H - height, Math.floor(H - (row + 2) * cellHeight)));
      if (height < H) y = 0;
    }
    starfield.layout = { x, y, width, height, canvasWidth: W, canvasHeight: H, zoomed,
                         frameWidth, frameHeight };
    return starfield.layout;
  }
  function draw() { display.relayout(layOut()); }
  const refit = () => { fitted = false; draw(); };
  new ResizeObserver(refit).observe(screenBox);
  window.addEventListener('resize', refit);

  // ---- the display's refresh, which paces the animation

  // Presenting waits for the refresh: each animation frame of the page
  // ends with the canvas shown. The rate is measured, the median of the
  // last intervals, so a window moved to another monitor is followed.
  // A frame drawn in a refresh's turn (its animation-frame callbacks and
  // what they set going) is shown with that refresh; one drawn elsewhere
  // with the next. The turn ends with a message, which comes after the paint.
  const intervals = [];
  let lastRefreshAt = null;
  let inRefreshTurn = false;
  let lastFrameInTurn = true;
  let forThisPaint = 0, forNextPaint = 0;
  let animating = false;  // the last turn had the animation waiting on it
  let refreshWaiter = null;
  const turnEnd = new MessageChannel();
  turnEnd.port1.onmessage = () => { inRefreshTurn = false; };
  function onRefresh(at) {
    if (lastRefreshAt !== null) {
      intervals.push(at - lastRefreshAt);
      if (intervals.length > 31) intervals.shift();
    }
    lastRefreshAt = at;
    if (intervals.length >= 15 && !document.hidden) {
      const sorted = [...intervals].sort((a, b) => a - b);
      starfield.refreshRate = 1000 / sorted[sorted.length >> 1];
    }
    // (The drawing worker counts its own refreshes.)
    if (display.drawing === 'page' && (forThisPaint > 0 || animating)) countRefresh(forThisPaint);
    forThisPaint = forNextPaint;
    forNextPaint = 0;
    animating = refreshWaiter !== null;
    inRefreshTurn = true;
    turnEnd.port2.postMessage(0);
    if (refreshWaiter && --refreshWaiter.left <= 0) refreshWaiter.resolve();
  }
  // The refreshes are the drawing worker's, which it tells as they come, so
  // that the page itself has no work at each refresh (no frame of its own
  // to lay out and paint); or where the page draws, its animation frames.
  if (display.drawing === 'page') {
    const everyRefresh = (at) => {
      onRefresh(at);
      requestAnimationFrame(everyRefresh);
    };
    requestAnimationFrame(everyRefresh);
  }
  document.addEventListener('visibilitychange', () => {
    // A hidden page gets no refreshes; the program goes by its clock.
    if (document.hidden) {
      starfield.refreshRate = 0;
      intervals.length = 0;
      lastRefreshAt = null;
      if (refreshWaiter) refreshWaiter.resolve();
    }
  });

  // ---- the keyboard

  const keys = [];
  let inputWaiter = null;
  const modifierCodes = new Set(['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight',
    'AltLeft', 'AltRight', 'MetaLeft', 'MetaRight', 'CapsLock', 'NumLock', 'ScrollLock',
    'ContextMenu', 'OSLeft', 'OSRight']);

  function wake() {
    if (inputWaiter) {
      const resolve = inputWaiter;
      inputWaiter = null;
      resolve();
    }
  }

  // Keys are the PC's while a run is loading or running; after its end
  // they are the page's again (Tab to "Run again", Enter to press it), and
  // none of them waits for the next run.
  function takesKeys() { return starfield.state !== 'ended'; }

  function queueKey(k) {
    keys.push(k);
    wake();
  }

  // Ctrl+/ leaves the display for the page's buttons: the PC has no code
  // for it, so the program loses no key it reads.
  function leavesDisplay(event) {
    return event.ctrlKey && !event.altKey && event.code === 'Slash';
  }

  function firstButton() {
    return [...bar.querySelectorAll('button, a[href]')].find((b) => !b.hidden);
  }

  function onDisplayKey(event) {
    if (event.isComposing) return;
    if (event.altKey && !event.ctrlKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (leavesDisplay(event)) {
      event.preventDefault();
      firstButton()?.focus();
      return;
    }
    if (!takesKeys()) {
      if (event.code === 'Enter' && !again.hidden) {
        event.preventDefault();
        again.click();
      }
      return;
    }
    if (modifierCodes.has(event.code)) return;
    // Everything else is the PC's: Tab, Backspace, the F-keys and Ctrl with
    // a letter do not reach the browser while the display has the focus
    // (where the browser lets a page keep them).
    event.preventDefault();
    queueKey({
      code: event.code, key: event.key, shift: event.shiftKey, ctrl: event.ctrlKey,
      alt: event.altKey, altGraph: event.getModifierState('AltGraph'),
      numLock: event.getModifierState('NumLock'),
    });
  }
  canvas.addEventListener('keydown', onDisplayKey);

  // A key typed while nothing on the page has the focus is the display's,
  // the first one included.
  document.addEventListener('keydown', (event) => {
    if (event.target !== document.body && event.target !== document.documentElement) return;
    canvas.focus();
    onDisplayKey(event);
  });

  // Browsers give keys and sound to a page only after the visitor has turned
  // to it: the note says so only while the program waits for typing and
  // the keyboard is with another window.
  function showNote() {
    note.hidden = !(starfield.state === 'running' && starfield.mode === 'text' &&
                    !document.hasFocus());
  }
  window.addEventListener('focus', showNote);
  window.addEventListener('blur', showNote);
  canvas.addEventListener('focus', startAudio);
  canvas.addEventListener('pointerdown', (event) => {
    canvas.focus();
    startAudio();
    // A tap ends the animation as a key does (the space bar's).
    if (event.pointerType !== 'mouse' && starfield.mode === 'graphics' && takesKeys()) {
      event.preventDefault();
      queueKey({ code: 'Space', key: ' ' });
    }
    if (event.pointerType === 'touch') showKeypad(true);
  });

  // ---- the keypad: the PC's keys for a touch screen, through the same key
  // table as a keyboard's

  function keypadKey(button) {
    const code = button.dataset.code;
    return { code, key: button.dataset.key || code, ctrl: button.dataset.ctrl === '1' };
  }
  for (const button of keypad.querySelectorAll('button')) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // the display keeps the focus
      startAudio();
      if (takesKeys()) queueKey(keypadKey(button));
    });
    // From a keyboard or a screen reader, a button is clicked, not pressed.
    button.addEventListener('click', (event) => {
      if (event.detail === 0 && takesKeys()) queueKey(keypadKey(button));
    });
  }
  function showKeypad(shown) {
    if (keypad.hidden !== !shown) {
      keypad.hidden = !shown;
      document.body.classList.toggle('with-keypad', shown);
      keypadButton.setAttribute('aria-pressed', String(shown));
    }
  }
  keypadButton.addEventListener('click', () => showKeypad(keypad.hidden));
  if (window.matchMedia('(pointer: coarse)').matches) showKeypad(true);

  // ---- help and full screen

  helpButton.addEventListener('click', () => {
    help.hidden = !help.hidden;
    helpButton.setAttribute('aria-expanded', String(!help.hidden));
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
    canvas.focus();
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);

  // ---- the text screen for screen readers: a line a row, only the rows
  // that change announced

  function showTextForReaders(text) {
    const rows = text.replace(/\n$/, '').split('\n');
    while (lines.children.length < rows.length) lines.append(document.createElement('div'));
    rows.forEach((row, i) => {
      const line = lines.children[i];
      if (line.textContent !== row) line.textContent = row;
    });
    for (let i = rows.length; i < lines.children.length; ++i) lines.children[i].textContent = '';
  }

  // ---- the beep: the timer's square wave of 1,193,182/1331 Hz for 31/64 s

  let audio = null;
  let beepsEndAt = 0;
  function startAudio() {
    if (starfield.mute) return;
    try {
      if (!audio) audio = new AudioContext();
      if (audio.state === 'suspended') audio.resume();
    } catch (e) {
      audio = null;
    }
  }
  function beep() {
    if (starfield.mute || !audio) return;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = 1193182 / 1331;
    gain.gain.value = 0.15;
    oscillator.connect(gain).connect(audio.destination);
    // One after the other, as the BIOS sounds them.
    const start = Math.max(audio.currentTime, beepsEndAt);
    beepsEndAt = start + 31 / 64;
    oscillator.start(start);
    oscillator.stop(beepsEndAt);
  }

  // ---- run again

  let runAgainWaiter = null;
  again.addEventListener('click', () => {
    again.hidden = true;
    save.hidden = true;
    message.hidden = true;
    keys.length = 0;  // a new run starts with an empty keyboard
    canvas.focus();
    if (runAgainWaiter) {
      const resolve = runAgainWaiter;
      runAgainWaiter = null;
      resolve();
    }
  });

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
  }

  // ---- what the module calls (src/host/web)

  window.StarfieldPage = {
    takeKey() { return keys.shift(); },
    // The size of the 4:3 box the display is drawn in, as width * 65536 + height.
    boxSize() { const b = box([4, 3]); return b.width * 65536 + b.height; },
    refreshRate() { return document.hidden ? 0 : starfield.refreshRate; },
    // Resolves at the start of the n-th refresh from now, where the next
    // frame is drawn so that it is shown with that refresh. Never later
    // than a quarter of a second: a page that gets no refreshes goes on.
    waitForRefreshes(n) {
      return new Promise((resolve) => {
        const timer = setTimeout(() => refreshWaiter && refreshWaiter.resolve(), 250);
        refreshWaiter = { left: lastFrameInTurn ? n : n + 1, resolve: () => { clearTimeout(timer); refreshWaiter = null; resolve(); } };
      });
    },
    waitForInput(ms) {
      if (keys.length) return Promise.resolve();
      return new Promise((resolve) => {
        const timer = setTimeout(() => { inputWaiter = null; resolve(); }, ms);
        inputWaiter = () => { clearTimeout(timer); resolve(); };
      });
    },
    afterRefresh() {
      return new Promise((resolve) => {
        let done = false, fallback = 0;
        const go = () => { if (!done) { done = true; clearTimeout(fallback); resolve(); } };
        // After the refresh's drawing, not inside it; a hidden page's
        // refreshes stop, so at most 100 ms.
        requestAnimationFrame(() => { starfield.timing.refreshes += 1; setTimeout(go, 0); });
        fallback = setTimeout(go, 100);
      });
    },
    present(pixels, width, height, aspectWidth, aspectHeight, graphics, lookWidth, lookHeight, shown) {
      if (starfield.state === 'loading') {
        starfield.state = 'running';
        starfield.runs += 1;
      }
      aspect = [aspectWidth, aspectHeight];
      frameWidth = lookWidth > 0 ? lookWidth : width;
      frameHeight = lookWidth > 0 ? lookHeight : height;
      const mode = graphics ? 'graphics' : 'text';
      if (mode !== starfield.mode) {
        starfield.mode = mode;
        animationNote.textContent = graphics
          ? 'Stars stream from the centre of the screen towards its edges. A key or a tap ends it.'
          : '';
        showNote();
      }
      // (For the drawing worker: the page's refresh the frame was made in,
      // or the moment it was made outside one, on the clock both share.)
      const refreshAt = performance.timeOrigin + (inRefreshTurn && lastRefreshAt !== null ? lastRefreshAt : performance.now());
      display.frame({ pixels: bufferFor(pixels), width, height, lookWidth, lookHeight, shown,
                      refreshAt, layout: layOut() });
    },
    frameTiming(frames, programMs, presentMs) {
      const now = performance.now();
      const t = starfield.timing;
      if (frames === 1) t.firstFrameAt = now;
      t.lastFrameAt = now;
      t.frames = frames;
      t.programMs = programMs;
      t.presentMs = presentMs;
      // (The first frames only, for the test's blocks: a page left open
      // must not keep a figure for every frame it ever drew.)
      if (frames <= kTimedFrames) t.programAt[frames] = programMs;
      starfield.frames = frames;
      lastFrameInTurn = inRefreshTurn;
      if (inRefreshTurn) forThisPaint += 1;
      else forNextPaint += 1;
      if (settleFrameWaiters(frames)) frameJustAwaited = true;
    },
    // Whether a whenFrame promise was kept at the frame just shown, so that
    // the program lets it run before it goes on.
    frameAwaited() {
      const awaited = frameJustAwaited;
      frameJustAwaited = false;
      return awaited ? 1 : 0;
    },
    textScreen(text, cursorRow, cursorColumn) {
      starfield.text = text;
      starfield.cursor = { row: cursorRow, column: cursorColumn };
      if (starfield.mode !== 'graphics') showTextForReaders(text);
      if (starfield.layout?.zoomed) draw();
    },
    setMute(mute) { starfield.mute = mute; },
    beep,
    async offerScreenshot(indices, palette) {
      const png = await StarfieldPng.indexedPng(indices, palette);
      if (save.href) URL.revokeObjectURL(save.href);
      save.href = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
      starfield.screenshotPng = png;
      starfield.screenshot = indices;  // last: scripts wait for it
      save.hidden = false;
    },
    note: showMessage,
    ended(status) {
      starfield.state = 'ended';
      starfield.status = status;
      settleFrameWaiters(Infinity);
      again.hidden = false;
      showNote();
    },
    waitForRunAgain() {
      return new Promise((resolve) => {
        runAgainWaiter = () => {
          starfield.state = 'loading';
          starfield.status = null;
          starfield.frames = 0;
          starfield.screenshot = null;
          starfield.screenshotPng = null;
          frameWaiters = [];
          resolve();
        };
      });
    },
    optionError(text) {
      starfield.state = 'ended';
      starfield.status = 2;
      settleFrameWaiters(Infinity);
      showMessage(text);
      showNote();
    },
  };

  // ---- loading, and saying so when it fails

  function loadFailed(what) {
    if (starfield.state === 'ended') return;
    starfield.state = 'ended';
    starfield.status = null;
    settleFrameWaiters(Infinity);
    showMessage(`starfield: the program could not be loaded (${what}); reload the page to try again`);
    showNote();
  }

  // The options, from the address: the module turns them into the
  // launcher's command line and says what is wrong with them.
  const args = [...new URLSearchParams(location.search)].map(([name, value]) => `${name}=${value}`);
  window.Module = {
    arguments: args, canvas, print() {}, printErr: console.warn.bind(console),
    onAbort(what) { loadFailed(String(what || 'starfield.wasm').replace(/^abort\(|\)$/g, '')); },
  };
  const script = document.createElement('script');
  script.src = 'starfield.js';
  script.onerror = () => loadFailed('starfield.js did not arrive');
  document.body.append(script);

  // Installed as an app and offline: the service worker keeps the page's files.
  if ('serviceWorker' in navigator && window.isSecureContext)
    navigator.serviceWorker.register('service-worker.js').catch((e) => console.warn(e));

  canvas.focus();
  showNote();
})();
