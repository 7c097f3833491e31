// ?level=NAME plays a shipped level: the level's own test.bsp and
// gegner.dat with the shipped texture, font and samples, exactly as
// skeleton-replay plays the same files.
import assert from "node:assert/strict";
import {existsSync, copyFileSync, mkdirSync, readFileSync, readdirSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {assertTrace, onShippedLevel, openPage, replay, root, scenes, site, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

// A shipped level is a folder with a test.bsp (data/levels/rec holds the bot's recordings).
const shippedLevels = readdirSync(path.join(root, "data", "levels"), {withFileTypes: true})
  .filter((e) => e.isDirectory() && existsSync(path.join(root, "data", "levels", e.name, "test.bsp")))
  .map((e) => e.name).sort();

test("the site packs every shipped level", () => {
  const index = JSON.parse(readFileSync(path.join(site, "levels", "index.json"), "utf8"));
  assert.deepEqual(index.levels.map((l) => l.name).sort(), shippedLevels);
  for (const level of index.levels) assert.deepEqual([...level.files].sort(), ["gegner.dat", "test.bsp"]);
});

for (const name of shippedLevels) {
  test(`?level=${name} gives skeleton-replay's trace of the same level`, async () => {
    const folder = path.join(env.scratch, `level-${name}`);
    mkdirSync(folder);
    for (const file of ["wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"]) copyFileSync(path.join(root, "data", file), path.join(folder, file));
    for (const file of ["test.bsp", "gegner.dat"]) copyFileSync(path.join(root, "data", "levels", name, file), path.join(folder, file));
    const tracePath = path.join(folder, "trace.jsonl");
    await replay(["--data", folder, "--trace", tracePath, path.join(scenes, "walk.txt")]);
    const expected = readFileSync(tracePath, "utf8").trim().split("\n");
    const page = await openPage(env, `?level=${name}&script=walk`);
    try {
      await waitFor(page, () => window.skeletonPage.state === "finished", "the replay's end");
      await assertTrace(page, expected);
    } finally {
      await page.close();
    }
  });
}

test("the level menu: each level's plan, robots, difficulty and the bot's figures; a choice plays as ?level=", async () => {
  const {levels} = JSON.parse(readFileSync(path.join(site, "levels", "index.json"), "utf8"));
  await onShippedLevel(env, 3, async (page) => {
    await page.click("#levels");
    await waitFor(page, () => document.getElementById("menu").open &&
                  [...document.querySelectorAll("#level-list img")].every((i) => i.complete), "the menu's plans");
    const cards = await page.$$eval("#level-list button[data-level]", (buttons) => buttons.map((b) => ({
      name: b.dataset.level, text: b.textContent, current: b.getAttribute("aria-current"),
      plan: b.querySelector("img").naturalWidth > 0})));
    assert.deepEqual(cards.map((c) => c.name), levels.map((l) => l.name));
    assert.deepEqual(cards.map((c) => c.name).sort(), shippedLevels);
    assert.deepEqual(levels.map((l) => l.difficulty), ["easy", "medium", "hard"], "intro, bastion, gauntlet");
    for (const [i, level] of levels.entries()) {
      const robots = Number(readFileSync(path.join(root, "data", "levels", level.name, "gegner.dat"), "latin1").trim().split(/\s+/)[0]);
      assert.equal(level.robots, robots, level.name);
      assert.ok(cards[i].plan, `${level.name}'s plan shows`);
      for (const said of [level.title, `${robots} robots`, level.difficulty, `won ${level.bot.wins} of ${level.bot.games} games`]) {
        assert.ok(cards[i].text.includes(said), `${level.name}: "${cards[i].text}" lacks "${said}"`);
      }
    }
    assert.deepEqual(cards.filter((c) => c.current === "true").map((c) => c.name), ["bastion"], "the level played");
    await page.click('#level-list button[data-level="intro"]');
    await waitFor(page, () => window.skeletonPage.source === "level intro" && window.skeletonPage.frames > 3 &&
                  window.skeletonPage.gameState()?.robotsTotal === 3, "intro");
    assert.equal(await page.evaluate(() => location.search), "?level=intro");
    await page.goBack();
    await waitFor(page, () => window.skeletonPage.source === "shipped" && window.skeletonPage.state === "running",
                  "the shipped level again, back in the history");
  });
});
