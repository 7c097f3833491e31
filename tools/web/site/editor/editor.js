// The level editor: the plan drawn and edited on a grid beside its two
// source texts, level.plan and robots.txt (either side changes the other),
// compiled on every change by the desktop tools' own compilers in a worker,
// their messages shown at the walls and lines they name; undo and redo;
// drafts in the browser's storage; the level saved and opened as a zip, a
// folder or single files, and passed on as a #level= link; Play runs the
// game on it, and the fair-play check has the bot play it ten times.
import {boundsOf, distanceToSegment, readRobotFile, start, startClearance, wallsOf} from "./geometry.js";
import {keepOffline} from "../offline.js";
import {checkFairPlay, gameClock} from "./fairplay.js";
import {currentDraft, dropDraft, keepDraft, listDrafts, readDraft} from "./drafts.js";
import {LinkProblem, fragmentValue, levelLink, levelName, levelOfLink, longestAddress} from "./levellink.js";
import {attachPointer} from "./pointer.js";
import {createPlanView} from "./planview.js";
import {createSourcePane} from "./sourcepane.js";
import {readShapes, shapesAtLine, splitMessage} from "./sources.js";
import {compileLevel} from "./tools.js";
import {ZipProblem, largestEntry, readZip, writeZip} from "./zip.js";

const $ = (id) => document.getElementById(id);
const sharedFiles = ["wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"];
const fairPlayGames = 10;

// A level to start from: the room with a pillar and a screen of data/README.md, and one robot.
const starter = {
  name: "mylevel",
  plan: `# A level plan: polylines of x y points (x east, y north). The player
# starts at (50, 50) looking north.
room                  # 400 x 300, the player starts inside
  0 0
  400 0
  400 300
  0 300
pillar scale=2        # a column, texture twice as fine
  180 120  220 120  220 160  180 160
wall right            # a screen facing south only
  250 240
  350 240
`,
  robots: `# One robot a "robot" line, then the corners of its ring; two corners make it
# walk to and fro. This one paces behind the screen, out of sight of the start.
robot
  290 270
  350 270
`,
};

// --- The level and its history ----------------------------------------------------

const state = {
  name: starter.name,
  plan: null,            // null until the first level opens, so that even an empty one is compiled
  robots: null,
  planShapes: [],
  robotShapes: [],
  version: 0,            // counts the changes; a compile or a check belongs to one
  built: null,           // the last compile: {plan, robots, ms, version}
  marks: [],             // what the plan view marks in red
  selection: null,       // {list: "plan" | "robots", shape, point}
  drawing: null,         // {list, kind, shape} while a shape is being drawn
  report: null,          // the last fair-play check, with its version
  readyMs: null,         // page start to the first drawing with its compile
};

const changes = {undo: [], redo: [], typing: null};
const mostUndo = 500;

function snapshot() {
  return {plan: state.plan, robots: state.robots, selection: state.selection};
}

function remember(before) {
  changes.undo.push(before);
  if (changes.undo.length > mostUndo) changes.undo.shift();
  changes.redo = [];
  updateButtons();
}

// A change of one or both texts. record: false while a drag or a typing run
// goes on (it is remembered once, from where it began).
function setTexts(plan, robots, {record = true, from = null} = {}) {
  if (plan === state.plan && robots === state.robots) return;
  if (record) remember(snapshot());
  state.plan = plan;
  state.robots = robots;
  state.planShapes = readShapes(plan);
  state.robotShapes = readShapes(robots);
  state.version += 1;
  if (from !== "plan") planPane.setText(plan);
  if (from !== "robots") robotsPane.setText(robots);
  keepSoon();
  compileSoon();
  redraw();
}

// One step back (from: the undo list) or forward again (from: the redo list).
function step(from, to) {
  closeTyping();
  const level = from.pop();
  if (!level) return;
  to.push(snapshot());
  stopDrawing();
  state.selection = level.selection;
  setTexts(level.plan, level.robots, {record: false});
  updateButtons();
}

