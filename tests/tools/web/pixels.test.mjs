// What the player sees is the frame itself. By the sharp fit, at any page
// size, the canvas fills the largest 4:3 rectangle of the view (nothing
// cropped, the aspect kept) and each of its pixels is the frame magnified
// by the whole factor just above and then filtered down, so that it lies
// between the one or two texels on either side of it; with the whole-scale
// checkbox (remembered), the canvas scaled down by its factor equals
// skeleton-replay's shot of the same turn pixel for pixel.
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {KnownDevices} from "puppeteer-core";
import {comparePicture, openPage, pictureShot, replay, scenes, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });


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
  // Two device pixels a CSS pixel, where half a CSS pixel would shift or stretch the picture.
  {label: "1270x1013 at 2", scene: "fight", turn: 201, options: {width: 1270, height: 1013, scale: 2}},
  {label: "phone 320x568", scene: "walk", turn: 120, options: {device: KnownDevices["iPhone SE"]}},
];

// The on-screen controls' boxes and the corner of the picture with Life and Robots, in CSS pixels.
async function controlBoxes(page) {
  return page.evaluate(() => {
    const box = (r) => ({left: r.left, top: r.top, right: r.right, bottom: r.bottom});
    const picture = document.getElementById("screen").getBoundingClientRect();
    const k = picture.width / 640;   // the HUD's lines at x 500 to the edge, y 10 to 40 of the frame
    return {hud: {left: picture.left + 495 * k, top: picture.top + 8 * k, right: picture.right, bottom: picture.top + 42 * k},
            controls: [...document.querySelectorAll("#pad, #touch-buttons button")].map((e) => box(e.getBoundingClientRect()))};
  });
}

const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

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
      if (options.device) {
        assert.ok(at.viewWidth - at.width < 1, "a phone's whole width");
        const {hud, controls} = await controlBoxes(page);
        const [pad] = controls;
        assert.ok(Math.abs((pad.right - pad.left) - (pad.bottom - pad.top)) < 1, `a round pad: ${JSON.stringify(pad)}`);
        controls.forEach((a, i) => {
          assert.ok(!overlap(a, hud), `control ${i} over Life and Robots`);
          controls.slice(i + 1).forEach((b, j) => assert.ok(!overlap(a, b), `controls ${i} and ${i + j + 1} overlap`));
        });
      }
      assert.equal((await comparePicture(page, await pictureShot(page, label.replace(/ /g, "-")), shot, at.factor)).differ, null);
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
      assert.equal((await comparePicture(page, await pictureShot(page, `whole-${width}x${height}`), shot, factor, {whole: true})).differ, null);
      t.diagnostic(`${width}x${height}: whole scale ${factor}`);
    } finally {
      await page.close();
    }
  }
});
