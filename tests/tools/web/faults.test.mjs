// The page's faults, one row a kind: scripts and timedemos named by an
// address; a level folder with a file that cannot be read, a file too
// large, thousands of files; a timedemo that would run for hours; the page
// opened from a folder; the module served with the wrong type.
import assert from "node:assert/strict";
import {closeSync, copyFileSync, ftruncateSync, mkdirSync, openSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {animationFrames, openPage, root, site, startSite, waitFor} from "./browser.mjs";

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

const faults = [
  {
    name: "?script= and ?timedemo= with an address, same-site or not: refused by name, nothing fetched",
    async run() {
      writeFileSync(path.join(env.scratch, "secret.txt"), "1 up\n");
      for (const query of ["?script=t/secret.txt", "?script=/t/secret.txt", "?script=../t/secret.txt",
                           "?timedemo=t%2Fsecret.txt", `?script=${env.url}t/secret.txt`, "?timedemo=//127.0.0.1/x"]) {
        const asked = [];
        const page = await openPage(env, query, {prepare: (p) => p.on("request", (r) => asked.push(r.url()))});
        try {
          await waitFor(page, () => window.skeletonPage.state === "stopped", `the message for ${query}`);
          assert.match(await page.evaluate(() => window.skeletonPage.message), /There is no replay script called/, query);
          assert.deepEqual(asked.map((u) => new URL(u).pathname).filter((p) => p.includes("secret") || p === "/x"), [],
                           query);
        } finally {
          await page.close();
        }
      }
    },
  },
  {
    name: "an unreadable 3 GB file beside a good level: the level plays, the big file is never read",
    async run() {
      const dir = levelFolder("huge", {"huge.bin": (f) => sparseFile(f, 3 * gigabyte)});
      const page = await openPage(env, "");
      try {
        await pickFolder(page, dir, (d) => rmSync(path.join(d, "huge.bin")));
        await playsTheLevel(page, "huge");
      } finally {
        await page.close();
      }
    },
  },
  {
    name: "a game file that cannot be read: a message naming it, and the page plays on",
    async run() {
      const dir = levelFolder("spoilt", {"wall.bmp": (f) => copyFileSync(path.join(root, "data", "wall.bmp"), f)});
      const page = await openPage(env, "");
      try {
        await pickFolder(page, dir, (d) => writeFileSync(path.join(d, "wall.bmp"), "changed since it was chosen"));
        await refusedNaming(page, /wall\.bmp cannot be read \(NotReadableError/);
      } finally {
        await page.close();
      }
    },
  },
  {
    name: "a game file too large for the page: refused by its size before it is read",
    async run() {
      const dir = levelFolder("large", {"laugh1.pcm": (f) => sparseFile(f, 3 * gigabyte)});
      const page = await openPage(env, "");
      try {
        await pickFolder(page, dir);
        await refusedNaming(page, /laugh1\.pcm is too large to play here \(3072 MB\)/);
        assert.equal((await page.evaluate(() => window.readFiles)).includes("laugh1.pcm"), false);
      } finally {
        await page.close();
      }
    },
  },
  {
    name: "5000 small files beside a good level, chosen or dropped: only the level's are read, the page says how far",
    async run() {
      const dir = levelFolder("crowded");
      for (let i = 0; i < 5000; ++i) writeFileSync(path.join(dir, `note${i}.txt`), `${i}\n`);
      const page = await openPage(env, "");
      try {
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
      } finally {
        await page.close();
      }
    },
  },
  {
    name: "a timedemo of 100000000 turns: the page stays alive and Stop ends it",
    async run() {
      env.addScript("forever", "100000000 up\n");
      const page = await openPage(env, "?timedemo=forever");
      try {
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
      } finally {
        await page.close();
      }
    },
  },
  {
    name: "the page opened from a folder: it says it needs a web server, with the one-line command",
    async run() {
      const page = await openPage(env, "", {url: `file://${site}/index.html`});
      try {
        const said = await page.evaluate(() => window.skeletonPage.message + "\n" + document.getElementById("message-text").textContent);
        assert.match(said, /This page needs a web server/);
        assert.ok(said.includes(`python3 -m http.server --bind 127.0.0.1 --directory '${site}/' 8080`), said);
        assert.equal(await page.$eval("#again", (b) => b.hidden), true, "no Play again that fails again");
      } finally {
        await page.close();
      }
    },
  },
  {
    name: "the module served with its type or another: downloaded once either way",
    async run() {
      for (const type of ["application/wasm", "application/octet-stream", "text/plain"]) {
        let fetched = 0;
        const prepare = async (p) => {
          await p.setRequestInterception(true);
          p.on("request", (r) => {
            if (!r.url().endsWith(".wasm")) return r.continue();
            fetched += 1;
            return r.respond({status: 200, contentType: type, body: readFileSync(path.join(site, "skeleton.wasm"))});
          });
        };
        const page = await openPage(env, "", {prepare});
        try {
          await waitFor(page, () => window.skeletonPage.frames > 3, `the game with the module as ${type}`);
          assert.equal(fetched, 1, type);
        } finally {
          await page.close();
        }
      }
    },
  },
];

for (const {name, run} of faults) test(name, run);