const undo = () => step(changes.undo, changes.redo);
const redo = () => step(changes.redo, changes.undo);

// Typing in a text is remembered as one change per pause.
function typed(list, text) {
  if (!changes.typing) {
    remember(snapshot());
    changes.typing = setTimeout(closeTyping, 900);
  } else {
    clearTimeout(changes.typing);
    changes.typing = setTimeout(closeTyping, 900);
  }
  stopDrawing();
  state.selection = null;
  if (list === "plan") setTexts(text, state.robots, {record: false, from: "plan"});
  else setTexts(state.plan, text, {record: false, from: "robots"});
}

function closeTyping() {
  if (changes.typing) clearTimeout(changes.typing);
  changes.typing = null;
}

// A name for a level opened from elsewhere that keeps every draft: its own,
// unless a draft of that name holds something else.
function unusedName(level) {
  const base = levelName(level.name);
  const taken = (name) => {
    const draft = readDraft(name);
    return draft && (draft.plan !== level.plan || draft.robots !== level.robots);
  };
  let name = base;
  for (let n = 2; taken(name); ++n) name = `${base}-${n}`;
  return name;
}

// Another level opened: its own history from here.
function openLevel(level, {fit = true} = {}) {
  closeTyping();
  stopDrawing();
  state.name = levelName(level.name);
  $("name").value = state.name;
  state.selection = null;
  state.report = null;
  showReport();
  setTexts(level.plan, level.robots, {record: false});
  changes.undo = [];
  changes.redo = [];
  updateButtons();
  if (fit) fitView();
}

// --- The drafts -------------------------------------------------------------------

let keepTimer = null;

function keepSoon() {
  clearTimeout(keepTimer);
  // The address's #level= is the level as it was; after a change the draft is the level.
  if (fragmentValue(location.hash, "level") !== null && changes.undo.length) {
    window.history.replaceState(null, "", location.pathname + location.search);
  }
  keepTimer = setTimeout(() => {
    if (!keepDraft({name: state.name, plan: state.plan, robots: state.robots})) {
      say("The browser's storage refused the draft: save the level as a zip to keep it.");
    }
    listLevels();
  }, 300);
}

$("name").addEventListener("change", () => {
  const wanted = levelName($("name").value);
  const name = wanted === state.name ? wanted : unusedName({name: wanted, plan: state.plan, robots: state.robots});
  if (name !== state.name) {
    dropDraft(state.name);
    state.name = name;
    keepSoon();
  }
  $("name").value = name;
});

function freshName() {
  const taken = new Set(listDrafts().map((d) => d.name));
  if (!taken.has("mylevel")) return "mylevel";
  let n = 2;
  while (taken.has(`mylevel-${n}`)) ++n;
  return `mylevel-${n}`;
}

$("new").addEventListener("click", () => {
  openLevel({name: freshName(), plan: "# level.plan\n", robots: "# robots.txt\n"});
  say("A new level: draw a room round the start, then pillars, walls and robots.");
});

// --- Compiling ----------------------------------------------------------------------

let compiling = false;
let compileAgain = false;

function compileSoon() {
  if (compiling) {
    compileAgain = true;
    return;
  }
  compiling = true;
  const version = state.version;
  compileLevel(state.plan, state.robots).then((built) => {
    if (version === state.version) showBuild({...built, version});
  }).catch((e) => {
    say(`The compilers cannot run: ${e.message}`);
  }).finally(() => {
    compiling = false;
    if (compileAgain) {
      compileAgain = false;
      compileSoon();
    }
  });
}

