// The level editor (editor.html) driven as a level designer drives it, with
// the mouse and the keys: a level drawn, compiled, played and checked by
// the fair-play bot; the compilers' messages at the walls and lines they
// name; a zip saved and opened again; links and drafts. The files it makes
// are the desktop tools' own, byte for byte, and so are the bot's figures.
import assert from "node:assert/strict";
import {execFile} from "node:child_process";
import {copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync} from "node:fs";
import path from "node:path";
import {promisify} from "node:util";
import {inflateRawSync} from "node:zlib";
import {after, before, test} from "node:test";
import {assertTrace, replay, root, scenes, serveSiteCopy, site, startSite, stopServing, waitFor} from "./browser.mjs";

const run = promisify(execFile);
const tool = (folder, name) => path.join(root, "build", "tools", folder, name);
const bspc = tool("bspc", "skeleton-bspc");
const rings = tool("bspc", "skeleton-rings");
const bot = tool("bot", "skeleton-bot");
const sharedFiles = ["wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"];

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

// --- Helpers --------------------------------------------------------------------------

// The editor in a browser context of its own (its own storage), downloads
// going to a scratch folder; the offline worker out of the way unless asked for.
async function openEditor(query = "", {downloads = null, url = env.url, worker = false} = {}) {
  const context = await env.browser.createBrowserContext(
    downloads ? {downloadBehavior: {policy: "allow", downloadPath: downloads}} : {});
  const page = await context.newPage();
  await page.setBypassServiceWorker(!worker);
  await page.setViewport({width: 1400, height: 850, deviceScaleFactor: 1});
  page.logged = [];
  page.on("console", (m) => page.logged.push(m.text()));
  page.on("pageerror", (e) => page.logged.push(`page error: ${e.message}`));
  page.close = async () => context.close();
  await page.goto(`${url}editor.html${query}`, {waitUntil: "load"});
  await waitFor(page, () => window.skeletonEditor && window.skeletonEditor.ready, "the editor");
  return page;
}

async function editorState(page) {
  return page.evaluate(() => {
    const s = window.skeletonEditor.state;
    const b = s.built;
    return {name: s.name, plan: s.plan, robots: s.robots, version: s.version, builtVersion: b && b.version,
            planOk: b && b.plan.ok, planText: b && b.plan.text, planLine: b && b.plan.line,
            robotsOk: b && b.robots.ok, robotsText: b && b.robots.text, robotsLine: b && b.robots.line};
  });
}

// The compile of the level as it stands now.
async function compiled(page) {
  await waitFor(page, () => {
    const s = window.skeletonEditor.state;
    return s.built && s.built.version === s.version;
  }, "the compile of the last change");
  return editorState(page);
}

// Keys held together: chord(page, "Control", "Shift", "z").
async function chord(page, ...keys) {
  for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
  await page.keyboard.press(keys.at(-1));
  for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
}

// A drag with the left button from (x1, y1) to (x2, y2) on the plan.
async function dragOnPlan(page, [x1, y1], [x2, y2]) {
  const from = await page.evaluate((x, y) => window.skeletonEditor.toClient(x, y), x1, y1);
  const to = await page.evaluate((x, y) => window.skeletonEditor.toClient(x, y), x2, y2);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, {steps: 5});
  await page.mouse.up();
}

async function clickAt(page, x, y, options = {}) {
  const at = await page.evaluate((x, y) => window.skeletonEditor.toClient(x, y), x, y);
  await page.mouse.click(at.x, at.y, options);
}

// A shape drawn with its tool's key, a click per point, and ended by Enter,
// a click on its first point again ("first") or a double-click on its last ("double").
async function draw(page, key, points, end = "Enter") {
  await page.focus("#plan");
  await page.keyboard.press(key);
  for (const [x, y] of points.slice(0, end === "double" ? -1 : undefined)) await clickAt(page, x, y);
  if (end === "Enter") await page.keyboard.press("Enter");
  else if (end === "first") await clickAt(page, ...points[0]);
  else await clickAt(page, ...points.at(-1), {count: 2});
  await waitFor(page, () => window.skeletonEditor.state.drawing === null, "the shape ended");
}

