// The picture: the game's 640x480 frame in the page's canvas, and the
// platform's overlay over it. The frame fills the largest 4:3 rectangle of
// the view by the sharp fit: magnified by nearest neighbour to the whole
// factor just above the rectangle, then smoothly down to it, so a texel's
// edge blurs by at most one screen pixel and its inside stays crisp. With
// the whole-scale checkbox, only whole multiples of the frame show, with no
// smoothing at all (a picture smaller than the frame still fits, smoothly).
// The canvas has the device's own pixels, so nothing scales it again.

export const frameWidth = 640;
export const frameHeight = 480;

// The largest 4:3 rectangle of an area, centred: black bars only on the long side.
export function fitRect(width, height) {
  if (width * 3 <= height * 4) {
    const h = Math.floor(width * 3 / 4);
    return {left: 0, top: Math.floor((height - h) / 2), width, height: h};
  }
  const w = Math.floor(height * 4 / 3);
  return {left: Math.floor((width - w) / 2), top: 0, width: w, height};
}

// The largest whole multiple of the frame that fits, centred; the fit when none does.
export function wholeRect(width, height) {
  const k = Math.floor(Math.min(width / frameWidth, height / frameHeight));
  if (k < 1) return fitRect(width, height);
  const w = frameWidth * k, h = frameHeight * k;
  return {left: Math.floor((width - w) / 2), top: Math.floor((height - h) / 2), width: w, height: h};
}

// The whole factor just above a picture: the smallest at which the frame covers it both ways.
export function sharpFactor(width, height) {
  return Math.max(1, Math.ceil(width / frameWidth), Math.ceil(height / frameHeight));
}

// The step in device pixels at which a place or size is a whole number of
// CSS pixels and of device pixels at once. Where the browser scales the
// whole page by the device's ratio (as chromium's emulation of a device
// does) it snaps what it paints to whole CSS pixels; elsewhere it lays out
// in 1/64 of a CSS pixel. On this grid the canvas's pixels are the
// device's either way: at 2 device pixels a CSS pixel every second device
// pixel, at 1.5 every third. Off it the browser would resample the canvas
// as it shows it, or shift it by a pixel.
export function deviceStep(dpr) {
  for (let step = 1; step <= 64; ++step) {
    const css = step / dpr;
    if (Math.abs(css - Math.round(css)) < 1e-6) return step;
  }
  return 1;
}

const storageKey = "skeleton.wholeScale";

function rememberedWhole() {
  try {
    return localStorage.getItem(storageKey) === "1";
  } catch (e) {
    return false;   // storage refused (a private window, a policy): the default
  }
}

function rememberWhole(whole) {
  try {
    localStorage.setItem(storageKey, whole ? "1" : "0");
  } catch (e) {
    // Not remembered; the choice still holds for this page.
  }
}

function canvas2d(width, height) {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return {canvas, context: canvas.getContext("2d", {alpha: false})};
}