// The walls and points of the shapes a message's line names.
function marksOf(shapes, message) {
  const {line, what} = splitMessage(message);
  const named = shapesAtLine(shapes, line);
  const marks = named.map(({shape, points}) => {
    const walls = shape.kind === "robot" ? ringSides(shape) : wallsOf(shape);
    return {shape, points: points ? points.map((i) => shape.points[i]) : [],
            walls: points ? walls.filter((w) => points.includes(w.from)) : walls};
  });
  // Of the walls on a named line, the one too near the start is the one meant.
  if (/^the start \(50, 50\) is /.test(what)) {
    for (const mark of marks) {
      const near = mark.walls.filter((w) => distanceToSegment(start.x, start.y, w.x1, w.y1, w.x2, w.y2) < startClearance);
      if (near.length) mark.walls = near;
    }
  }
  return marks;
}

function ringSides(shape) {
  const p = shape.points;
  return p.map((a, i) => ({x1: a.x, y1: a.y, x2: p[(i + 1) % p.length].x, y2: p[(i + 1) % p.length].y, from: i}));
}

function showBuild(built) {
  state.built = built;
  const {plan, robots} = built;
  state.marks = [];
  if (plan.ok) {
    const [walls, nodes, splits, depth] = plan.figures.split(" ");
    $("plan-summary").textContent = `${walls} walls in, ${nodes} nodes out, ${splits} splits, depth ${depth} ` +
                                    `(${plan.ms.toFixed(0)} ms)`;
    planPane.mark(null);
  } else {
    $("plan-summary").textContent = "refused";
    planPane.mark(plan.text, plan.line);
    state.marks.push(...marksOf(state.planShapes, plan.text).map((m) => ({...m, message: plan.text})));
  }
  if (robots.ok) {
    const [count, waypoints] = robots.figures.split(" ");
    $("robots-summary").textContent = `${count} robots, ${waypoints} waypoints`;
    const still = state.robotShapes.find((s) => s.kind === "robot" && s.points.length === 1);
    robotsPane.mark(still ? `robots.txt:${still.line}: this robot stands still: its ring has one point` : null, 0, "note");
  } else {
    $("robots-summary").textContent = "refused";
    robotsPane.mark(robots.text, robots.line);
    state.marks.push(...marksOf(state.robotShapes, robots.text).map((m) => ({...m, message: robots.text})));
  }
  state.robotFile = robots.ok ? readRobotFile(robots.text) : [];
  updateButtons();
  redraw();
  if (state.readyMs === null) state.readyMs = performance.now();
}

function compiledNow() {
  const b = state.built;
  return b && b.version === state.version && b.plan.ok && b.robots.ok ? b : null;
}

// --- The drawing --------------------------------------------------------------------

const canvas = $("plan");
const planView = createPlanView(canvas);
const planPane = createSourcePane($("plan-text"), $("plan-message"), (text) => typed("plan", text));
const robotsPane = createSourcePane($("robots-text"), $("robots-message"), (text) => typed("robots", text));
let hover = null;
let rubber = null;
let frameAsked = false;

function redraw() {
  if (frameAsked) return;
  frameAsked = true;
  requestAnimationFrame(() => {
    frameAsked = false;
    paint();
  });
}

function shapeOf(ref) {
  if (!ref) return null;
  return (ref.list === "plan" ? state.planShapes : state.robotShapes)[ref.shape] || null;
}

function paint() {
  const selected = shapeOf(state.selection);
  const drawing = state.drawing ? shapeOf(state.drawing) : null;
  const report = state.report && state.report.result;
  const anchor = planView.draw({
    plan: state.planShapes,
    robots: state.robotShapes,
    robotFile: state.robotFile || [],
    selection: selected ? {shape: selected, point: state.selection.point} : null,
    hover: hover ? {shape: hover.shape} : null,
    drawing: state.drawing ? {points: drawing ? drawing.points : [], cursor: rubber,
                              closed: state.drawing.kind !== "wall left" && state.drawing.kind !== "wall right"} : null,
    marks: state.marks,
    heat: report ? report.heat : null,
    showHeat: $("show-heat").checked,
  });
  placeMark(anchor);
  showSelection(selected);
}

