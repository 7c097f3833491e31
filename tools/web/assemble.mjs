// Assembles the static site: the page's and the level editor's own files
// (tools/web/site/), both builds of the game's module, the editor's tools, the default level's data, every shipped
// level with its plan, its title and line (level.info) and the fair-play
// bot's figures (figures.txt),
// the site's replay scripts, the recordings of the bot winning each level
// (data/levels/rec), and the app icons; then stamps the offline
// worker with the site's version (a hash of every file's content) and its
// list of files, so that a new build replaces the copy browsers keep.
//   node tools/web/assemble.mjs ROOT BUILD SITE
// BUILD holds the emcmake builds simd/ and plain/; SITE is made anew.
import {createHash} from "node:crypto";
import {cpSync, existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync} from "node:fs";
import {createRequire} from "node:module";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {deflateSync} from "node:zlib";

const gameFiles = ["test.bsp", "gegner.dat", "wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"];
// The site's replay scripts: the scenes the browser's timedemo is measured on.
const scripts = ["walk", "fight"];
const iconSizes = [192, 512];
const workerStamp = 'const site = {version: "unbuilt", files: []};';

// --- The shipped levels and what the menu says of them -----------------------------

// A level folder's "word value..." file (level.info, figures.txt) as {word: value}; {} when missing.
function wordFile(file) {
  if (!existsSync(file)) return {};
  const words = {};
  for (const line of readFileSync(file, "utf8").split("\n")) {
    const m = /^\s*([a-z]+)\s+(.*?)\s*$/.exec(line);
    if (m && !line.trimStart().startsWith("#")) words[m[1]] = m[2];
  }
  return words;
}

