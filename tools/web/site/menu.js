// The level menu: every shipped level with its plan, its robots, a line
// about it and how hard the fair-play bot found it, and the bot's game won
// there to watch; the player's own level folder or files; the replay
// scripts of the site's list, a recording or a script file of the
// player's. The menu only says what was chosen; the page plays it.

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  for (const child of children) node.append(child);
  return node;
}

// "The fair-play bot won 9 of 10 games, 30 life left, 1:08 a game (medians)." from the bot's figures.
export function botFigures(bot) {
  if (!bot) return "";
  const parts = [`The fair-play bot won ${bot.wins} of ${bot.games} games`];
  if (bot.lifeLeft !== undefined) parts.push(`${bot.lifeLeft} life left`);
  if (bot.time) parts.push(`${bot.time} a game`);
  return parts.join(", ") + " (medians).";
}

function levelCard(level, onLevel, recording, onRecording) {
  const robots = `${level.robots} robot${level.robots === 1 ? "" : "s"}`;
  const button = element("button", {type: "button", "data-level": level.name},
    element("img", {src: `levels/${level.name}/${level.picture}`, alt: `The plan of ${level.name}`}),
    element("span", {class: "name"}, level.title || level.name,
            element("span", {class: "difficulty"}, level.difficulty || "")),
    element("span", {class: "about"}, `${robots}. ${level.description || ""}`),
    element("span", {class: "figures"}, botFigures(level.bot)));
  if (!level.picture) button.querySelector("img").remove();
  button.addEventListener("click", () => onLevel(level.name));
  if (!recording) return element("li", {}, button);
  const watch = element("button", {type: "button", class: "watch", "data-recording": recording.name},
                        "Watch the bot win it");
  watch.addEventListener("click", () => onRecording(recording.name));
  return element("li", {}, button, watch);
}

function scriptRow(script, onScript) {
  const watch = element("button", {type: "button", "data-script": script.name}, "Watch");
  const time = element("button", {type: "button", "data-timedemo": script.name}, "Timedemo");
  watch.addEventListener("click", () => onScript(script.name, false));
  time.addEventListener("click", () => onScript(script.name, true));
  return element("li", {}, element("span", {class: "name", title: script.description || ""}, script.name), watch, time);
}

// The handlers get what was chosen: onLevel(name), onScript(name, timedemo),
// onScriptFile(file, timedemo), onFiles(files, isFolder), onRecording(name).
// list() fills in the site's lists; open(current) shows the menu with the
// level played marked.
export function levelMenu({onLevel, onScript, onScriptFile, onFiles, onRecording}) {
  const dialog = document.getElementById("menu");
  const close = (fn) => (...args) => {
    dialog.close();
    fn(...args);
  };

  const folder = document.getElementById("folder");
  const files = document.getElementById("files");
  const scriptFile = document.getElementById("script-file");
  let timedemoFile = false;
  document.getElementById("pick-folder").addEventListener("click", () => folder.click());
  document.getElementById("pick-files").addEventListener("click", () => files.click());
  document.getElementById("pick-script").addEventListener("click", () => { timedemoFile = false; scriptFile.click(); });
  document.getElementById("pick-timedemo").addEventListener("click", () => { timedemoFile = true; scriptFile.click(); });
  for (const input of [folder, files]) {
    input.addEventListener("change", () => {
      const chosen = [...input.files];
      input.value = "";
      if (dialog.open) dialog.close();
      if (chosen.length) onFiles(chosen, input === folder);
    });
  }
  scriptFile.addEventListener("change", () => {
    const file = scriptFile.files[0];
    scriptFile.value = "";
    if (dialog.open) dialog.close();
    if (file) onScriptFile(file, timedemoFile);
  });

  return {
    list(levels, scripts, recordings = []) {
      const recordingOf = (level) => recordings.find((r) => r.level === level.name);
      document.getElementById("level-list").replaceChildren(
        ...levels.map((l) => levelCard(l, close(onLevel), recordingOf(l), close(onRecording))));
      const scriptList = document.getElementById("script-list");
      scriptList.replaceChildren(...scripts.map((s) => scriptRow(s, close(onScript))));
      scriptList.hidden = scripts.length === 0;
    },
    open(current) {
      for (const button of dialog.querySelectorAll("#level-list button[data-level]")) {
        button.setAttribute("aria-current", String(button.dataset.level === current));
      }
      if (!dialog.open) dialog.showModal();
      (dialog.querySelector('#level-list button[aria-current="true"]') || dialog.querySelector("button")).focus();
    },
    get isOpen() { return dialog.open; },
    onClose(fn) { dialog.addEventListener("close", fn); },
  };
}
