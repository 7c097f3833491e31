// The page as an app: its manifest and icons make it installable; after one
// visit the service worker's copy plays it with the server gone; a new
// build's worker replaces that copy. The site is served from a copy of its
// own here, so that the test can take the server away and change the site.
import assert from "node:assert/strict";
import {appendFileSync, copyFileSync, readFileSync} from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {serve} from "../../../tools/web/serve.mjs";
import {stampWorker} from "../../../tools/web/assemble.mjs";
import {openPage, root, serveSiteCopy, site, startSite, stopServing, waitFor} from "./browser.mjs";

let env;
before(async () => { env = await startSite(); });
after(async () => { await env.close(); });

function version(folder) {
  return /"version":"([0-9a-f]+)"/.exec(readFileSync(path.join(folder, "sw.js"), "utf8"))[1];
}

async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

test("the manifest names the app, its icons and its start; chromium finds the page installable", async () => {
  const manifest = JSON.parse(readFileSync(path.join(site, "manifest.webmanifest"), "utf8"));
  assert.equal(manifest.name, "Skeleton");
  assert.equal(manifest.start_url, "./");
  for (const icon of manifest.icons) {
    const png = readFileSync(path.join(site, icon.src));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)].join("x"), icon.sizes, icon.src);
  }
  const page = await openPage(env, "", {worker: true});
  try {
    await waitFor(page, () => navigator.serviceWorker.controller !== null && window.skeletonPage.frames > 3,
                  "the worker and the game");
    const client = await page.createCDPSession();
    const {installabilityErrors} = await client.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await page.close();
  }
});

// Counts the files the server sends whole (200) and confirms unchanged
// (304), by path, from here on.
function countResponses(served) {
  const sent = {whole: {}, confirmed: {}};
  served.server.on("request", (request, response) => response.on("finish", () => {
    const kind = response.statusCode === 200 ? "whole" : response.statusCode === 304 ? "confirmed" : null;
    const file = new URL(request.url, served.url).pathname;
    if (kind) sent[kind][file] = (sent[kind][file] || 0) + 1;
  }));
  return sent;
}

test("a first visit downloads the .wasm once, the worker's copy included; offline the page still plays", async () => {
  // A server of its own: nothing of it is in the browser's cache yet.
  const served = await serve([["/", site]]);
  const sent = countResponses(served);
  const page = await openPage(env, "", {url: served.url, worker: true});
  try {
    await waitFor(page, () => navigator.serviceWorker.controller !== null && window.skeletonPage.frames > 3,
                  "the worker and the game");
    assert.equal(await page.evaluate(() => window.skeletonPage.variant), "simd");
    assert.equal(sent.whole["/skeleton.wasm"], 1, JSON.stringify(sent));
    assert.ok(await page.evaluate(() => caches.match("skeleton.wasm").then((r) => r !== undefined)), "kept");
    // Nothing else the page had fetched came twice either.
    assert.deepEqual(Object.entries(sent.whole).filter(([, n]) => n > 1), []);

    stopServing(served);
    await page.reload({waitUntil: "load"});
    await waitFor(page, () => window.skeletonPage.state === "running" && window.skeletonPage.frames > 3, "the game offline");
  } finally {
    await page.close();
    served.server.close();
  }
});

test("after one visit the page plays with the server gone; a new version replaces the kept copy", async () => {
  let {copy, served} = await serveSiteCopy(env, "site");
  const url = served.url;
  const first = version(copy);
  const page = await openPage(env, "", {url, worker: true});
  try {
    await waitFor(page, () => navigator.serviceWorker.controller !== null, "the worker to take the page");
    assert.deepEqual(await cacheNames(page), [`skeleton-${first}`]);

    stopServing(served);
    await page.reload({waitUntil: "load"});
    await waitFor(page, () => window.skeletonPage.state === "running" && window.skeletonPage.frames > 3, "the game offline");
    await page.goto(`${url}?level=intro`, {waitUntil: "load"});
    await waitFor(page, () => window.skeletonPage.gameState()?.robotsTotal === 3, "a shipped level offline");

    // A new build: one file changed, the worker stamped anew as ./web does.
    appendFileSync(path.join(copy, "page.css"), "/* the next version */\n");
    copyFileSync(path.join(root, "tools", "web", "site", "sw.js"), path.join(copy, "sw.js"));
    const next = stampWorker(copy);
    assert.notEqual(next, first, "a changed file is a new version");
    served = await serve([["/", copy]], Number(new URL(url).port));
    await page.goto(url, {waitUntil: "load"});
    await waitFor(page, (v) => caches.keys().then((k) => k.length === 1 && k[0] === `skeleton-${v}`),
                  "the new version's copy, alone", 60000, next);
    await waitFor(page, () => /A new version/.test(document.getElementById("status").textContent), "the page's note");
    stopServing(served);
    await page.reload({waitUntil: "load"});
    await waitFor(page, () => window.skeletonPage.frames > 3, "the new version offline");
    const css = await page.evaluate(() => fetch("page.css").then((r) => r.text()));
    assert.match(css, /the next version/);
  } finally {
    await page.close();
    served.server.close();
  }
});