// The first message beside what it names (or in the corner when it names nothing drawn).
function placeMark(anchor) {
  const mark = $("mark");
  const b = state.built && state.built.version === state.version ? state.built : null;
  const message = b ? (!b.plan.ok ? b.plan.text : !b.robots.ok ? b.robots.text : null) : null;
  mark.hidden = !message;
  if (!message) return;
  mark.textContent = message;
  const area = canvas.getBoundingClientRect();
  const at = anchor || {x: 16, y: 16};
  const x = Math.max(4, Math.min(area.width - mark.offsetWidth - 4, at.x + 12));
  const y = Math.max(4, Math.min(area.height - mark.offsetHeight - 4, at.y + 12));
  mark.style.left = `${x}px`;
  mark.style.top = `${y}px`;
  mark.dataset.anchorX = anchor ? String(Math.round(anchor.x)) : "";
  mark.dataset.anchorY = anchor ? String(Math.round(anchor.y)) : "";
}

function fitView() {
  planView.resize();
  planView.fit(boundsOf([state.planShapes, state.robotShapes]));
  redraw();
}

new ResizeObserver(() => {
  planView.resize();
  redraw();
}).observe(canvas);

$("show-heat").addEventListener("change", redraw);
$("fit").addEventListener("click", fitView);

// --- Tools and the selection ----------------------------------------------------------

let tool = "select";
const hints = {
  "select": "Drag a point or a wall to move it; double-click a wall to add a point; Delete removes. Drag the " +
            "background, or with the right button, to pan; the wheel zooms.",
  "room": "Click the corners; click the first one, double-click or Enter to close. The walls face inward.",
  "pillar": "Click the corners; click the first one, double-click or Enter to close. The walls face outward.",
  "wall left": "Click the points; double-click or Enter to end. The wall faces left of the way you draw.",
  "wall right": "Click the points; double-click or Enter to end. The wall faces right of the way you draw.",
  "robot": "Click the corners of the robot's ring; double-click or Enter to end. Keep it 8 units from walls.",
};

function setTool(name) {
  stopDrawing();
  tool = name;
  for (const b of document.querySelectorAll("#tools [data-tool]")) b.classList.toggle("on", b.dataset.tool === name);
  canvas.classList.toggle("select", name === "select");
  $("hint").textContent = hints[name];
  redraw();
}

for (const b of document.querySelectorAll("#tools [data-tool]")) {
  b.addEventListener("click", () => {
    setTool(b.dataset.tool);
    canvas.focus();
  });
}

function stopDrawing() {
  if (!state.drawing) return;
  const shape = shapeOf(state.drawing);
  if (shape) state.selection = {list: state.drawing.list, shape: state.drawing.shape, point: -1};
  state.drawing = null;
  rubber = null;
  redraw();
}

function showSelection(shape) {
  const panel = $("selection");
  if (!shape || state.drawing) {
    panel.hidden = true;
    panel.dataset.for = "";
    return;
  }
  const key = `${state.selection.list}:${state.selection.shape}:${state.selection.point}:${state.version}`;
  panel.hidden = false;
  if (panel.dataset.for === key) return;
  panel.dataset.for = key;
  const point = state.selection.point >= 0 ? shape.points[state.selection.point] : null;
  const kinds = state.selection.list === "plan" ? ["room", "pillar", "wall left", "wall right"] : ["robot"];
  const options = state.selection.list === "plan" ? ["scale", "offset"] : ["step"];
  panel.innerHTML = "";
  const row = (...children) => {
    const r = document.createElement("div");
    r.className = "row";
    r.append(...children);
    panel.append(r);
    return r;
  };
  const kind = document.createElement("select");
  for (const k of kinds) kind.add(new Option(k, k, false, k === shape.kind));
  kind.disabled = kinds.length === 1;
  kind.addEventListener("change", () => pointer.setKeyword(kind.value, shape.options));
  const where = document.createElement("span");
  where.className = "dim";
  where.textContent = `line ${shape.line}, ${shape.points.length} points` + (point ? `; point (${point.x}, ${point.y})` : "");
  row(kind, where);
  const fields = row();
  for (const name of options) {
    const label = document.createElement("label");
    label.className = "field";
    const input = document.createElement("input");
    input.value = shape.options[name] ?? "";
    input.placeholder = name === "step" ? "80" : name === "scale" ? "1" : "0";
    input.addEventListener("change", () => pointer.setKeyword(shape.kind, {...shape.options, [name]: input.value.trim()}));
    label.append(`${name}=`, input);
    fields.append(label);
  }
  const remove = document.createElement("button");
  remove.type = "button";
  remove.textContent = point ? "Delete point" : "Delete shape";
  remove.addEventListener("click", () => pointer.deleteSelection());
  const removeShape = document.createElement("button");
  removeShape.type = "button";
  removeShape.textContent = "Delete shape";
  removeShape.addEventListener("click", () => pointer.deleteSelection(true));
  row(...(point ? [remove, removeShape] : [remove]));
}

