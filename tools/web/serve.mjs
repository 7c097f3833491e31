// A static file server for the built site, on the loopback address only.
// As a program: node serve.mjs SITE [PORT]. For the tests: serve(mounts)
// with URL prefixes mapped to folders, on a free port.
import {createHash} from "node:crypto";
import {createServer} from "node:http";
import {readFile, stat} from "node:fs/promises";
import path from "node:path";
import {fileURLToPath} from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
  ".png": "image/png",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
};

// Whether an If-None-Match header names this entity tag (or is "*").
function sameTag(header, tag) {
  return header !== undefined && header.split(",").some((t) => ["*", tag, `W/${tag}`].includes(t.trim()));
}

// mounts: [[prefix, folder]], longest prefix first; "/" for the site.
export function serve(mounts, port = 0) {
  const sorted = [...mounts].sort((a, b) => b[0].length - a[0].length);
  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, "http://127.0.0.1");
      const wanted = decodeURIComponent(url.pathname);
      const [prefix, folder] = sorted.find(([p]) => wanted.startsWith(p)) || [];
      if (!folder) throw new Error("no such folder");
      const base = path.resolve(folder);
      let file = path.resolve(base, "." + path.posix.normalize("/" + wanted.slice(prefix.length)));
      // Nothing outside the folder is served, whatever the path says.
      if (file !== base && !file.startsWith(base + path.sep)) throw new Error("outside");
      if ((await stat(file)).isDirectory()) file = path.join(file, "index.html");
      const body = await readFile(file);
      // Browsers keep each file and ask whether it changed before they use it again:
      // a copy they hold is confirmed (304) rather than sent once more.
      const tag = `"${createHash("sha256").update(body).digest("base64url").slice(0, 27)}"`;
      const headers = {"Content-Type": types[path.extname(file)] || "application/octet-stream",
                       "Cache-Control": "no-cache", "ETag": tag};
      if (sameTag(request.headers["if-none-match"], tag)) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      response.writeHead(200, headers);
      response.end(body);
    } catch (e) {
      response.writeHead(404, {"Content-Type": "text/plain"});
      response.end("not found\n");
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const [site, port = "8080"] = process.argv.slice(2);
  if (!site) {
    console.error("usage: node serve.mjs SITE [PORT]");
    process.exit(64);
  }
  const {url} = await serve([["/", site]], Number(port));
  console.log(`Serving ${site} on ${url} (Ctrl+C stops)`);
}