// A new level, the view zoomed out with the wheel until (-20, -20)..(260, 200) is in view.
async function newLevel(page) {
  await page.click("#new");
  const box = await page.evaluate(() => {
    const r = document.getElementById("plan").getBoundingClientRect();
    return {x: r.left, y: r.top, width: r.width, height: r.height};
  });
  const inView = () => page.evaluate(({x, y, width, height}) => [[-20, -20], [260, 200]].every(([px, py]) => {
    const c = window.skeletonEditor.toClient(px, py);
    return c.x > x && c.x < x + width && c.y > y && c.y < y + height;
  }), box);
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < 30 && !(await inView()); ++i) await page.mouse.wheel({deltaY: 120});
  assert.ok(await inView(), "the wheel zooms out");
  // The view's centre is (50, 50); a drag of the background moves (120, 90) there.
  await dragOnPlan(page, [120, 90], [50, 50]);
}

async function scratchFolder(name) {
  const dir = path.join(env.scratch, name);
  mkdirSync(dir, {recursive: true});
  return dir;
}

// The desktop tools on the same sources: {bsp, dat} or {error}.
async function desktopBuild(dir, plan, robots) {
  writeFileSync(path.join(dir, "level.plan"), plan);
  writeFileSync(path.join(dir, "robots.txt"), robots);
  try {
    await run(rings, [path.join(dir, "robots.txt"), path.join(dir, "gegner.dat")]);
    await run(bspc, [path.join(dir, "level.plan"), "-o", path.join(dir, "test.bsp")]);
  } catch (e) {
    return {error: e.stderr.trim()};
  }
  return {bsp: readFileSync(path.join(dir, "test.bsp"), "utf8"), dat: readFileSync(path.join(dir, "gegner.dat"), "utf8")};
}

// skeleton-bot's lines for a level folder of test.bsp and gegner.dat.
async function desktopBot(dir, games = 10) {
  for (const file of sharedFiles) copyFileSync(path.join(root, "data", file), path.join(dir, file));
  const {stdout} = await run(bot, ["--data", dir, "--seeds", String(games)], {maxBuffer: 16 << 20});
  return stdout.trim().split("\n");
}

async function openExample(page, name) {
  await waitFor(page, (name) => [...document.querySelectorAll("#open-level option")].some((o) => o.value === `example:${name}`),
                `the example ${name} in the list`, 60000, name);
  await page.select("#open-level", `example:${name}`);
  await waitFor(page, (name) => window.skeletonEditor.state.name.startsWith(name), `the example ${name}`, 60000, name);
}

async function fairPlayInPage(page) {
  await page.click("#fairplay");
  await waitFor(page, () => window.skeletonEditor.report() || (window.skeletonEditor.state.report || {}).failed,
                "the fair-play check", 300000);
  const failed = await page.evaluate(() => window.skeletonEditor.state.report.failed);
  assert.equal(failed, undefined, page.logged.join("\n"));
  return page.evaluate(() => {
    const r = window.skeletonEditor.report();
    return {lines: r.lines, wins: r.wins, medianLife: r.medianLife, medianTurns: r.medianTurns,
            worstExposure: r.worstExposure,
            // Life lost where the heat map has it, and life left, game by game.
            losses: r.runs.map((run) => [run.lifeLost.reduce((sum, [, , amount]) => sum + amount, 0), 100 - run.life]),
            figures: document.getElementById("figures").innerText};
  });
}

