// What the player sees is the frame itself. By the sharp fit, at any page
// size, the canvas fills the largest 4:3 rectangle of the view (nothing
// cropped, the aspect kept) and each of its pixels is the frame magnified
// by the whole factor just above and then filtered down, so that it lies
// between the one or two texels on either side of it; with the whole-scale
// checkbox (remembered), the canvas scaled down by its factor equals
// skeleton-replay's shot of the same turn pixel for pixel.
import assert from "node:assert/strict";
import {mkdirSync, readFileSync, writeFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {KnownDevices} from "puppeteer-core";
import {openPage, replay, scenes, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

// Where the screenshots are kept to be looked at, when asked for.
const shots = process.env.SKELETON_WEB_SHOTS;

// The first `turns` turns of a scene, as a script of their own.
function cutScript(scene, turns) {
  const kept = [];
  let left = turns;
  for (const line of readFileSync(path.join(scenes, `${scene}.txt`), "utf8").split("\n")) {
    const words = line.replace(/#.*/, "").trim().split(/\s+/).filter(Boolean);
    if (!words.length) continue;
    const n = Math.min(Number(words[0]), left);
    kept.push([n, ...words.slice(1)].join(" "));
    left -= n;
    if (left === 0) break;
  }
  return kept.join("\n") + "\n";
}

// The page after the script's end, with skeleton-replay's shot of its last turn.
async function replayed(scene, turn, options) {
  const name = `${scene}-${turn}`;
  env.addScript(name, cutScript(scene, turn));
  const shotPath = path.join(env.scratch, `${name}.png`);
  await replay(["--data", "data", "--shot", `${turn}=${shotPath}`, path.join(env.scratch, "scripts", `${name}.txt`)]);
  const page = await openPage(env, `?script=${name}`, options);
  await waitFor(page, () => window.skeletonPage.state === "finished", "the replay's end");
  assert.equal(await page.evaluate(() => window.skeletonPage.trace.length), turn);
  return {page, shot: readFileSync(shotPath).toString("base64")};
}

// The canvas as the page shows it, cut from a screenshot of the page at
// the device's pixels (an element's screenshot rounds its box outwards).
async function screenshot(page, label) {
  const image = await page.screenshot({encoding: "base64"});
  if (shots) {
    mkdirSync(shots, {recursive: true});
    writeFileSync(path.join(shots, `page-${label}.png`), Buffer.from(image, "base64"));
  }
  const box = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    const k = devicePixelRatio;
    return {left: Math.round(r.left * k), top: Math.round(r.top * k), width: Math.round(r.width * k),
            height: Math.round(r.height * k)};
  });
  return {image, box};
}

// Compares the canvas with the frame in the page, where the browser decodes
// both. whole: every factor x factor block is one texel's colour; else each
// pixel, sampled at its centre from the frame magnified by the factor, lies
// between the texels of the two magnified pixels around that point, within
// the filter's rounding.
async function compare(page, {image, box}, shotData, factor, whole) {
  return page.evaluate(async (screenshotBase64, cut, shotBase64, k, exact) => {
    const pixels = async (data, area = null) => {
      const picture = new Image();
      picture.src = `data:image/png;base64,${data}`;
      await picture.decode();
      const {left, top, width, height} = area || {left: 0, top: 0, width: picture.width, height: picture.height};
      const c = new OffscreenCanvas(width, height).getContext("2d");
      c.drawImage(picture, -left, -top);
      return {width, height, data: c.getImageData(0, 0, width, height).data};
    };
    const big = await pixels(screenshotBase64, cut);
    const frame = await pixels(shotBase64);
    if (exact && (big.width !== frame.width * k || big.height !== frame.height * k))
      return `screenshot ${big.width}x${big.height}, frame ${frame.width}x${frame.height} at ${k}`;
    // The texels whose colours output pixel i of n may mix, along one axis.
    const taps = (n, size) => Array.from({length: n}, (_, i) => {
      if (exact) return [Math.floor(i / k), Math.floor(i / k)];
      const p = (i + 0.5) * size * k / n - 0.5;
      const a = Math.min(Math.max(Math.floor(p), 0), size * k - 1), b = Math.min(a + 1, size * k - 1);
      return [Math.floor(a / k), Math.floor(b / k)];
    });
    const columns = taps(big.width, frame.width), rows = taps(big.height, frame.height);
    const tolerance = exact ? 0 : 2;
    let wrong = 0, first = null;
    for (let y = 0; y < big.height; ++y) {
      for (let x = 0; x < big.width; ++x) {
        const b = (y * big.width + x) * 4;
        for (let channel = 0; channel < 3; ++channel) {
          let low = 255, high = 0;
          for (const ty of rows[y]) for (const tx of columns[x]) {
            const v = frame.data[(ty * frame.width + tx) * 4 + channel];
            low = Math.min(low, v);
            high = Math.max(high, v);
          }
          const v = big.data[b + channel];
          if (v < low - tolerance || v > high + tolerance) {
            if (!first) first = `(${x}, ${y}) channel ${channel} is ${v}, the texels around it ${low}..${high}`;
            ++wrong;
            break;
          }
        }
      }
    }
    return wrong ? `${wrong} pixels differ; first ${first}` : null;
  }, image, box, shotData, factor, whole);
}

// Where the canvas is in the view, in CSS pixels, and the picture's factor.
async function placement(page) {
  return page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    const v = document.getElementById("view").getBoundingClientRect();
    return {left: r.left - v.left, top: r.top - v.top, width: r.width, height: r.height, viewWidth: v.width,
            viewHeight: v.height, pageWidth: innerWidth, pageHeight: innerHeight,
            factor: window.skeletonPage.picture().factor, whole: window.skeletonPage.picture().whole};
  });
}

