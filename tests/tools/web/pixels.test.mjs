// What the player sees is the frame itself: the canvas as the page shows it,
// at its whole scale without smoothing, scaled down by that factor, equals
// skeleton-replay's shot of the same turn pixel for pixel.
import assert from "node:assert/strict";
import {readFileSync, writeFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {openPage, replay, scenes, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

// The first `turns` turns of a scene, as a script of their own.
function cutScript(scene, turns) {
  const kept = [];
  let left = turns;
  for (const line of readFileSync(path.join(scenes, scene), "utf8").split("\n")) {
    const words = line.replace(/#.*/, "").trim().split(/\s+/).filter(Boolean);
    if (!words.length) continue;
    const n = Math.min(Number(words[0]), left);
    kept.push([n, ...words.slice(1)].join(" "));
    left -= n;
    if (left === 0) break;
  }
  return kept.join("\n") + "\n";
}

// Compares the two pictures in the page, where the browser decodes both:
// every scale x scale block of the screenshot is one colour, the shot's.
async function compare(page, screenshot, shot, scale) {
  return page.evaluate(async (screenshotData, shotData, k) => {
    const pixels = async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const c = canvas.getContext("2d");
      c.drawImage(image, 0, 0);
      return {width: image.width, height: image.height, data: c.getImageData(0, 0, image.width, image.height).data};
    };
    const big = await pixels(screenshotData);
    const frame = await pixels(shotData);
    if (big.width !== frame.width * k || big.height !== frame.height * k)
      return `screenshot ${big.width}x${big.height}, frame ${frame.width}x${frame.height} at scale ${k}`;
    let wrong = 0, first = null;
    for (let y = 0; y < big.height; ++y) {
      for (let x = 0; x < big.width; ++x) {
        const b = (y * big.width + x) * 4, f = (Math.floor(y / k) * frame.width + Math.floor(x / k)) * 4;
        if (big.data[b] !== frame.data[f] || big.data[b + 1] !== frame.data[f + 1] || big.data[b + 2] !== frame.data[f + 2]) {
          if (!first) first = `(${x}, ${y}) is ${big.data.slice(b, b + 3)}, the frame's (${Math.floor(x / k)}, ${Math.floor(y / k)}) ${frame.data.slice(f, f + 3)}`;
          ++wrong;
        }
      }
    }
    return wrong ? `${wrong} pixels differ; first ${first}` : null;
  }, screenshot, shot, scale);
}

const cases = [
  {scene: "fight.txt", turn: 201, width: 1400, height: 1100},   // a robot down the corridor, scale 2
  {scene: "die.txt", turn: 290, width: 2000, height: 1560},     // detail 4, robots close, scale 3
  {scene: "walk.txt", turn: 40, width: 800, height: 600},       // scale 1
];

for (const {scene, turn, width, height} of cases) {
  test(`${scene} turn ${turn} in a ${width}x${height} page: the canvas is skeleton-replay's shot scaled`, async () => {
    const script = `${scene}.${turn}.txt`;
    writeFileSync(path.join(env.scratch, script), cutScript(scene, turn));
    const shotPath = path.join(env.scratch, `${scene}.${turn}.png`);
    await replay(["--data", "data", "--shot", `${turn}=${shotPath}`, path.join(env.scratch, script)]);
    const page = await openPage(env, `?script=t/${script}`, {width, height});
    try {
      await waitFor(page, () => window.skeletonPage.state === "finished", "the replay's end");
      const {scale, turns, fits} = await page.evaluate(() => {
        const view = document.getElementById("view");
        return {scale: window.skeletonPage.scale, turns: window.skeletonPage.trace.length,
                fits: Math.max(1, Math.floor(Math.min(view.clientWidth / 640, view.clientHeight / 480)))};
      });
      assert.equal(turns, turn);
      assert.equal(scale, fits, "the largest whole scale that fits");
      assert.ok(scale >= Math.floor(Math.min(width / 640, height / 480)) - 1);
      const canvas = await page.$("#screen");
      const screenshot = await canvas.screenshot({encoding: "base64"});
      writeFileSync(path.join(env.scratch, "last-screenshot.png"), Buffer.from(screenshot, "base64"));
      assert.equal(await compare(page, screenshot, readFileSync(shotPath).toString("base64"), scale), null);
    } finally {
      await page.close();
    }
  });
}
