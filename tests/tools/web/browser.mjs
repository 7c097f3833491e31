// What the browser tests share: the built site served on a free loopback
// port, Debian's chromium headless through puppeteer-core, skeleton-replay
// as the reference, and small helpers to wait for the page.
import {execFile} from "node:child_process";
import {existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {promisify} from "node:util";
import puppeteer from "puppeteer-core";
import {serve} from "../../../tools/web/serve.mjs";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const site = path.join(root, "build-web", "site");
export const replayTool = path.join(root, "build", "tools", "replay", "skeleton-replay");
export const scenes = path.join(root, "tests", "tools", "replay", "scenes");
export const chromiumPath = process.env.SKELETON_CHROMIUM || "/usr/bin/chromium";

const run = promisify(execFile);

// The site's list of replay scripts, as the tests give it: every regression
// scene under its name ("walk"), and what a test adds with addScript.
function scriptList(folder) {
  const scripts = readdirSync(folder).filter((f) => f.endsWith(".txt")).sort()
    .map((file) => ({name: file.replace(/\.txt$/, ""), file}));
  writeFileSync(path.join(folder, "index.json"), JSON.stringify({scripts}));
}

// A scratch folder served under /t/ beside the site, and one in place of
// the site's scripts/; removed by close().
export async function startSite() {
  for (const needed of [path.join(site, "index.html"), replayTool, chromiumPath]) {
    if (!existsSync(needed)) throw new Error(`${needed} is missing: run ./web --test, which builds everything`);
  }
  const scratch = mkdtempSync(path.join(tmpdir(), "skeleton-web-"));
  const scripts = path.join(scratch, "scripts");
  mkdirSync(scripts);
  for (const file of readdirSync(scenes).filter((f) => f.endsWith(".txt"))) {
    writeFileSync(path.join(scripts, file), readFileSync(path.join(scenes, file)));
  }
  scriptList(scripts);
  const {server, url} = await serve([["/", site], ["/t/", scratch], ["/scripts/", scripts]]);
  const profile = mkdtempSync(path.join(tmpdir(), "skeleton-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--autoplay-policy=user-gesture-required",
                `--user-data-dir=${profile}`];
  // chromium refuses to run as root inside its own sandbox.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: chromiumPath, headless: true, args,
                                          userDataDir: profile, protocolTimeout: 120000});
  return {
    url, scratch, browser,
    // A script the page finds by this name in the site's list.
    addScript(name, text) {
      writeFileSync(path.join(scripts, `${name}.txt`), text);
      scriptList(scripts);
    },
    async close() {
      await browser.close();
      server.close();
      rmSync(scratch, {recursive: true, force: true});
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A new page at this size (CSS pixels, scale factor 1), with what the page
// logs kept for the test's messages. The offline worker stays out of the
// way (each test serves files of its own) unless `worker` asks for it;
// prepare(page) runs before the page loads.
export async function openPage(env, query = "", {width = 1000, height = 700, worker = false, device = null,
                                                 prepare = null, url = env.url} = {}) {
  const page = await env.browser.newPage();
  if (prepare) await prepare(page);
  await page.setBypassServiceWorker(!worker);
  if (device) await page.emulate(device);
  else await page.setViewport({width, height, deviceScaleFactor: 1});
  page.logged = [];
  page.on("console", (m) => page.logged.push(m.text()));
  page.on("pageerror", (e) => page.logged.push(`page error: ${e.message}`));
  page.on("response", (r) => { if (r.status() >= 400) page.logged.push(`${r.status()} ${r.url()}`); });
  await page.goto(`${url}${query}`, {waitUntil: "load"});
  return page;
}

export async function pageState(page) {
  return page.evaluate(() => {
    const p = window.skeletonPage;
    return {state: p.state, exitCode: p.exitCode, message: p.message, frames: p.frames, scale: p.scale,
            firstFrameMs: p.firstFrameMs, traceLines: p.trace.length, timedemo: p.timedemo,
            fullScreenRequests: p.fullScreenRequests, variant: p.variant};
  });
}

export async function waitFor(page, predicate, what, timeout = 60000, arg = null) {
  try {
    await page.waitForFunction(predicate, {timeout, polling: 20}, arg);
  } catch (e) {
    throw new Error(`waiting for ${what}: ${e.message}\nstate: ${JSON.stringify(await pageState(page))}\n` +
                    `console:\n${page.logged.join("\n")}`);
  }
}

export async function gameState(page) {
  return page.evaluate(() => window.skeletonPage.gameState());
}

export async function replay(args) {
  const {stdout} = await run(replayTool, args, {cwd: root, maxBuffer: 64 << 20});
  return stdout;
}

// Drops these files ({name: bytes}) on the page as a player drops the files
// of a folder, `times` times in a row.
export async function dropFiles(page, files, times = 1) {
  const encoded = Object.entries(files).map(([name, bytes]) => [name, Buffer.from(bytes).toString("base64")]);
  await page.evaluate((list, n) => {
    for (let i = 0; i < n; ++i) {
      const transfer = new DataTransfer();
      for (const [name, data] of list) {
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name));
      }
      document.getElementById("view").dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true,
                                                                            cancelable: true}));
    }
  }, encoded, times);
}

// Waits for a few more frames of the running game: key presses reach it at
// the start of the next turn.
export async function settle(page) {
  const frames = await page.evaluate(() => window.skeletonPage.frames);
  await waitFor(page, (n) => window.skeletonPage.frames > n + 3, "a few turns", 10000, frames);
}

// Resolves after this many of the page's animation frames.
export async function animationFrames(page, count) {
  await page.evaluate((n) => new Promise((resolve) => {
    const next = () => (--n <= 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), count);
}
