// A level in a link: #level= followed by its name and its two sources,
// level.plan and robots.txt, packed as link.js packs texts. The editor
// opens such a link for editing; the game's page compiles it by the same
// compilers and plays it.
import {LinkProblem, fragmentValue, largestText, longestLink, packText, unpackText} from "../link.js";
import {compileLevel} from "./tools.js";

const format = "skeleton level 1";

// The longest address every browser keeps whole (Firefox's bound; Chromium's is 2 MB).
export const longestAddress = 1024 * 1024;

export {LinkProblem, fragmentValue};

// A plain name for files and drafts: letters, digits, - _ . and spaces.
export function levelName(name) {
  const cleaned = String(name || "").replace(/[^A-Za-z0-9 _.-]/g, "").replace(/^[ .]+/, "").trim().slice(0, 60);
  return cleaned || "mylevel";
}

// The #level= value of a level {name, plan, robots}; a LinkProblem when it
// would make a link longer than limit (by default, what links are safely
// passed around in).
export async function levelLink(level, limit = longestLink) {
  const text = JSON.stringify({format, name: level.name, plan: level.plan, robots: level.robots});
  // More than a link is read back with (4 MB) would be refused where it is opened.
  const size = new TextEncoder().encode(text).length;
  if (size > largestText) {
    throw new LinkProblem(`the level's sources take ${size} bytes, more than the ${largestText} a link carries: ` +
                          "save it as a zip");
  }
  const packed = await packText(text);
  if (packed.length > limit) {
    throw new LinkProblem(`the level makes a link of ${packed.length} characters, more than ${limit}: ` +
                          "save it as a zip to pass it on");
  }
  return packed;
}

// {name, plan, robots} of a #level= value; a LinkProblem when it is none.
export async function levelOfLink(packed) {
  let level;
  try {
    level = JSON.parse(await unpackText(packed));
  } catch (e) {
    if (e instanceof LinkProblem) throw e;
    throw new LinkProblem("the link holds no level");
  }
  if (!level || level.format !== format || typeof level.plan !== "string" || typeof level.robots !== "string") {
    throw new LinkProblem("the link holds no level of this game");
  }
  return {name: levelName(level.name), plan: level.plan, robots: level.robots};
}

// For the game's page: the level of an address's #level=, compiled, as
// {name, files: Map(test.bsp, gegner.dat)}; null when the address has none.
// A level the compilers refuse is a LinkProblem with their message.
export async function linkedLevelFiles(hash) {
  const packed = fragmentValue(hash, "level");
  if (packed === null) return null;
  const level = await levelOfLink(packed);
  const built = await compileLevel(level.plan, level.robots);
  for (const part of [built.plan, built.robots]) if (!part.ok) throw new LinkProblem(`the level is refused: ${part.text}`);
  const encoder = new TextEncoder();
  return {name: level.name, files: new Map([["test.bsp", encoder.encode(built.plan.text)],
                                            ["gegner.dat", encoder.encode(built.robots.text)]])};
}
