// The browser's timedemo beside the native one: each scene's script run by
// skeleton-replay --timedemo and by the page's ?timedemo=, alternately,
// several rounds, on the same data. Each round gives a ratio to the native
// run just before it; prints the medians of those with their lowest and
// highest, beside the goals (warm within 1.2x of native, the first run of a
// page within 1.5x); checks nothing (the machine is shared and noisy).
//   node timedemo.mjs [ROUNDS]
import path from "node:path";
import {openPage, replay, scenes, startSite, waitFor} from "./browser.mjs";

const rounds = Number(process.argv[2] || 5);
const scripts = ["fight.txt", "walk.txt"];

// The SIMD module's goals beside native: warm, and the first run of a page.
const warmGoal = 1.2;
const firstGoal = 1.5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 === 1 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// "1.14x [1.09-1.22]": the median of the ratios and their lowest and highest.
function spread(ratios) {
  return `${median(ratios).toFixed(2)}x [${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)}]`;
}

function verdict(ratios, goal) {
  return `<= ${goal}x ${median(ratios) <= goal ? "met" : "MISSED"}`;
}

async function nativeOnce(scene) {
  const line = (await replay(["--data", "data", "--timedemo", path.join(scenes, scene)])).trim().split("\n").pop();
  const [, turns, ms] = line.match(/(\d+) turns in (\d+) ms/);
  return Number(ms) / Number(turns);
}

// The better of two runs, as the page's warm figure is the better of its two
// runs after the first.
async function nativeRun(scene) {
  return Math.min(await nativeOnce(scene), await nativeOnce(scene));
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
    const times = {native: [], simd: []};
    const ratios = {simd: [], simdFirst: [], plain: []};
    for (let round = 0; round < rounds; ++round) {
      const native = await nativeRun(scene);
      const simd = await browserRun(env, scene, "simd");
      const againNative = await nativeRun(scene);
      const plain = await browserRun(env, scene, "plain");
      times.native.push(native, againNative);
      times.simd.push(simd.warm);
      ratios.simd.push(simd.warm / native);
      ratios.simdFirst.push(simd.first / native);
      ratios.plain.push(plain.warm / againNative);
    }
    console.log(`${scene}: native ${median(times.native).toFixed(3)} ms/turn, browser SIMD ` +
                `${median(times.simd).toFixed(3)} ms/turn; ${rounds} rounds, each against the native run before it`);
    console.log(`  SIMD module, warm       ${spread(ratios.simd).padEnd(20)} ${verdict(ratios.simd, warmGoal)}`);
    console.log(`  SIMD module, first run  ${spread(ratios.simdFirst).padEnd(20)} ${verdict(ratios.simdFirst, firstGoal)}`);
    console.log(`  plain module, warm      ${spread(ratios.plain)}`);
  }
} finally {
  await env.close();
}