const pointer = attachPointer({
  canvas, planView, state,
  tool: () => tool,
  setTool,
  snap: () => Number($("snap").value) || 1,
  setTexts, remember, snapshot, stopDrawing, redraw, fitView,
  setHover: (h) => { hover = h; },
  setRubber: (r) => { rubber = r; },
  pointerText: (text) => { $("pointer").textContent = text; },
});

// --- Keys -------------------------------------------------------------------------------

document.addEventListener("keydown", (e) => {
  if (!$("game").hidden) return;
  const mod = e.ctrlKey || e.metaKey;
  if (mod && !e.altKey && (e.key === "z" || e.key === "Z")) {
    e.preventDefault();
    if (e.shiftKey) redo();
    else undo();
  } else if (mod && !e.altKey && (e.key === "y" || e.key === "Y")) {
    e.preventDefault();
    redo();
  }
}, true);

$("undo").addEventListener("click", undo);
$("redo").addEventListener("click", redo);

function updateButtons() {
  $("undo").disabled = changes.undo.length === 0;
  $("redo").disabled = changes.redo.length === 0;
  const ready = compiledNow() !== null;
  for (const id of ["play", "fairplay"]) {
    $(id).disabled = !ready;
    $(id).title = ready ? $(id).dataset.title || $(id).title : "The level compiles first: mend what the messages say";
  }
}
for (const id of ["play", "fairplay"]) $(id).dataset.title = $(id).title;

// --- Messages ---------------------------------------------------------------------------

let sayTimer = null;

function say(text) {
  $("status").textContent = text;
  clearTimeout(sayTimer);
  if (text) sayTimer = setTimeout(() => { $("status").textContent = ""; }, 8000);
}

// --- Opening ----------------------------------------------------------------------------

class OpenProblem extends Error {}

// The shipped levels the site holds: [name].
async function shippedNames() {
  try {
    const response = await fetch("levels/index.json");
    const index = await response.json();
    return Array.isArray(index.levels) ? index.levels.map((l) => l.name) : Object.keys(index);
  } catch (e) {
    return [];
  }
}

async function listLevels() {
  const select = $("open-level");
  const names = await shippedNames();
  select.length = 1;
  const examples = document.createElement("optgroup");
  examples.label = "Examples: the shipped levels";
  for (const name of names) examples.append(new Option(name, `example:${name}`));
  select.append(examples);
  const drafts = listDrafts();
  if (drafts.length) {
    const group = document.createElement("optgroup");
    group.label = "Drafts in this browser";
    for (const d of drafts) group.append(new Option(d.name, `draft:${d.name}`));
    select.append(group);
  }
}

async function siteText(path) {
  const response = await fetch(path);
  if (!response.ok) throw new OpenProblem(`${path}: ${response.status} ${response.statusText}`);
  return response.text();
}

