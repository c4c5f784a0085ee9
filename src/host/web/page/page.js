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
    // programAt[n]: the program's own milliseconds up to frame n.
    timing: { frames: 0, programMs: 0, presentMs: 0, firstFrameAt: null, lastFrameAt: null, programAt: [] },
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

  // The largest box of the display's shape that fits, centred on black,
  // drawn with hard pixel edges.
  function draw() {
    fitCanvas();
    const W = canvas.width, H = canvas.height;
    let width = W, height = Math.floor((W * aspect[1]) / aspect[0]);
    if (height > H) {
      height = H;
      width = Math.floor((H * aspect[0]) / aspect[1]);
    }
    const x = Math.floor((W - width) / 2), y = Math.floor((H - height) / 2);
    context.fillStyle = '#000';
    context.fillRect(0, 0, W, H);
    context.imageSmoothingEnabled = false;
    if (frameCanvas.width > 0) context.drawImage(frameCanvas, x, y, width, height);
    starfield.layout = { x, y, width, height, canvasWidth: W, canvasHeight: H,
                         frameWidth: frameCanvas.width, frameHeight: frameCanvas.height };
  }
  new ResizeObserver(draw).observe(canvas);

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
      t.programAt[frames] = programMs;
      starfield.frames = frames;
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
  if (address.has('screenshot')) args.push('--screenshot=starfield.png');
  window.Module = { arguments: args, canvas, print() {}, printErr: console.warn.bind(console) };
  showNote();
})();
