// What the smoke test and the Lighthouse run share: the page served from a
// folder on the loopback address, and headless Chromium as this machine runs it.
import { execFileSync } from "node:child_process";
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { createGzip } from "node:zlib";

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json", ".png": "image/png", ".jsonl": "application/jsonl",
};
const compressible = new Set([".html", ".js", ".wasm", ".data", ".webmanifest", ".jsonl"]);

// A static file server for the page, on a free port of the loopback address.
// `extra` maps paths to files outside the page, or to texts ({ text }). With
// `gzip`, files go out compressed to a client that takes it, as a host should
// serve them (see the README).
export function serve(root, extra = {}, { gzip = false } = {}) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    if (extra[path] && extra[path].text !== undefined) {
      res.writeHead(200, { "Content-Type": types[extname(path)] || "text/html", "Cache-Control": "no-store" });
      res.end(extra[path].text);
      return;
    }
    const file = extra[path] || join(root, path === "/" ? "index.html" : path);
    if (!(extra[path] || file.startsWith(root)) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const headers = { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-store" };
    if (gzip && compressible.has(extname(file)) && /\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      res.writeHead(200, { ...headers, "Content-Encoding": "gzip", Vary: "Accept-Encoding" });
      createReadStream(file).pipe(createGzip({ level: 6 })).pipe(res);
      return;
    }
    res.writeHead(200, headers);
    createReadStream(file).pipe(res);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

export function findChromium() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (tools/install-deps.sh --web installs it)");
}

// Headless, with WebGL on the CPU: the only kind a machine without a GPU has.
export const chromiumArgs = [
  "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync",
  "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
];