async function openExample(name) {
  if (!/^[A-Za-z0-9][A-Za-z0-9_.-]*$/.test(name)) throw new OpenProblem(`no shipped level called "${name}"`);
  const [plan, robots] = await Promise.all([siteText(`levels/${name}/level.plan`), siteText(`levels/${name}/robots.txt`)]);
  const level = {name, plan, robots};
  openLevel({...level, name: unusedName(level)});
  say(`The shipped level ${name}, as an example: your changes are a draft of its own.`);
}

$("open-level").addEventListener("change", async (e) => {
  const value = e.target.value;
  e.target.value = "";
  try {
    if (value.startsWith("example:")) await openExample(value.slice(8));
    else if (value.startsWith("draft:")) {
      const draft = readDraft(value.slice(6));
      if (draft) openLevel(draft);
    }
  } catch (problem) {
    say(`Cannot open it: ${problem.message}`);
  }
});

const decoder = new TextDecoder();

// A level of files [{name (a path inside the folder or zip), read()}]:
// its level.plan and robots.txt, picked by their names; only those two are
// read, whatever else lies beside them. A zip may hold them in one folder.
async function levelOfFiles(files, label) {
  const base = (name) => name.split("/").pop();
  const find = (wanted, other) => files.find((f) => base(f.name) === wanted) ||
                                  (other ? files.filter((f) => other.test(base(f.name))).at(-1) : undefined);
  const plan = find("level.plan", /\.plan$/i);
  const robots = find("robots.txt", /\.txt$/i);
  if (!plan && !robots) {
    const compiled = files.some((f) => ["test.bsp", "gegner.dat"].includes(base(f.name)));
    throw new OpenProblem(compiled ? `${label} has test.bsp or gegner.dat but no level.plan or robots.txt: ` +
                                     "the editor opens the sources the compilers make them of"
                                   : `${label} has neither level.plan nor robots.txt`);
  }
  const folder = (plan || robots).name.includes("/") ? (plan || robots).name.split("/").slice(-2)[0] : null;
  const text = async (file) => (file ? decoder.decode(await file.read()) : null);
  return {name: folder || label.replace(/\.zip$/i, ""), plan: await text(plan), robots: await text(robots)};
}

// A file chosen or dropped, as levelOfFiles takes it: read only when asked.
function fileEntry(file) {
  return {
    name: file.webkitRelativePath || file.name,
    async read() {
      if (file.size > largestEntry) throw new OpenProblem(`${file.name} is larger than ${largestEntry} bytes: no level is`);
      return new Uint8Array(await file.arrayBuffer());
    },
  };
}

async function openFiles(fileList, label) {
  const files = [];
  for (const file of fileList) {
    if (/\.zip$/i.test(file.name)) files.push(...(await readZip(await fileEntry(file).read())));
    else files.push(fileEntry(file));
  }
  const zipped = fileList.length === 1 && /\.zip$/i.test(fileList[0].name);
  const found = await levelOfFiles(files, zipped ? fileList[0].name : label);
  if (found.plan !== null && found.robots !== null) {
    openLevel({name: unusedName(found), plan: found.plan, robots: found.robots});
    say(`Opened ${found.name}.`);
  } else {
    // One of the two alone takes the place of that text, as a change that Undo takes back.
    setTexts(found.plan ?? state.plan, found.robots ?? state.robots);
    fitView();
    say(found.plan !== null ? "Opened the plan; the robots stay." : "Opened the robots; the plan stays.");
  }
}

function opened(promise) {
  promise.catch((e) => say(`Cannot open it: ${e instanceof OpenProblem || e instanceof ZipProblem ? e.message : e}`));
}

$("open-files").addEventListener("change", (e) => {
  const files = [...e.target.files];
  e.target.value = "";
  if (files.length) opened(openFiles(files, files.length === 1 ? files[0].name : "the files"));
});

$("open-folder").addEventListener("change", (e) => {
  const files = [...e.target.files].filter((f) => (f.webkitRelativePath || f.name).split("/").length <= 2);
  e.target.value = "";
  const folder = files.length ? (files[0].webkitRelativePath || "").split("/")[0] : "";
  if (files.length) opened(openFiles(files, folder || "the folder"));
});

