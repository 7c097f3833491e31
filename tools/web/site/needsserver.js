// Opened from a folder (file://), the game's page and the level editor
// cannot load their modules, WebAssembly or data: each says so in its
// message box (#message with #message-title and #message-text, after which
// this script comes) and gives the one line that serves the folder. A
// classic script, the one kind a browser runs from a folder; its answer,
// the title shown or null, is skeletonNeedsServer.
window.skeletonNeedsServer = (() => {
  if (location.protocol !== "file:") return null;
  const folder = decodeURIComponent(location.pathname.replace(/[^/]*$/, ""));
  const quoted = "'" + folder.replace(/'/g, "'\\''") + "'";
  const file = location.pathname.replace(/^.*\//, "");
  const address = `http://127.0.0.1:8080/${file === "index.html" ? "" : file}`;
  const title = "This page needs a web server.";
  document.getElementById("message-title").textContent = title;
  document.getElementById("message-text").textContent =
    "Browsers load a game's WebAssembly and data only from a web server, not from a folder. " +
    "Serve this folder, for instance with this one line in a terminal:\n\n" +
    `python3 -m http.server --bind 127.0.0.1 --directory ${quoted} 8080\n\n` +
    `then open ${address} (in a clone of skeleton, ./web does both).`;
  const box = document.getElementById("message");
  // The page's other ways on need what the folder cannot give: none is offered.
  for (const button of box.querySelectorAll("button")) button.hidden = true;
  box.hidden = false;
  box.parentElement.classList.add("over");
  return title;
})();
