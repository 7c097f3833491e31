// The game's files: the shipped level, a shipped level by name, a level
// folder dropped on the page or picked, and the replay scripts and
// recordings of the site's own lists. Nothing is fetched by an address from the page's
// query: a name is looked up in the site's lists, written when the site is
// built, and only the files named there are fetched, from the site's own
// folders. Of a dropped or picked folder only the files the game reads are
// read, each checked for its size first.

export const levelFiles = ["test.bsp", "gegner.dat"];
export const sharedFiles = ["wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"];
export const gameFiles = [...levelFiles, ...sharedFiles];

// Far beyond any level of ours; a file larger than this is refused before it is read.
const largestFile = 256 * 1024 * 1024;
// Reading a folder's files says how far it has come past this many bytes,
// looking through one past this many entries.
const progressBytes = 8 * 1024 * 1024;
const progressEntries = 500;

// A name in the site's lists: a plain file or folder name, never a path.
const plainName = /^[A-Za-z0-9][A-Za-z0-9_.-]{0,99}$/;

// What the player is told; anything else is a fault of the page or the site.
export class DataProblem extends Error {}

const fetched = new Map();   // site path -> bytes, so that a restart loads nothing again

// A file of the site, by a path the page made itself.
export async function siteBytes(path) {
  if (!fetched.has(path)) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(`${path}: ${response.status} ${response.statusText}`);
    fetched.set(path, new Uint8Array(await response.arrayBuffer()));
  }
  return fetched.get(path);
}

async function siteList(path, empty) {
  try {
    return JSON.parse(new TextDecoder().decode(await siteBytes(path)));
  } catch (e) {
    return empty;
  }
}

// {default, levels: [{name, files, picture, robots, description, bot, difficulty, sha256: {bsp, robots}}]}
export function shippedLevels() {
  return siteList("levels/index.json", {levels: []});
}

// {scripts: [{name, file, turns, description}]}
export function siteScripts() {
  return siteList("scripts/index.json", {scripts: []});
}

// A name from the address as a message shows it: its start when it is long.
export function shortName(name) {
  return name.length > 60 ? `${name.slice(0, 60)}…` : name;
}

function known(list, name, what) {
  const entry = plainName.test(name) ? list.find((e) => e.name === name) : undefined;
  if (!entry) {
    const names = list.map((e) => e.name);
    throw new DataProblem(`There is no ${what} called "${shortName(name)}".` +
                          (names.length ? ` The ${what}s: ${names.join(", ")}.` : ""));
  }
  return entry;
}

// {recordings: [{name, file, level, turns}]}: the bot winning each level.
export function siteRecordings() {
  return siteList("recordings/index.json", {recordings: []});
}

// A recording of the site's list by its name: {name, text}.
export async function recordingByName(name) {
  const entry = known((await siteRecordings()).recordings, name, "recording");
  if (!plainName.test(entry.file)) throw new DataProblem(`The site's list names a bad file for "${name}"`);
  return {name: entry.file, text: new TextDecoder().decode(await siteBytes(`recordings/${entry.file}`))};
}

// A script of the site's list by its name: {name, text}.
export async function scriptByName(name) {
  const entry = known((await siteScripts()).scripts, name, "replay script");
  if (!plainName.test(entry.file)) throw new DataProblem(`The site's list names a bad file for "${name}"`);
  return {name: entry.file, text: new TextDecoder().decode(await siteBytes(`scripts/${entry.file}`))};
}

