// The page around the game: starts the game's module on the files of the
// level chosen (the shipped one, ?level=NAME, one of the level menu, or a
// folder dropped on the page or picked), hands its frames to the picture,
// pauses, switches full screen, starts the sound on the first key or
// click, and shows how the game ended. ?script=NAME runs a replay script of
// the site's list instead of the keyboard (with ?ms-per-turn=MS), and
// ?timedemo=NAME runs one as fast as it goes and reports the time; a script
// file of the player's runs the same ways. Record (or ?record) records the
// game played, to be saved as a file or sent as a link; a recording is
// watched at any speed and from any point on the level it names: dropped
// or chosen, one of the site's by ?play=NAME, or carried by the address's
// #play=. ?trace keeps a recorded or watched game's trace. The parts: the
// picture (picture.js), the files (gamefiles.js), the controls beside the
// keyboard (controls.js), the level menu (menu.js), recordings and their
// links (recording.js) and the offline copy (offline.js).
import {routeKeys, touchControls} from "./controls.js";
import {DataProblem, folderCandidates, gameFiles, gatherFiles, inputCandidates, readGameFiles, recordingByName,
        scriptByName, shippedLevels, shortName, siteRecordings, siteScripts} from "./gamefiles.js";
import {LinkProblem} from "./link.js";
import {levelMenu} from "./menu.js";
import {keepOffline} from "./offline.js";
import {createPicture} from "./picture.js";
import {levelOfRecording, linkedPlay, linkedRecording, recordingFileName, recordingHeader,
        recordingLink} from "./recording.js";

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
  trace: [],              // a replay's trace lines; a recorded or watched game's with ?trace
  recording: null,        // the recording made or watched: its text
  link: null,             // the last link copied
  watch: null,            // a recording watched: {turn, lastTurn, speed}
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
  // A jump of the recording watched, carried out at once; the milliseconds it took.
  watchJump: (turn) => {
    if (!running() || !current.watching) return null;
    const started = performance.now();
    current.module._webWatchJump(turn);
    return performance.now() - started;
  },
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
let watching = null;      // a recording to watch: {kind: "site", name} | {kind: "file", name, text} | {kind: "link", packed}
let recordNext = false;   // the next game is recorded
let force = false;        // a recording plays on a level whose files differ
let tracing = false;      // ?trace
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
  const packed = linkedPlay(location.hash);
  watching = packed !== null ? {kind: "link", packed} : params.has("play") ? {kind: "site", name: params.get("play")}
    : null;
  recordNext = params.has("record") && !watching && !script;
  tracing = params.has("trace");
  force = false;
}

