// The page around the game: gathers the data files (the shipped level, a
// shipped level named by ?level=NAME, or a level folder dropped on the page
// or picked), starts the game's module on them, draws its frames into the
// canvas at a whole scale, switches full screen, starts the sound on the
// first key or click, and shows how the game ended. ?script=FILE runs a
// replay script instead of the keyboard (with ?ms-per-turn=MS), and
// ?timedemo=FILE runs one as fast as it goes and reports the time.
"use strict";

(() => {
  const sharedFiles = ["wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"];
  const levelFiles = ["test.bsp", "gegner.dat"];
  const gameFiles = [...levelFiles, ...sharedFiles];
  const frameWidth = 640;
  const frameHeight = 480;

  const params = new URLSearchParams(location.search);
  const stage = document.getElementById("stage");
  const view = document.getElementById("view");
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", {alpha: false});
  const message = document.getElementById("message");
  const soundNote = document.getElementById("sound");
  const statusLine = document.getElementById("status");

  // What the page shows to its tests and to anyone curious in the console.
  const page = {
    state: "loading",       // loading, running, finished (a script's end), ended (Esc), stopped (an error)
    exitCode: null,
    message: null,          // the text of the message shown, if any
    trace: [],              // a replay's trace lines
    timedemo: null,         // {turns, ms, fps, line} of the last run
    timedemos: [],          // every run's, with ?runs=N

    firstFrameMs: null,     // time from the page's start to its first frame
    frames: 0,
    strayFrames: 0,
    scale: 1,
    fullScreenRequests: 0,
    variant: null,          // simd or plain
    source: null,
    audio: () => (current && current.module && current.module.audio ? current.module.audio.context : null),
    gameState: () => (current && current.module && current.module._webGameState
                       ? JSON.parse(current.module.UTF8ToString(current.module._webGameState())) : null),
  };
  window.skeletonPage = page;

  let current = null;       // the running game: its module and what it printed
  let source = {kind: "shipped"};
  if (params.has("level")) source = {kind: "level", name: params.get("level")};
  // A level passed on as a link (#level=, the editor's) is compiled here by the editor's own compilers.
  if (/^#(.*&)?level=/.test(location.hash)) source = {kind: "link"};
  // ?runs=N repeats a timedemo: the first run also pays for the browser's
  // compilation of the hot code, later ones show the game as it plays on.
  const timedemoRuns = Math.max(1, Math.min(20, Number(params.get("runs")) || 1));
  const fetched = new Map();   // url -> bytes, so that a restart loads nothing again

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

  page.variant = params.has("plain") || !simdSupported() ? "plain" : "simd";
  const wasmFile = page.variant === "plain" ? "skeleton-plain.wasm" : "skeleton.wasm";
  let compiled = null;

  function compileModule() {
    if (!compiled) {
      const viaBytes = () => fetch(wasmFile).then((r) => {
        if (!r.ok) throw new Error(`${wasmFile}: ${r.status} ${r.statusText}`);
        return r.arrayBuffer();
      }).then((b) => WebAssembly.compile(b));
      compiled = WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(fetch(wasmFile)).catch(viaBytes) : viaBytes();
    }
    return compiled;
  }

  // --- The picture ------------------------------------------------------------------

  function layout() {
    const scale = Math.max(1, Math.floor(Math.min(view.clientWidth / frameWidth, view.clientHeight / frameHeight)));
    page.scale = scale;
    canvas.style.width = `${frameWidth * scale}px`;
    canvas.style.height = `${frameHeight * scale}px`;
  }
  window.addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  layout();

  function putFrame(game, pixels, width, height) {
    if (game !== current) {
      page.strayFrames += 1;   // a game that should have stopped: never seen, counted for the tests
      return;
    }
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    page.frames += 1;
    if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
  }

  function toggleFullScreen() {
    page.fullScreenRequests += 1;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((e) => say(`Full screen was refused: ${e.message}`));
    }
  }

  function leaveFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  document.getElementById("fullscreen").addEventListener("click", (e) => {
    e.currentTarget.blur();   // the keys go to the game, not to the button
    toggleFullScreen();
  });

  // --- Sound: browsers start it on the first key or click --------------------------

  let audioContexts = [];

  function audioOpened(audio) {
    audioContexts.push(audio);
    const update = () => { soundNote.hidden = audioContexts.every((a) => a.state !== "suspended"); };
    audio.onstatechange = update;
    update();
  }

  function wakeSound() {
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

  function showMessage(title, text, {again = true, shipped = false} = {}) {
    document.getElementById("message-title").textContent = title;
    document.getElementById("message-text").textContent = text;
    document.getElementById("again").hidden = !again;
    document.getElementById("shipped").hidden = !shipped;
    message.hidden = false;
    view.classList.add("over");
    page.message = text ? `${title}\n${text}` : title;
    (again ? document.getElementById("again") : document.getElementById("shipped")).focus();
  }

  function hideMessage() {
    message.hidden = true;
    view.classList.remove("over");
    page.message = null;
  }

  document.getElementById("again").addEventListener("click", () => start());
  document.getElementById("shipped").addEventListener("click", () => {
    source = {kind: "shipped"};
    start();
  });

  // --- The data files ---------------------------------------------------------------

  async function fetchBytes(url) {
    if (!fetched.has(url)) {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
      fetched.set(url, new Uint8Array(await response.arrayBuffer()));
    }
    return fetched.get(url);
  }

  // The shipped levels and the files each one has, written when the site is built.
  async function shippedLevels() {
    try {
      return JSON.parse(new TextDecoder().decode(await fetchBytes("levels/index.json")));
    } catch (e) {
      return {};
    }
  }

  class DataProblem extends Error {}

  // name -> bytes for every file the game reads. A level brings test.bsp
  // and gegner.dat and may bring the shared files; the shipped ones fill
  // the gaps. The level's own files are never taken from elsewhere.
  async function gatherFiles() {
    const files = new Map();
    if (source.kind === "link") {
      const {LinkProblem, linkedLevelFiles} = await import("./editor/levellink.js");
      try {
        const linked = await linkedLevelFiles(location.hash);
        source = {kind: "dropped", label: `the level ${linked.name} of the link`, files: linked.files};
      } catch (e) {
        throw e instanceof LinkProblem ? new DataProblem(`The link's level cannot be played: ${e.message}`) : e;
      }
    }
    if (source.kind === "shipped") {
      for (const name of gameFiles) files.set(name, await fetchBytes(`data/${name}`));
      return files;
    }
    if (source.kind === "level") {
      const levels = await shippedLevels();
      const name = source.name;
      if (!/^[A-Za-z0-9][A-Za-z0-9_.-]*$/.test(name) || !Object.hasOwn(levels, name)) {
        const known = Object.keys(levels);
        throw new DataProblem(`There is no shipped level called "${name}".` +
                              (known.length ? ` The shipped levels: ${known.join(", ")}.` : ""));
      }
      for (const file of levels[name]) if (gameFiles.includes(file)) {
        files.set(file, await fetchBytes(`levels/${name}/${file}`));
      }
    } else {
      for (const [file, bytes] of source.files) if (gameFiles.includes(file)) files.set(file, bytes);
    }
    const where = source.kind === "level" ? `levels/${source.name}` : source.label;
    for (const file of levelFiles) {
      if (!files.has(file)) throw new DataProblem(`${file} is missing; looked in ${where}`);
    }
    for (const file of sharedFiles) if (!files.has(file)) files.set(file, await fetchBytes(`data/${file}`));
    return files;
  }

  async function scriptText(url) {
    const resolved = new URL(url, location.href);
    if (resolved.origin !== location.origin) throw new DataProblem(`${url}: scripts come from this site only`);
    return new TextDecoder().decode(await fetchBytes(resolved.href));
  }

  // --- A dropped or picked folder ---------------------------------------------------

  function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
  }

  function entryFile(entry) {
    return new Promise((resolve, reject) => entry.file(resolve, reject));
  }

  // The files of the folder itself (not of folders inside it), or the
  // dropped files themselves.
  async function droppedFiles(transfer) {
    const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
      .filter((entry) => entry);
    const files = new Map();
    let label = "the dropped files";
    if (entries.length === 1 && entries[0].isDirectory) {
      label = entries[0].name;
      const reader = entries[0].createReader();
      for (let batch = await readEntries(reader); batch.length; batch = await readEntries(reader)) {
        for (const entry of batch) if (entry.isFile) files.set(entry.name, await entryFile(entry));
      }
    } else {
      for (const file of transfer.files) files.set(file.name, file);
    }
    return {label, files};
  }

  async function playFiles(label, fileMap) {
    const files = new Map();
    for (const [name, file] of fileMap) files.set(name, new Uint8Array(await file.arrayBuffer()));
    source = {kind: "dropped", label, files};
    start();
  }

  view.addEventListener("dragover", (e) => {
    e.preventDefault();
    view.classList.add("dropping");
  });
  view.addEventListener("dragleave", () => view.classList.remove("dropping"));
  view.addEventListener("drop", async (e) => {
    e.preventDefault();
    view.classList.remove("dropping");
    const {label, files} = await droppedFiles(e.dataTransfer);
    playFiles(label, files);
  });

  document.getElementById("folder").addEventListener("change", (e) => {
    const files = new Map();
    let label = "the chosen folder";
    for (const file of e.target.files) {
      const parts = (file.webkitRelativePath || file.name).split("/");
      if (parts.length > 2) continue;   // inside a folder of the folder
      if (parts.length === 2) label = parts[0];
      files.set(parts[parts.length - 1], file);
    }
    e.target.value = "";
    playFiles(label, files);
  });

  document.getElementById("files").addEventListener("change", (e) => {
    const files = new Map([...e.target.files].map((file) => [file.name, file]));
    e.target.value = "";
    playFiles("the chosen files", files);
  });

  // --- The game ---------------------------------------------------------------------

  function lastLines(lines) {
    return lines.slice(-6).join("\n");
  }

  function onExit(game, status) {
    if (game !== current || game.exited) return;
    game.exited = true;
    silence(game);
    page.exitCode = status;
    if (status === 0 && game.scripted && page.timedemo && page.timedemos.length < timedemoRuns) {
      setTimeout(() => start(), 0);   // the next run, on the module compiled once and warmed up
    } else if (status === 0 && game.scripted) {
      page.state = "finished";
      say(page.timedemo ? page.timedemos.map((t) => t.line).join("; ") : `The replay ran to its end.`);
    } else if (status === 0) {
      page.state = "ended";
      showMessage("The game has ended.", "", {again: true, shipped: source.kind !== "shipped"});
    } else {
      page.state = "stopped";
      if (game.fatal === null) {
        const said = lastLines([...game.out, ...game.err]);
        showMessage("The game stopped.", (said ? `${said}\n` : "") + `(exit code ${status})`,
                    {again: true, shipped: source.kind !== "shipped"});
      }
    }
  }

  function hooks(game) {
    return {
      putFrame: (pixels, width, height) => putFrame(game, pixels, width, height),
      fatal: (text) => {
        game.fatal = text;
        if (game === current) showMessage("Fatal Error!", text, {again: true, shipped: source.kind !== "shipped"});
      },
      toggleFullScreen,
      leaveFullScreen,
      audioOpened,
      trace: (line) => { if (game === current) page.trace.push(line); },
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
  }

  async function start() {
    hideMessage();
    if (current) stop(current);
    current = null;
    page.state = "loading";
    page.exitCode = null;
    page.trace = [];
    page.timedemo = null;
    page.source = source.kind === "level" ? `level ${source.name}` : source.kind === "dropped" ? source.label : "shipped";
    say("");
    const scriptUrl = params.get("timedemo") || params.get("script");
    let files, script = null;
    try {
      files = await gatherFiles();
      if (scriptUrl) script = await scriptText(scriptUrl);
    } catch (e) {
      page.state = "stopped";
      showMessage("The game cannot start.", e instanceof DataProblem ? e.message : String(e.message || e),
                  {again: !(e instanceof DataProblem), shipped: source.kind !== "shipped"});
      return;
    }
    // The script under its own name, so that the game's messages name it.
    const scriptName = scriptUrl ? new URL(scriptUrl, location.href).pathname.split("/").pop() : "";
    const scriptPath = `/scripts/${scriptName.replace(/[^A-Za-z0-9._-]/g, "_") || "script.txt"}`;
    const args = [];
    if (script !== null) {
      args.push("--script", scriptPath, "--ms-per-turn", params.get("ms-per-turn") || "16", "--trace");
      if (params.has("timedemo")) args.push("--timedemo");
    }
    const game = {module: null, out: [], err: [], fatal: null, exited: false, cancelled: false,
                  scripted: script !== null};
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
        showMessage("The game stopped unexpectedly.", String(what), {again: true, shipped: source.kind !== "shipped"});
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
        if (script !== null) {
          module.FS.mkdir("/scripts");
          module.FS.writeFile(scriptPath, script);
        }
        module.FS.chdir("/game");
        page.state = "running";
      }],
    };
    game.module = options;
    window.createSkeleton(options).catch(() => {});
  }

  start();
})();