// The entries of a zip, read with node's own inflate: {name: Buffer}.
function unzip(bytes) {
  const entries = {};
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  let at = bytes.readUInt32LE(end + 16);
  for (let i = bytes.readUInt16LE(end + 10); i > 0; --i) {
    const method = bytes.readUInt16LE(at + 10), size = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28), local = bytes.readUInt32LE(at + 42);
    const name = bytes.subarray(at + 46, at + 46 + nameLength).toString("utf8");
    at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
    const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(start, start + size);
    entries[name] = method === 8 ? inflateRawSync(data) : data;
  }
  return entries;
}

// --- The level drawn, compiled, played and checked -------------------------------------

const drawnPlan = `# level.plan

room
  0 0
  200 0
  200 150
  0 150

pillar
  120 60
  150 60
  150 90
  120 90
`;

const drawnRobots = `# robots.txt

robot
  175 20
  175 130
`;

test("a room with a pillar and a robot drawn with the mouse compiles, plays and is checked by the fair-play bot", async () => {
  const page = await openEditor();
  try {
    await newLevel(page);
    await draw(page, "r", [[0, 0], [200, 0], [200, 150], [0, 150]]);
    await draw(page, "p", [[120, 60], [150, 60], [150, 90], [120, 90]], "first");
    await draw(page, "b", [[175, 20], [175, 130]], "double");
    const built = await compiled(page);
    assert.equal(built.plan, drawnPlan);
    assert.equal(built.robots, drawnRobots);
    assert.ok(built.planOk && built.robotsOk, `${built.planText}\n${built.robotsText}`);
    assert.match(await page.$eval("#plan-summary", (e) => e.textContent), /^8 walls in, \d+ nodes out/);
    const desktop = await desktopBuild(await scratchFolder("drawn"), built.plan, built.robots);
    assert.equal(built.planText, desktop.bsp);
    assert.equal(built.robotsText, desktop.dat);

    // Play: the game's own page in the editor's page, on the compiled level.
    await page.click("#play");
    const frame = await (await page.$("#game-frame")).contentFrame();
    await waitFor(frame, () => window.skeletonPage && window.skeletonPage.frames > 20, "the game's frames");
    const game = await frame.evaluate(() => window.skeletonPage.gameState());
    assert.equal(game.robotsTotal, 1);
    // Walls are bricks: reds well above the greens and blues, nothing the black floor has.
    const bricks = await frame.evaluate(() => {
      const canvas = document.getElementById("screen");
      const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let i = 0; i < pixels.length; i += 4) if (pixels[i] > 90 && pixels[i] > pixels[i + 1] + 30) ++count;
      return count / (pixels.length / 4);
    });
    assert.ok(bricks > 0.05, `walls on ${(bricks * 100).toFixed(1)}% of the canvas`);
    await page.keyboard.press("Escape");
    await waitFor(page, () => document.getElementById("game").hidden, "back to editing after Esc");
    const back = await editorState(page);
    assert.equal(back.plan, drawnPlan, "the drawing is kept");
    assert.equal(back.robots, drawnRobots);

    // The fair-play check: skeleton-bot's games, figures and lines.
    const report = await fairPlayInPage(page);
    const folder = await scratchFolder("drawn-bot");
    writeFileSync(path.join(folder, "test.bsp"), built.planText);
    writeFileSync(path.join(folder, "gegner.dat"), built.robotsText);
    assert.deepEqual(report.lines, await desktopBot(folder));
    assert.match(report.figures, new RegExp(`Wins\\s+${report.wins}/10`));
    assert.match(report.figures, /Median life left\s+-?\d+/);
    assert.match(report.figures, /Median time\s+(\d+:\d\d \(\d+ turns|no game won)/);
    assert.match(report.figures, /Worst exposure to two robots at once\s+\d+ turns/);
    for (const [mapped, lost] of report.losses) assert.equal(mapped, lost, "every point of life lost is on the heat map");
    assert.ok(report.losses.some(([mapped]) => mapped > 0), "the robot hit the player somewhere");
  } finally {
    await page.close();
  }
});

// --- Messages at their place -------------------------------------------------------------

