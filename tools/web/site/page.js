// The page around the game: starts the game's module on the files of the
// level chosen (the shipped one, ?level=NAME, one of the level menu, or a
// folder dropped on the page or picked), hands its frames to the picture,
// pauses, switches full screen, starts the sound on the first key or
// click, and shows how the game ended. ?script=NAME runs a replay script of
// the site's list instead of the keyboard (with ?ms-per-turn=MS), and
// ?timedemo=NAME runs one as fast as it goes and reports the time; a script
// file of the player's runs the same ways. The parts: the picture
// (picture.js), the files (gamefiles.js), the controls beside the keyboard
// (controls.js), the level menu (menu.js) and the offline copy (offline.js).
import {routeKeys, touchControls} from "./controls.js";
import {DataProblem, folderCandidates, gameFiles, gatherFiles, inputCandidates, readGameFiles, scriptByName,
        shippedLevels, siteScripts} from "./gamefiles.js";
import {levelMenu} from "./menu.js";
import {keepOffline} from "./offline.js";
import {createPicture} from "./picture.js";

const $ = (id) => document.getElementById(id);
const view = $("view");
const message = $("message");
const soundNote = $("sound");
const statusLine = $("status");

// What the page shows to its tests and to anyone curious in the console.
const page = {
  state: "loading",       // loading, running, finished (a script's end), ended (Esc), stopped (an error),
                          // interrupted (a script stopped by the player)
  exitCode: null,
  message: null,          // the text of the message shown, if any
  trace: [],              // a replay's trace lines
  turns: 0,               // turns a script has run
  totalTurns: 0,          // turns in the script
  timedemo: null,         // {turns, ms, fps, line} of the last run
  timedemos: [],          // every run's, with ?runs=N
  paused: false,
  overlay: null,          // where the platform's overlay is in the picture (device pixels), when it shows
  firstFrameMs: null,     // time from the page's start to its first frame
  frames: 0,
  strayFrames: 0,
  fullScreenRequests: 0,
  variant: null,          // simd or plain
  source: null,
  get scale() { return picture.shown().ratio; },
  picture: () => picture.shown(),
  audio: () => (current && current.module && current.module.audio ? current.module.audio.context : null),
  gameState: () => (current && current.module && current.module._webGameState
                     ? JSON.parse(current.module.UTF8ToString(current.module._webGameState())) : null),
};
window.skeletonPage = page;

routeKeys();   // before the game's listeners: the page's buttons take their keys first

const firstParams = new URLSearchParams(location.search);
// ?runs=N repeats a timedemo: the first run also pays for the browser's
// compilation of the hot code, later ones show the game as it plays on.
const timedemoRuns = Math.max(1, Math.min(20, Number(firstParams.get("runs")) || 1));

let current = null;       // the running game: its module and what it printed
let source = {kind: "shipped"};
let script = null;        // {kind: "site", name, timedemo} or {kind: "file", name, text, timedemo}
let msPerTurn = "16";
let starts = 0;           // so that only the last of several quick starts runs

function fromLocation() {
  const params = new URLSearchParams(location.search);
  source = params.has("level") ? {kind: "level", name: params.get("level")} : {kind: "shipped"};
  // A level passed on as a link (#level=, the editor's) is compiled here by the editor's own compilers.
  if (/^#(.*&)?level=/.test(location.hash)) source = {kind: "link"};
  script = params.has("timedemo") ? {kind: "site", name: params.get("timedemo"), timedemo: true}
    : params.has("script") ? {kind: "site", name: params.get("script"), timedemo: false} : null;
  msPerTurn = params.get("ms-per-turn") || "16";
}

// The address says what plays: the level by name, a script of the site's list.
function showInLocation(push) {
  const params = new URLSearchParams(location.search);
  for (const key of ["level", "script", "timedemo"]) params.delete(key);
  if (source.kind === "level") params.set("level", source.name);
  if (script && script.kind === "site") params.set(script.timedemo ? "timedemo" : "script", script.name);
  const query = params.toString().replace(/=(?=&|$)/g, "");
  const url = `${location.pathname}${query ? `?${query}` : ""}`;
  if (push) history.pushState(null, "", url);
  else history.replaceState(null, "", url);
}

// --- Which module: WebAssembly SIMD where the browser has it ---------------------

function simdSupported() {
  // A module of one function that adds two i8x16 vectors.
  const bytes = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8,
                                0, 65, 0, 253, 15, 253, 98, 11]);
  try {
    return WebAssembly.validate(bytes);
  } catch (e) {
    return false;
  }
}