// The address says what plays: the level by name, a script of the site's list.
function showInLocation(push) {
  const params = new URLSearchParams(location.search);
  for (const key of ["level", "script", "timedemo", "play", "record"]) params.delete(key);
  if (source.kind === "level") params.set("level", source.name);
  if (script && script.kind === "site") params.set(script.timedemo ? "timedemo" : "script", script.name);
  if (watching && watching.kind === "site") params.set("play", watching.name);
  if (recordNext) params.set("record", "");
  const query = params.toString().replace(/=(?=&|$)/g, "");
  // A link's recording stays in the address while it plays.
  const fragment = watching && watching.kind === "link" ? `#play=${watching.packed}` : "";
  const url = `${location.pathname}${query ? `?${query}` : ""}${fragment}`;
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
// compiler when it says exactly application/wasm (browsers refuse to
// stream one with a parameter, "application/wasm; charset=utf-8"), else
// compiled from its bytes.
function compileModule() {
  if (!compiled) {
    compiled = fetch(wasmFile).then((response) => {
      if (!response.ok) throw new Error(`${wasmFile}: ${response.status} ${response.statusText}`);
      const type = (response.headers.get("Content-Type") || "").trim().toLowerCase();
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

// Play the shipped level is the way out whenever something else was asked
// for: another level, a script to run on it, or a recording to watch.
function showMessage(title, text, {again = true,
                                   shipped = source.kind !== "shipped" || script !== null || watching !== null,
                                   anyway = false, keep = false} = {}) {
  $("message-title").textContent = title;
  $("message-text").textContent = text;
  $("again").hidden = !again;
  $("anyway").hidden = !anyway;
  $("shipped").hidden = !shipped;
  // After a game recorded or watched, its recording to keep or pass on.
  for (const id of ["message-save", "message-copy"]) $(id).hidden = !(keep && page.recording);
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
$("anyway").addEventListener("click", () => {
  force = true;
  start();
});
$("shipped").addEventListener("click", () => {
  source = {kind: "shipped"};
  script = null;
  watching = null;
  showInLocation(true);
  start();
});

// --- Recordings: made, saved, sent as links, watched -------------------------------

function saveRecording() {
  if (!page.recording) return;
  const header = recordingHeader(page.recording);
  const url = URL.createObjectURL(new Blob([page.recording], {type: "application/x-skeleton-recording"}));
  const link = document.createElement("a");
  link.href = url;
  link.download = recordingFileName(header.level);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function copyLink() {
  if (!page.recording) return;
  try {
    page.link = await recordingLink(page.recording);
  } catch (e) {
    say(e instanceof LinkProblem ? `No link: ${e.message}.` : `No link: ${e.message || e}`);
    return;
  }
  try {
    await navigator.clipboard.writeText(page.link);
    say(`Link copied: ${page.link.length} characters; whoever opens it watches this game.`);
  } catch (e) {
    say(`The browser did not let the page copy the link (${e.name}); it is in the address bar now.`);
    history.replaceState(null, "", page.link);
  }
}

function showRecordingButtons() {
  for (const id of ["save-recording", "copy-link"]) $(id).hidden = !page.recording;
}

for (const id of ["save-recording", "message-save"]) $(id).addEventListener("click", saveRecording);
for (const id of ["copy-link", "message-copy"]) $(id).addEventListener("click", copyLink);

$("record").addEventListener("click", () => {
  script = null;
  watching = null;
  recordNext = true;
  showInLocation(true);
  start();
});

function watchRecording(chosen) {
  script = null;
  watching = chosen;
  recordNext = false;
  showInLocation(true);
  start();
}

async function watchFile(file) {
  let text;
  try {
    text = await file.text();
  } catch (e) {
    showMessage("The recording cannot be read.", `${file.name}: ${e.name}: ${e.message}`, {again: false, shipped: true});
    return;
  }
  watchRecording({kind: "file", name: file.name, text});
}

const clock = (turns) => {
  const seconds = Math.floor(Math.max(turns, 0) / 60);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
};

function showWatching(on) {
  $("watch").hidden = !on;
  $("watch-keys").hidden = !on;
  $("keys").hidden = on;
}

function watched(turn, lastTurn, speed) {
  page.watch = {turn, lastTurn, speed};
  const position = $("watch-position");
  if (Number(position.max) !== lastTurn) position.max = String(lastTurn);
  if (!position.matches(":active")) position.value = String(turn);
  $("watch-speed").textContent = speed;
  $("watch-time").textContent = `${clock(turn)} / ${clock(lastTurn)}`;
}

function watchCall(name, ...args) {
  if (running() && current.watching && current.module[name]) current.module[name](...args);
}

$("watch-slower").addEventListener("click", () => watchCall("_webWatchSpeed", -1));
$("watch-faster").addEventListener("click", () => watchCall("_webWatchSpeed", 1));
$("watch-back").addEventListener("click", () => watchCall("_webWatchStep", -1));
$("watch-ahead").addEventListener("click", () => watchCall("_webWatchStep", 1));
$("watch-position").addEventListener("input", (e) => watchCall("_webWatchJump", Number(e.target.value)));

// --- What the player chooses --------------------------------------------------------

function playLevel(name) {
  source = {kind: "level", name};
  script = null;
  watching = null;
  recordNext = false;
  showInLocation(true);
  start();
}

function playScript(name, timedemo) {
  script = {kind: "site", name, timedemo};
  watching = null;
  showInLocation(true);
  start();
}

async function playScriptFile(file, timedemo) {
  if (!timedemo) {   // watched, as a recording
    await watchFile(file);
    return;
  }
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
  watching = null;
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
    watchFile(files[0]);   // one file that is not the game's: a recording to watch
  } else {
    playGiven("the dropped files", async () => inputCandidates(files).candidates);
  }
});

const menu = levelMenu({onLevel: playLevel, onScript: playScript, onScriptFile: playScriptFile,
                        onFiles: playInputFiles, onRecording: (name) => watchRecording({kind: "site", name})});
let defaultLevel = null;   // the shipped level's name in the menu
let pausedForMenu = false;
$("levels").addEventListener("click", () => {
  pausedForMenu = running() && !page.paused;
  if (pausedForMenu) setPaused(true);
  menu.open(source.kind === "level" ? source.name : source.kind === "shipped" ? defaultLevel : null);
});
menu.onClose(() => {
  // The menu gives the focus back to its button, which would keep the keys from the game.
  if (document.activeElement === $("levels")) $("levels").blur();
  if (pausedForMenu) setPaused(false);
  pausedForMenu = false;
});
Promise.all([shippedLevels(), siteScripts(), siteRecordings()]).then(([levels, scripts, recordings]) => {
  defaultLevel = levels.default || null;
  menu.list(levels.levels || [], scripts.scripts || [], recordings.recordings || []);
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
  showWatching(false);
  $("stop").hidden = true;
  page.exitCode = status;
  if (game.refused !== null) {
    page.state = "stopped";
    showMessage("The recording was made on another level.",
                `${game.refused}.\n\nPlayed here, it would not show the game that was recorded.`,
                {again: false, anyway: true});
  } else if (status === 0 && game.watching) {
    page.state = "finished";
    say(`The recording ran to its end.`);
    showMessage("The recording has ended.", "", {shipped: false, keep: true});
  } else if (status === 0 && game.scripted && page.timedemo && page.timedemos.length < timedemoRuns) {
    setTimeout(() => start(), 0);   // the next run, on the module compiled once and warmed up
  } else if (status === 0 && game.scripted) {
    page.state = "finished";
    say(page.timedemo ? page.timedemos.map((t) => t.line).join("; ") : `The replay ran to its end.`);
  } else if (status === 0) {
    page.state = "ended";
    showMessage("The game has ended.", game.recording ? "Its recording can be saved, or sent as a link." : "",
                {keep: game.recording});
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
    // The recording made: its header, then a line a run, the last one rewritten as its run grows.
    recorded: mine((newLine, line) => {
      if (newLine) game.lineStart = (page.recording || "").length;
      page.recording = (page.recording || "").slice(0, game.lineStart) + line;
      if (newLine) showRecordingButtons();
    }),
    watched: mine(watched),
    levelRefused: mine((text) => { game.refused = text; }),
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
  if (!current || current.exited || !(current.scripted || current.watching)) return;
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
  if (!/^\d{1,6}$/.test(msPerTurn) || Number(msPerTurn) > 100000) {
    throw new DataProblem(`?ms-per-turn= takes whole milliseconds from 0 to 100000, not "${shortName(msPerTurn)}".`);
  }
  const {name, text} = script.kind === "file" ? script : await scriptByName(script.name);
  return {name, text, timedemo: script.timedemo};
}

// The recording to watch: {name, text}; a DataProblem when a link's is damaged.
async function recordingToWatch() {
  if (!watching) return null;
  if (watching.kind === "file") return watching;
  if (watching.kind === "site") return recordingByName(watching.name);
  try {
    return {name: "the link's recording", text: await linkedRecording(watching.packed)};
  } catch (e) {
    throw e instanceof LinkProblem ? new DataProblem(`The link's recording cannot be played: ${e.message}.`) : e;
  }
}

// The level a recording names, when the site has it; else the one chosen.
async function levelToWatchOn(recording) {
  const named = levelOfRecording(recordingHeader(recording.text), (await shippedLevels()).levels || []);
  return named ? {kind: "level", name: named} : source;
}

// The shipped level the game's folder holds, by name, for a recording's header.
function levelName(levels) {
  return source.kind === "level" ? source.name : source.kind === "shipped" ? levels.default || null : null;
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
  showWatching(false);
  Object.assign(page, {state: "loading", exitCode: null, trace: [], timedemo: null, turns: 0, totalTurns: 0,
                       watch: null});
  const sourceName = () => (source.kind === "level" ? `level ${source.name}` : source.kind === "dropped"
    ? source.label : source.kind === "link" ? "the link" : "shipped");
  page.source = sourceName();
  say("");
  let files, toRun, toWatch, levels;
  try {
    toWatch = await recordingToWatch();
    if (toWatch) {
      source = await levelToWatchOn(toWatch);
      page.source = sourceName();
    }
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
    levels = await shippedLevels();
  } catch (e) {
    if (run === starts) problemMessage(e);
    return;
  }
  if (run !== starts) return;   // another start came meanwhile and runs instead
  say("");
  // The script under its own name, so that the game's messages name it.
  const given = toRun || toWatch;
  const scriptPath = given ? `/scripts/${given.name.replace(/[^A-Za-z0-9._-]/g, "_") || "script.txt"}` : "";
  const args = [];
  const level = levelName(levels);
  if (toRun) {
    args.push("--script", scriptPath, "--ms-per-turn", msPerTurn, "--trace");
    if (toRun.timedemo) args.push("--timedemo");
  } else if (toWatch) {
    args.push("--watch", scriptPath, ...(force ? ["--force"] : []));
  } else if (recordNext) {
    args.push("--record");
  }
  if ((toWatch || recordNext) && !toRun) {
    if (level) args.push("--level", level);
    if (tracing) args.push("--trace");
  }
  const game = {module: null, out: [], err: [], fatal: null, exited: false, cancelled: false,
                scripted: toRun !== null, timedemo: toRun !== null && toRun.timedemo,
                scriptName: given ? given.name : "", watching: toWatch !== null, recording: !toRun && !toWatch && recordNext,
                refused: null, lineStart: 0};
  page.recording = toWatch ? toWatch.text : null;
  showRecordingButtons();
  if (game.recording) say("Recording this game: save it or copy its link whenever you like.");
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
      if (given) {
        module.FS.mkdir("/scripts");
        module.FS.writeFile(scriptPath, given.text);
      }
      module.FS.chdir("/game");
      page.state = "running";
      $("stop").hidden = !game.scripted && !game.watching;
      showWatching(game.watching);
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
