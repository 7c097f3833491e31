// The page's controls beside the game's keys: the pause (P, Pause, the
// button, a hidden tab) holds every turn and the sound and resumes where
// the game stood; Tab reaches every button with a visible focus, and keys
// go to a focused button, not to the game; on a touch screen the pad,
// Fire, Enter and Pause drive the game's own keys.
import assert from "node:assert/strict";
import {readFileSync, writeFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {KnownDevices} from "puppeteer-core";
import {animationFrames, assertTrace, comparePicture, dropFiles, gameState, onShippedLevel, openPage, pictureShot,
        replay, root, scenes, settle, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

// The shipped plan with one robot standing 20 ahead of the start, in the line of fire.
const oneRobot = {"test.bsp": readFileSync(path.join(root, "data", "test.bsp")), "gegner.dat": "1\n1\n50 70 100 140 0 0\n"};

async function playOneRobot(page) {
  await waitFor(page, () => window.skeletonPage.frames > 3, "the shipped level");
  await dropFiles(page, oneRobot);
  await waitFor(page, () => window.skeletonPage.source === "the dropped files" && window.skeletonPage.frames > 5,
                "the dropped level");
}

// What moves every turn: the robots' places show in the frame's hash.
async function still(page) {
  const before = await gameState(page);
  await animationFrames(page, 12);
  return JSON.stringify(await gameState(page)) === JSON.stringify(before);
}

async function hideTab(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", {value: h, configurable: true});
    Object.defineProperty(document, "visibilityState", {value: h ? "hidden" : "visible", configurable: true});
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

const pauses = [
  {by: "P", pause: (page) => page.keyboard.press("p"), resume: (page) => page.keyboard.press("p")},
  {by: "the Pause key", pause: (page) => page.keyboard.press("Pause"), resume: (page) => page.keyboard.press("Pause")},
  {by: "the Pause button", pause: (page) => page.click("#pause"), resume: (page) => page.click("#pause")},
  {by: "a hidden tab", pause: (page) => hideTab(page, true),
   resume: async (page) => { await hideTab(page, false); await page.keyboard.press("p"); }},
];

for (const {by, pause, resume} of pauses) {
  test(`a pause by ${by}: no turn runs, the sound holds, keys wait; the game resumes`, async () => {
    const page = await openPage(env, "");
    try {
      await waitFor(page, () => window.skeletonPage.frames > 5 && window.skeletonPage.audio(), "the shipped level");
      assert.equal(await still(page), false, "the robots patrol");
      await pause(page);
      await waitFor(page, () => window.skeletonPage.paused, "the pause");
      await waitFor(page, () => window.skeletonPage.audio().state === "suspended", "the sound to hold");
      assert.equal(await still(page), true, "nothing moves while paused");
      await page.keyboard.press("g");   // no god mode from a key pressed during the pause
      assert.equal(await page.$eval("#pause", (b) => b.textContent), "Resume");
      await resume(page);
      await waitFor(page, () => !window.skeletonPage.paused && window.skeletonPage.audio().state === "running",
                    "the game and its sound again");
      assert.equal(await still(page), false, "the robots patrol again");
      assert.equal((await gameState(page)).godMode, 0);
    } finally {
      await page.close();
    }
  });
}

test("Esc while paused ends the pause and the game, as at any other time; other keys wait", async () => {
  await onShippedLevel(env, 5, async (page) => {
    await page.keyboard.press("p");
    await waitFor(page, () => window.skeletonPage.paused, "the pause");
    await page.keyboard.press("Enter");
    await page.keyboard.press("c");
    assert.equal(await page.evaluate(() => window.skeletonPage.paused), true, "still paused");
    await page.keyboard.press("Escape");
    await waitFor(page, () => window.skeletonPage.state === "ended", "the end after Esc");
    assert.equal(await page.evaluate(() => window.skeletonPage.paused), false);
  });
});

test("a replay paused and resumed gives skeleton-replay's trace, turn for turn", async () => {
  const tracePath = path.join(env.scratch, "walk-paused.jsonl");
  await replay(["--data", "data", "--ms-per-turn", "16", "--trace", tracePath, path.join(scenes, "walk.txt")]);
  const expected = readFileSync(tracePath, "utf8").trim().split("\n");
  env.addScript("slow-walk", readFileSync(path.join(scenes, "walk.txt"), "utf8"));
  const page = await openPage(env, "?script=slow-walk&ms-per-turn=16");
  try {
    await waitFor(page, () => window.skeletonPage.turns > 20, "the first turns");
    await page.keyboard.press("p");
    await waitFor(page, () => window.skeletonPage.paused, "the pause");
    const at = await page.evaluate(() => window.skeletonPage.turns);
    await animationFrames(page, 12);
    assert.equal(await page.evaluate(() => window.skeletonPage.turns), at, "no turn while paused");
    await page.keyboard.press("p");
    await waitFor(page, () => window.skeletonPage.state === "finished", "the replay's end", 120000);
    await assertTrace(page, expected);
  } finally {
    await page.close();
  }
});

test("the overlay: a replay's marker and \"Paused\" over the picture in its corner, never in the frame", async () => {
  const script = "1 +g\n100000\n";   // god mode, then the robots patrol for half an hour
  env.addScript("idle", script);
  const page = await openPage(env, "?script=idle&ms-per-turn=16", {width: 1000, height: 700});
  try {
    await waitFor(page, () => window.skeletonPage.turns > 30 && window.skeletonPage.overlay, "the replay's marker");
    await page.keyboard.press("p");
    await waitFor(page, () => window.skeletonPage.paused, "the pause");
    await animationFrames(page, 5);
    const {turn, overlay, picture} = await page.evaluate(() => ({turn: window.skeletonPage.trace.length,
      overlay: window.skeletonPage.overlay, picture: window.skeletonPage.picture()}));
    const skip = {left: overlay.left, top: overlay.top, width: overlay.width * overlay.scale,
                  height: overlay.height * overlay.scale};
    assert.ok(skip.left < picture.width / 4 && skip.top > picture.height / 2, `bottom left: ${JSON.stringify(skip)}`);
    assert.ok(skip.width < picture.width / 2 && skip.height < picture.height / 4, `small: ${JSON.stringify(skip)}`);
    // The same turn from skeleton-replay: its shot is the game's frame, the hash in the trace the same.
    const scriptPath = path.join(env.scratch, "idle.txt");
    const shotPath = path.join(env.scratch, "idle.png");
    const tracePath = path.join(env.scratch, "idle.jsonl");
    writeFileSync(scriptPath, script);
    await replay(["--data", "data", "--shot", `${turn}=${shotPath}`, "--trace", tracePath, scriptPath]);
    const expected = readFileSync(tracePath, "utf8").split("\n")[turn - 1];
    assert.equal(await page.evaluate((n) => window.skeletonPage.trace[n - 1], turn), expected);
    const {differ, skippedDiffer} = await comparePicture(page, await pictureShot(page, "overlay-paused"),
                                                         readFileSync(shotPath).toString("base64"), picture.factor,
                                                         {skip});
    assert.equal(differ, null, "outside the overlay the picture is the frame");
    assert.ok(skippedDiffer > skip.width * skip.height / 10, `the overlay shows: ${skippedDiffer} pixels`);
  } finally {
    await page.close();
  }
});

test("a setting's note shows over the picture and goes after two seconds", async () => {
  await onShippedLevel(env, 5, async (page) => {
    assert.equal(await page.evaluate(() => window.skeletonPage.overlay), null);
    await page.keyboard.press("g");
    await waitFor(page, () => window.skeletonPage.overlay !== null, "the note");
    await waitFor(page, () => window.skeletonPage.overlay === null, "the note to go", 20000);
  });
});

// The focus as Tab leaves it, and whether it shows.
async function tabTo(page) {
  await page.keyboard.press("Tab");
  return page.evaluate(() => {
    const e = document.activeElement;
    const style = getComputedStyle(e);
    return {id: e.id || e.tagName, visible: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0};
  });
}

test("Tab reaches every button with a visible focus; a focused button takes the keys, Esc gives them back, as the menu does when it closes", async () => {
  await onShippedLevel(env, 5, async (page) => {
    const reached = [];
    for (let i = 0; i < 5; ++i) reached.push(await tabTo(page));
    assert.deepEqual(reached, ["levels", "record", "pause", "fullscreen", "whole-scale"].map((id) => ({id, visible: true})));

    await page.keyboard.press("Space");   // the checkbox's own key, not the game's fire
    assert.equal(await page.$eval("#whole-scale", (box) => box.checked), true);
    await page.keyboard.press("Space");
    await page.keyboard.press("g");
    await settle(page);
    assert.equal((await gameState(page)).godMode, 0, "the g went to the checkbox, not to the game");
    await page.keyboard.press("Escape");
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true, "Esc left the button");
    assert.equal(await page.evaluate(() => window.skeletonPage.state), "running", "and did not end the game");
    await page.keyboard.press("g");
    await settle(page);
    assert.equal((await gameState(page)).godMode, 1, "the game has the keys again");

    // Enter on a focused button presses it: the level menu, whose buttons Tab reaches too.
    await page.focus("#levels");
    await page.keyboard.press("Tab");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    await page.keyboard.press("Enter");
    await waitFor(page, () => document.getElementById("menu").open, "the level menu");
    const inMenu = [];
    for (let i = 0; i < 3; ++i) inMenu.push(await tabTo(page));
    assert.ok(inMenu.every((f) => f.visible), JSON.stringify(inMenu));
    await page.keyboard.press("Escape");
    // Closed, the menu leaves the keys to the game, not to its button.
    await waitFor(page, () => !document.getElementById("menu").open && document.activeElement === document.body,
                  "the menu to close");
    await page.keyboard.press("g");
    await settle(page);
    assert.equal((await gameState(page)).godMode, 0, "the game has the keys after the menu");
  });
});

test("on a touch screen the pad walks and turns, Fire shoots, Enter restarts, Pause pauses", async () => {
  const page = await openPage(env, "", {device: KnownDevices["iPhone 13"]});
  try {
    await playOneRobot(page);
    assert.equal(await page.$eval("#touch", (t) => t.hidden), false, "the controls show");
    const box = async (id) => page.$eval(id, (e) => {
      const r = e.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height};
    });
    const tap = async (id, ms = 150) => {
      const b = await box(id);
      const touch = await page.touchscreen.touchStart(b.x, b.y);
      await new Promise((resolve) => setTimeout(resolve, ms));
      await touch.end();
    };

    await tap("#touch-fire");
    await waitFor(page, () => window.skeletonPage.gameState().robotsLeft === 0, "the shot");
    await tap("#touch-enter");
    await waitFor(page, () => window.skeletonPage.gameState().robotsLeft === 1, "a new game");

    const pad = await box("#pad");
    const finger = await page.touchscreen.touchStart(pad.x, pad.y + pad.h * 0.4);   // the bottom: walk back
    await waitFor(page, () => window.skeletonPage.gameState().y < 49, "walking back");
    await finger.move(pad.x - pad.w * 0.4, pad.y);   // slid to the left: turn left
    await waitFor(page, () => window.skeletonPage.gameState().heading !== 0, "turning");
    await finger.end();
    const stopped = await gameState(page);
    await settle(page);
    const after = await gameState(page);
    assert.deepEqual([after.x, after.y, after.heading], [stopped.x, stopped.y, stopped.heading], "let go, it stops");

    await tap("#touch-pause");
    await waitFor(page, () => window.skeletonPage.paused, "the pause");
    await tap("#touch-pause");
    await waitFor(page, () => !window.skeletonPage.paused, "the game again");
  } finally {
    await page.close();
  }
});