page.variant = firstParams.has("plain") || !simdSupported() ? "plain" : "simd";
const wasmFile = page.variant === "plain" ? "skeleton-plain.wasm" : "skeleton.wasm";
let compiled = null;

// Fetched once, whatever type the server gives it: streamed into the
// compiler when it says application/wasm, else compiled from its bytes.
function compileModule() {
  if (!compiled) {
    compiled = fetch(wasmFile).then((response) => {
      if (!response.ok) throw new Error(`${wasmFile}: ${response.status} ${response.statusText}`);
      const type = (response.headers.get("Content-Type") || "").split(";")[0].trim().toLowerCase();
      if (WebAssembly.compileStreaming && type === "application/wasm") return WebAssembly.compileStreaming(response);
      return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    });
    compiled.catch(() => { compiled = null; });   // Play again tries anew
  }
  return compiled;
}

// --- The picture, full screen, pause ----------------------------------------------

let controls = null;
const picture = createPicture(view, $("screen"), () => (controls ? controls.height() : 0));
controls = touchControls(() => picture.layout(), () => setPaused(!page.paused));
picture.layout();

const wholeScale = $("whole-scale");
wholeScale.checked = picture.whole;
wholeScale.addEventListener("change", () => picture.setWhole(wholeScale.checked));

function putFrame(game, pixels, width, height) {
  if (game !== current) {
    page.strayFrames += 1;   // a game that should have stopped: never seen, counted for the tests
    return;
  }
  picture.putFrame(pixels, width, height);
  page.frames += 1;
  if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
}

function toggleFullScreen() {
  page.fullScreenRequests += 1;
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if ($("stage").requestFullscreen) {
    $("stage").requestFullscreen().catch((e) => say(`Full screen was refused: ${e.message}`));
  }
}

function leaveFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
}

$("fullscreen").addEventListener("click", toggleFullScreen);

function running() {
  return current && current.module && current.module._webSetPaused && !current.exited && page.state === "running";
}

function setPaused(on) {
  if (running()) current.module._webSetPaused(on ? 1 : 0);
}

function showPaused(on) {
  page.paused = on;
  for (const button of [$("pause"), $("touch-pause")]) {
    button.textContent = on ? "Resume" : "Pause";
    button.setAttribute("aria-pressed", String(on));
  }
  updateSoundNote();
}

$("pause").addEventListener("click", () => setPaused(!page.paused));

// --- Sound: browsers start it on the first key or click --------------------------

let audioContexts = [];

function updateSoundNote() {
  soundNote.hidden = page.paused || audioContexts.every((a) => a.state !== "suspended");
}

function audioOpened(audio) {
  audioContexts.push(audio);
  audio.onstatechange = updateSoundNote;
  updateSoundNote();
}

function wakeSound() {
  if (page.paused) return;   // the pause holds the sound until it ends
  for (const audio of audioContexts) if (audio.state === "suspended") audio.resume().catch(() => {});
}
window.addEventListener("keydown", wakeSound, true);
window.addEventListener("pointerdown", wakeSound, true);

function silence(game) {
  const audio = game.module && game.module.audio;
  if (audio && audio.context.state !== "closed") audio.context.close().catch(() => {});
  audioContexts = audioContexts.filter((a) => a.state !== "closed" && !(audio && a === audio.context));
  soundNote.hidden = true;
}

// --- Messages ---------------------------------------------------------------------

function say(text) {
  statusLine.textContent = text;
}

function showMessage(title, text, {again = true, shipped = source.kind !== "shipped"} = {}) {
  $("message-title").textContent = title;
  $("message-text").textContent = text;
  $("again").hidden = !again;
  $("shipped").hidden = !shipped;
  message.hidden = false;
  view.classList.add("over");
  page.message = text ? `${title}\n${text}` : title;
  (again ? $("again") : $("shipped")).focus();
}

function hideMessage() {
  message.hidden = true;
  view.classList.remove("over");
  page.message = null;
}

$("again").addEventListener("click", () => start());
$("shipped").addEventListener("click", () => {
  source = {kind: "shipped"};
  script = null;
  showInLocation(true);
  start();
});

// --- What the player chooses --------------------------------------------------------

function playLevel(name) {
  source = {kind: "level", name};
  script = null;
  showInLocation(true);
  start();
}

function playScript(name, timedemo) {
  script = {kind: "site", name, timedemo};
  showInLocation(true);
  start();
}

async function playScriptFile(file, timedemo) {
  try {
    script = {kind: "file", name: file.name, text: await file.text(), timedemo};
  } catch (e) {
    showMessage("The script cannot be read.", `${file.name}: ${e.name}: ${e.message}`, {again: false, shipped: true});
    return;
  }
  showInLocation(false);
  start();
}

