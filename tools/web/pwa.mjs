// The parts of the page that make the game an installable, offline app, written
// into the built page's folder once the game is there (tools/web/build.sh):
//  - the icons (the desktop icon's design, app/dist/snackbox.png, drawn at each
//    size: 32 for the tab, 192 and 512, and a 512 maskable one whose picture
//    keeps inside the circle a launcher may cut it to);
//  - the sizes of the downloads, written into game.js for its loading bar;
//  - the service worker (Workbox), which keeps every file of the game so that it
//    starts offline; its cache is named after the files' contents, so that an
//    update replaces the cache of the version before.
//
//   node tools/web/pwa.mjs build-web
import { generateSW } from "workbox-build";
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { deflateSync } from "node:zlib";

const out = resolve(process.argv[2] || "build-web");

// ---- icons: a few shapes with smooth edges, drawn as coverage per pixel.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function png(size, rgba) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, "ascii");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr),
                        chunk("IDAT", deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}
// Signed distance to a rounded rectangle (centre cx, cy; half sizes hx, hy; radius r).
const roundRect = (cx, cy, hx, hy, r) => (x, y) => {
  const qx = Math.abs(x - cx) - hx + r, qy = Math.abs(y - cy) - hy + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
};
const circle = (cx, cy, r) => (x, y) => Math.hypot(x - cx, y - cy) - r;
const hex = (h) => [parseInt(h.slice(1, 3), 16), parseInt(h.slice(3, 5), 16), parseInt(h.slice(5, 7), 16)];

// The design on a unit square: an orange tile, a snack box with a purple lid and three sweets.
function icon(size, maskable) {
  // A maskable icon fills the whole square; its picture stays inside the middle 80 %.
  const k = maskable ? 0.8 : 1, o = (1 - k) / 2;
  const at = (v) => o + v * k;
  const shapes = [
    [maskable ? () => -1 : roundRect(0.5, 0.5, 0.445, 0.445, 0.16), "#ff8c42"],
    [roundRect(at(0.5), at(0.6), 0.305 * k, 0.17 * k, 0.06 * k), "#fff3dc"],
    [roundRect(at(0.5), at(0.375), 0.345 * k, 0.06 * k, 0.035 * k), "#6b4c9a"],
    [circle(at(0.36), at(0.6), 0.062 * k), "#ffd166"],
    [circle(at(0.5), at(0.6), 0.062 * k), "#06d6a0"],
    [circle(at(0.64), at(0.6), 0.062 * k), "#ef476f"],
  ].map(([d, c]) => [d, hex(c)]);
  const rgba = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      const x = (px + 0.5) / size, y = (py + 0.5) / size;
      let r = 0, g = 0, b = 0, a = 0;
      for (const [d, c] of shapes) {
        const cover = Math.max(0, Math.min(1, 0.5 - d(x, y) * size));
        if (cover <= 0) continue;
        r = r * (1 - cover) + c[0] * cover;
        g = g * (1 - cover) + c[1] * cover;
        b = b * (1 - cover) + c[2] * cover;
        a = a * (1 - cover) + cover;
      }
      const i = (py * size + px) * 4;
      // Colours were blended as if over black; undo that where the tile's edge is see-through.
      rgba[i] = a > 0 ? Math.round(r / a) : 0;
      rgba[i + 1] = a > 0 ? Math.round(g / a) : 0;
      rgba[i + 2] = a > 0 ? Math.round(b / a) : 0;
      rgba[i + 3] = Math.round(a * 255);
    }
  }
  return png(size, rgba);
}

mkdirSync(join(out, "icons"), { recursive: true });
for (const [name, size, maskable] of [["icon-32", 32, false], ["icon-192", 192, false], ["icon-512", 512, false],
                                      ["icon-maskable-512", 512, true]])
  writeFileSync(join(out, "icons", name + ".png"), icon(size, maskable));

// ---- the downloads the loading bar counts, at their sizes as they arrive.
const downloads = ["snackbox.wasm", "snackbox.data", "recast-navigation.wasm-compat.js"];
const sizes = Object.fromEntries(downloads.map((f) => [f, statSync(join(out, f)).size]));
const gameJs = join(out, "game.js");
writeFileSync(gameJs, readFileSync(gameJs, "utf8").replace('"__SB_DOWNLOAD_SIZES__"', JSON.stringify(JSON.stringify(sizes))));

// ---- the service worker.
const files = ["index.html", "game.js", "snackbox.js", ...downloads, "manifest.webmanifest", "icons/*.png"];
const version = createHash("sha256");
for (const f of ["index.html", "game.js", "snackbox.js", ...downloads, "manifest.webmanifest"])
  version.update(readFileSync(join(out, f)));
const cacheId = "snackbox-" + version.digest("hex").slice(0, 12);
const { count, size, warnings } = await generateSW({
  globDirectory: out,
  globPatterns: files,
  swDest: join(out, "sw.js"),
  cacheId,
  mode: "production",
  sourcemap: false,
  inlineWorkboxRuntime: true,
  maximumFileSizeToCacheInBytes: 128 * 1024 * 1024,
  // The address's arguments (?screen=, ?seed=) pick how the game runs, not another page.
  ignoreURLParametersMatching: [/.*/],
  skipWaiting: true,
  clientsClaim: true,
  cleanupOutdatedCaches: true,
});
for (const w of warnings) console.warn("service worker: " + w);
console.log(`service worker: ${count} files, ${(size / 1048576).toFixed(1)} MiB, cache ${cacheId}`);
