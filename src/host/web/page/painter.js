'use strict';
// The page's drawing: a frame of the program into the display's canvas, as
// the monitor showed it (the look module) or with hard pixel edges, in the
// box the page laid out. The same code draws in the page's drawing worker,
// which the canvas is handed over to, and in the page itself where a
// worker cannot draw.

(() => {
  // `canvas`: the display's canvas or OffscreenCanvas; `makeCanvas(w, h)`:
  // a canvas to hold a frame; `lookModule`: a promise of the look module
  // (look.js); `recycle(buffer)` gets each frame's pixels back once drawn.
  function create({ canvas, makeCanvas, lookModule, recycle }) {
    const context = canvas.getContext('2d', { alpha: false });
    const frameCanvas = makeCanvas(1, 1);
    const frameContext = frameCanvas.getContext('2d', { alpha: false });
    let look = null;
    let hasFrame = false;
    let pending = null;   // the newest frame not drawn yet
    let layout = null;    // where the frame is to be drawn
    let painted = null;   // where it was drawn last
    let drawn = 0;        // pictures drawn

    const ready = lookModule.then((module) => { look = module; flush(); });

    // The box that frameCanvas goes into, centred on black, with hard
    // pixel edges, or pixel for pixel when the frame was drawn at its size
    // (the monitor's look).
    function paint() {
      if (!layout) return;
      const { x, y, width, height, canvasWidth, canvasHeight } = layout;
      if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
        canvas.width = canvasWidth;
        canvas.height = canvasHeight;
        painted = null;
      }
      // The black around the box only when the box has moved: the frame
      // covers the box itself, and filling the whole canvas for every frame
      // of the animation costs as much as drawing it.
      const last = painted;
      if (!last || last.x !== x || last.y !== y || last.width !== width || last.height !== height ||
          !hasFrame) {
        context.fillStyle = '#000';
        context.fillRect(0, 0, canvasWidth, canvasHeight);
      }
      context.imageSmoothingEnabled = false;
      if (hasFrame) {
        if (frameCanvas.width === width && frameCanvas.height === height) context.drawImage(frameCanvas, x, y);
        else context.drawImage(frameCanvas, x, y, width, height);
      }
      painted = layout;
    }

    // Draws the newest frame if there is one; whether there was.
    function flush() {
      if (!pending || !look) return false;
      const f = pending;
      pending = null;
      const pixels = new Uint8Array(f.pixels, 0, f.width * f.height * 4);
      look.HEAPU8.set(pixels, look._starfield_look_frame(f.width, f.height));
      const monitor = f.lookWidth > 0;
      const width = monitor ? f.lookWidth : f.width, height = monitor ? f.lookHeight : f.height;
      const at = monitor ? look._starfield_look_crt(width, height) : look._starfield_look_sharp();
      recycle(f.pixels);
      if (frameCanvas.width !== width || frameCanvas.height !== height) {
        frameCanvas.width = width;
        frameCanvas.height = height;
      }
      const rgba = new Uint8ClampedArray(look.HEAPU8.buffer, at, width * height * 4);
      frameContext.putImageData(new ImageData(rgba, width, height), 0, 0);
      hasFrame = true;
      layout = f.layout;
      paint();
      drawn += 1;
      return true;
    }

    return {
      ready,
      // A frame: { pixels (an ArrayBuffer of 0xAARRGGBB words), width,
      // height, lookWidth, lookHeight (0 for sharp pixels), layout }. It
      // waits for flush(); a frame still waiting is dropped.
      frame(f) {
        if (pending) recycle(pending.pixels);
        pending = f;
      },
      flush,
      // The same picture in another box (the page resized, the text
      // screen's cursor moved out of view).
      relayout(l) {
        if (pending) pending.layout = l;
        else {
          layout = l;
          paint();
        }
      },
      // The canvas's pixels in `rect` (all of it by default), R, G, B, A, with
      // any waiting frame drawn first.
      pixels(rect) {
        flush();
        const r = rect || { x: 0, y: 0, width: canvas.width, height: canvas.height };
        const image = context.getImageData(r.x, r.y, r.width, r.height);
        return { width: image.width, height: image.height, data: image.data, drawn };
      },
      drawn: () => drawn,
    };
  }

  self.StarfieldPainter = { create };
})();
