// The page runs the same game as skeleton-replay: a replay script run by
// the page gives skeleton-replay's trace turn by turn, frame hashes and the
// shown frame rate included, with the SIMD module and with the plain one.
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {openPage, replay, scenes, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

// The shipped level walked and turned; a fight with kills and the winning
// banner; a death, the dead turns and the restart; turns on the spot at
// every detail level, so that each width of the wall columns is painted.
const cases = [
  {scene: "walk.txt", ms: 16},
  {scene: "fight.txt", ms: 16},
  {scene: "die.txt", ms: 20},
  {scene: "turn.txt", ms: 16},
];

async function pageTrace(query) {
  const page = await openPage(env, query);
  try {
    await waitFor(page, () => ["finished", "stopped", "ended"].includes(window.skeletonPage.state), "the replay's end", 120000);
    const result = await page.evaluate(() => ({state: window.skeletonPage.state, trace: window.skeletonPage.trace,
                                               variant: window.skeletonPage.variant}));
    assert.equal(result.state, "finished", page.logged.join("\n"));
    return result;
  } finally {
    await page.close();
  }
}

function firstDifference(got, expected) {
  for (let i = 0; i < Math.max(got.length, expected.length); ++i) {
    if (got[i] !== expected[i]) return `turn ${i + 1}:\n  page:   ${got[i]}\n  replay: ${expected[i]}`;
  }
  return null;
}

for (const {scene, ms} of cases) {
  for (const variant of ["simd", "plain"]) {
    test(`${scene} at ${ms} ms a turn, ${variant} module: the page's trace is skeleton-replay's`, async () => {
      const tracePath = path.join(env.scratch, `${scene}.${variant}.jsonl`);
      await replay(["--data", "data", "--ms-per-turn", String(ms), "--trace", tracePath, path.join(scenes, scene)]);
      const expected = readFileSync(tracePath, "utf8").trim().split("\n");
      const query = `?script=${scene.replace(".txt", "")}&ms-per-turn=${ms}${variant === "plain" ? "&plain" : ""}`;
      const {trace, variant: ran} = await pageTrace(query);
      assert.equal(ran, variant);
      assert.equal(trace.length, expected.length, "the number of turns");
      assert.equal(firstDifference(trace, expected), null);
    });
  }
}