function entryFiles(entry) {
  return new Promise((resolve, reject) => {
    if (entry.isFile) {
      entry.file((f) => resolve([f]), reject);
      return;
    }
    const reader = entry.createReader();
    const all = [];
    const more = () => reader.readEntries(async (batch) => {
      if (!batch.length) {
        resolve(all);
        return;
      }
      for (const e of batch) if (e.isFile) all.push(await new Promise((res, rej) => e.file(res, rej)));
      more();
    }, reject);
    more();
  });
}

document.addEventListener("dragover", (e) => e.preventDefault());
document.addEventListener("drop", (e) => {
  e.preventDefault();
  const entries = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
  opened((async () => {
    if (entries.length === 1 && entries[0].isDirectory) {
      await openFiles(await entryFiles(entries[0]), entries[0].name);
    } else {
      const files = [...e.dataTransfer.files];
      await openFiles(files, files.length === 1 ? files[0].name : "the dropped files");
    }
  })());
});

// --- Saving and passing on ----------------------------------------------------------

const encoder = new TextEncoder();

// The level folder's files: the sources, and the compiled files when the level compiles.
function levelFolder() {
  const files = [{name: "level.plan", bytes: encoder.encode(state.plan)},
                 {name: "robots.txt", bytes: encoder.encode(state.robots)}];
  const built = compiledNow();
  if (built) {
    files.push({name: "test.bsp", bytes: encoder.encode(built.plan.text)},
               {name: "gegner.dat", bytes: encoder.encode(built.robots.text)});
  }
  return files;
}

$("save").addEventListener("click", async () => {
  const files = levelFolder();
  const zip = await writeZip(files.map((f) => ({name: `${state.name}/${f.name}`, bytes: f.bytes})));
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([zip], {type: "application/zip"}));
  a.download = `${state.name}.zip`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  say(files.length === 4 ? `Saved ${state.name}.zip.`
                         : `Saved ${state.name}.zip with the sources only: the level does not compile yet.`);
});

async function linkTo(page, limit) {
  const packed = await levelLink({name: state.name, plan: state.plan, robots: state.robots}, limit);
  return new URL(`${page}#level=${packed}`, location.href).href;
}

$("share").addEventListener("click", async () => {
  try {
    const link = await linkTo("editor.html");
    try {
      await navigator.clipboard.writeText(link);
      say(`Link copied (${link.length} characters): it opens the level here; index.html#level=... plays it.`);
    } catch (e) {
      say(`The browser kept the clipboard closed; the link is in the address bar.`);
    }
    window.history.replaceState(null, "", link);
  } catch (e) {
    say(e instanceof LinkProblem ? `No link: ${e.message}` : `No link: ${e}`);
  }
});

// --- Play ---------------------------------------------------------------------------------

let watching = null;

async function play() {
  if (!compiledNow()) return;
  const frame = $("game-frame");
  // The game's page gets the level in its address, as a #level= link brings it.
  frame.src = await linkTo("index.html", longestAddress - new URL("index.html#level=", location.href).href.length);
  $("editor").hidden = true;
  $("game").hidden = false;
  frame.focus();
  frame.addEventListener("load", () => frame.contentWindow.focus(), {once: true});
  // Esc ends the game; the editor comes back then.
  clearInterval(watching);
  watching = setInterval(() => {
    const page = frame.contentWindow && frame.contentWindow.skeletonPage;
    if (page && page.state === "ended") backToEditing();
  }, 200);
}

function backToEditing() {
  clearInterval(watching);
  const frame = $("game-frame");
  frame.src = "about:blank";   // the game stops, its sound with it
  $("game").hidden = true;
  $("editor").hidden = false;
  planView.resize();
  redraw();
  canvas.focus();
}

$("play").addEventListener("click", () => play().catch((e) => say(`Cannot play it here: ${e.message || e}`)));
$("back").addEventListener("click", backToEditing);

// --- The fair-play check ----------------------------------------------------------------

