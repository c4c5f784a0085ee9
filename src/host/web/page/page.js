'use strict';
// The page's half of the web host: the canvas, the keyboard, the beep, and
// what scripts and tests can read in window.starfield.

(() => {
  const canvas = document.getElementById('display');
  const context = canvas.getContext('2d', { alpha: false });
  const note = document.getElementById('note');
  const message = document.getElementById('message');
  const save = document.getElementById('save');
  const again = document.getElementById('again');
  const fullscreenButton = document.getElementById('fullscreen');
  const address = new URLSearchParams(location.search);

  // What scripts can read: the state of the run, the text screen, the
  // picture's indices when `screenshot` is in the address, the timing.
  const starfield = {
    state: 'loading',       // then 'running', and 'ended' with `status`
    status: null,
    mode: null,             // 'text' or 'graphics', as last shown
    frames: 0,              // frames of the animation shown in this run
    runs: 0,
    text: '',               // the text grid, a line a row
    screenshot: null,       // Uint8Array of the 64,000 palette indices
    screenshotPng: null,    // the PNG file's bytes
    layout: null,           // where the display is drawn on the canvas
    // Each display refresh (animation frame of the page) while frames of
    // the animation are shown: how many refreshes came with no new frame,
    // with one, and with more than one (frames drawn and never shown).
    refreshes: { none: 0, one: 0, more: 0 },
    refreshRate: 0,         // the display's, as measured; 0 until known
    timing: { frames: 0, programMs: 0, presentMs: 0, firstFrameAt: null, lastFrameAt: null },
    // A promise that is kept right after frame n of this run is shown,
    // before the program goes on.
    whenFrame(n) {
      if (this.frames >= n) return Promise.resolve(this.frames);
      return new Promise((resolve) => frameWaiters.push({ n, resolve }));
    },
  };
  window.starfield = starfield;
  let frameWaiters = [];

  // ---- the display

  const frameCanvas = document.createElement('canvas');
  const frameContext = frameCanvas.getContext('2d', { alpha: false });
  let aspect = [4, 3];

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
  }

  // The largest box of the display's shape that fits the canvas.
  function box(shape) {
    fitCanvas();
    const W = canvas.width, H = canvas.height;
    let width = W, height = Math.floor((W * shape[1]) / shape[0]);
    if (height > H) {
      height = H;
      width = Math.floor((H * shape[0]) / shape[1]);
    }
    return { W, H, width, height, x: Math.floor((W - width) / 2), y: Math.floor((H - height) / 2) };
  }

  // That box, centred on black, drawn with hard pixel edges, or pixel for
  // pixel when the frame was drawn at its size (the monitor's look).
  function draw() {
    const { W, H, width, height, x, y } = box(aspect);
    context.fillStyle = '#000';
    context.fillRect(0, 0, W, H);
    context.imageSmoothingEnabled = false;
    if (frameCanvas.width > 0) {
      if (frameCanvas.width === width && frameCanvas.height === height) context.drawImage(frameCanvas, x, y);
      else context.drawImage(frameCanvas, x, y, width, height);
    }
    starfield.layout = { x, y, width, height, canvasWidth: W, canvasHeight: H,
                         frameWidth: frameCanvas.width, frameHeight: frameCanvas.height };
  }
  new ResizeObserver(draw).observe(canvas);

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
    if (forThisPaint > 0 || animating) {
      const r = starfield.refreshes;
      if (forThisPaint === 0) r.none += 1;
      else if (forThisPaint === 1) r.one += 1;
      else r.more += 1;
    }
    forThisPaint = forNextPaint;
    forNextPaint = 0;
    animating = refreshWaiter !== null;
    inRefreshTurn = true;
    turnEnd.port2.postMessage(0);
    if (refreshWaiter && --refreshWaiter.left <= 0) refreshWaiter.resolve();
    requestAnimationFrame(onRefresh);
  }
  requestAnimationFrame(onRefresh);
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

  canvas.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    if (event.altKey && !event.ctrlKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (modifierCodes.has(event.code)) return;
    // Everything else is the PC's: Tab, Backspace, the F-keys and Ctrl with
    // a letter do not reach the browser while the display has the focus
    // (where the browser lets a page keep them).
    event.preventDefault();
    keys.push({
      code: event.code, key: event.key, shift: event.shiftKey, ctrl: event.ctrlKey,
      alt: event.altKey, altGraph: event.getModifierState('AltGraph'),
      numLock: event.getModifierState('NumLock'),
    });
    wake();
  });

  // Browsers give keys and sound to a page only after the visitor has
  // turned to it, so the note stays until the display has the focus.
  function showNote() { note.hidden = document.activeElement === canvas; }
  canvas.addEventListener('focus', () => { showNote(); startAudio(); });
  canvas.addEventListener('blur', showNote);
  canvas.addEventListener('pointerdown', () => { canvas.focus(); startAudio(); });
  document.addEventListener('keydown', (event) => {
    if (document.activeElement === canvas || event.target instanceof HTMLButtonElement ||
        event.target instanceof HTMLAnchorElement) return;
    event.preventDefault();
    canvas.focus();
  });

  // ---- full screen

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
    canvas.focus();
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);

  // ---- the beep: the timer's square wave of 1,193,182/1331 Hz for 31/64 s

  const mute = address.has('mute');
  let audio = null;
  let beepsEndAt = 0;
  function startAudio() {
    if (mute) return;
    try {
      if (!audio) audio = new AudioContext();
      if (audio.state === 'suspended') audio.resume();
    } catch (e) {
      audio = null;
    }
  }
  function beep() {
    if (mute || !audio) return;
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
    canvas.focus();
    if (runAgainWaiter) {
      const resolve = runAgainWaiter;
      runAgainWaiter = null;
      resolve();
    }
  });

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
    present(pixels, width, height, aspectWidth, aspectHeight, graphics) {
      if (starfield.state === 'loading') {
        starfield.state = 'running';
        starfield.runs += 1;
      }
      if (frameCanvas.width !== width || frameCanvas.height !== height) {
        frameCanvas.width = width;
        frameCanvas.height = height;
      }
      frameContext.putImageData(new ImageData(pixels, width, height), 0, 0);
      aspect = [aspectWidth, aspectHeight];
      starfield.mode = graphics ? 'graphics' : 'text';
      draw();
    },
    frameTiming(frames, programMs, presentMs) {
      const now = performance.now();
      const t = starfield.timing;
      if (frames === 1) t.firstFrameAt = now;
      t.lastFrameAt = now;
      t.frames = frames;
      t.programMs = programMs;
      t.presentMs = presentMs;
      starfield.frames = frames;
      lastFrameInTurn = inRefreshTurn;
      if (inRefreshTurn) forThisPaint += 1;
      else forNextPaint += 1;
      const due = frameWaiters.filter((w) => w.n <= frames);
      frameWaiters = frameWaiters.filter((w) => w.n > frames);
      for (const w of due) w.resolve(frames);
    },
    textScreen(text) { starfield.text = text; },
    beep,
    offerScreenshot(indices, png) {
      starfield.screenshot = indices;
      starfield.screenshotPng = png;
      if (save.href) URL.revokeObjectURL(save.href);
      save.href = URL.createObjectURL(new Blob([starfield.screenshotPng], { type: 'image/png' }));
      save.hidden = false;
    },
    note(text) {
      message.textContent = text;
      message.hidden = false;
    },
    ended(status) {
      starfield.state = 'ended';
      starfield.status = status;
      again.hidden = false;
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
      message.textContent = text;
      message.hidden = false;
    },
  };

  // ---- the options, from the address as the launcher takes them

  const args = [];
  if (address.has('keys')) args.push('--keys=' + address.get('keys'));
  if (address.has('frames')) args.push('--frames=' + address.get('frames'));
  if (address.has('fps')) args.push('--fps=' + address.get('fps'));
  if (address.has('look')) args.push('--look=' + address.get('look'));
  if (address.has('screenshot')) args.push('--screenshot=starfield.png');
  window.Module = { arguments: args, canvas, print() {}, printErr: console.warn.bind(console) };
  showNote();
})();
