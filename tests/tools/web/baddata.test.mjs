// Bad data in the browser: a dropped level with a broken or missing file,
// a bad shipped level name. The page shows the message the desktop game
// gives for the same files (skeleton-replay runs the same game code), the
// game stops, and the page stays usable: the shipped level plays after it.
import assert from "node:assert/strict";
import {execFile} from "node:child_process";
import {mkdirSync, readFileSync, writeFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {dropFiles, onShippedLevel, openPage, pageState, replayTool, root, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

const shipped = (name) => readFileSync(path.join(root, "data", name));
const bspLines = shipped("test.bsp").toString().split("\n");

// What the desktop game says for a folder: its messages and exit code.
function desktop(files) {
  const dir = path.join(env.scratch, `desktop-${Math.random().toString(36).slice(2)}`);
  mkdirSync(dir);
  for (const name of ["wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"]) writeFileSync(path.join(dir, name), shipped(name));
  for (const [name, bytes] of Object.entries(files)) writeFileSync(path.join(dir, name), bytes);
  writeFileSync(path.join(dir, "script.txt"), "2\n");
  return new Promise((resolve) => {
    execFile(replayTool, ["--data", dir, path.join(dir, "script.txt")], (error, stdout, stderr) => {
      resolve({code: error ? error.code : 0, said: (stdout + stderr).trim()});
    });
  });
}

// A small BMP file: a 40-byte info header (OS/2's 12-byte one with os2),
// a palette of zeros for 8 bits and less, then the pixel bytes.
function bmp({width, height, bits = 8, compression = 0, os2 = false, pixels = []}) {
  const infoSize = os2 ? 12 : 40;
  const offset = 14 + infoSize + (bits <= 8 ? (1 << bits) * (os2 ? 3 : 4) : 0);
  const file = Buffer.alloc(offset + pixels.length);
  file.write("BM", 0, "latin1");
  file.writeUInt32LE(file.length, 2);
  file.writeUInt32LE(offset, 10);
  file.writeUInt32LE(infoSize, 14);
  if (os2) {
    file.writeUInt16LE(width, 18);
    file.writeUInt16LE(height, 20);
    file.writeUInt16LE(1, 22);
    file.writeUInt16LE(bits, 24);
  } else {
    file.writeInt32LE(width, 18);
    file.writeInt32LE(height, 22);
    file.writeUInt16LE(1, 26);
    file.writeUInt16LE(bits, 28);
    file.writeUInt32LE(compression, 30);
  }
  Buffer.from(pixels).copy(file, offset);
  return file;
}
const level = (texture) => ({"test.bsp": shipped("test.bsp"), "gegner.dat": shipped("gegner.dat"), "wall.bmp": texture});

const cases = [
  {name: "a test.bsp that ends inside the tree", files: {"test.bsp": bspLines.slice(0, 3).join("\n") + "\n", "gegner.dat": shipped("gegner.dat")}},
  {name: "a test.bsp of words", files: {"test.bsp": "this is not a level\n", "gegner.dat": shipped("gegner.dat")}},
  {name: "a gegner.dat that stops early", files: {"test.bsp": shipped("test.bsp"), "gegner.dat": "3\n2\n10 10 20 20 0 0\n"}},
  {name: "a wall.bmp that is no bitmap", files: level("BM not really")},
  // The bitmap decoder is the desktop's: an OS/2 height is unsigned, a
  // 16-bit file has 15 bits of colour, run-length pixels must end.
  {name: "an OS/2 wall.bmp 40000 rows high", files: level(bmp({width: 800, height: 40000, os2: true}))},
  {name: "a 16-bit wall.bmp", files: level(bmp({width: 1, height: 1, bits: 16, pixels: [0, 0, 0, 0]}))},
  {name: "a run-length coded wall.bmp without its end", files: level(bmp({width: 800, height: 500, compression: 1, pixels: [5, 1]}))},
];

for (const {name, files} of cases) {
  test(`dropped level with ${name}: the desktop's message, then the page plays on`, async () => {
    const expected = await desktop(files);
    assert.notEqual(expected.code, 0, `the desktop game refuses it: ${expected.said}`);
    await onShippedLevel(env, 3, async (page) => {
      await dropFiles(page, files);
      await waitFor(page, () => window.skeletonPage.state === "stopped", "the message");
      const state = await pageState(page);
      assert.equal(state.exitCode, expected.code);
      for (const line of expected.said.split("\n").filter(Boolean)) assert.ok(state.message.includes(line), `${state.message}\nlacks\n${line}`);
      assert.equal(await page.$eval("#message", (m) => m.hidden), false);
      const frames = state.frames;
      await page.click("#shipped");
      await waitFor(page, (n) => window.skeletonPage.state === "running" && window.skeletonPage.frames > n + 5, "the shipped level again", 20000, frames);
      assert.equal(await page.$eval("#message", (m) => m.hidden), true);
    });
  });
}

test("a dropped folder without gegner.dat is refused before the game starts, naming the file", async () => {
  await onShippedLevel(env, 3, async (page) => {
    await dropFiles(page, {"test.bsp": shipped("test.bsp")});
    await waitFor(page, () => window.skeletonPage.state === "stopped", "the message");
    assert.match((await pageState(page)).message, /gegner\.dat is missing; looked in the dropped files/);
  });
});

test("?level= with a name the site does not ship says so and offers the shipped level", async () => {
  for (const bad of ["no-such-level", "../data", "%2e%2e"]) {
    const page = await openPage(env, `?level=${bad}`);
    try {
      await waitFor(page, () => window.skeletonPage.state === "stopped", "the message");
      assert.match((await pageState(page)).message, /There is no shipped level called/);
      await page.click("#shipped");
      await waitFor(page, () => window.skeletonPage.frames > 3, "the shipped level");
    } finally {
      await page.close();
    }
  }
});

test("level files chosen with the page's file picker are played", async () => {
  const folder = path.join(env.scratch, "picked");
  mkdirSync(folder);
  writeFileSync(path.join(folder, "test.bsp"), shipped("test.bsp"));
  writeFileSync(path.join(folder, "gegner.dat"), "1\n1\n50 70 100 140 0 0\n");
  await onShippedLevel(env, 3, async (page) => {
    const input = await page.$("#files");
    await input.uploadFile(path.join(folder, "test.bsp"), path.join(folder, "gegner.dat"));
    await waitFor(page, () => window.skeletonPage.source === "the chosen files" && window.skeletonPage.frames > 3 &&
                  window.skeletonPage.gameState()?.robotsTotal === 1, "the chosen level");
  });
});

test("a malformed replay script is refused with its line, as skeleton-replay refuses it", async () => {
  env.addScript("bad", "10 up\nten left\n");
  const page = await openPage(env, "?script=bad");
  try {
    await waitFor(page, () => window.skeletonPage.state === "stopped", "the message");
    const state = await pageState(page);
    assert.equal(state.exitCode, 64);
    assert.match(state.message, /bad\.txt:2: /);
  } finally {
    await page.close();
  }
});