let check = null;

async function gameFolderFiles() {
  const built = compiledNow();
  const files = {"test.bsp": encoder.encode(built.plan.text), "gegner.dat": encoder.encode(built.robots.text)};
  for (const name of sharedFiles) {
    const response = await fetch(`data/${name}`);
    if (!response.ok) throw new Error(`data/${name}: ${response.status}`);
    files[name] = new Uint8Array(await response.arrayBuffer());
  }
  return files;
}

function showReport() {
  const report = state.report;
  $("report").hidden = !report;
  if (!report) return;
  const stale = report.version !== state.version ? " (for the level as it was before the last change)" : "";
  const r = report.result;
  if (!r) {
    $("report-state").textContent = report.failed ? `failed: ${report.failed}` : `playing: ${report.done}/${fairPlayGames} games`;
    $("figures").innerHTML = "";
    $("report-lines").textContent = "";
    return;
  }
  $("report-state").textContent = `seeds 1 to ${r.games}${stale}`;
  const figures = [
    ["Wins", `${r.wins}/${r.games}`],
    ["Median life left", `${r.medianLife} (a lost game counts 0)`],
    ["Median time", r.wins ? `${gameClock(r.medianTurns)} (${r.medianTurns} turns, of the games won)` : "no game won"],
    ["Worst exposure to two robots at once", `${r.worstExposure} turns (${(r.worstExposure / 60).toFixed(1)} s)`],
    ["Life lost", r.heat.cells.size ? "the heat map on the plan: the redder, the more" : "nowhere"],
  ];
  const list = $("figures");
  list.innerHTML = "";
  for (const [term, value] of figures) {
    const dt = document.createElement("dt");
    dt.textContent = term;
    const dd = document.createElement("dd");
    dd.textContent = value;
    list.append(dt, dd);
  }
  $("report-lines").textContent = r.lines.join("\n");
}

async function fairPlay() {
  if (check) {
    check.cancel();
    check = null;
    $("fairplay").textContent = "Fair-play check";
    state.report = null;
    showReport();
    return;
  }
  if (!compiledNow()) return;
  const version = state.version;
  state.report = {version, done: 0, result: null};
  showReport();
  $("fairplay").textContent = "Stop the check";
  try {
    check = checkFairPlay({files: await gameFolderFiles(), level: `${state.name}:${version}`, games: fairPlayGames,
                           onProgress: (done) => {
                             if (state.report) state.report.done = done;
                             showReport();
                           }});
    const result = await check.done;
    state.report = {version, result};
    say(`Fair-play check: ${result.summary}`);
  } catch (e) {
    if (state.report) state.report.failed = e.message || String(e);
  } finally {
    check = null;
    $("fairplay").textContent = "Fair-play check";
    showReport();
    redraw();
  }
}

$("fairplay").addEventListener("click", () => fairPlay());

// --- Start -----------------------------------------------------------------------------------

// What the tests, and the curious in the console, can read.
window.skeletonEditor = {
  get state() { return state; },
  get ready() { return state.readyMs !== null; },
  toClient(x, y) {
    const s = planView.toScreen(x, y);
    const box = canvas.getBoundingClientRect();
    return {x: box.left + s.x, y: box.top + s.y};
  },
  compiled: () => compiledNow(),
  compile: (plan, robots) => compileLevel(plan, robots),
  report: () => (state.report ? state.report.result : null),
  folder: () => levelFolder(),
  link: (page = "editor.html") => linkTo(page, Infinity),
};

async function firstLevel() {
  const packed = fragmentValue(location.hash, "level");
  if (packed !== null) {
    try {
      const level = await levelOfLink(packed);
      return {...level, name: unusedName(level)};
    } catch (e) {
      say(`The link's level cannot be opened: ${e.message}`);
    }
  }
  return currentDraft() || starter;
}

setTool("select");
keepOffline(say);   // the site's offline copy holds the editor too
planView.resize();
openLevel(await firstLevel());
listLevels();
