// The site kept for offline play. The build writes the first line: the
// site's version (a hash of every file's content) and the files it has.
// Installing keeps all of them in a cache named after the version; the
// worker then answers from that cache and asks the network only for what
// it does not hold. A new version's worker installs beside the old one,
// takes over at once and deletes every other version's cache.
const site = {version: "unbuilt", files: []};

const cacheName = `skeleton-${site.version}`;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Checked with the server: a copy the page has just downloaded (the
    // .wasm, the data) is kept without downloading it again, while an
    // earlier version's copy in the browser's HTTP cache is replaced.
    await cache.addAll(site.files.map((file) => new Request(file, {cache: "no-cache"})));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== cacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // The page's query (?level=…) picks what it plays, not which page it is.
    const kept = await cache.match(request, {ignoreSearch: request.mode === "navigate"});
    return kept || fetch(request);
  })());
});