// A level folder or files of the player's; read when the game starts.
function playGiven(label, candidates) {
  source = {kind: "dropped", label, files: null, candidates};
  script = null;
  showInLocation(false);
  start();
}

function playInputFiles(files, isFolder) {
  const {label, candidates} = inputCandidates(files);
  playGiven(isFolder ? label || "the chosen folder" : "the chosen files", async () => candidates);
}

view.addEventListener("dragover", (e) => {
  e.preventDefault();
  view.classList.add("dropping");
});
view.addEventListener("dragleave", () => view.classList.remove("dropping"));
view.addEventListener("drop", (e) => {
  e.preventDefault();
  view.classList.remove("dropping");
  // What was dropped is readable only while the event lasts: taken now, read later.
  const entries = [...e.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
    .filter((entry) => entry);
  const files = [...e.dataTransfer.files];
  if (entries.length === 1 && entries[0].isDirectory) {
    playGiven(entries[0].name, () => folderCandidates(entries[0], say));
  } else if (files.length === 1 && !gameFiles.includes(files[0].name)) {
    playScriptFile(files[0], false);   // one file that is not the game's: a replay script
  } else {
    playGiven("the dropped files", async () => inputCandidates(files).candidates);
  }
});

const menu = levelMenu({onLevel: playLevel, onScript: playScript, onScriptFile: playScriptFile,
                        onFiles: playInputFiles});
let defaultLevel = null;   // the shipped level's name in the menu
let pausedForMenu = false;
$("levels").addEventListener("click", () => {
  pausedForMenu = running() && !page.paused;
  if (pausedForMenu) setPaused(true);
  menu.open(source.kind === "level" ? source.name : source.kind === "shipped" ? defaultLevel : null);
});
menu.onClose(() => {
  if (pausedForMenu) setPaused(false);
  pausedForMenu = false;
});
Promise.all([shippedLevels(), siteScripts()]).then(([levels, scripts]) => {
  defaultLevel = levels.default || null;
  menu.list(levels.levels || [], scripts.scripts || []);
});

window.addEventListener("popstate", () => {
  fromLocation();
  start();
});

// --- The game ---------------------------------------------------------------------

function lastLines(lines) {
  return lines.slice(-6).join("\n");
}

function onExit(game, status) {
  if (game !== current || game.exited) return;
  game.exited = true;
  silence(game);
  clearOverlay();
  showPaused(false);
  $("stop").hidden = true;
  page.exitCode = status;
  if (status === 0 && game.scripted && page.timedemo && page.timedemos.length < timedemoRuns) {
    setTimeout(() => start(), 0);   // the next run, on the module compiled once and warmed up
  } else if (status === 0 && game.scripted) {
    page.state = "finished";
    say(page.timedemo ? page.timedemos.map((t) => t.line).join("; ") : `The replay ran to its end.`);
  } else if (status === 0) {
    page.state = "ended";
    showMessage("The game has ended.", "");
  } else {
    page.state = "stopped";
    if (game.fatal === null) {
      const said = lastLines([...game.out, ...game.err]);
      showMessage("The game stopped.", (said ? `${said}\n` : "") + `(exit code ${status})`);
    }
  }
}

function hooks(game) {
  const mine = (fn) => (...args) => { if (game === current) fn(...args); };
  return {
    putFrame: (pixels, width, height) => putFrame(game, pixels, width, height),
    fatal: (text) => {
      game.fatal = text;
      if (game === current) showMessage("Fatal Error!", text);
    },
    toggleFullScreen,
    leaveFullScreen,
    audioOpened,
    paused: mine(showPaused),
    // The platform's overlay: its panel, placed for a picture of the size the page gives.
    putOverlay: mine((image) => { page.overlay = picture.setOverlay(image); }),
    pictureSize: () => picture.cssSize(),
    scriptTotal: mine((turns) => { page.totalTurns = turns; }),
    progress: mine((turns) => {
      page.turns = turns;
      if (game.timedemo) say(`Timedemo of ${game.scriptName}: ${turns} of ${page.totalTurns} turns`);
    }),
    trace: mine((line) => page.trace.push(line)),
    timedemoDone: (turns, ms) => {
      const fps = ms > 0 ? turns * 1000 / ms : 0;
      page.timedemo = {turns, ms, fps, line: `${turns} turns in ${Math.round(ms)} ms: ${fps.toFixed(1)} fps`};
      page.timedemos.push(page.timedemo);
      console.log(page.timedemo.line);
    },
  };
}

// The game that runs stops before another starts: its loop, its keys, its sound.
function stop(game) {
  if (!game.exited && game.module && game.module._webStop) {
    try {
      game.module._webStop();
    } catch (e) {
      // A game that has stopped by itself has nothing left to stop.
    }
  }
  game.exited = true;
  game.cancelled = true;
  silence(game);
  clearOverlay();
  showPaused(false);
}

// The overlay belongs to the game that runs; a game that has ended leaves the picture as its frame.
function clearOverlay() {
  picture.setOverlay(null);
  page.overlay = null;
}

// The player stops a script that runs: a long timedemo, a replay.
$("stop").addEventListener("click", () => {
  if (!current || current.exited || !current.scripted) return;
  stop(current);
  $("stop").hidden = true;
  page.state = "interrupted";
  say(`Stopped after ${page.turns} of ${page.totalTurns} turns.`);
});

// The level of the address's #level=, as a level of the player's.
async function linkedLevel() {
  const {LinkProblem, linkedLevelFiles} = await import("./editor/levellink.js");
  try {
    const linked = await linkedLevelFiles(location.hash);
    return {kind: "dropped", label: `the level ${linked.name} of the link`, files: linked.files};
  } catch (e) {
    throw e instanceof LinkProblem ? new DataProblem(`The link's level cannot be played: ${e.message}`) : e;
  }
}

async function scriptToRun() {
  if (!script) return null;
  const {name, text} = script.kind === "file" ? script : await scriptByName(script.name);
  return {name, text, timedemo: script.timedemo};
}

function problemMessage(e) {
  page.state = "stopped";
  showMessage("The game cannot start.", e instanceof DataProblem ? e.message : String(e.message || e),
              {again: !(e instanceof DataProblem)});
}

async function start() {
  const run = ++starts;
  hideMessage();
  if (current) stop(current);
  current = null;
  $("stop").hidden = true;
  Object.assign(page, {state: "loading", exitCode: null, trace: [], timedemo: null, turns: 0, totalTurns: 0});
  page.source = source.kind === "level" ? `level ${source.name}` : source.kind === "dropped" ? source.label
    : source.kind === "link" ? "the link" : "shipped";
  say("");
  let files, toRun;
  try {
    if (source.kind === "link") {
      const linked = await linkedLevel();
      if (run !== starts) return;
      source = linked;
      page.source = source.label;
    }
    if (source.kind === "dropped" && !source.files) {
      const given = source;
      const read = await readGameFiles(await given.candidates(), given.label, say);
      if (given === source) source.files = read;
    }
    files = await gatherFiles(source);
    toRun = await scriptToRun();
  } catch (e) {
    if (run === starts) problemMessage(e);
    return;
  }
  if (run !== starts) return;   // another start came meanwhile and runs instead
  say("");
  // The script under its own name, so that the game's messages name it.
  const scriptPath = toRun ? `/scripts/${toRun.name.replace(/[^A-Za-z0-9._-]/g, "_") || "script.txt"}` : "";
  const args = [];
  if (toRun) {
    args.push("--script", scriptPath, "--ms-per-turn", msPerTurn, "--trace");
    if (toRun.timedemo) args.push("--timedemo");
  }
  const game = {module: null, out: [], err: [], fatal: null, exited: false, cancelled: false,
                scripted: toRun !== null, timedemo: toRun !== null && toRun.timedemo,
                scriptName: toRun ? toRun.name : ""};
  current = game;
  const options = {
    arguments: args,
    page: hooks(game),
    print: (line) => { game.out.push(line); console.log(line); },
    printErr: (line) => { game.err.push(line); console.warn(line); },
    quit: (status, toThrow) => {
      onExit(game, status);
      throw toThrow;
    },
    onAbort: (what) => {
      if (game !== current) return;
      game.exited = true;
      page.state = "stopped";
      silence(game);
      showMessage("The game stopped unexpectedly.", String(what));
    },
    instantiateWasm: (imports, receive) => {
      compileModule().then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receive(instance))
        .catch((e) => options.onAbort(`${wasmFile}: ${e.message || e}`));
      return {};
    },
    preRun: [(module) => {
      // Another game was started while this one loaded: it never runs.
      if (game.cancelled) throw new Error("another game started");
      module.FS.mkdir("/game");
      for (const [name, bytes] of files) module.FS.writeFile(`/game/${name}`, bytes);
      if (toRun) {
        module.FS.mkdir("/scripts");
        module.FS.writeFile(scriptPath, toRun.text);
      }
      module.FS.chdir("/game");
      page.state = "running";
      $("stop").hidden = !game.scripted;
    }],
  };
  game.module = options;
  window.createSkeleton(options).catch(() => {});
}

if (location.protocol !== "file:") {   // index.html says what a page opened from a folder needs
  keepOffline(say);
  fromLocation();
  start();
}
