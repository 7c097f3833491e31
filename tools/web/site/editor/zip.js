// Zip archives of a level folder, written and read by the page itself:
// entries stored or deflated (the browser's CompressionStream), with their
// CRC-32 checked on the way in. Enough of the format for what archivers
// make of a folder; no ZIP64, no encryption.
import {TooLarge, transformBytes} from "../link.js";

const localSignature = 0x04034b50;
const centralSignature = 0x02014b50;
const endSignature = 0x06054b50;
const stored = 0;
const deflated = 8;
const utf8Names = 0x0800;   // general purpose flag: the names are UTF-8

// Far beyond any level; an archive asking for more is refused before it is inflated.
export const largestEntry = 64 * 1024 * 1024;
const mostEntries = 10000;

export class ZipProblem extends Error {}

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// MS-DOS date and time fields of a Date, as zip keeps them.
function dosTime(date) {
  const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const day = (Math.max(0, date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  return {time, day};
}

// What a local and a central header both hold, from "version needed" to the
// name's length, at the header's offset at.
function sharedFields(view, at, {method, time, day, crc, packedSize, size, nameLength}) {
  view.setUint16(at, 20, true);   // version needed: 2.0
  view.setUint16(at + 2, utf8Names, true);
  view.setUint16(at + 4, method, true);
  view.setUint16(at + 6, time, true);
  view.setUint16(at + 8, day, true);
  view.setUint32(at + 10, crc, true);
  view.setUint32(at + 14, packedSize, true);
  view.setUint32(at + 18, size, true);
  view.setUint16(at + 22, nameLength, true);
}

// A zip of [{name, bytes}] (bytes: Uint8Array), as one Uint8Array.
export async function writeZip(entries, date = new Date()) {
  const {time, day} = dosTime(date);
  const encoder = new TextEncoder();
  const locals = [], centrals = [];
  let offset = 0;
  for (const {name, bytes} of entries) {
    const nameBytes = encoder.encode(name);
    const packed = await transformBytes(bytes, new CompressionStream("deflate-raw"));
    const method = packed.length < bytes.length ? deflated : stored;
    const data = method === deflated ? packed : bytes;
    const crc = crc32(bytes);
    const fields = {method, time, day, crc, packedSize: data.length, size: bytes.length, nameLength: nameBytes.length};
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, localSignature, true);
    sharedFields(local, 4, fields);
    const central = new DataView(new ArrayBuffer(46));
    central.setUint32(0, centralSignature, true);
    central.setUint16(4, 0x031e, true);   // made by: Unix, 3.0
    sharedFields(central, 6, fields);
    central.setUint32(38, (0o100644 << 16) >>> 0, true);   // a plain file, rw-r--r--
    central.setUint32(42, offset, true);
    locals.push(new Uint8Array(local.buffer), nameBytes, data);
    centrals.push(new Uint8Array(central.buffer), nameBytes);
    offset += 30 + nameBytes.length + data.length;
  }
  const directorySize = centrals.reduce((sum, part) => sum + part.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, endSignature, true);
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, directorySize, true);
  end.setUint32(16, offset, true);
  return new Uint8Array(await new Blob([...locals, ...centrals, new Uint8Array(end.buffer)]).arrayBuffer());
}

function findEnd(view) {
  for (let at = view.byteLength - 22; at >= Math.max(0, view.byteLength - 22 - 0xffff); --at) {
    if (view.getUint32(at, true) === endSignature) return at;
  }
  throw new ZipProblem("this is not a zip archive (no end of its directory)");
}

// An entry's bytes, inflated and checked against its CRC-32.
async function readEntry(bytes, view, {name, flags, method, crc, packedSize, size, local}) {
  if (flags & 1) throw new ZipProblem(`${name}: encrypted entries are not read here`);
  if (method !== stored && method !== deflated) throw new ZipProblem(`${name}: packed in a way not read here (${method})`);
  if (size > largestEntry) throw new ZipProblem(`${name}: larger than ${largestEntry} bytes`);
  if (local + 30 > bytes.length || view.getUint32(local, true) !== localSignature) {
    throw new ZipProblem(`${name}: the entry's header is damaged`);
  }
  const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
  if (start + packedSize > bytes.length) throw new ZipProblem(`${name}: the archive is cut short`);
  const packed = bytes.subarray(start, start + packedSize);
  let data;
  try {
    data = method === stored ? packed.slice() : await transformBytes(packed, new DecompressionStream("deflate-raw"), size);
  } catch (e) {
    throw new ZipProblem(`${name}: ${e instanceof TooLarge ? "inflates to more than it says" : "does not inflate"}`);
  }
  if (data.length !== size || crc32(data) !== crc) throw new ZipProblem(`${name}: its content is damaged (CRC)`);
  return data;
}

// The entries of a zip, [{name, read()}], files only, in the archive's
// order. Only the directory is read here; read() inflates one entry, so an
// archive of many or huge entries costs no more than the entries read.
export async function readZip(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = findEnd(view);
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  if (count === 0xffff || at === 0xffffffff) throw new ZipProblem("ZIP64 archives are not read here");
  if (count > mostEntries) throw new ZipProblem(`more than ${mostEntries} entries`);
  const decoder = new TextDecoder();
  const entries = [];
  for (let i = 0; i < count; ++i) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== centralSignature) {
      throw new ZipProblem("the archive's directory is damaged");
    }
    const nameLength = view.getUint16(at + 28, true);
    const entry = {
      name: decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength)),
      flags: view.getUint16(at + 8, true),
      method: view.getUint16(at + 10, true),
      crc: view.getUint32(at + 16, true),
      packedSize: view.getUint32(at + 20, true),
      size: view.getUint32(at + 24, true),
      local: view.getUint32(at + 42, true),
    };
    at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    if (!entry.name.endsWith("/")) entries.push({name: entry.name, read: () => readEntry(bytes, view, entry)});
  }
  return entries;
}
