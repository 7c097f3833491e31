// What the browser tests share: the built site served on a free loopback
// port, Debian's chromium headless through puppeteer-core, skeleton-replay
// as the reference, and small helpers to wait for the page.
import assert from "node:assert/strict";
import {execFile} from "node:child_process";
import {cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from "node:fs";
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

// A copy of the built site in the scratch folder as NAME, served on a port
// of its own, so that a test can change the site or take the server away:
// {copy, served}.
export async function serveSiteCopy(env, name) {
  const copy = path.join(env.scratch, name);
  cpSync(site, copy, {recursive: true});
  return {copy, served: await serve([["/", copy]])};
}

// Takes a served site away at once, its open connections with it.
export function stopServing(served) {
  served.server.closeAllConnections();
  served.server.close();
}

// A new page at this size (CSS pixels, `scale` device pixels each), with what the page
// logs kept for the test's messages. The offline worker stays out of the
// way (each test serves files of its own) unless `worker` asks for it;
// prepare(page) runs before the page loads.
export async function openPage(env, query = "", {width = 1000, height = 700, scale = 1, worker = false, device = null,
                                                 prepare = null, url = env.url} = {}) {
  const page = await env.browser.newPage();
  if (prepare) await prepare(page);
  await page.setBypassServiceWorker(!worker);
  if (device) await page.emulate(device);
  else await page.setViewport({width, height, deviceScaleFactor: scale});
  page.logged = [];
  page.on("console", (m) => page.logged.push(m.text()));
  page.on("pageerror", (e) => page.logged.push(`page error: ${e.message}`));
  page.on("response", (r) => { if (r.status() >= 400) page.logged.push(`${r.status()} ${r.url()}`); });
  await page.goto(`${url}${query}`, {waitUntil: "load"});
  return page;
}

// Runs check(page) on a new page (openPage's query and options) and closes
// the page however the check ends.
export async function onPage(env, query, options, check) {
  const page = await openPage(env, query, options);
  try {
    await check(page);
  } finally {
    await page.close();
  }
}

// The same on the shipped level, once the game has drawn more than `frames` frames.
export async function onShippedLevel(env, frames, check) {
  await onPage(env, "", {}, async (page) => {
    await waitFor(page, (n) => window.skeletonPage.frames > n, "the shipped level", 60000, frames);
    await check(page);
  });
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
    // The game's page's state, where there is one (the editor's page has none).
    const state = await pageState(page).catch((problem) => problem.message);
    throw new Error(`waiting for ${what}: ${e.message}\nstate: ${JSON.stringify(state)}\n` +
                    `console:\n${page.logged.join("\n")}`);
  }
}

// The page's trace is the expected one (skeleton-replay's lines), turn for turn.
export async function assertTrace(page, expected) {
  const trace = await page.evaluate(() => window.skeletonPage.trace);
  assert.equal(trace.length, expected.length);
  trace.forEach((line, i) => assert.equal(line, expected[i], `turn ${i + 1}`));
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

// Where the screenshots are kept to be looked at, when asked for.
const shots = process.env.SKELETON_WEB_SHOTS;

// A screenshot of the page (PNG, base64), kept as page-LABEL.png in
// $SKELETON_WEB_SHOTS when that is set.
export async function pageShot(page, label) {
  const image = await page.screenshot({encoding: "base64"});
  if (shots) {
    mkdirSync(shots, {recursive: true});
    writeFileSync(path.join(shots, `page-${label}.png`), Buffer.from(image, "base64"));
  }
  return image;
}

// The canvas as the page shows it, cut from a screenshot of the page at
// the device's pixels (an element's screenshot rounds its box outwards).
export async function pictureShot(page, label) {
  const image = await pageShot(page, label);
  const box = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    const k = devicePixelRatio;
    return {left: Math.round(r.left * k), top: Math.round(r.top * k), width: Math.round(r.width * k),
            height: Math.round(r.height * k)};
  });
  return {image, box};
}

// Compares the canvas with the frame (a PNG of skeleton-replay's, base64) in
// the page, where the browser decodes both. whole: every factor x factor
// block is one texel's colour; else each pixel, sampled at its centre from
// the frame magnified by the factor, lies between the texels of the two
// magnified pixels around that point, within the filter's rounding. The
// pixels of `skip` (a rectangle of the picture) are only counted when they
// differ. Returns {differ: null or what differs, skippedDiffer}.
export async function comparePicture(page, {image, box}, shotData, factor, {whole = false, skip = null} = {}) {
  return page.evaluate(async (screenshotBase64, cut, shotBase64, k, exact, skipped) => {
    const pixels = async (data, area = null) => {
      const picture = new Image();
      picture.src = `data:image/png;base64,${data}`;
      await picture.decode();
      const {left, top, width, height} = area || {left: 0, top: 0, width: picture.width, height: picture.height};
      const c = new OffscreenCanvas(width, height).getContext("2d");
      c.drawImage(picture, -left, -top);
      return {width, height, data: c.getImageData(0, 0, width, height).data};
    };
    const big = await pixels(screenshotBase64, cut);
    const frame = await pixels(shotBase64);
    if (exact && (big.width !== frame.width * k || big.height !== frame.height * k))
      return `screenshot ${big.width}x${big.height}, frame ${frame.width}x${frame.height} at ${k}`;
    // The texels whose colours output pixel i of n may mix, along one axis.
    const taps = (n, size) => Array.from({length: n}, (_, i) => {
      if (exact) return [Math.floor(i / k), Math.floor(i / k)];
      const p = (i + 0.5) * size * k / n - 0.5;
      const a = Math.min(Math.max(Math.floor(p), 0), size * k - 1), b = Math.min(a + 1, size * k - 1);
      return [Math.floor(a / k), Math.floor(b / k)];
    });
    const columns = taps(big.width, frame.width), rows = taps(big.height, frame.height);
    const tolerance = exact ? 0 : 2;
    let wrong = 0, first = null, skippedDiffer = 0;
    for (let y = 0; y < big.height; ++y) {
      for (let x = 0; x < big.width; ++x) {
        const b = (y * big.width + x) * 4;
        const inSkip = skipped && x >= skipped.left && x < skipped.left + skipped.width && y >= skipped.top &&
          y < skipped.top + skipped.height;
        for (let channel = 0; channel < 3; ++channel) {
          let low = 255, high = 0;
          for (const ty of rows[y]) for (const tx of columns[x]) {
            const v = frame.data[(ty * frame.width + tx) * 4 + channel];
            low = Math.min(low, v);
            high = Math.max(high, v);
          }
          const v = big.data[b + channel];
          if (v < low - tolerance || v > high + tolerance) {
            if (inSkip) {
              ++skippedDiffer;
            } else {
              if (!first) first = `(${x}, ${y}) channel ${channel} is ${v}, the texels around it ${low}..${high}`;
              ++wrong;
            }
            break;
          }
        }
      }
    }
    return {differ: wrong ? `${wrong} pixels differ; first ${first}` : null, skippedDiffer};
  }, image, box, shotData, factor, whole, skip);
}
