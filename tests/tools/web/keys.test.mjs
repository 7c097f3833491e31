// Real keys through the browser: puppeteer's keyboard sends trusted key
// events, as a player's keyboard does. The level is dropped on the page
// (the shipped plan with one robot standing in the line of fire), which
// also plays a dropped folder with the shipped files filling the gaps.
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {dropFiles, gameState, onShippedLevel, openPage, pageState, root, settle, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

async function hold(page, key, ms) {
  await page.keyboard.down(key);
  await new Promise((resolve) => setTimeout(resolve, ms));
  await page.keyboard.up(key);
}

test("arrows, Space, g, t, c, Enter, Alt+Enter and Esc work from the keyboard", async (t) => {
  const page = await openPage(env, "", {width: 1400, height: 1100});
  try {
    await waitFor(page, () => window.skeletonPage.frames > 5, "the shipped level's first frames");
    await dropFiles(page, {
      "test.bsp": readFileSync(path.join(root, "data", "test.bsp")),
      "gegner.dat": "1\n1\n50 70 100 140 0 0\n",   // one robot standing 20 ahead of the start
    });
    await waitFor(page, () => window.skeletonPage.source === "the dropped files" && window.skeletonPage.frames > 5,
                  "the dropped level's frames");
    let s = await gameState(page);
    assert.deepEqual([s.robotsTotal, s.robotsLeft, s.godMode, s.detail, s.wallCollision], [1, 1, 0, 2, 1]);

    await page.keyboard.press("g");
    await page.keyboard.press("t");
    await page.keyboard.press("c");
    await settle(page);
    s = await gameState(page);
    assert.deepEqual([s.godMode, s.detail, s.wallCollision], [1, 4, 0], "g, t and c toggled");

    await hold(page, "Space", 150);
    await settle(page);
    s = await gameState(page);
    assert.equal(s.robotsLeft, 0, "the shot destroyed the robot ahead");

    await page.keyboard.press("Enter");   // a new game after the win
    await settle(page);
    s = await gameState(page);
    assert.deepEqual([s.robotsLeft, s.godMode, s.detail, s.wallCollision], [1, 0, 4, 1], "Enter restarted");

    await hold(page, "ArrowLeft", 300);
    await settle(page);
    s = await gameState(page);
    assert.notEqual(s.heading, 0, "left turned the view");
    const turned = s.heading;
    await hold(page, "ArrowDown", 300);
    await settle(page);
    s = await gameState(page);
    assert.equal(s.heading, turned);
    assert.ok(s.x !== 50 || s.y !== 50, `down walked back: ${s.x}, ${s.y}`);

    // Keys held while the page loses the focus are let go.
    await page.keyboard.down("ArrowRight");
    await settle(page);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
    const before = (await gameState(page)).heading;
    await settle(page);
    assert.equal((await gameState(page)).heading, before, "no turning after the blur");
    await page.keyboard.up("ArrowRight");

    // The keys the game uses stay with it (no scrolling on arrows or Space,
    // no quick find on / or '); the browser keeps reload, its own full
    // screen, the developer tools and every Ctrl combination.
    const kept = await page.evaluate(() => Object.fromEntries(
      [["ArrowDown"], ["Space", " "], ["Slash", "/"], ["Quote", "'"], ["KeyT", "t"], ["Enter"], ["F5"], ["F11"], ["F12"],
       ["KeyR", "r", true]].map(([code, key = code, ctrlKey = false]) => {
        const e = new KeyboardEvent("keydown", {code, key, ctrlKey, bubbles: true, cancelable: true});
        window.dispatchEvent(e);
        window.dispatchEvent(new KeyboardEvent("keyup", {code, key, ctrlKey, bubbles: true}));
        return [ctrlKey ? `Ctrl+${code}` : code, e.defaultPrevented];
      })));
    assert.deepEqual(kept, {ArrowDown: true, Space: true, Slash: true, Quote: true, KeyT: true, Enter: true,
                            F5: false, F11: false, F12: false, "Ctrl+KeyR": false});
    await settle(page);
    assert.equal((await gameState(page)).detail, 1, "the t above reached the game too (4 becomes 1)");

    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await waitFor(page, () => window.skeletonPage.fullScreenRequests === 1, "the full-screen request");
    await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000}).catch(() => {});
    const full = await page.evaluate(() => document.fullscreenElement !== null);
    t.diagnostic(`the browser ${full ? "entered" : "refused"} full screen`);
    if (full) {
      // Every switch starts a new game, as on the desktop.
      await waitFor(page, () => window.skeletonPage.gameState().heading === 0, "the new game after the switch");
      // The full-screen game that loses the focus waits: no turn, no frame, until the focus is back.
      await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
      await settle(page).catch(() => {});
      const still = await page.evaluate(() => window.skeletonPage.frames);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await page.evaluate(() => window.skeletonPage.frames), still, "a suspended game draws nothing");
      await page.evaluate(() => window.dispatchEvent(new FocusEvent("focus")));
      await settle(page);
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000});
    }

    await page.keyboard.press("Escape");
    await waitFor(page, () => window.skeletonPage.state === "ended", "the end after Esc");
    const ended = await pageState(page);
    assert.equal(ended.exitCode, 0);
    assert.match(ended.message, /The game has ended/);
    assert.equal(await page.$eval("#message", (m) => m.hidden), false);

    const frames = ended.frames;
    await page.click("#again");
    await waitFor(page, (n) => window.skeletonPage.state === "running" && window.skeletonPage.frames > n + 5,
                  "the new game", 20000, frames);
  } finally {
    await page.close();
  }
});

test("a level dropped while another loads: only the last one runs and takes the keys", async () => {
  await onShippedLevel(env, 3, async (page) => {
    const level = {"test.bsp": readFileSync(path.join(root, "data", "test.bsp")), "gegner.dat": readFileSync(path.join(root, "data", "gegner.dat"))};
    await dropFiles(page, level, 3);
    await waitFor(page, () => window.skeletonPage.frames > 10 && window.skeletonPage.state === "running", "the game");
    await page.keyboard.press("t");
    await settle(page);
    await settle(page);
    assert.equal((await gameState(page)).detail, 4, "one game saw one t");
    const stray = await page.evaluate(() => window.skeletonPage.strayFrames);
    await settle(page);
    assert.equal(await page.evaluate(() => window.skeletonPage.strayFrames), stray, "an earlier game still draws");
  });
});