const phone = KnownDevices["iPhone 13"];   // 390x844 at 3 device pixels a CSS pixel, with touch
const fits = [
  {label: "1920x969", scene: "fight", turn: 201, options: {width: 1920, height: 969}},
  {label: "1366x768", scene: "die", turn: 290, options: {width: 1366, height: 768}},
  {label: "1000x700", scene: "walk", turn: 40, options: {width: 1000, height: 700}},
  {label: "phone 390x844", scene: "walk", turn: 120, options: {device: phone}},
];

for (const {label, scene, turn, options} of fits) {
  test(`${scene} turn ${turn} on a ${label} page: the sharp fit of skeleton-replay's shot, whole and uncropped`, async (t) => {
    const {page, shot} = await replayed(scene, turn, options);
    try {
      const at = await placement(page);
      t.diagnostic(`${label}: picture ${at.width.toFixed(0)}x${at.height.toFixed(0)} at (${at.left.toFixed(0)}, ` +
                   `${at.top.toFixed(0)}), factor ${at.factor}; ` +
                   `${(100 * at.width * at.height / (at.pageWidth * at.pageHeight)).toFixed(1)} % of the page`);
      assert.equal(at.whole, false);
      assert.ok(at.left >= 0 && at.top >= 0 && at.left + at.width <= at.viewWidth + 0.01 &&
                at.top + at.height <= at.viewHeight + 0.01, `inside the view: ${JSON.stringify(at)}`);
      assert.ok(Math.abs(at.width * 3 - at.height * 4) <= 4, `4:3: ${at.width}x${at.height}`);
      assert.ok(at.viewWidth - at.width < 1 || at.viewHeight - at.height < 1 || options.device,
                `as large as the view allows: ${JSON.stringify(at)}`);
      if (options.device) assert.ok(at.viewWidth - at.width < 1, "a phone's whole width");
      assert.equal(await compare(page, await screenshot(page, label.replace(/ /g, "-")), shot, at.factor, false), null);
    } finally {
      await page.close();
    }
  });
}

const wholeCases = [
  {scene: "fight", turn: 201, width: 1400, height: 1100, factor: 2},   // a robot down the corridor
  {scene: "die", turn: 290, width: 2000, height: 1560, factor: 3},     // detail 4, robots close
  {scene: "walk", turn: 40, width: 800, height: 600, factor: 1},
];

test("the whole-scale checkbox: remembered, and the canvas scaled down by its factor is the frame", async (t) => {
  const first = await openPage(env, "", {width: 1000, height: 700});
  try {
    await waitFor(first, () => window.skeletonPage.frames > 3, "the first frames");
    assert.equal(await first.$eval("#whole-scale", (box) => box.checked), false, "off at first");
    await first.click("#whole-scale");
    assert.equal((await placement(first)).whole, true);
  } finally {
    await first.close();
  }
  for (const {scene, turn, width, height, factor} of wholeCases) {
    const {page, shot} = await replayed(scene, turn, {width, height});
    try {
      const at = await placement(page);
      assert.deepEqual([at.whole, at.factor, at.width, at.height], [true, factor, 640 * factor, 480 * factor],
                       `${scene} in ${width}x${height}`);
      assert.equal(await page.$eval("#whole-scale", (box) => box.checked), true, "remembered");
      assert.equal(await compare(page, await screenshot(page, `whole-${width}x${height}`), shot, factor, true), null);
      t.diagnostic(`${width}x${height}: whole scale ${factor}`);
    } finally {
      await page.close();
    }
  }
});
