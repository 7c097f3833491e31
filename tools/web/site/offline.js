// The page as an app: the service worker (sw.js) keeps the whole site, so
// that after one visit the page reloads without a network and installs as
// an app (manifest.webmanifest). A new version of the site brings a new
// worker, which replaces the kept copy; the page says so, and the new
// version starts with the next load.
export function keepOffline(say) {
  if (!("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return null;
  const hadWorker = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (hadWorker) say("A new version of the page is kept for offline play; it starts when you reload.");
  });
  return navigator.serviceWorker.register("sw.js").catch((e) => {
    console.warn(`No offline copy: ${e.message}`);
    return null;
  });
}