async function markPlace(page) {
  return page.evaluate(() => {
    const mark = document.getElementById("mark");
    const area = document.getElementById("plan").getBoundingClientRect();
    return {shown: !mark.hidden, text: mark.textContent,
            anchor: mark.dataset.anchorX ? {x: area.left + Number(mark.dataset.anchorX), y: area.top + Number(mark.dataset.anchorY)} : null,
            band: !document.querySelector("#plan-text").parentElement.querySelector(".band").hidden,
            message: document.getElementById("plan-message").textContent};
  });
}

async function near(page, x, y, anchor, reach = 6) {
  const at = await page.evaluate((x, y) => window.skeletonEditor.toClient(x, y), x, y);
  assert.ok(anchor && Math.hypot(anchor.x - at.x, anchor.y - at.y) <= reach,
            `the message stands at (${x}, ${y}) on the plan: ${JSON.stringify(anchor)} against ${JSON.stringify(at)}`);
}

test("an unclosed room and a start inside a wall get skeleton-bspc's message, at the room and at the wall", async () => {
  const page = await openEditor();
  try {
    await newLevel(page);
    await draw(page, "r", [[0, 0], [200, 0]]);
    let built = await compiled(page);
    const desktop = await desktopBuild(await scratchFolder("unclosed"), built.plan, "robot\n 10 10\n");
    assert.equal(built.planOk, false);
    assert.equal(built.planText, desktop.error.replace(/^.*level\.plan/, "level.plan"));
    assert.match(built.planText, /^level\.plan:3: a closed polyline needs at least 3 points$/);
    let place = await markPlace(page);
    assert.ok(place.shown && place.band);
    assert.equal(place.message, built.planText);
    await near(page, 0, 0, place.anchor);

    // The room's text finished by typing; Undo takes the typing back, Redo brings it again.
    await page.click("#plan-text");
    await chord(page, "Control", "End");
    await page.keyboard.type("  200 150\n  0 150\n");
    const closed = "# level.plan\n\nroom\n  0 0\n  200 0\n  200 150\n  0 150\n";
    assert.equal((await editorState(page)).plan, closed);
    await chord(page, "Control", "z");
    assert.equal((await editorState(page)).plan, built.plan);
    await chord(page, "Control", "Shift", "z");
    assert.equal((await editorState(page)).plan, closed);
    assert.equal(await page.$eval("#plan-text", (e) => e.value), closed);
    // A screen across the start.
    await draw(page, "w", [[20, 50], [100, 50]]);
    built = await compiled(page);
    assert.equal(built.plan, "# level.plan\n\nroom\n  0 0\n  200 0\n  200 150\n  0 150\n\nwall right\n  20 50\n  100 50\n");
    const wallDesktop = await desktopBuild(await scratchFolder("inside"), built.plan, "robot\n 10 10\n");
    assert.equal(built.planText, wallDesktop.error.replace(/^.*level\.plan/, "level.plan"));
    assert.equal(built.planText, "level.plan:10: the start (50, 50) is 0.0 units from this wall; it needs 12");
    place = await markPlace(page);
    assert.ok(place.shown && place.band);
    await near(page, 60, 50, place.anchor);

    // A robot of one point stands still: said, not refused.
    await draw(page, "b", [[100, 100]]);
    built = await compiled(page);
    assert.equal(built.robotsOk, true);
    assert.match(await page.$eval("#robots-message", (e) => e.textContent), /robots\.txt:3: this robot stands still/);
  } finally {
    await page.close();
  }
});

// --- Saving, opening, links, drafts ---------------------------------------------------------