// name -> bytes for every file the game reads. A level brings test.bsp and
// gegner.dat and may bring the shared files; the shipped ones fill the
// gaps. The level's own files are never taken from elsewhere.
// source: {kind: "shipped"} | {kind: "level", name} | {kind: "dropped", label, files}
export async function gatherFiles(source) {
  const files = new Map();
  if (source.kind === "shipped") {
    for (const name of gameFiles) files.set(name, await siteBytes(`data/${name}`));
    return files;
  }
  if (source.kind === "level") {
    const level = known((await shippedLevels()).levels, source.name, "shipped level");
    for (const file of level.files) if (gameFiles.includes(file)) {
      files.set(file, await siteBytes(`levels/${level.name}/${file}`));
    }
  } else {
    for (const [file, bytes] of source.files) files.set(file, bytes);
  }
  const where = source.kind === "level" ? `levels/${source.name}` : source.label;
  for (const file of levelFiles) {
    if (!files.has(file)) throw new DataProblem(`${file} is missing; looked in ${where}`);
  }
  for (const file of sharedFiles) if (!files.has(file)) files.set(file, await siteBytes(`data/${file}`));
  return files;
}

// --- A folder or files the player gives -------------------------------------------

function megabytes(bytes) {
  return `${(bytes / (1024 * 1024)).toFixed(bytes < 10 * 1024 * 1024 ? 1 : 0)} MB`;
}

async function readWhole(file, report) {
  if (file.size < progressBytes || !file.stream) return new Uint8Array(await file.arrayBuffer());
  const bytes = new Uint8Array(file.size);
  const reader = file.stream().getReader();
  let at = 0;
  for (let part = await reader.read(); !part.done; part = await reader.read()) {
    if (at + part.value.length > bytes.length) throw new DOMException("it grew while it was read", "NotReadableError");
    bytes.set(part.value, at);
    at += part.value.length;
    report(at);
  }
  return at === bytes.length ? bytes : bytes.slice(0, at);
}

// Reads the game's files among candidates ([{name, file: () => Promise<File>}],
// the folder's own files), saying how far it is when they are large. Every
// file that cannot be read is named, and none is read that the game does not use.
export async function readGameFiles(candidates, label, progress) {
  const wanted = [];
  const problems = [];
  for (const candidate of candidates) {
    if (!gameFiles.includes(candidate.name)) continue;
    try {
      const file = await candidate.file();
      if (file.size > largestFile) problems.push(`${candidate.name} is too large to play here (${megabytes(file.size)})`);
      else wanted.push({name: candidate.name, file});
    } catch (e) {
      problems.push(`${candidate.name} cannot be read (${e.name}: ${e.message})`);
    }
  }
  const total = wanted.reduce((sum, w) => sum + w.file.size, 0);
  let done = 0;
  const files = new Map();
  for (const {name, file} of wanted) {
    try {
      files.set(name, await readWhole(file, (at) => progress(`Reading ${label}: ${megabytes(done + at)} of ${megabytes(total)}`)));
    } catch (e) {
      problems.push(`${name} cannot be read (${e.name}: ${e.message})`);
    }
    done += file.size;
  }
  if (problems.length) throw new DataProblem(`Some of the files of ${label} cannot be used:\n${problems.join("\n")}`);
  return files;
}

function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

// The files of a dropped folder itself (not of folders inside it), looked
// through batch by batch without reading any.
export async function folderCandidates(directory, progress) {
  const reader = directory.createReader();
  const candidates = [];
  let seen = 0;
  try {
    for (let batch = await readEntries(reader); batch.length; batch = await readEntries(reader)) {
      seen += batch.length;
      for (const entry of batch) {
        if (entry.isFile) candidates.push({name: entry.name, file: () => new Promise((ok, fail) => entry.file(ok, fail))});
      }
      if (seen >= progressEntries) progress(`Looking through ${directory.name}: ${seen} files`);
    }
  } catch (e) {
    throw new DataProblem(`The folder ${directory.name} cannot be read (${e.name}: ${e.message})`);
  }
  return candidates;
}

// Files of an <input>: those of the folder itself when it picks a folder.
export function inputCandidates(fileList) {
  const candidates = [];
  let label = null;
  for (const file of fileList) {
    const parts = (file.webkitRelativePath || file.name).split("/");
    if (parts.length > 2) continue;   // inside a folder of the folder
    if (parts.length === 2) label = parts[0];
    candidates.push({name: parts[parts.length - 1], file: async () => file});
  }
  return {label, candidates};
}
