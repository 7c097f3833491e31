// Recordings in the page, exact across platforms both ways: a game played
// in headless chromium with real keys, recorded and saved, replays with
// skeleton-replay to the page's own trace; recordings made on the desktop
// (the fair-play bot's, a script of new games and a display switch) play
// in the page to skeleton-replay's trace, and so does a game on a level of
// one's own with deaths, pauses, a hidden tab and the touch controls; odd
// headers are read alike; the viewer's keys and controls
// (speeds, steps, the slider, tenths, Home and End) jump to exactly the
// recorded turns while the game's keys do nothing; links carry a recording
// and a damaged one is said to be; a recording of other files is refused,
// naming both levels, and plays anyway on request. Every key of the traces
// is compared but fps and frame, which follow the clocks.
import assert from "node:assert/strict";
import {execFile} from "node:child_process";
import {createHash} from "node:crypto";
import {existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {KnownDevices} from "puppeteer-core";
import {dropFiles, openPage, replay, replayTool, root, scenes, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

const recordings = path.join(root, "data", "levels", "rec");
const stateOnly = (line) => line.replace(/,"fps":-?\d+,"frame":"[0-9a-f]{16}"/, "");
const turnOf = (line) => Number(/^\{"turn":(\d+),/.exec(line)[1]);
const sha256 = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// skeleton-replay's trace of a recording, run from the clone's root, which
// holds no level: the recording finds its own.
async function desktopTrace(file) {
  const trace = path.join(env.scratch, `${path.basename(file)}.jsonl`);
  await replay(["--trace", trace, file]);
  return readFileSync(trace, "utf8").trim().split("\n");
}

// Every line of the page's trace is the desktop's line of its turn.
function assertSameTurns(pageTrace, desktop) {
  assert.ok(pageTrace.length > 0, "the page traced no turn");
  for (const line of pageTrace) {
    const turn = turnOf(line);
    assert.equal(stateOnly(line), stateOnly(desktop[turn - 1] || "(no such turn)"), `turn ${turn}`);
  }
}

async function finished(page, what) {
  await waitFor(page, () => ["finished", "stopped", "ended"].includes(window.skeletonPage.state), what, 120000);
  const state = await page.evaluate(() => window.skeletonPage.state);
  assert.equal(state, "finished", `${what}: ${await page.evaluate(() => window.skeletonPage.message)}`);
}

const pageTrace = (page) => page.evaluate(() => window.skeletonPage.trace);

async function eightTimes(page) {
  for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowUp");
  await waitFor(page, () => window.skeletonPage.watch?.speed === "8x", "8x");
}

// Watches the recording that starts to its end at 8x; it then has every
// turn of the desktop's trace.
async function watchedAsOnTheDesktop(page, desktop, what) {
  await waitFor(page, () => window.skeletonPage.watch !== null, what);
  await eightTimes(page);
  await finished(page, what);
  const trace = await pageTrace(page);
  assert.equal(trace.length, desktop.length, `${what}: the turns`);
  assertSameTurns(trace, desktop);
}

test("a game recorded in the page with real keys and saved replays with skeleton-replay to the page's trace", async () => {
  const downloads = mkdtempSync(path.join(env.scratch, "downloads-"));
  const context = await env.browser.createBrowserContext({downloadBehavior: {policy: "allow", downloadPath: downloads}});
  const page = await context.newPage();
  try {
    await page.setViewport({width: 1000, height: 700, deviceScaleFactor: 1});
    await page.goto(`${env.url}?record&trace`, {waitUntil: "load"});
    page.logged = [];
    await waitFor(page, () => window.skeletonPage.frames > 3, "the game recorded");
    await page.keyboard.press("g");
    await page.keyboard.down("ArrowUp");
    await sleep(600);
    await page.keyboard.press("t");
    await page.keyboard.down("ArrowLeft");
    await sleep(300);
    await page.keyboard.up("ArrowLeft");
    await page.keyboard.press("c");
    await page.keyboard.down("Space");
    await sleep(300);
    await page.keyboard.up("Space");
    await page.keyboard.up("ArrowUp");
    await page.keyboard.down("ArrowRight");
    await sleep(200);
    await page.keyboard.up("ArrowRight");
    await page.keyboard.press("Escape");
    await waitFor(page, () => window.skeletonPage.state === "ended", "Esc");
    const {recording, trace} = await page.evaluate(() => ({recording: window.skeletonPage.recording,
                                                            trace: window.skeletonPage.trace}));
    const bastion = path.join(root, "data", "levels", "bastion");
    for (const line of ["# skeleton recording: a replay script, one line per run of equal turns",
                        "# program skeleton-web 1.0.0", "# level bastion",
                        `# sha256 test.bsp ${sha256(path.join(bastion, "test.bsp"))}`,
                        `# sha256 gegner.dat ${sha256(path.join(bastion, "gegner.dat"))}`]) {
      assert.ok(recording.split("\n").includes(line), `the header lacks "${line}":\n${recording}`);
    }
    for (const token of ["+g", "+t", "+c", " up", " left", " fire", " right"]) assert.ok(recording.includes(token), token);
    assert.match(recording, /\+esc\n$/);

    assert.equal(await page.evaluate(() => !document.getElementById("message-save").hidden), true, "Save after the game");
    await page.click("#message-save");
    let saved = [];
    for (let i = 0; i < 200 && !saved.length; ++i, await sleep(50)) {
      saved = readdirSync(downloads).filter((f) => f.endsWith(".skrec"));
    }
    assert.equal(saved.length, 1, "one file saved");
    assert.match(saved[0], /^skeleton-bastion-\d{8}-\d{6}\.skrec$/);
    const file = path.join(downloads, saved[0]);
    assert.equal(readFileSync(file, "utf8"), recording);
    const desktop = await desktopTrace(file);
    assert.equal(desktop.length, trace.length, "the turns");
    assertSameTurns(trace, desktop);
  } finally {
    await context.close();
  }
});

test("recordings made on the desktop play in the page to skeleton-replay's trace, at 8x", async () => {
  for (const file of readdirSync(recordings).filter((f) => f.endsWith(".skrec")).sort()) {
    const name = file.replace(/\.skrec$/, "");
    const desktop = await desktopTrace(path.join(recordings, file));
    const page = await openPage(env, `?play=${name}&trace`);
    try {
      await watchedAsOnTheDesktop(page, desktop, `the bot's game on ${name}`);
      assert.match(await page.evaluate(() => window.skeletonPage.source), new RegExp(`level ${name}`));
    } finally {
      await page.close();
    }
  }
});

// A game on a level of one's own (four robots in a row ahead, which kill
// in 100 turns) on a phone: a key held across a pause, a death and the
// new game of the touch controls' Enter, a key let go while the tab is
// hidden, the pad and Fire, toggles, Alt+Enter. skeleton-replay plays the
// recording on a folder of the level's two files.
test("a game with deaths, pauses, a hidden tab and the touch controls, recorded in the page, replays with skeleton-replay", async () => {
  const level = {"test.bsp": readFileSync(path.join(root, "data", "test.bsp")),
                 "gegner.dat": "4\n1\n50 70 100 140 0 0\n1\n50 80 100 160 0 0\n1\n50 90 100 180 0 0\n1\n50 100 100 200 0 0\n"};
  const page = await openPage(env, "?record&trace", {device: KnownDevices["iPhone 13"]});
  const turns = async (n) => {
    const from = await page.evaluate(() => window.skeletonPage.frames);
    await waitFor(page, (until) => window.skeletonPage.frames >= until, `${n} turns`, 60000, from + n);
  };
  const paused = (on) => waitFor(page, (p) => window.skeletonPage.paused === p, on ? "the pause" : "the game again", 60000, on);
  const hideTab = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", {value: h, configurable: true});
    Object.defineProperty(document, "visibilityState", {value: h ? "hidden" : "visible", configurable: true});
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  const centre = (id) => page.$eval(id, (e) => {
    const r = e.getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height};
  });
  const touch = async (id, n, dx = 0, dy = 0) => {
    const c = await centre(id);
    const finger = await page.touchscreen.touchStart(c.x + dx * c.w, c.y + dy * c.h);
    await turns(n);
    await finger.end();
  };
  try {
    await waitFor(page, () => window.skeletonPage.frames > 3, "the shipped level");
    await dropFiles(page, level);
    await waitFor(page, () => window.skeletonPage.source === "the dropped files" && window.skeletonPage.frames > 5,
                  "the dropped level");
    await page.keyboard.down("ArrowUp");
    await turns(20);
    await page.keyboard.press("p");
    await paused(true);
    await sleep(300);
    await page.keyboard.press("p");
    await paused(false);
    await turns(20);
    await page.keyboard.up("ArrowUp");
    await waitFor(page, () => window.skeletonPage.gameState().life <= 0, "the death");
    await page.keyboard.press("c");   // nothing while the game is over
    const dead = await page.evaluate(() => window.skeletonPage.trace.length);
    await touch("#touch-enter", 3);
    // The robots stand close: by the time we look, the new game's life may
    // be less than full again, so the trace since the death says.
    await waitFor(page, (from) => window.skeletonPage.trace.slice(from).some((line) => line.includes('"life":100,')),
                  "the new game", 60000, dead);
    await page.keyboard.down("ArrowLeft");
    await turns(15);
    await hideTab(true);
    await paused(true);
    await page.keyboard.up("ArrowLeft");   // let go while hidden
    await hideTab(false);
    await page.keyboard.press("p");
    await paused(false);
    await page.keyboard.press("g");
    await page.keyboard.press("t");
    await touch("#pad", 25, 0.4, 0);   // the pad's right: turn right
    await touch("#touch-fire", 8);
    await touch("#pad", 20, 0, -0.4);   // its top: walk
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await turns(20);
    await page.keyboard.press("Escape");
    await waitFor(page, () => window.skeletonPage.state === "ended", "Esc");
    const {recording, trace} = await page.evaluate(() => ({recording: window.skeletonPage.recording,
                                                            trace: window.skeletonPage.trace}));
    for (const token of [" up", "+c", "+enter", " left", "+g", "+t", " right", " fire", "+esc"]) {
      assert.ok(recording.includes(token), `${token} in:\n${recording}`);
    }
    assert.ok(trace.some((line) => line.includes('"life":0,')), "a death");
    const folder = path.join(env.scratch, "four-robots");
    mkdirSync(folder, {recursive: true});
    for (const [name, bytes] of Object.entries(level)) writeFileSync(path.join(folder, name), bytes);
    const file = path.join(env.scratch, "four-robots.skrec");
    writeFileSync(file, recording);
    const tracePath = path.join(env.scratch, "four-robots.jsonl");
    await replay(["--data", folder, "--trace", tracePath, file]);
    const desktop = readFileSync(tracePath, "utf8").trim().split("\n");
    assert.equal(desktop.length, trace.length, "the turns");
    assertSameTurns(trace, desktop);
  } finally {
    await page.close();
  }
});

// How skeleton-replay, run in the default level's folder, ends a recording:
// its exit code and the robots of its last turn.
async function desktopEnd(text) {
  const file = path.join(env.scratch, "header.skrec"), trace = path.join(env.scratch, "header.jsonl");
  writeFileSync(file, text);
  writeFileSync(trace, "");
  const code = await new Promise((resolve) => {
    execFile(replayTool, ["--trace", trace, file], {cwd: path.join(root, "data")}, (e) => resolve(e ? e.code : 0));
  });
  const last = readFileSync(trace, "utf8").trim().split("\n").pop();
  return {code, robots: code === 0 ? Number(/"robotsTotal":(\d+)/.exec(last)[1]) : null};
}

// A header the page and the desktop must read alike, played on the default level.
test("odd headers are read in the page as skeleton-replay reads them", async () => {
  const intro = path.join(root, "data", "levels", "intro");
  const blanks = " ".repeat(300);
  const notes = Array.from({length: 32}, (_, i) => `# note ${i + 1}\n`).join("");
  const rows = [
    ["the byte order mark an editor puts first", "\uFEFF# level intro\n30 up\n", 3],
    ["a level line longer than the bound", `# level intro${blanks}\n30 up\n`, 9],
    ["the same with more words after the blanks", `# level intro${blanks}x\n30 up\n`, 9],
    ["the level after 32 comment lines", `${notes}# level intro\n30 up\n`, 9],
    ["two level lines: the last", "# level intro\n# level gauntlet\n30 up\n", 10],
    ["a level line after the first turns", "30 up\n# level intro\n", 9],
    ["a name with a non-ASCII letter", "# level intr\u00f6\n30 up\n", 9],
    ["a digest line longer than the bound, and the other file's digest",
     `# sha256 test.bsp ${sha256(path.join(intro, "test.bsp"))}${blanks}x\n` +
     `# sha256 gegner.dat ${sha256(path.join(intro, "gegner.dat"))}\n30 up\n`, null],
  ];
  for (const [why, text, robots] of rows) {
    const desktop = await desktopEnd(text);
    assert.deepEqual(desktop, {code: robots === null ? 64 : 0, robots}, `${why}: skeleton-replay`);
    const page = await openPage(env, "?trace");
    try {
      await waitFor(page, () => window.skeletonPage.frames > 3, "the shipped level");
      await dropFiles(page, {"header.skrec": Buffer.from(text)});
      await waitFor(page, () => ["finished", "stopped"].includes(window.skeletonPage.state), why);
      const {exitCode, trace} = await page.evaluate(() => ({exitCode: window.skeletonPage.exitCode,
                                                            trace: window.skeletonPage.trace}));
      const last = trace[trace.length - 1];
      assert.deepEqual({code: exitCode, robots: last ? Number(/"robotsTotal":(\d+)/.exec(last)[1]) : null}, desktop,
                       `${why}: the page`);
    } finally {
      await page.close();
    }
  }
});

// A recording of the default level (named by its digests only) with deaths,
// new games, a display switch and toggles, dropped on the page.
test("a dropped recording with new games and a display switch plays to skeleton-replay's trace", async () => {
  const bastion = path.join(root, "data", "levels", "bastion");
  const text = `# sha256 test.bsp ${sha256(path.join(bastion, "test.bsp"))}\n` +
    `# sha256 gegner.dat ${sha256(path.join(bastion, "gegner.dat"))}\n` +
    readFileSync(path.join(scenes, "die.txt"), "utf8") + "3 +altenter +c\n30 left fire\n1 +t +g\n50 up\n";
  const file = path.join(env.scratch, "resets.skrec");
  writeFileSync(file, text);
  const desktop = await desktopTrace(file);
  const page = await openPage(env, "?trace");
  try {
    await waitFor(page, () => window.skeletonPage.frames > 3, "the shipped level");
    await dropFiles(page, {"resets.skrec": Buffer.from(text)});
    await watchedAsOnTheDesktop(page, desktop, "the dropped recording");
  } finally {
    await page.close();
  }
});

test("the viewer's keys and controls jump to exactly the recorded turns; the game's keys do nothing", async () => {
  const desktop = await desktopTrace(path.join(recordings, "bastion.skrec"));
  const last = desktop.length;
  const page = await openPage(env, "?play=bastion&trace");
  const watch = () => page.evaluate(() => window.skeletonPage.watch);
  try {
    await waitFor(page, () => window.skeletonPage.watch?.turn > 5, "the bot's game on bastion");
    assert.equal(await page.evaluate(() => document.getElementById("watch").hidden), false, "the controls show");
    assert.equal(await page.evaluate(() => document.getElementById("watch-keys").hidden), false, "the keys are said");
    for (const key of ["g", "t", "c", "Space", "Enter"]) await page.keyboard.press(key);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await waitFor(page, () => window.skeletonPage.watch.speed === "1/4x", "1/4x");
    await page.click("#watch-faster");
    await waitFor(page, () => document.getElementById("watch-speed").textContent === "1/2x", "1/2x");
    await page.keyboard.press("5");
    await waitFor(page, (n) => window.skeletonPage.watch.turn >= 1 + Math.floor((n - 1) / 2), "5: halfway", 10000, last);
    await page.evaluate(() => {
      const slider = document.getElementById("watch-position");
      slider.value = "3000";
      slider.dispatchEvent(new Event("input"));
    });
    await waitFor(page, () => window.skeletonPage.watch.turn >= 3000 && window.skeletonPage.watch.turn < 3100, "the slider");
    await page.keyboard.press("Home");
    await waitFor(page, () => window.skeletonPage.watch.turn < 100, "Home");
    await page.keyboard.press("ArrowRight");
    await waitFor(page, () => window.skeletonPage.watch.turn >= 600, "Right: 10 s ahead");
    await page.click("#watch-back");
    await waitFor(page, () => window.skeletonPage.watch.turn < 600, "-10 s");
    const {turn} = await watch();
    await page.keyboard.press("End");
    await finished(page, "End");
    const trace = await pageTrace(page);
    assert.equal(turnOf(trace[trace.length - 1]), last, "End shows the last turn");
    assert.ok(trace.length < last, "turns were jumped over");
    assert.ok(turn < 600);
    assertSameTurns(trace, desktop);   // godMode, detail and collision as recorded: the keys did not play
    assert.equal(await page.evaluate(() => window.skeletonPage.message), "The recording has ended.");
    assert.equal(await page.evaluate(() => document.getElementById("message-copy").hidden), false, "Copy link after it");
  } finally {
    await page.close();
  }
});

test("a recording travels in a link (#play=) and plays the same game; a damaged link says so", async (t) => {
  const desktop = await desktopTrace(path.join(recordings, "intro.skrec"));
  const page = await openPage(env, "?play=intro");
  let link;
  try {
    await waitFor(page, () => window.skeletonPage.watch !== null, "the bot's game on intro");
    const sizes = await page.evaluate(async () => {
      const {recordingLink} = await import("./recording.js");
      const out = {};
      for (const name of ["intro", "bastion", "gauntlet"]) {
        const text = await (await fetch(`recordings/${name}.skrec`)).text();
        out[name] = {bytes: text.length, link: (await recordingLink(text)).length};
      }
      return out;
    });
    t.diagnostic(`links of the bot's won games: ${Object.entries(sizes).map(([n, s]) =>
      `${n} ${s.bytes} bytes -> ${s.link} characters`).join("; ")}`);
    await eightTimes(page);
    await finished(page, "intro");
    await page.click("#message-copy");
    await waitFor(page, () => window.skeletonPage.link !== null, "the link");
    link = await page.evaluate(() => window.skeletonPage.link);
    assert.ok(link.startsWith(`${env.url}#play=`), link);
  } finally {
    await page.close();
  }

  const linked = await openPage(env, "", {url: link.replace("#play=", "?trace#play=")});
  try {
    await watchedAsOnTheDesktop(linked, desktop, "the linked recording");
  } finally {
    await linked.close();
  }

  const packed = link.slice(link.indexOf("#play=") + 6);
  const damaged = [
    [packed.slice(0, packed.length - 20), /the link is damaged: its text does not inflate/],
    [`${packed.slice(0, 40)}%%${packed.slice(40)}`, /characters that base64url has not/],
    ["AAAAAAAAAAAAAAAAAAAA", /the link is damaged/],
  ];
  for (const [fragment, said] of damaged) {
    const broken = await openPage(env, `#play=${fragment}`);
    try {
      await waitFor(broken, () => window.skeletonPage.state === "stopped", "a damaged link");
      const message = await broken.evaluate(() => window.skeletonPage.message);
      assert.match(message, /^The game cannot start\.\nThe link's recording cannot be played: /, message);
      assert.match(message, said);
    } finally {
      await broken.close();
    }
  }
});

test("a recording of other files is refused naming both levels, and plays anyway on request", async () => {
  const page = await openPage(env, "");
  try {
    await waitFor(page, () => window.skeletonPage.frames > 3, "the shipped level");
    await dropFiles(page, {"other.skrec": Buffer.from(`# sha256 test.bsp ${"0".repeat(64)}\n10 up\n`)});
    await waitFor(page, () => window.skeletonPage.state === "stopped", "the refusal");
    const bsp = sha256(path.join(root, "data", "levels", "bastion", "test.bsp"));
    assert.equal(await page.evaluate(() => window.skeletonPage.message),
                 "The recording was made on another level.\nother.skrec was recorded on a level (test.bsp " +
                 `000000000000...), not on bastion (test.bsp ${bsp.slice(0, 12)}...).\n\n` +
                 "Played here, it would not show the game that was recorded.");
    assert.equal(await page.evaluate(() => window.skeletonPage.exitCode), 64);
    await page.click("#anyway");
    await finished(page, "played anyway");
  } finally {
    await page.close();
  }
});

test("?play= takes only the names of the site's list of recordings", async () => {
  for (const query of ["?play=nosuch", "?play=../data/test.bsp", "?play=%2Fetc%2Fpasswd", `?play=${env.url}x`]) {
    const page = await openPage(env, query);
    try {
      await waitFor(page, () => window.skeletonPage.state === "stopped", query);
      assert.match(await page.evaluate(() => window.skeletonPage.message), /There is no recording called/, query);
    } finally {
      await page.close();
    }
  }
});
