// The level editor's figures: how long the page takes to be ready (its
// level drawn and compiled), how long a plan of about 1000 walls takes to
// compile in the page against skeleton-bspc on the desktop, and the
// fair-play check of a shipped level against skeleton-bot, each pair
// measured alternately, several rounds. Prints medians with their lowest
// and highest; checks nothing (the machine is shared and noisy).
//   node editorbench.mjs [ROUNDS]
import {execFile} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import path from "node:path";
import {promisify} from "node:util";
import {root, startSite, waitFor} from "./browser.mjs";

const run = promisify(execFile);
const rounds = Number(process.argv[2] || 5);
const bspc = path.join(root, "build", "tools", "bspc", "skeleton-bspc");
const bot = path.join(root, "build", "tools", "bot", "skeleton-bot");

function spread(values, digits = 1) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[(sorted.length - 1) / 2]
    : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  return `${median.toFixed(digits)} (${sorted[0].toFixed(digits)} to ${sorted.at(-1).toFixed(digits)})`;
}

async function editor(env) {
  const context = await env.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1400, height: 850, deviceScaleFactor: 1});
  await page.goto(`${env.url}editor.html`, {waitUntil: "load"});
  await waitFor(page, () => window.skeletonEditor && window.skeletonEditor.ready, "the editor");
  page.close = () => context.close();
  return page;
}

async function desktopCompile(plan) {
  const started = performance.now();
  const {stdout} = await run(bspc, [plan, "-o", path.join(path.dirname(plan), "out.bsp")]);
  return {wall: performance.now() - started, own: Number(/\((\d+) ms\)/.exec(stdout)[1])};
}

async function desktopBot(level) {
  const started = performance.now();
  await run(bot, ["--data", path.join(root, "data", "levels", level), "--seeds", "10"]);
  return performance.now() - started;
}

async function pageBot(env, level) {
  const page = await editor(env);
  try {
    await waitFor(page, (name) => [...document.querySelectorAll("#open-level option")].some((o) => o.value === `example:${name}`),
                  "the examples", 60000, level);
    await page.select("#open-level", `example:${level}`);
    await waitFor(page, () => window.skeletonEditor.compiled(), "the example compiled");
    const started = Date.now();
    await page.click("#fairplay");
    await waitFor(page, () => window.skeletonEditor.report(), "the check", 600000);
    return Date.now() - started;
  } finally {
    await page.close();
  }
}

const env = await startSite();
const scratch = mkdtempSync(path.join(tmpdir(), "skeleton-editorbench-"));
try {
  const ready = [];
  for (let i = 0; i < rounds; ++i) {
    const page = await editor(env);
    ready.push(await page.evaluate(() => window.skeletonEditor.state.readyMs));
    await page.close();
  }
  console.log(`editor ready (level drawn and compiled) after ${spread(ready, 0)} ms, ${rounds} loads`);

  const planFile = path.join(scratch, "generated.plan");
  await run(bspc, ["--generate-plan", "1000", planFile]);
  const plan = readFileSync(planFile, "utf8");
  const page = await editor(env);
  const times = {page: [], worker: [], desktop: [], desktopOwn: []};
  try {
    await page.evaluate((plan) => window.skeletonEditor.compile(plan, "robot\n 150 150\n"), plan);   // warm
    for (let i = 0; i < rounds; ++i) {
      const built = await page.evaluate((plan) => window.skeletonEditor.compile(plan, "robot\n 150 150\n"), plan);
      times.page.push(built.ms);
      times.worker.push(built.plan.ms);
      const desktop = await desktopCompile(planFile);
      times.desktop.push(desktop.wall);
      times.desktopOwn.push(desktop.own);
    }
  } finally {
    await page.close();
  }
  console.log(`a plan of about 1000 walls: in the page ${spread(times.page)} ms there and back, ` +
              `${spread(times.worker)} ms in the worker's compiler; skeleton-bspc ${spread(times.desktop)} ms ` +
              `as a process, ${spread(times.desktopOwn, 0)} ms by its own count; ${rounds} rounds, alternating`);

  for (const level of ["intro", "bastion"]) {
    const check = {page: [], desktop: []};
    for (let i = 0; i < Math.min(rounds, 3); ++i) {
      check.page.push(await pageBot(env, level));
      check.desktop.push(await desktopBot(level));
    }
    console.log(`fair-play check of ${level}, ten seeds: in the page ${spread(check.page, 0)} ms, ` +
                `skeleton-bot ${spread(check.desktop, 0)} ms; alternating`);
  }
} finally {
  rmSync(scratch, {recursive: true, force: true});
  await env.close();
}
