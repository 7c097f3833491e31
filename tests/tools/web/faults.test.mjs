// The page's faults, one row a kind: scripts, timedemos and levels named by
// an address or a path; a level folder with a file that cannot be read, a
// file too large, thousands of files; a timedemo that would run for hours;
// a script the game cannot pace; a recording to watch that is not there;
// the page and the editor opened from a folder; the module served with the
// wrong type. And the level editor's: big files beside a
// level's sources, junk in its drafts, a level of empty sources, a plan out
// to the coordinates' bound, a level too large to play through an address,
// a shape's last point deleted.
import assert from "node:assert/strict";
import {closeSync, copyFileSync, ftruncateSync, mkdirSync, openSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {animationFrames, onPage, openPage, pageShot, root, site, startSite, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

const gigabyte = 1024 * 1024 * 1024;

function sparseFile(file, bytes) {
  const fd = openSync(file, "w");
  ftruncateSync(fd, bytes);
  closeSync(fd);
}

// A level folder: the shipped plan with one robot, and more files.
function levelFolder(name, more = {}) {
  const dir = path.join(env.scratch, name);
  mkdirSync(dir);
  copyFileSync(path.join(root, "data", "test.bsp"), path.join(dir, "test.bsp"));
  writeFileSync(path.join(dir, "gegner.dat"), "1\n1\n50 70 100 140 0 0\n");
  for (const [file, make] of Object.entries(more)) make(path.join(dir, file));
  return dir;
}

// Keeps note of every file the page reads, by name.
async function noteReads(page) {
  await page.evaluate(() => {
    window.readFiles = [];
    for (const method of ["arrayBuffer", "stream", "text", "slice"]) {
      const original = Blob.prototype[method];
      Blob.prototype[method] = function (...args) {
        if (this.name) window.readFiles.push(this.name);
        return original.apply(this, args);
      };
    }
  });
}

// Picks the folder in the level menu's input; spoil(dir) runs after the
// choice and before the page sees it, as when a file changes or goes away.
async function pickFolder(page, dir, spoil = () => {}) {
  await waitFor(page, () => window.skeletonPage.frames > 3, "the shipped level");
  await noteReads(page);
  await page.evaluate(() => document.addEventListener("change", (e) => {
    e.stopImmediatePropagation();
    window.heldChoice = e.target;
  }, {capture: true, once: true}));
  await (await page.$("#folder")).uploadFile(dir);
  await waitFor(page, () => window.heldChoice, "the choice");
  spoil(dir);
  await page.evaluate(() => window.heldChoice.dispatchEvent(new Event("change")));
}

async function playsTheLevel(page, label) {
  await waitFor(page, (l) => window.skeletonPage.source === l && window.skeletonPage.state === "running" &&
                window.skeletonPage.frames > 3 && window.skeletonPage.gameState()?.robotsTotal === 1,
                `the level of ${label}`, 60000, label);
  assert.deepEqual((await page.evaluate(() => window.readFiles)).sort(), ["gegner.dat", "test.bsp"], "read");
  assert.deepEqual(page.logged.filter((l) => l.startsWith("page error")), []);
}

async function refusedNaming(page, pattern) {
  await waitFor(page, () => window.skeletonPage.state === "stopped", "the message");
  assert.match(await page.evaluate(() => window.skeletonPage.message), pattern);
  await page.click("#shipped");
  await waitFor(page, () => window.skeletonPage.source === "shipped" && window.skeletonPage.frames > 3, "the shipped level");
}

// The level editor, ready with its level compiled; drafts a row leaves go with its page.
async function openEditor(prepare = null) {
  const page = await openPage(env, "editor.html", {width: 1400, height: 850, prepare});
  const close = page.close.bind(page);
  page.close = async () => {
    await page.evaluate(() => localStorage.clear());
    await close();
  };
  try {
    await waitFor(page, () => window.skeletonEditor && window.skeletonEditor.ready, "the editor");
  } catch (e) {
    await page.close();
    throw e;
  }
  return page;
}

// A row's checks on the editor's page, closed whatever they find.
async function onEditor(check, prepare = null) {
  const page = await openEditor(prepare);
  try {
    await check(page);
  } finally {
    await page.close();
  }
}

async function editorSays(page) {
  await waitFor(page, () => document.getElementById("status").textContent !== "", "the editor's word");
  return page.$eval("#status", (s) => s.textContent);
}

// The text of one of the editor's sources, as if typed ("plan-text" or "robots-text").
async function setSource(page, id, text) {
  await page.evaluate((id, text) => {
    const area = document.getElementById(id);
    area.value = text;
    area.dispatchEvent(new Event("input"));
  }, id, text);
  await waitFor(page, () => {
    const s = window.skeletonEditor.state;
    return s.built && s.built.version === s.version;
  }, "the compile");
}

const editorPlan = "room\n  0 0\n  200 0\n  200 150\n  0 150\n";
const editorRobots = "robot\n  150 100\n  150 130\n";

const faults = [
  {
    name: "?script=, ?timedemo= and ?level= with an address or a path, same-site or not: refused by name, " +
          "nothing fetched, the shipped level offered",
    async run() {
      writeFileSync(path.join(env.scratch, "secret.txt"), "1 up\n");
      const script = /There is no replay script called/, level = /There is no shipped level called/;
      for (const [query, said] of [
        ["?script=t/secret.txt", script], ["?script=/t/secret.txt", script], ["?script=../t/secret.txt", script],
        ["?timedemo=t%2Fsecret.txt", script], [`?script=${env.url}t/secret.txt`, script],
        ["?timedemo=//127.0.0.1/x", script], ["?script=%2e%2e%2ft%2fsecret.txt", script],
        ["?script=..%5ct%5csecret.txt", script], ["?script=javascript:alert(1)", script], ["?script=w%C3%A4lk", script],
        ["?timedemo=index.json", script], [`?script=${"a".repeat(5000)}`, script], ["?level=..%2Ft", level],
        ["?level=intro%2F..%2F..%2Ft", level], ["?level=index.json", level], [`?level=${"%C3%A4".repeat(2000)}`, level],
      ]) {
        const asked = [];
        await onPage(env, query, {prepare: (p) => p.on("request", (r) => asked.push(r.url()))}, async (page) => {
          await waitFor(page, () => window.skeletonPage.state === "stopped", `the message for ${query}`);
          const message = await page.evaluate(() => window.skeletonPage.message);
          assert.match(message, said, query);
          assert.ok(message.length < 300, `a short message for ${query.slice(0, 40)}: ${message.length} characters`);
          assert.deepEqual(asked.map((u) => new URL(u).pathname)
            .filter((p) => p.includes("secret") || p === "/x" || p.startsWith("/t/")), [], query);
          assert.equal(await page.$eval("#shipped", (b) => b.hidden), false, `a way out of ${query.slice(0, 40)}`);
        });
      }
    },
  },
  {
    name: "an unreadable 3 GB file beside a good level: the level plays, the big file is never read",
    async run() {
      const dir = levelFolder("huge", {"huge.bin": (f) => sparseFile(f, 3 * gigabyte)});
      await onPage(env, "", {}, async (page) => {
        await pickFolder(page, dir, (d) => rmSync(path.join(d, "huge.bin")));
        await playsTheLevel(page, "huge");
      });
    },
  },
  {
    name: "a game file that cannot be read: a message naming it, and the page plays on",
    async run() {
      const dir = levelFolder("spoilt", {"wall.bmp": (f) => copyFileSync(path.join(root, "data", "wall.bmp"), f)});
      await onPage(env, "", {}, async (page) => {
        await pickFolder(page, dir, (d) => writeFileSync(path.join(d, "wall.bmp"), "changed since it was chosen"));
        await refusedNaming(page, /wall\.bmp cannot be read \(NotReadableError/);
      });
    },
  },
  {
    name: "a game file too large for the page: refused by its size before it is read",
    async run() {
      const dir = levelFolder("large", {"laugh1.pcm": (f) => sparseFile(f, 3 * gigabyte)});
      await onPage(env, "", {}, async (page) => {
        await pickFolder(page, dir);
        await refusedNaming(page, /laugh1\.pcm is too large to play here \(3072 MB\)/);
        assert.equal((await page.evaluate(() => window.readFiles)).includes("laugh1.pcm"), false);
      });
    },
  },
  {
    name: "5000 small files beside a good level, chosen or dropped: only the level's are read, the page says how far",
    async run() {
      const dir = levelFolder("crowded");
      for (let i = 0; i < 5000; ++i) writeFileSync(path.join(dir, `note${i}.txt`), `${i}\n`);
      await onPage(env, "", {}, async (page) => {
        await pickFolder(page, dir);
        await playsTheLevel(page, "crowded");
        // A dropped folder is looked through entry by entry, in the browser's batches of 100.
        const dropped = await page.evaluate(async () => {
          const {folderCandidates} = await import("./gamefiles.js");
          const opened = [];
          const entry = (name) => ({name, isFile: true, file: (ok) => { opened.push(name); ok(new File(["x"], name)); }});
          const names = [...Array.from({length: 5000}, (_, i) => `note${i}.txt`), "test.bsp", "gegner.dat"];
          let at = 0;
          const folder = {name: "crowded", createReader: () => ({
            readEntries: (ok) => setTimeout(() => { ok(names.slice(at, at + 100).map(entry)); at += 100; }, 0),
          })};
          const said = [];
          const candidates = await folderCandidates(folder, (text) => said.push(text));
          const wanted = candidates.filter((c) => ["test.bsp", "gegner.dat"].includes(c.name));
          for (const c of wanted) await c.file();
          return {candidates: candidates.length, opened, said: said.at(-1)};
        });
        assert.deepEqual(dropped, {candidates: 5002, opened: ["test.bsp", "gegner.dat"],
                                   said: "Looking through crowded: 5002 files"});
      });
    },
  },
  {
    name: "a timedemo of 100000000 turns: the page stays alive and Stop ends it",
    async run() {
      env.addScript("forever", "100000000 up\n");
      await onPage(env, "?timedemo=forever", {}, async (page) => {
        await waitFor(page, () => window.skeletonPage.turns > 500, "the first slices");
        const frames = await page.evaluate(() => window.skeletonPage.frames);
        // Timers and animation frames still run between the slices.
        assert.equal(await page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(true), 0))), true);
        await animationFrames(page, 5);
        assert.ok(await page.evaluate(() => window.skeletonPage.frames) > frames, "the picture goes on");
        assert.equal(await page.$eval("#stop", (b) => b.hidden), false);
        await page.click("#stop");
        await waitFor(page, () => window.skeletonPage.state === "interrupted", "the stop");
        const turns = await page.evaluate(() => window.skeletonPage.turns);
        assert.match(await page.$eval("#status", (s) => s.textContent), new RegExp(`^Stopped after ${turns} of 100000000 turns`));
        await animationFrames(page, 5);
        assert.equal(await page.evaluate(() => window.skeletonPage.turns), turns, "no turn after the stop");
      });
    },
  },
  {
    name: "a script the game cannot pace (?ms-per-turn= not whole milliseconds, a clock past 2^31 ms): refused with a message",
    async run() {
      env.addScript("long", "100000 up\n");
      for (const [query, said] of [
        ["?script=walk&ms-per-turn=abc", /\?ms-per-turn= takes whole milliseconds from 0 to 100000, not "abc"/],
        ["?script=walk&ms-per-turn=1e9", /\?ms-per-turn= takes whole milliseconds/],
        ["?script=long&ms-per-turn=100000", /long\.txt: the game's clock would pass 2147483647 ms/],
      ]) {
        await onPage(env, query, {}, async (page) => {
          await waitFor(page, () => window.skeletonPage.state === "stopped", `the message for ${query}`);
          assert.match(await page.evaluate(() => window.skeletonPage.message), said, query);
          assert.equal(await page.$eval("#shipped", (b) => b.hidden), false, `a way out of ${query}`);
        });
      }
    },
  },
  {
    name: "a recording to watch that is not there or a link that does not decode: the shipped level offered",
    async run() {
      for (const [i, [address, said]] of [
        ["?play=nope", /There is no recording called "nope"/], ["?play=../x", /There is no recording called/],
        ["#play=!!!", /The link's recording cannot be played: the link holds characters that base64url has not/],
        ["#play=AAAAAAAAAAAAAAAAAAAA", /The link's recording cannot be played: the link is damaged/],
      ].entries()) {
        await onPage(env, address, {}, async (page) => {
          await waitFor(page, () => window.skeletonPage.state === "stopped", `the message for ${address}`);
          await pageShot(page, `no-recording-${i}`);
          await refusedNaming(page, said);
          assert.equal(await page.evaluate(() => location.search + location.hash), "", address);
        });
      }
    },
  },
  {
    name: "the game's page and the level editor opened from a folder: each says it needs a web server, with the " +
          "one-line command",
    async run() {
      for (const [file, address, buttons] of [["index.html", "http://127.0.0.1:8080/", ["again", "shipped"]],
                                              ["editor.html", "http://127.0.0.1:8080/editor.html", []]]) {
        await onPage(env, "", {url: `file://${site}/${file}`}, async (page) => {
          await waitFor(page, () => !document.getElementById("message").hidden, `the message of ${file}`);
          await pageShot(page, `folder-${file.replace(".html", "")}`);
          const said = await page.evaluate(() => document.getElementById("message-title").textContent + "\n" +
                                                 document.getElementById("message-text").textContent);
          assert.match(said, /^This page needs a web server\./, file);
          assert.ok(said.includes(`python3 -m http.server --bind 127.0.0.1 --directory '${site}/' 8080\n\n` +
                                  `then open ${address} `), said);
          for (const id of buttons) {
            assert.equal(await page.$eval(`#${id}`, (b) => b.hidden), true, `no ${id} that fails again`);
          }
        });
      }
    },
  },
  {
    name: "the module served with its type or another: downloaded once either way",
    async run() {
      for (const type of ["application/wasm", "application/octet-stream", "text/plain", "application/wasm; charset=utf-8"]) {
        let fetched = 0;
        const prepare = async (p) => {
          await p.setRequestInterception(true);
          p.on("request", (r) => {
            if (!r.url().endsWith(".wasm")) return r.continue();
            fetched += 1;
            return r.respond({status: 200, contentType: type, body: readFileSync(path.join(site, "skeleton.wasm"))});
          });
        };
        await onPage(env, "", {prepare}, async (page) => {
          await waitFor(page, () => window.skeletonPage.frames > 3, `the game with the module as ${type}`);
          assert.equal(fetched, 1, type);
        });
      }
    },
  },
  {
    name: "the editor: a level folder and a zip with big files beside the sources: only level.plan and robots.txt are read",
    async run() {
      const folder = path.join(env.scratch, "editor-folder");
      mkdirSync(folder);
      writeFileSync(path.join(folder, "level.plan"), editorPlan);
      writeFileSync(path.join(folder, "robots.txt"), editorRobots);
      sparseFile(path.join(folder, "walkthrough.webm"), 3 * gigabyte);
      await onEditor(async (page) => {
        await noteReads(page);
        await (await page.$("#open-folder")).uploadFile(folder);
        assert.equal(await editorSays(page), "Opened editor-folder.");
        assert.deepEqual((await page.evaluate(() => window.readFiles)).sort(), ["level.plan", "robots.txt"]);
        // A zip of the sources and three megabytes of zeros beside them: only the sources are inflated.
        const zip = await page.evaluate(async (plan, robots) => {
          const {writeZip} = await import("./editor/zip.js");
          const text = (t) => new TextEncoder().encode(t);
          const zeros = Array.from({length: 3}, (_, i) => ({name: `level/shot${i}.png`, bytes: new Uint8Array(1 << 20)}));
          const bytes = await writeZip([{name: "level/level.plan", bytes: text(plan)}, ...zeros,
                                        {name: "level/robots.txt", bytes: text(robots)}]);
          return btoa(String.fromCharCode(...bytes));
        }, editorPlan.replace("200 150", "210 150"), editorRobots);
        writeFileSync(path.join(env.scratch, "editor-level.zip"), Buffer.from(zip, "base64"));
        await page.evaluate(() => {
          document.getElementById("status").textContent = "";
          window.inflated = 0;
          const Inflate = DecompressionStream;
          window.DecompressionStream = class extends Inflate {
            constructor(...args) {
              super(...args);
              window.inflated += 1;
            }
          };
        });
        await (await page.$("#open-files")).uploadFile(path.join(env.scratch, "editor-level.zip"));
        assert.equal(await editorSays(page), "Opened level.");
        assert.equal(await page.evaluate(() => window.skeletonEditor.state.plan), editorPlan.replace("200 150", "210 150"));
        assert.equal(await page.evaluate(() => window.inflated), 2);
      });
    },
  },
  {
    name: "the editor: junk in its drafts and a level called __proto__: the list, New and the draft across a reload work",
    async run() {
      const junk = JSON.stringify({junk: null, broken: {plan: 5}, old: {plan: editorPlan, robots: editorRobots, saved: 1}});
      await onEditor(async (page) => {
        await waitFor(page, () => document.querySelector("#open-level option[value='example:intro']"), "the list");
        const drafts = await page.$$eval("#open-level option[value^='draft:']", (options) => options.map((o) => o.value));
        assert.deepEqual(drafts, ["draft:old"]);
        await page.click("#new");
        assert.equal(await page.$eval("#name", (n) => n.value), "mylevel");
        await page.evaluate(() => {
          const name = document.getElementById("name");
          name.value = "__proto__";
          name.dispatchEvent(new Event("change"));
        });
        await setSource(page, "plan-text", editorPlan);
        await page.waitForFunction(() => JSON.parse(localStorage.getItem("skeleton-editor-drafts")).__proto__?.plan?.length);
        await page.reload({waitUntil: "load"});
        await waitFor(page, () => window.skeletonEditor && window.skeletonEditor.ready, "the editor again");
        assert.deepEqual(await page.evaluate(() => [window.skeletonEditor.state.name, window.skeletonEditor.state.plan]),
                         ["__proto__", editorPlan]);
        assert.deepEqual(page.logged.filter((l) => l.startsWith("page error")), []);
      }, (p) => p.evaluateOnNewDocument((drafts) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("skeleton-editor-drafts", drafts);
        localStorage.setItem("skeleton-editor-current", "junk");
      }, junk));
    },
  },
  {
    name: "the editor: a level whose two sources are empty, opened from its draft: the compilers' messages",
    run: () => onEditor(async (page) => {
      assert.equal(await page.$eval("#plan-message", (m) => m.textContent), "level.plan:1: the plan has no walls");
      assert.equal(await page.$eval("#robots-message", (m) => m.textContent), "robots.txt:1: no robots");
    }, (p) => p.evaluateOnNewDocument(() => {
      localStorage.setItem("skeleton-editor-drafts", JSON.stringify({empty: {plan: "", robots: "", saved: 1}}));
      localStorage.setItem("skeleton-editor-current", "empty");
    })),
  },
  {
    name: "the editor: a room out to the coordinates' bound of 100000000: Fit shows all of it",
    run: () => onEditor(async (page) => {
      const far = 100000000;
      await setSource(page, "plan-text", `room\n  ${-far} ${-far}\n  ${far} ${-far}\n  ${far} ${far}\n  ${-far} ${far}\n`);
      await page.click("#fit");
      const shown = await page.evaluate((far) => {
        const box = document.getElementById("plan").getBoundingClientRect();
        return [[-far, -far], [far, far]].map(([x, y]) => window.skeletonEditor.toClient(x, y))
          .every((c) => c.x >= box.left && c.x <= box.right && c.y >= box.top && c.y <= box.bottom);
      }, far);
      assert.ok(shown, "both corners on the plan");
    }),
  },
  {
    name: "the editor: Play of a level larger than an address carries: it says why, and no game opens",
    run: () => onEditor(async (page) => {
      await setSource(page, "plan-text", `${editorPlan}# ${"x".repeat(4200000)}\n`);
      await setSource(page, "robots-text", editorRobots);
      await page.evaluate(() => { document.getElementById("status").textContent = ""; });
      await page.click("#play");
      assert.match(await editorSays(page),
                   /^Cannot play it here: the level's sources take \d+ bytes, more than the 4194304 a link carries/);
      assert.equal(await page.$eval("#game", (g) => g.hidden), true);
    }),
  },
  {
    name: "the editor: a robot's only point clicked and deleted: the robot goes with it, not its keyword alone",
    run: () => onEditor(async (page) => {
      await setSource(page, "plan-text", editorPlan);
      await setSource(page, "robots-text", "robot\n  150 100\n");
      await page.click("#fit");
      const at = await page.evaluate(() => window.skeletonEditor.toClient(150, 100));
      await page.mouse.click(at.x, at.y);
      await page.keyboard.press("Delete");
      await waitFor(page, () => window.skeletonEditor.state.robots === "", "the robot gone");
    }),
  },
];

for (const {name, run} of faults) test(name, run);
