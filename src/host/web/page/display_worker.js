'use strict';
// The page's drawing off its main thread: the display's canvas, handed over
// by the page, gets at each display refresh the newest frame the program
// sent, so that the look and the scaling cost the page nothing. The page
// hears of every refresh, which paces its program, and how many frames each
// had: one shown, or none, or more (all but the newest never shown).
importScripts('look.js', 'painter.js');

let painter = null;
let paced = false;     // the program's frames are paced by the refreshes
let waiting = [];      // frames not drawn yet, each with the refresh it is for
let ticking = false;
let skipped = 0;       // frames of the program passed over unshown between refreshes
// The frames' buffers drawn, for the page to use again: handed back with
// the next refresh's count, one message a refresh.
let drawnBuffers = [];

function recycle(buffer) { drawnBuffers.push(buffer); }

function report(message) {
  const buffers = drawnBuffers;
  drawnBuffers = [];
  postMessage({ ...message, buffers, drawn: painter.drawn() }, buffers);
}

// Gives the painter the newest of `frames`, the others never to be shown.
function show(frames) {
  for (const f of frames) painter.frame(f);
}

// A frame paced by the refreshes is shown at the third refresh after the
// page's refresh it was made in: the refresh that reaches the page goes
// through this worker, the page's program and back, on a loaded machine
// more than one refresh's time (on two cores busy with other work, now and
// then more than two), and a frame late for its refresh shows the one
// before twice. Any other picture (the text screen as it is typed,
// frames made outside a refresh) is shown at the first refresh after it
// was made, and with it all sent before it. This worker's refresh and the
// page's for the same display refresh come in either order: a frame the
// page made in its refresh is not yet one refresh old at this one. (Both
// times on the clock they share; refreshes are far more than 2 ms apart.)
// (Counted by the refreshes' times, so that a frame that came late is as
// near its showing as one that came in time.)
const kRefreshesAhead = 3;
const kSameRefreshMs = 2;
const refreshTimes = [];  // the last refreshes', newest last
function refresh(at) {
  ticking = false;
  const now = performance.timeOrigin + at;
  refreshTimes.push(now);
  if (refreshTimes.length > 8) refreshTimes.shift();
  const passed = (f) => refreshTimes.filter((t) => t > f.refreshAt + kSameRefreshMs).length;
  let last = -1;  // the newest frame due
  waiting.forEach((f, i) => {
    if (passed(f) >= (f.shown === 2 ? kRefreshesAhead : 1)) last = i;
  });
  const due = waiting.splice(0, last + 1);
  const frames = due.filter((f) => f.shown > 0).length + skipped;
  skipped = 0;
  // Every refresh, told to the page before the drawing, which would hold
  // up the program's next frame: the refreshes pace it.
  report({ type: 'refresh', at: now, frames: paced || frames > 0 ? frames : null });
  tick();
  show(due);
  painter.flush();
}

function tick() {
  if (!ticking) {
    ticking = true;
    requestAnimationFrame(refresh);
  }
}

self.onmessage = ({ data }) => {
  if (data.type === 'canvas') {
    const lookModule = StarfieldLook();
    lookModule.catch((e) => {
      console.warn('starfield: look.wasm did not load:', e);
      postMessage({ type: 'failed', what: 'look.wasm did not load' });
    });
    painter = StarfieldPainter.create({ canvas: data.canvas, makeCanvas: (w, h) => new OffscreenCanvas(w, h),
                                        lookModule, recycle });
    tick();
  } else if (data.type === 'frame') {
    waiting.push(data.frame);
    // A hidden page gets no refreshes but its program goes on: what the
    // next refreshes cannot show is not kept.
    while (waiting.length > kRefreshesAhead + 1) {
      const f = waiting.shift();
      painter.frame(f);
      if (f.shown > 0) skipped += 1;
    }
    // (Frame kinds as the program numbers them: 0 the screen brought up
    // to date, 1 a frame of the animation, 2 one paced by the refreshes.)
    paced = data.frame.shown === 2;
  } else if (data.type === 'layout') {
    for (const f of waiting) f.layout = data.layout;
    painter.relayout(data.layout);
  } else if (data.type === 'pixels') {
    // What the page has sent is what it asks to see.
    show(waiting);
    waiting = [];
    painter.ready.then(() => {
      const p = painter.pixels(data.rect);
      postMessage({ type: 'pixels', id: data.id, ...p }, [p.data.buffer]);
      report({ type: 'refresh', at: null, frames: null });
    });
  }
};
