// The site itself: small enough to load at once, every path relative, and
// the time to the first frame reported (a figure, not a test of speed).
import assert from "node:assert/strict";
import {readdirSync, readFileSync, statSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {openPage, pageState, site, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

function files(dir) {
  return readdirSync(dir, {withFileTypes: true}).flatMap((e) =>
    e.isDirectory() ? files(path.join(dir, e.name)) : [path.join(dir, e.name)]);
}

// The level editor's own files (its page, modules, tools and the levels'
// sources) have a bound of their own, in the editor's tests.
const editorFile = (f) => /^(editor\.html|link\.js|editor\/.*|levels\/[^/]+\/(level\.plan|robots\.txt))$/.test(f);

test("the game's site is at most 1.5 MB before compression", (t) => {
  const sizes = files(site).map((f) => [path.relative(site, f), statSync(f).size]).filter(([f]) => !editorFile(f));
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  t.diagnostic(`site: ${total} bytes; ${sizes.map(([f, s]) => `${f} ${s}`).join(", ")}`);
  assert.ok(total <= 1.5 * 1024 * 1024, `${total} bytes`);
});

test("the page names its files by relative paths only, so any static host serves it", () => {
  // Every file of the page and of the editor; the modules emscripten writes are not ours.
  const pageFiles = files(site).filter((f) => /\.(html|js|css|webmanifest)$/.test(f) &&
                                       !/(skeleton|leveltools)\.js$/.test(f));
  assert.ok(pageFiles.length > 10, pageFiles.join(", "));
  for (const name of pageFiles) {
    const text = readFileSync(name, "utf8");
    assert.doesNotMatch(text, /(src|href)="\//, name);
    assert.doesNotMatch(text, /fetch\(\s*["'`]\//, name);
    assert.doesNotMatch(text, /(import|from)\s*["']\//, name);
  }
});

test("the first frame: time from the page's start, in headless chromium", async (t) => {
  const times = [];
  for (let i = 0; i < 3; ++i) {
    const page = await openPage(env, "");
    try {
      await waitFor(page, () => window.skeletonPage.firstFrameMs !== null, "the first frame");
      times.push((await pageState(page)).firstFrameMs);
    } finally {
      await page.close();
    }
  }
  t.diagnostic(`first frame after ${times.map((ms) => ms.toFixed(0)).join(", ")} ms`);
});

// The browser here lets the page play at once; a suspended context is what
// a page without a gesture gets elsewhere.
test("while the audio waits for a key or click the page says so; a key starts it", async () => {
  const page = await openPage(env, "");
  try {
    await waitFor(page, () => window.skeletonPage.frames > 3, "the first frames");
    await page.evaluate(() => window.skeletonPage.audio().suspend());
    await waitFor(page, () => !document.getElementById("sound").hidden, "the note");
    await page.keyboard.press("Shift");
    await waitFor(page, () => document.getElementById("sound").hidden && window.skeletonPage.audio().state === "running",
                  "the sound to start");
  } finally {
    await page.close();
  }
});

test("?timedemo= runs a script's turns as fast as they go and reports them", async (t) => {
  const page = await openPage(env, "?timedemo=walk");
  try {
    await waitFor(page, () => window.skeletonPage.state === "finished", "the timedemo's end");
    const {timedemo, status, trace} = await page.evaluate(() => ({timedemo: window.skeletonPage.timedemo,
      status: document.getElementById("status").textContent, trace: window.skeletonPage.trace.length}));
    const turns = (await import("node:fs")).readFileSync(new URL("../replay/scenes/walk.txt", import.meta.url), "utf8")
      .split("\n").map((l) => l.replace(/#.*/, "").trim()).filter(Boolean)
      .reduce((sum, l) => sum + Number(l.split(/\s+/)[0]), 0);
    assert.equal(timedemo.turns, turns);
    assert.match(status, /^\d+ turns in \d+ ms: \d+\.\d fps$/);
    assert.equal(trace, 0, "no trace in a timedemo");
    t.diagnostic(status);
  } finally {
    await page.close();
  }
});
