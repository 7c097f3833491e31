// The time of a jump through a ten-minute recording in the page: 36 000
// turns of the scenes in a row (deaths, wins and new games among them) on
// the default level, to the end from the start and back to the middle
// from the end, A B A B, while the watching stands paused; beside it the
// desktop's figure for the same recording, by skeleton-bench's part. Prints
// medians with their lowest and highest; checks nothing.
//   node jumpbench.mjs [PAIRS]
import {readFileSync} from "node:fs";
import path from "node:path";
import {dropFiles, openPage, scenes, startSite, waitFor} from "./browser.mjs";

const pairs = Number(process.argv[2] || 7);
const tenMinutes = 36000;

// The scenes one after another, their lines as they stand, the last one cut to end at 36 000 turns.
function tenMinuteRecording() {
  const lines = [];
  let turns = 0;
  while (turns < tenMinutes) {
    for (const scene of ["walk", "fight", "turn", "die", "collision"]) {
      for (const line of readFileSync(path.join(scenes, `${scene}.txt`), "utf8").split("\n")) {
        const words = line.replace(/#.*/, "").trim().split(/\s+/);
        if (!/^\d+$/.test(words[0]) || turns >= tenMinutes) continue;
        const n = Math.min(Number(words[0]), tenMinutes - turns);
        lines.push([String(n), ...words.slice(1)].join(" "));
        turns += n;
      }
    }
  }
  return `${lines.join("\n")}\n`;
}

function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return `${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms [${sorted[0].toFixed(0)}-${sorted[sorted.length - 1].toFixed(0)}]`;
}

const env = await startSite();
try {
  const page = await openPage(env, "");
  await waitFor(page, () => window.skeletonPage.frames > 3, "the shipped level");
  await dropFiles(page, {"ten-minutes.skrec": Buffer.from(tenMinuteRecording())});
  await waitFor(page, () => window.skeletonPage.watch !== null, "the recording");
  await page.keyboard.press("p");
  await waitFor(page, () => window.skeletonPage.paused, "the pause");
  const toEnd = [], toMiddle = [];
  for (let i = 0; i < pairs; ++i) {
    await page.evaluate(() => window.skeletonPage.watchJump(1));
    toEnd.push(await page.evaluate((n) => window.skeletonPage.watchJump(n), tenMinutes));
    toMiddle.push(await page.evaluate((n) => window.skeletonPage.watchJump(n / 2), tenMinutes));
  }
  console.log(`jumps through a recording of ${tenMinutes} turns in the page (${pairs} runs each, alternated): ` +
              `to the end from the start ${spread(toEnd)}, back to the middle from the end ${spread(toMiddle)}`);
  await page.close();
} finally {
  await env.close();
}
