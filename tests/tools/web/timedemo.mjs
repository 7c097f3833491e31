// The browser's timedemo beside the native one: each scene's script run by
// skeleton-replay --timedemo and by the page's ?timedemo=, alternately,
// several rounds, on the same data. Prints the time per turn of each and
// their ratio; checks nothing (the machine is shared and noisy).
//   node timedemo.mjs [ROUNDS]
import path from "node:path";
import {openPage, replay, scenes, startSite, waitFor} from "./browser.mjs";

const rounds = Number(process.argv[2] || 3);
const scripts = ["fight.txt", "walk.txt"];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function nativeRun(scene) {
  const line = (await replay(["--data", "data", "--timedemo", path.join(scenes, scene)])).trim().split("\n").pop();
  const [, turns, ms] = line.match(/(\d+) turns in (\d+) ms/);
  return Number(ms) / Number(turns);
}

async function browserRun(env, scene, variant) {
  const page = await openPage(env, `?timedemo=${scene.replace(".txt", "")}&runs=3${variant === "plain" ? "&plain" : ""}`);
  try {
    await waitFor(page, () => window.skeletonPage.state === "finished", "the timedemo", 120000);
    const runs = await page.evaluate(() => window.skeletonPage.timedemos);
    // The first run pays for compiling the hot code; the others are the game as it plays on.
    return {first: runs[0].ms / runs[0].turns, warm: Math.min(...runs.slice(1).map((r) => r.ms / r.turns))};
  } finally {
    await page.close();
  }
}

const env = await startSite();
try {
  for (const scene of scripts) {
    const times = {native: [], simd: [], plain: [], simdFirst: []};
    for (let round = 0; round < rounds; ++round) {
      times.native.push(await nativeRun(scene));
      const simd = await browserRun(env, scene, "simd");
      times.simd.push(simd.warm);
      times.simdFirst.push(simd.first);
      times.native.push(await nativeRun(scene));
      times.plain.push((await browserRun(env, scene, "plain")).warm);
    }
    const n = median(times.native), s = median(times.simd), p = median(times.plain), f = median(times.simdFirst);
    console.log(`${scene}: native ${n.toFixed(3)} ms/turn; browser SIMD ${s.toFixed(3)} ms/turn (${(s / n).toFixed(2)}x), ` +
                `its first run ${f.toFixed(3)} (${(f / n).toFixed(2)}x); browser plain ${p.toFixed(3)} ms/turn ` +
                `(${(p / n).toFixed(2)}x); medians of ${rounds} rounds, alternating`);
  }
} finally {
  await env.close();
}
