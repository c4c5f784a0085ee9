'use strict';
// The page's drawing off its main thread: the display's canvas, handed over
// by the page, gets at each display refresh the newest frame the program
// sent, so that the look and the scaling cost the page nothing. The page
// hears how many frames each refresh had: one shown, or none, or more (all
// but the newest never shown).
importScripts('look.js', 'painter.js');

let painter = null;
let paced = false;     // the program's frames are paced by the refreshes
let received = 0;      // frames of the program since the last refresh
let ticking = false;

function recycle(buffer) {
  postMessage({ type: 'buffer', buffer, drawn: painter ? painter.drawn() : 0 }, [buffer]);
}

function refresh() {
  ticking = false;
  painter.flush();
  if (paced || received > 0) postMessage({ type: 'refresh', frames: received });
  received = 0;
  if (paced) tick();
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
    lookModule.catch((e) => postMessage({ type: 'failed', what: `look.wasm: ${e && e.message || e}` }));
    painter = StarfieldPainter.create({ canvas: data.canvas, makeCanvas: (w, h) => new OffscreenCanvas(w, h),
                                        lookModule, recycle });
  } else if (data.type === 'frame') {
    painter.frame(data.frame);
    // (Frame kinds as the program numbers them: 0 the screen brought up
    // to date, 1 a frame of the animation, 2 one paced by the refreshes.)
    if (data.frame.shown > 0) received += 1;
    paced = data.frame.shown === 2;
    tick();
  } else if (data.type === 'layout') {
    painter.relayout(data.layout);
    tick();
  } else if (data.type === 'pixels') {
    painter.ready.then(() => {
      const p = painter.pixels(data.rect);
      postMessage({ type: 'pixels', id: data.id, ...p }, [p.data.buffer]);
    });
  }
};