// view: the element whose area the picture fills; canvas: the visible one;
// roomBelow(): CSS pixels the touch controls would like below the picture.
export function createPicture(view, canvas, roomBelow = () => 0) {
  const context = canvas.getContext("2d", {alpha: false});
  const frame = canvas2d(frameWidth, frameHeight);
  const magnified = canvas2d(frameWidth, frameHeight);
  const overlayCanvas = document.createElement("canvas");
  let hasFrame = false;
  let overlay = null;   // {left, top, scale} in the picture's pixels, the image in overlayCanvas
  let whole = rememberedWhole();
  // In device pixels, within the view.
  const shown = {left: 0, top: 0, width: frameWidth, height: frameHeight, factor: 1, whole, ratio: 1};

  function magnifiedFrame(k) {
    if (k === 1) return frame.canvas;
    if (magnified.canvas.width !== frameWidth * k) {
      magnified.canvas.width = frameWidth * k;
      magnified.canvas.height = frameHeight * k;
    }
    magnified.context.imageSmoothingEnabled = false;
    magnified.context.drawImage(frame.canvas, 0, 0, frameWidth * k, frameHeight * k);
    return magnified.canvas;
  }

  function draw() {
    const {width, height, factor} = shown;
    if (!hasFrame) {
      context.fillStyle = "#000";
      context.fillRect(0, 0, width, height);
    } else if (width === frameWidth * factor && height === frameHeight * factor) {
      context.imageSmoothingEnabled = false;
      context.drawImage(frame.canvas, 0, 0, width, height);
    } else {
      const source = magnifiedFrame(factor);
      context.imageSmoothingEnabled = true;
      context.imageSmoothingQuality = width < frameWidth ? "high" : "low";
      context.drawImage(source, 0, 0, width, height);
    }
    if (overlay) {
      context.imageSmoothingEnabled = false;
      context.drawImage(overlayCanvas, overlay.left, overlay.top, overlayCanvas.width * overlay.scale,
                        overlayCanvas.height * overlay.scale);
    }
  }

  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const step = deviceStep(dpr);
    const onGrid = (device) => Math.floor(device / step) * step;
    // The view's whole device pixels, from a place on the grid.
    const area = view.getBoundingClientRect();
    const x0 = Math.ceil(area.left * dpr / step) * step, y0 = Math.ceil(area.top * dpr / step) * step;
    const areaWidth = Math.max(step, onGrid(area.right * dpr) - x0);
    const areaHeight = Math.max(step, onGrid(area.bottom * dpr) - y0);
    // The controls get a room of their own only where the picture loses nothing by it.
    const below = Math.round(roomBelow() * dpr);
    const height = below > 0 && areaHeight - below >= Math.floor(areaWidth * 3 / 4) ? areaHeight - below : areaHeight;
    const fitted = whole ? wholeRect(areaWidth, height) : fitRect(areaWidth, height);
    const exact = whole && fitted.width >= frameWidth;   // a whole multiple stays one
    const rect = exact ? {width: fitted.width, height: fitted.height}
      : {width: Math.max(step, onGrid(fitted.width)), height: Math.max(step, onGrid(fitted.height))};
    rect.left = onGrid((areaWidth - rect.width) / 2);
    rect.top = onGrid((height - rect.height) / 2);
    Object.assign(shown, rect, {whole, ratio: rect.width / frameWidth,
                                factor: exact ? rect.width / frameWidth : sharpFactor(rect.width, rect.height)});
    if (canvas.width !== rect.width || canvas.height !== rect.height) {
      canvas.width = rect.width;
      canvas.height = rect.height;
    }
    const left = (x0 + rect.left) / dpr - area.left;
    const top = (y0 + rect.top) / dpr - area.top;
    Object.assign(canvas.style, {left: `${left}px`, top: `${top}px`, width: `${rect.width / dpr}px`,
                                 height: `${rect.height / dpr}px`});
    draw();
  }

  window.addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  new ResizeObserver(layout).observe(view);

  return {
    layout,
    // The frame as RGBA bytes.
    putFrame(pixels, width, height) {
      frame.context.putImageData(new ImageData(pixels, width, height), 0, 0);
      hasFrame = true;
      draw();
    },
    // The overlay's image (RGBA bytes, straight alpha) at its place in the
    // picture and its whole scale, in CSS pixels (so that its text reads
    // as large on a phone as on a desktop); null takes it away. Returns
    // where it went, in the picture's device pixels.
    setOverlay(image) {
      overlay = null;
      if (image && image.width > 0 && image.height > 0) {
        const dpr = window.devicePixelRatio || 1;
        overlayCanvas.width = image.width;
        overlayCanvas.height = image.height;
        overlayCanvas.getContext("2d").putImageData(new ImageData(image.pixels, image.width, image.height), 0, 0);
        overlay = {left: Math.round(image.left * dpr), top: Math.round(image.top * dpr),
                   scale: Math.max(1, Math.floor(image.scale * dpr))};
      }
      draw();
      return overlay && {...overlay, width: overlayCanvas.width, height: overlayCanvas.height};
    },
    // The picture's size in CSS pixels, for the overlay's layout.
    cssSize() {
      const dpr = window.devicePixelRatio || 1;
      return {width: Math.round(shown.width / dpr), height: Math.round(shown.height / dpr)};
    },
    get whole() { return whole; },
    setWhole(on) {
      whole = on;
      rememberWhole(on);
      layout();
    },
    // Where the picture is, in the device's pixels of the view.
    shown: () => ({...shown}),
  };
}
