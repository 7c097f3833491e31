// A worker of the level editor: the level tools' module (the compilers and
// the fair-play bot, the desktop tools' own code) answering the editor's
// messages, {id, kind, ...} -> {id, ...}:
//   compile {plan, robots}         -> {plan, robots}: each {ok, text, line, figures, ms}
//   play {level, files, seed, maxTurns} -> {run} or {stopped: {code, said}}
//   summary {outcomes}             -> {line}
// A game that ends the program (a level the game refuses) takes the module
// with it; the next message gets a new one.
"use strict";
importScripts("leveltools.js");

let tools = null;
let levelInFolder = null;   // the key of the level whose files are in /level
let said = [];

async function module() {
  if (!tools) {
    said = [];
    tools = await createLevelTools({
      print: (line) => said.push(line),
      printErr: (line) => said.push(line),
    });
    levelInFolder = null;
  }
  return tools;
}

// Calls fn(pointer, length) with the UTF-8 bytes of text in the module's memory.
function withText(m, text, fn) {
  const bytes = new TextEncoder().encode(text);
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  m.HEAPU8[at + bytes.length] = 0;
  try {
    return fn(at, bytes.length);
  } finally {
    m._free(at);
  }
}

function compileOne(m, text, call) {
  const started = performance.now();
  const ok = withText(m, text, call) === 1;
  const ms = performance.now() - started;
  return {ok, text: m.UTF8ToString(m._ltText()), line: m._ltErrorLine(), figures: m.UTF8ToString(m._ltFigures()), ms};
}

function compile(m, {plan, robots}) {
  return {plan: compileOne(m, plan, m._ltCompilePlan), robots: compileOne(m, robots, m._ltCompileRings)};
}

function putLevel(m, level, files) {
  if (levelInFolder === level) return;
  if (levelInFolder === null) m.FS.mkdir("/level");
  for (const [name, bytes] of Object.entries(files)) m.FS.writeFile(`/level/${name}`, bytes);
  m.FS.chdir("/level");
  levelInFolder = level;
}

function readRun(text) {
  const [line, figures, ...losses] = text.trimEnd().split("\n");
  const [won, turns, life, destroyed, total, worstExposure, shots, timedOut] = figures.split(" ").map(Number);
  return {line, won: won === 1, turns, life, destroyed, total, worstExposure, shots, timedOut: timedOut === 1,
          lifeLost: losses.map((l) => l.split(" ").map(Number))};
}

function play(m, {level, files, seed, maxTurns}) {
  putLevel(m, level, files);
  said = [];
  try {
    return {run: readRun(m.UTF8ToString(m._ltPlaySeed(seed, maxTurns)))};
  } catch (e) {
    tools = null;   // the program ended inside the module: it is spent
    const code = e && e.name === "ExitStatus" ? e.status : null;
    return {stopped: {code, said: said.slice(-6).join("\n") || String(e && e.message ? e.message : e)}};
  }
}

onmessage = async (event) => {
  const {id, kind} = event.data;
  try {
    const m = await module();
    let answer;
    if (kind === "compile") answer = compile(m, event.data);
    else if (kind === "play") answer = play(m, event.data);
    else if (kind === "summary") answer = {line: m.UTF8ToString(withText(m, event.data.outcomes, m._ltSummary))};
    else throw new Error(`unknown request ${kind}`);
    postMessage({id, ...answer});
  } catch (e) {
    tools = null;
    postMessage({id, error: String(e && e.message ? e.message : e)});
  }
};
