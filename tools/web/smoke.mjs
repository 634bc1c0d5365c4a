// The browser build's smoke test: serves build-web/ on localhost, loads the page in
// headless Chromium (found on PATH, driven through the DevTools protocol by
// playwright-core), waits for the race's start screen, taps to start, checks that
// the race started and a rival moved, takes a screenshot and reports the race's
// frame time in the browser.
//
//   node tools/web/smoke.mjs [--out build-web] [--shot docs/screens/web_race.png]
//                            [--desktop-ms N]   the desktop headless figure to print beside it
//
// Ends with "N passed, N failed" and exits non-zero on any failed check.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";

const argv = process.argv.slice(2);
function option(name, fallback) {
  const i = argv.indexOf(name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
}
const outDir = resolve(option("--out", "build-web"));
const shotPath = resolve(option("--shot", "docs/screens/web_race.png"));
const desktopMs = option("--desktop-ms", "");
const screen = option("--screen", "540x960");

const checks = [];
function check(name, ok, detail = "") {
  checks.push({ name, ok });
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// A static file server for the page, on a free port of the loopback address.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
function serve(root) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = join(root, path === "/" ? "index.html" : path);
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-store" });
    createReadStream(file).pipe(res);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

function findChromium() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (tools/install-deps.sh web installs it)");
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  if (!existsSync(join(outDir, "index.html"))) throw new Error(`${outDir} has no page: run tools/web/build.sh first`);
  const server = await serve(outDir);
  const url = `http://127.0.0.1:${server.address().port}/?screen=${screen}`;
  const profile = mkdtempSync(join(tmpdir(), "snackbox-chromium-"));
  const isRoot = process.getuid && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !isRoot, // --no-sandbox only as root, where the sandbox cannot start
    hasTouch: true,
    viewport: { width: 540, height: 960 },
    args: [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync",
      // WebGL on the CPU: the only kind a machine without a GPU has.
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    ],
  });
  const log = [];
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on("console", (m) => log.push(m.text()));
    page.on("pageerror", (e) => log.push("page error: " + e.message));
    await page.goto(url);

    const state = () =>
      page.evaluate(() => (window.Module && Module.calledRun ? JSON.parse(Module.ccall("sb_race_state", "string")) : null));
    // The start screen: the race scene running, not yet started.
    let s = null;
    const until = Date.now() + 120000;
    while (Date.now() < until) {
      s = await state().catch(() => null);
      if (s && s.scene === "Race" && s.racers && s.frame > 30) break;
      await sleep(250);
    }
    check("the race's start screen is up", !!(s && s.scene === "Race" && s.started === false),
          s ? `scene ${s.scene}, frame ${s.frame}` : "the game never ran");
    if (!s || s.scene !== "Race") throw new Error("no race to start");

    const box = await page.locator("#canvas").boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height * 0.6);
    let started = s;
    for (let i = 0; i < 80 && !started.started; ++i) {
      await sleep(100);
      started = await state();
    }
    check("a tap starts the race", started.started === true, `frame ${started.frame}`);

    // Rivals are every racer but the player (the last one).
    const before = started.racers.slice(0, -1);
    const t0 = Date.now();
    const f0 = started.frame;
    await sleep(4000);
    const after = await state();
    const frames = after.frame - f0;
    const moved = before.filter((r, i) => {
      const a = after.racers[i];
      return a && Math.hypot(a.x - r.x, a.z - r.z) > 0.5;
    });
    check("a rival moved", moved.length > 0, `${moved.length} of ${before.length} rivals moved over ${frames} frames`);

    await page.locator("#canvas").screenshot({ path: shotPath });
    check("screenshot written", existsSync(shotPath), shotPath);

    const stepMs = await page.evaluate(() => Module.ccall("sb_frame_ms", "number"));
    const wallMs = frames > 0 ? (Date.now() - t0) / frames : NaN;
    console.log(
      `race frame time: browser ${stepMs.toFixed(2)} ms per frame in the game's step ` +
        `(${wallMs.toFixed(1)} ms between frames, software WebGL, ${screen})` +
        (desktopMs ? `; desktop headless ${desktopMs} ms` : ""),
    );
    const errors = log.filter((l) => /error|abort|exception/i.test(l) && !/Vibration/i.test(l));
    check("no error in the browser's console", errors.length === 0, errors.slice(0, 3).join(" | "));
  } catch (e) {
    check("smoke run", false, e.message);
  } finally {
    if (checks.some((c) => !c.ok)) console.log("console, last lines:\n  " + log.slice(-25).join("\n  "));
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
  const failed = checks.filter((c) => !c.ok).length;
  console.log(`${checks.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  console.log("0 passed, 1 failed");
  process.exit(1);
});
