// Texts carried in a link: deflated by the browser's own CompressionStream
// and written in base64url, so that a level (#level=) or a recording fits
// in an address. Reading one back stops at a size no level of ours comes
// near, so a crafted link cannot fill the memory.

// The longest link text made, and the largest text read back.
export const longestLink = 32000;
export const largestText = 4 * 1024 * 1024;

export class LinkProblem extends Error {}

// Raised by transformBytes when the bytes out pass the limit.
export class TooLarge extends Error {}

// Bytes through a stream transform (CompressionStream, DecompressionStream),
// stopping as soon as more than limit bytes come out.
export async function transformBytes(bytes, transform, limit = Infinity) {
  const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      reader.cancel().catch(() => {});
      throw new TooLarge(`more than ${limit} bytes`);
    }
    parts.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

export function toBase64Url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

export function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new LinkProblem("the link holds characters that base64url has not");
  const padded = text.replace(/-/g, "+").replace(/_/g, "/") + "===".slice((text.length + 3) % 4);
  let binary;
  try {
    binary = atob(padded);
  } catch (e) {
    throw new LinkProblem("the link is cut short");
  }
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// A text as link characters.
export async function packText(text) {
  const bytes = new TextEncoder().encode(text);
  return toBase64Url(await transformBytes(bytes, new CompressionStream("deflate-raw")));
}

// The text of link characters; a LinkProblem when they are not one.
export async function unpackText(packed) {
  const bytes = fromBase64Url(packed);
  let text;
  try {
    text = await transformBytes(bytes, new DecompressionStream("deflate-raw"), largestText);
  } catch (e) {
    throw new LinkProblem(e instanceof TooLarge ? `the link's text is larger than ${largestText} bytes`
                                                : "the link is damaged: its text does not inflate");
  }
  try {
    return new TextDecoder("utf-8", {fatal: true}).decode(text);
  } catch (e) {
    throw new LinkProblem("the link's text is not UTF-8");
  }
}

// The value of NAME in an address's #fragment (#NAME=VALUE&...), or null.
export function fragmentValue(hash, name) {
  for (const part of hash.replace(/^#/, "").split("&")) {
    const eq = part.indexOf("=");
    if (eq > 0 && part.slice(0, eq) === name) return part.slice(eq + 1);
  }
  return null;
}