function gameTime(turns) {
  const seconds = Math.floor(turns / 60);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

// figures.txt: what the fair-play bot made of the level.
function botFigures(figures) {
  if (!/^\d+$/.test(figures.seeds || "") || !/^\d+$/.test(figures.wins || "")) return null;
  const turns = Number(figures.turns);
  return {wins: Number(figures.wins), games: Number(figures.seeds), lifeLeft: Number(figures.life),
          turns, time: Number.isFinite(turns) ? gameTime(turns) : undefined};
}

// How hard a level is, from how the bot fared: it plays as a careful newcomer would.
function difficulty(bot) {
  if (!bot) return "";
  if (bot.wins === bot.games && bot.lifeLeft >= 50) return "easy";
  return bot.lifeLeft >= 20 ? "medium" : "hard";
}

function robotCount(levelDir) {
  const first = /^\s*(\d+)/.exec(readFileSync(path.join(levelDir, "gegner.dat"), "latin1"));
  return first ? Number(first[1]) : 0;
}

// The compiler's picture of a plan (skeleton-bspc --svg, an element a line)
// for the menu: without the ticks on the side each wall faces and the
// robots' numbers, which a thumbnail cannot show, at a fifth of the size.
function menuPicture(svg) {
  return svg.split("\n").filter((line) => !/class="tick"|^<text /.test(line)).join("\n");
}

function sha256Of(file) {
  return createHash("sha256").update(readFileSync(file)).digest("hex");
}

function sameFile(a, b) {
  return existsSync(a) && existsSync(b) && readFileSync(a).equals(readFileSync(b));
}

function copyLevels(root, site) {
  const levelsDir = path.join(root, "data", "levels");
  const levels = [];
  let defaultLevel = null;
  for (const entry of readdirSync(levelsDir, {withFileTypes: true})) {
    const name = entry.name;
    const dir = path.join(levelsDir, name);
    if (!entry.isDirectory() || !existsSync(path.join(dir, "test.bsp"))) continue;
    const out = path.join(site, "levels", name);
    mkdirSync(out, {recursive: true});
    const files = gameFiles.filter((f) => existsSync(path.join(dir, f)));
    for (const file of files) cpSync(path.join(dir, file), path.join(out, file));
    const picture = existsSync(path.join(dir, "level.svg")) ? "plan.svg" : null;
    if (picture) writeFileSync(path.join(out, picture), menuPicture(readFileSync(path.join(dir, "level.svg"), "utf8")));
    // The level's sources, for the editor's examples; the default level's are in data/src.
    const isDefault = ["test.bsp", "gegner.dat"].every((f) => sameFile(path.join(dir, f), path.join(root, "data", f)));
    const sources = !existsSync(path.join(dir, "level.plan")) && isDefault ? path.join(root, "data", "src") : dir;
    for (const file of ["level.plan", "robots.txt"]) {
      if (existsSync(path.join(sources, file))) cpSync(path.join(sources, file), path.join(out, file));
    }
    const info = wordFile(path.join(dir, "level.info"));
    const bot = botFigures(wordFile(path.join(dir, "figures.txt")));
    // What a recording names its level's files by, so that the page finds the level of one.
    const sha256 = {bsp: sha256Of(path.join(dir, "test.bsp")), robots: sha256Of(path.join(dir, "gegner.dat"))};
    levels.push({name, title: info.title || name, order: Number(info.order) || 1e9, files, picture,
                 robots: robotCount(dir), description: info.description || "", bot, difficulty: difficulty(bot),
                 sha256});
    if (isDefault) defaultLevel = name;
  }
  // In the levels' own order, the first-time player's level first.
  levels.sort((a, b) => a.order - b.order || a.name.localeCompare(b.name));
  for (const level of levels) delete level.order;
  writeFileSync(path.join(site, "levels", "index.json"), JSON.stringify({default: defaultLevel, levels}) + "\n");
}

// --- Replay scripts ----------------------------------------------------------------

function scriptInfo(text) {
  const lines = text.split("\n");
  const comments = [];
  for (const line of lines) {
    if (!line.startsWith("#")) break;
    comments.push(line.replace(/^#\s?/, "").trim());
  }
  const turns = lines.map((l) => /^\s*(\d+)/.exec(l.replace(/#.*/, ""))).filter(Boolean)
    .reduce((sum, m) => sum + Number(m[1]), 0);
  return {turns, description: comments.join(" ")};
}

function copyScripts(root, site) {
  const out = path.join(site, "scripts");
  mkdirSync(out, {recursive: true});
  const list = [];
  for (const name of scripts) {
    const file = `${name}.txt`;
    const text = readFileSync(path.join(root, "tests", "tools", "replay", "scenes", file), "utf8");
    writeFileSync(path.join(out, file), text);
    list.push({name, file, ...scriptInfo(text)});
  }
  writeFileSync(path.join(out, "index.json"), JSON.stringify({scripts: list}) + "\n");
}

// The bot's winning recording of each shipped level, named as its level.
function copyRecordings(root, site) {
  const from = path.join(root, "data", "levels", "rec");
  const out = path.join(site, "recordings");
  mkdirSync(out, {recursive: true});
  const list = [];
  for (const file of existsSync(from) ? readdirSync(from).filter((f) => f.endsWith(".skrec")).sort() : []) {
    const text = readFileSync(path.join(from, file), "utf8");
    writeFileSync(path.join(out, file), text);
    const level = (/^# level (\S+)$/m.exec(text) || [])[1] || null;
    list.push({name: file.replace(/\.skrec$/, ""), file, level, turns: scriptInfo(text).turns});
  }
  writeFileSync(path.join(out, "index.json"), JSON.stringify({recordings: list}) + "\n");
}

// --- App icons, as PNGs -------------------------------------------------------------

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// An 8-bit RGBA PNG of size x size pixels.
function png(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;   // bits a channel
  header[9] = 6;   // RGBA
  const stride = size * 4;
  const rows = Buffer.alloc((stride + 1) * size);   // each row after its filter byte, 0: none
  for (let y = 0; y < size; ++y) rows.set(rgba.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), pngChunk("IHDR", header),
                        pngChunk("IDAT", deflateSync(rows)), pngChunk("IEND", Buffer.alloc(0))]);
}

async function writeIcons(build, site) {
  const createIcon = createRequire(import.meta.url)(path.join(build, "simd", "tools", "web", "skeleton-webicon.js"));
  const painter = await createIcon();
  for (const size of iconSizes) {
    const at = painter._webIcon(size);
    writeFileSync(path.join(site, `icon-${size}.png`), png(size, painter.HEAPU8.slice(at, at + size * size * 4)));
  }
}

// --- The offline worker's stamp -----------------------------------------------------

function filesOf(dir, base = dir) {
  return readdirSync(dir, {withFileTypes: true}).flatMap((e) => (e.isDirectory() ? filesOf(path.join(dir, e.name), base)
    : [path.relative(base, path.join(dir, e.name)).split(path.sep).join("/")]));
}

// Writes the site's version and its files into sw.js; returns the version.
export function stampWorker(site) {
  const files = filesOf(site).filter((f) => f !== "sw.js").sort();
  const hash = createHash("sha256");
  for (const file of files) hash.update(`${file}\0`).update(readFileSync(path.join(site, file))).update("\0");
  const worker = path.join(site, "sw.js");
  const text = readFileSync(worker, "utf8");
  if (!text.includes(workerStamp)) throw new Error("sw.js: the line the build stamps is missing");
  const version = hash.digest("hex").slice(0, 16);
  writeFileSync(worker, text.replace(workerStamp, `const site = ${JSON.stringify({version, files: ["./", ...files]})};`));
  return version;
}

// --- The whole site -----------------------------------------------------------------

async function assemble(root, build, site) {
  const next = `${site}.new`;
  rmSync(next, {recursive: true, force: true});
  cpSync(path.join(root, "tools", "web", "site"), next, {recursive: true});
  const simd = path.join(build, "simd", "tools", "web");
  const plain = path.join(build, "plain", "tools", "web");
  // Both modules run under the one script: their imports are the same.
  if (!readFileSync(path.join(simd, "skeleton.js")).equals(readFileSync(path.join(plain, "skeleton.js")))) {
    throw new Error("the SIMD and plain builds need different scripts; keep them apart");
  }
  cpSync(path.join(simd, "skeleton.js"), path.join(next, "skeleton.js"));
  cpSync(path.join(simd, "skeleton.wasm"), path.join(next, "skeleton.wasm"));
  cpSync(path.join(plain, "skeleton.wasm"), path.join(next, "skeleton-plain.wasm"));
  // The level editor's tools, for its workers.
  for (const file of ["leveltools.js", "leveltools.wasm"]) cpSync(path.join(plain, file), path.join(next, "editor", file));
  mkdirSync(path.join(next, "data"));
  for (const file of gameFiles) cpSync(path.join(root, "data", file), path.join(next, "data", file));
  copyLevels(root, next);
  copyScripts(root, next);
  copyRecordings(root, next);
  await writeIcons(build, next);
  const version = stampWorker(next);
  rmSync(site, {recursive: true, force: true});
  renameSync(next, site);
  return version;
}

async function main() {
  const [root, build, site] = process.argv.slice(2);
  if (!root || !build || !site) {
    console.error("usage: node assemble.mjs ROOT BUILD SITE");
    process.exit(64);
  }
  try {
    const version = await assemble(path.resolve(root), path.resolve(build), path.resolve(site));
    console.error(`web: site version ${version}`);
  } catch (e) {
    console.error(`web: ${e.message}`);
    process.exit(1);
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) await main();