async function downloaded(folder, name) {
  const file = path.join(folder, name);
  for (let i = 0; i < 200 && !existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(existsSync(file), `${name} downloaded`);
  return readFileSync(file);
}

test("a level saved as a zip and opened again is the same level; its compiled files are the desktop tools'", async () => {
  const downloads = await scratchFolder("downloads");
  const page = await openEditor("", {downloads});
  try {
    await openExample(page, "gauntlet");
    const saved = await compiled(page);
    await page.click("#save");
    const entries = unzip(await downloaded(downloads, `${saved.name}.zip`));
    assert.deepEqual(Object.keys(entries).sort(), ["level.plan", "robots.txt", "test.bsp", "gegner.dat"]
      .map((f) => `${saved.name}/${f}`).sort());
    assert.equal(entries[`${saved.name}/level.plan`].toString(), saved.plan);
    assert.equal(entries[`${saved.name}/robots.txt`].toString(), saved.robots);
    const desktop = await desktopBuild(await scratchFolder("zip"), saved.plan, saved.robots);
    assert.equal(entries[`${saved.name}/test.bsp`].toString(), desktop.bsp);
    assert.equal(entries[`${saved.name}/gegner.dat`].toString(), desktop.dat);

    await page.click("#new");
    assert.notEqual((await editorState(page)).plan, saved.plan);
    const input = await page.$("#open-files");
    await input.uploadFile(path.join(downloads, `${saved.name}.zip`));
    await waitFor(page, (plan) => window.skeletonEditor.state.plan === plan, "the zip opened", 60000, saved.plan);
    const opened = await compiled(page);
    assert.equal(opened.robots, saved.robots);
    assert.equal(opened.planText, saved.planText);
    assert.equal(opened.robotsText, saved.robotsText);

    // Single files: the plan alone takes the plan's place.
    const plans = await scratchFolder("single");
    writeFileSync(path.join(plans, "level.plan"), drawnPlan);
    await input.uploadFile(path.join(plans, "level.plan"));
    await waitFor(page, (plan) => window.skeletonEditor.state.plan === plan, "the plan opened", 60000, drawnPlan);
    assert.equal((await editorState(page)).robots, saved.robots);

    // A level folder: its name and both sources.
    const folder = path.join(await scratchFolder("folder"), "myfolder");
    mkdirSync(folder);
    for (const f of ["level.plan", "robots.txt", "test.bsp"]) copyFileSync(path.join(root, "data", "levels", "intro", f), path.join(folder, f));
    await (await page.$("#open-folder")).uploadFile(folder);
    await waitFor(page, () => window.skeletonEditor.state.name === "myfolder", "the folder opened");
    const fromFolder = await editorState(page);
    assert.equal(fromFolder.plan, readFileSync(path.join(folder, "level.plan"), "utf8"));
    assert.equal(fromFolder.robots, readFileSync(path.join(folder, "robots.txt"), "utf8"));
  } finally {
    await page.close();
  }
});

test("every shipped level and a generated plan compile in the page to skeleton-bspc's and skeleton-rings' bytes", async (t) => {
  const page = await openEditor();
  try {
    const levels = readdirSync(path.join(root, "data", "levels"), {withFileTypes: true})
      .filter((e) => e.isDirectory() && existsSync(path.join(root, "data", "levels", e.name, "test.bsp")));
    for (const {name} of levels) {
      await openExample(page, name);
      const built = await compiled(page);
      const sources = existsSync(path.join(root, "data", "levels", name, "level.plan"))
        ? path.join(root, "data", "levels", name) : path.join(root, "data", "src");
      assert.equal(built.plan, readFileSync(path.join(sources, "level.plan"), "utf8"), name);
      const desktop = await desktopBuild(await scratchFolder(`shipped-${name}`), built.plan, built.robots);
      assert.equal(built.planText, desktop.bsp, `${name}: test.bsp`);
      assert.equal(built.robotsText, desktop.dat, `${name}: gegner.dat`);
      assert.equal(built.planText, readFileSync(path.join(root, "data", "levels", name, "test.bsp"), "utf8"));
    }
    const generated = path.join(await scratchFolder("generated"), "generated.plan");
    await run(bspc, ["--generate-plan", "1000", generated]);
    const plan = readFileSync(generated, "utf8");
    const desktop = await desktopBuild(path.dirname(generated), plan, "robot\n  150 150\n  250 150\n");
    const times = [];
    for (let i = 0; i < 5; ++i) {
      const built = await page.evaluate((plan) => window.skeletonEditor.compile(plan, "robot\n  150 150\n  250 150\n"), plan);
      assert.ok(built.plan.ok, built.plan.text);
      assert.equal(built.plan.text, desktop.bsp);
      assert.equal(built.robots.text, desktop.dat);
      assert.match(built.plan.figures, /^1\d\d\d /);
      times.push(built.ms);
    }
    times.sort((a, b) => a - b);
    t.diagnostic(`a ${plan.split("\n").length}-line plan of about 1000 walls compiled in the page in ` +
                 `${times.map((ms) => ms.toFixed(1)).join(", ")} ms (median ${times[2].toFixed(1)})`);
  } finally {
    await page.close();
  }
});

test("the fair-play check of a shipped level gives skeleton-bot's lines and figures", async () => {
  const page = await openEditor();
  try {
    await openExample(page, "intro");
    await compiled(page);
    const report = await fairPlayInPage(page);
    const expected = await desktopBot(await scratchFolder("intro-bot").then((dir) => {
      for (const f of ["test.bsp", "gegner.dat"]) copyFileSync(path.join(root, "data", "levels", "intro", f), path.join(dir, f));
      return dir;
    }));
    assert.deepEqual(report.lines, expected);
    const [, wins, life, turns] = /^bot: (\d+)\/10 won without god mode; median life left (-?\d+); median turns (\d+)$/
      .exec(expected.at(-1));
    assert.deepEqual([report.wins, report.medianLife, report.medianTurns], [wins, life, turns].map(Number));
  } finally {
    await page.close();
  }
});

test("a #level= link opens the level in the editor, and in the game, which plays it as skeleton-replay does", async () => {
  const page = await openEditor();
  let other = null;
  try {
    await openExample(page, "intro");
    const level = await compiled(page);
    const link = await page.evaluate(() => window.skeletonEditor.link());
    const hash = new URL(link).hash;
    assert.match(hash, /^#level=[A-Za-z0-9_-]+$/);
    assert.ok(link.length < 2000, `a link of ${link.length} characters`);

    other = await openEditor(hash);
    const there = await editorState(other);
    assert.equal(there.plan, level.plan);
    assert.equal(there.robots, level.robots);
    await other.close();
    other = null;

    const folder = await scratchFolder("link-game");
    for (const f of sharedFiles) copyFileSync(path.join(root, "data", f), path.join(folder, f));
    writeFileSync(path.join(folder, "test.bsp"), level.planText);
    writeFileSync(path.join(folder, "gegner.dat"), level.robotsText);
    await replay(["--data", folder, "--trace", path.join(folder, "trace.jsonl"), path.join(scenes, "walk.txt")]);
    const expected = readFileSync(path.join(folder, "trace.jsonl"), "utf8").trim().split("\n");
    const game = await env.browser.newPage();
    try {
      await game.goto(`${env.url}index.html?script=walk${hash}`, {waitUntil: "load"});
      await waitFor(game, () => ["finished", "stopped"].includes(window.skeletonPage.state), "the replay's end", 120000);
      await assertTrace(game, expected);
      await game.goto(`${env.url}index.html#level=${"A".repeat(40)}`, {waitUntil: "load"});
      await waitFor(game, () => window.skeletonPage.state === "stopped", "the refusal");
      assert.match(await game.evaluate(() => window.skeletonPage.message), /The link's level cannot be played: /);
    } finally {
      await game.close();
    }
  } finally {
    if (other) await other.close();
    await page.close();
  }
});

test("points dragged, added on a wall and deleted, a shape's scale= set and the shape deleted; the draft survives a reload", async () => {
  const page = await openEditor();
  try {
    await newLevel(page);
    await draw(page, "r", [[0, 0], [200, 0], [200, 150], [0, 150]]);
    await page.keyboard.press("v");
    await dragOnPlan(page, [200, 150], [220, 170]);
    const at = await page.evaluate(() => window.skeletonEditor.toClient(100, 0));
    await page.mouse.click(at.x, at.y, {count: 2});
    await clickAt(page, 0, 75);
    await waitFor(page, () => document.querySelector("#selection .dim").textContent === "line 3, 5 points",
                  "the room selected, as a whole");
    await page.type("#selection input[placeholder='1']", "2");
    await page.keyboard.press("Enter");
    const changed = await compiled(page);
    assert.equal(changed.plan, "# level.plan\n\nroom scale=2\n  0 0\n  100 0\n  200 0\n  220 170\n  0 150\n");
    assert.ok(changed.planOk, changed.planText);
    await page.waitForFunction(() => (localStorage.getItem("skeleton-editor-drafts") || "").includes("scale=2"));
    await page.reload({waitUntil: "load"});
    await waitFor(page, () => window.skeletonEditor && window.skeletonEditor.ready, "the editor again");
    const again = await editorState(page);
    assert.equal(again.plan, changed.plan);
    assert.equal(again.name, changed.name);

    await clickAt(page, 100, 0);
    await page.keyboard.press("Delete");
    assert.equal((await editorState(page)).plan, "# level.plan\n\nroom scale=2\n  0 0\n  200 0\n  220 170\n  0 150\n");
    await clickAt(page, 0, 75);
    await page.keyboard.press("Delete");
    assert.equal((await editorState(page)).plan, "# level.plan\n\n");
  } finally {
    await page.close();
  }
});

test("after one visit the editor opens, compiles and plays its level with the server gone", async () => {
  const {served} = await serveSiteCopy(env, "offline-site");
  const page = await openEditor("", {url: served.url, worker: true});
  try {
    await waitFor(page, () => navigator.serviceWorker.controller !== null, "the offline worker to take the editor");
    stopServing(served);
    await page.reload({waitUntil: "load"});
    await waitFor(page, () => window.skeletonEditor && window.skeletonEditor.ready, "the editor offline");
    const built = await compiled(page);
    assert.ok(built.planOk && built.robotsOk, `${built.planText}\n${built.robotsText}`);
    await page.click("#play");
    const frame = await (await page.$("#game-frame")).contentFrame();
    await waitFor(frame, () => window.skeletonPage && window.skeletonPage.frames > 3, "the game offline");
  } finally {
    await page.close();
    served.server.close();
  }
});

test("the editor's load time: from the page's start to its level drawn and compiled", async (t) => {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const page = await openEditor();
    try {
      times.push(await page.evaluate(() => window.skeletonEditor.state.readyMs));
    } finally {
      await page.close();
    }
  }
  const sorted = [...times].sort((a, b) => a - b);
  t.diagnostic(`editor ready after ${times.map((ms) => ms.toFixed(0)).join(", ")} ms (median ${sorted[2].toFixed(0)})`);
});

test("the editor adds at most 400 KB to the site: its page, its modules, the level tools and the levels' sources", (t) => {
  const files = ["editor.html", "link.js", ...readdirSync(path.join(site, "editor")).map((f) => `editor/${f}`)];
  for (const level of readdirSync(path.join(site, "levels"), {withFileTypes: true}).filter((e) => e.isDirectory())) {
    for (const source of ["level.plan", "robots.txt"]) {
      const file = `levels/${level.name}/${source}`;
      if (existsSync(path.join(site, file))) files.push(file);
    }
  }
  const sizes = files.map((f) => [f, statSync(path.join(site, f)).size]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  t.diagnostic(`the editor's files: ${total} bytes; ${sizes.map(([f, size]) => `${f} ${size}`).join(", ")}`);
  assert.ok(total <= 400 * 1024, `${total} bytes`);
});
