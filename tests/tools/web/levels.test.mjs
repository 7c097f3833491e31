// ?level=NAME plays a shipped level: the level's own test.bsp and
// gegner.dat with the shipped texture, font and samples, exactly as
// skeleton-replay plays the same files.
import assert from "node:assert/strict";
import {copyFileSync, mkdirSync, readFileSync, readdirSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {openPage, replay, root, scenes, site, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

const shippedLevels = readdirSync(path.join(root, "data", "levels"), {withFileTypes: true})
  .filter((e) => e.isDirectory()).map((e) => e.name).sort();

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
      const trace = await page.evaluate(() => window.skeletonPage.trace);
      assert.equal(trace.length, expected.length);
      trace.forEach((line, i) => assert.equal(line, expected[i], `turn ${i + 1}`));
    } finally {
      await page.close();
    }
  });
}
