// A recording as the page handles it: what its first comment lines say
// (the level it was made on and the SHA-256 of that level's files, read as
// every player of recordings reads them), the shipped level it plays on, a
// name to save it under, and the link that carries it (#play=).
import {fragmentValue, LinkProblem, longestLink, packText, unpackText} from "./link.js";

const plainName = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;
const digest = /^[0-9a-f]{64}$/;
// The comment lines a header may have, and the longest that says anything
// (in bytes, after the '#'), as the game reads them.
const headerLines = 32;
const longestHeaderLine = 256;

// {level, bsp, robots} of the comments before the first line of turns;
// null for what they do not say.
export function recordingHeader(text) {
  const header = {level: null, bsp: null, robots: null};
  let comments = 0;
  for (const raw of text.split("\n")) {
    const hash = raw.indexOf("#");
    if (raw.slice(0, hash < 0 ? raw.length : hash).trim() !== "") break;   // the first line of turns
    if (hash < 0 || ++comments > headerLines) continue;
    const comment = raw.slice(hash + 1).replace(/\r$/, "");
    if (new TextEncoder().encode(comment).length > longestHeaderLine) continue;
    const words = comment.split(/[ \t]+/).filter((w) => w);
    if (words.length === 2 && words[0] === "level" && plainName.test(words[1])) header.level = words[1];
    if (words.length === 3 && words[0] === "sha256" && digest.test(words[2])) {
      if (words[1] === "test.bsp") header.bsp = words[2];
      if (words[1] === "gegner.dat") header.robots = words[2];
    }
  }
  return header;
}

// The shipped level a recording plays on: the one it names, else the one
// whose files it names; null when it names none of the site's.
export function levelOfRecording(header, levels) {
  const named = header.level && levels.find((l) => l.name === header.level);
  if (named) return named.name;
  if (!header.bsp && !header.robots) return null;
  const same = levels.find((l) => l.sha256 && l.sha256.bsp === header.bsp && l.sha256.robots === header.robots);
  return same ? same.name : null;
}

// skeleton-intro-20260131-142501.skrec
export function recordingFileName(level, when = new Date()) {
  const two = (n) => String(n).padStart(2, "0");
  const stamp = `${when.getFullYear()}${two(when.getMonth() + 1)}${two(when.getDate())}-` +
    `${two(when.getHours())}${two(when.getMinutes())}${two(when.getSeconds())}`;
  return `skeleton-${level && plainName.test(level) ? level : "game"}-${stamp}.skrec`;
}

// The page's address with the recording in its fragment; a LinkProblem
// when it would be longer than a link should be.
export async function recordingLink(text) {
  const packed = await packText(text);
  const link = `${location.origin}${location.pathname}#play=${packed}`;
  if (link.length > longestLink) {
    throw new LinkProblem(`the recording makes a link of ${link.length} characters, more than ${longestLink}; ` +
                          "save it as a file instead");
  }
  return link;
}

// The packed recording of an address's #play=, or null.
export function linkedPlay(hash) {
  return fragmentValue(hash, "play");
}

// The recording of a link's #play= text; a LinkProblem when it is damaged.
export async function linkedRecording(packed) {
  return unpackText(packed);
}
