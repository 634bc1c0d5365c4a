// The browser build's smoke test: serves build-web/ on localhost, loads the page in
// headless Chromium (found on PATH, driven through the DevTools protocol by
// playwright-core), waits for the race's start screen, taps to start, checks that
// the race started and a rival moved, takes a screenshot, checks that the saves
// outlive a reload and reports the race's frame time in the browser. With the
// desktop program (--desktop), it also runs the same scripted race
// (tools/web/race_script.jsonl) on both and compares how it ends, and prints the
// desktop's headless frame time beside the browser's.
//
//   node tools/web/smoke.mjs [--out build-web] [--shot docs/screens/web_race.png]
//                            [--desktop build/app/snackbox]
//
// Ends with "N passed, N failed" and exits non-zero on any failed check.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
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
const desktop = option("--desktop", "");
const screen = option("--screen", "540x960");
const raceScript = resolve(option("--race-script", "tools/web/race_script.jsonl"));
// Mid-race, with the rivals swimming, and after the finish, where they stand.
const raceFrames = [900, 2400];
// How near the browser's rivals must be to the desktop's, in world units, mid-race
// and at the finish. The two builds run the same script frame for frame; they
// differ in navigation (another build of Recast/Detour, in its own module, whose
// crowd steps in floats of its own) and in when the race scene arrives (the
// browser loads it in slices over a few frames, the desktop's headless run waits
// for its loading thread). Rivals on a 230-unit course must be within 2 units of
// each other, and in the same order.
const kRivalTolerance = 2.0;

const checks = [];
function check(name, ok, detail = "") {
  checks.push({ name, ok });
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// A static file server for the page, on a free port of the loopback address.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
function serve(root, extra) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = extra[path] || join(root, path === "/" ? "index.html" : path);
    if (!(extra[path] || file.startsWith(root)) || !existsSync(file) || !statSync(file).isFile()) {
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

// A fresh browser profile each time (no saves, no cache from an earlier run).
async function openBrowser() {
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
  const page = context.pages()[0] || (await context.newPage());
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("page error: " + e.message));
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { page, log, close };
}

function consoleErrors(log) {
  return log.filter((l) => /error|abort|exception/i.test(l));
}

const raceState = (page) =>
  page.evaluate(() => (window.Module && Module.calledRun ? JSON.parse(Module.ccall("sb_race_state", "string")) : null));

// The interactive part: start screen, a tap, rivals moving, a screenshot, saves kept.
async function playByHand(base) {
  const { page, log, close } = await openBrowser();
  const frameTime = { step: NaN, interval: NaN };
  try {
    await page.goto(`${base}/?screen=${screen}`);
    let s = null;
    const until = Date.now() + 120000;
    while (Date.now() < until) {
      s = await raceState(page).catch(() => null);
      if (s && s.scene === "Race" && s.racers && s.frame > 30) break;
      await sleep(250);
    }
    check("the race's start screen is up", !!(s && s.scene === "Race" && s.started === false),
          s ? `scene ${s.scene}, frame ${s.frame}` : "the game never ran");
    if (!s || s.scene !== "Race") throw new Error("no race to start");

    const sound = () => page.evaluate(() => (window.sbAudioContexts || []).map((c) => c.state).join(" "));
    const soundBefore = await sound();
    const box = await page.locator("#canvas").boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height * 0.6);
    let started = s;
    for (let i = 0; i < 80 && !started.started; ++i) {
      await sleep(100);
      started = await raceState(page);
    }
    check("a tap starts the race", started.started === true, `frame ${started.frame}`);
    const soundAfter = await sound();
    // Headless Chromium lets sound start without a gesture, so only the state after
    // the first touch is checked: the game's sound context exists and runs.
    check("the sound runs after the first touch", soundAfter.split(" ").includes("running"),
          `audio before the touch: ${soundBefore || "none"}; after it: ${soundAfter || "none"}`);

    // Rivals are every racer but the player (the last one). The player swims while
    // a finger is held down: the mouse holds it, as a desktop player would.
    const before = started.racers.slice(0, -1);
    await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.6);
    await page.mouse.down();
    const t0 = Date.now();
    const f0 = (await raceState(page)).frame;
    await sleep(1500);
    await page.locator("#canvas").screenshot({ path: shotPath });
    check("screenshot written", existsSync(shotPath), shotPath);
    await sleep(2500);
    const after = await raceState(page);
    const elapsed = Date.now() - t0;
    await page.mouse.up();
    const moved = before.filter((r, i) => {
      const a = after.racers[i];
      return a && Math.hypot(a.x - r.x, a.z - r.z) > 0.5;
    });
    check("a rival moved", moved.length > 0,
          `${moved.length} of ${before.length} rivals moved over ${after.frame - started.frame} frames`);
    frameTime.step = await page.evaluate(() => Module.ccall("sb_frame_ms", "number"));
    frameTime.interval = elapsed / Math.max(1, after.frame - f0);

    // The save folder is on IndexedDB: what the game saved is still there after a
    // reload. The analytics queue only grows, so the reloaded page, read as soon as
    // it runs, holds at least the lines this one had written.
    const queueLines = () =>
      page.evaluate(() => {
        if (!window.Module || !Module.calledRun) return -1;
        try {
          return FS.readFile("/save/analytics_queue.jsonl", { encoding: "utf8" }).split("\n").filter((l) => l).length;
        } catch {
          return 0;
        }
      });
    await sleep(500); // the last flush to IndexedDB ends between frames
    const saved = await queueLines();
    await page.reload();
    let kept = -1;
    for (let i = 0; i < 200 && kept < 0; ++i) kept = await queueLines().catch(() => -1);
    check("the saves outlive a reload", saved > 0 && kept >= saved,
          `${saved} analytics lines written, ${kept} read back after the reload`);
    const errors = consoleErrors(log);
    check("no error in the browser's console", errors.length === 0, errors.slice(0, 3).join(" | "));
  } catch (e) {
    check("the race played by hand", false, e.message);
    console.log("console, last lines:\n  " + log.slice(-25).join("\n  "));
  } finally {
    await close();
  }
  return frameTime;
}

// How a traced run ended: its "run_ended" line.
function runEnded(traceText) {
  const lines = traceText.split("\n").filter((l) => l.includes('"run_ended"'));
  return lines.length ? JSON.parse(lines[lines.length - 1]) : null;
}

// The scripted race in the browser: same script, seed, screen and frame count as the desktop's.
async function scriptedRaceInBrowser(base, frames) {
  const { page, log, close } = await openBrowser();
  try {
    await page.goto(`${base}/?screen=${screen}&seed=1&frames=${frames}&trace=/trace.jsonl&input=/race_script.jsonl`);
    let s = null;
    const until = Date.now() + 600000;
    while (Date.now() < until && !(s && s.ended)) {
      await sleep(500);
      s = await raceState(page).catch(() => null);
    }
    if (!s || !s.ended) throw new Error(`the scripted race did not end (frame ${s ? s.frame : "none"})`);
    return runEnded(await page.evaluate(() => FS.readFile("/trace.jsonl", { encoding: "utf8" })));
  } catch (e) {
    console.log("console, last lines:\n  " + log.slice(-25).join("\n  "));
    throw e;
  } finally {
    await close();
  }
}

// One headless desktop run of the script; returns its trace's end and its wall time.
function desktopRun(frames, withPictures) {
  const dir = mkdtempSync(join(tmpdir(), "snackbox-desktop-"));
  const args = ["--headless", "--screen", screen, "--seed", "1", "--save", join(dir, "save"), "--input", raceScript,
                "--frames", String(frames), "--trace", join(dir, "trace.jsonl")];
  // A picture at the last frame makes the run draw every frame, off screen.
  if (withPictures) args.push("--screenshot", `${frames}:${join(dir, "last.png")}`);
  const t0 = process.hrtime.bigint();
  execFileSync(desktop, args, { stdio: ["ignore", "ignore", "inherit"] });
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  const ended = runEnded(readFileSync(join(dir, "trace.jsonl"), "utf8"));
  rmSync(dir, { recursive: true, force: true });
  return { ended, seconds };
}

function compareRaces(web, desk, frames) {
  const at = ` at frame ${frames}`;
  check("the scripted race is in the same scene" + at, !!(web && desk && web.scene === desk.scene),
        `browser ${web && web.scene}, desktop ${desk && desk.scene}`);
  if (!web || !desk || !web.racers || !desk.racers) return;
  check("the player is in the same state" + at, web.place === desk.place && web.crossed === desk.crossed &&
        web.started === desk.started,
        `place ${web.place} / ${desk.place}, crossed ${web.crossed} / ${desk.crossed}`);
  const rivals = (r) => r.racers.filter((x) => x.name !== "Player");
  const w = rivals(web), d = rivals(desk);
  const order = (list) => list.map((r) => r.name).join(" ");
  check("the rivals are in the same order" + at, order(w) === order(d), `browser ${order(w)}; desktop ${order(d)}`);
  const far = d.map((r) => {
    const o = w.find((x) => x.name === r.name);
    return { name: r.name, z: r.z, off: o ? Math.hypot(o.x - r.x, o.z - r.z) : Infinity };
  });
  const worst = far.reduce((a, b) => (b.off > a.off ? b : a), { off: 0 });
  check(`the rivals are within ${kRivalTolerance} units of the desktop's` + at, worst.off <= kRivalTolerance,
        far.map((f) => `${f.name} at z ${f.z.toFixed(1)} off by ${f.off.toFixed(3)}`).join(", ") +
          ` (frame ${web.frame} / ${desk.frame})`);
}

async function main() {
  if (!existsSync(join(outDir, "index.html"))) throw new Error(`${outDir} has no page: run tools/web/build.sh first`);
  const server = await serve(outDir, { "/race_script.jsonl": raceScript });
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    // The browser's figure: the game's own work in a frame (its GL calls only queue
    // commands), and the time from one frame to the next, which adds Chromium
    // drawing them with SwiftShader and compositing the page.
    const t = await playByHand(base);
    let line = `race frame time: browser ${t.step.toFixed(2)} ms a frame in the game, ` +
      `${t.interval.toFixed(1)} ms from frame to frame (software WebGL in headless Chromium, ${screen})`;
    if (desktop) {
      for (const frames of raceFrames) {
        try {
          const web = await scriptedRaceInBrowser(base, frames);
          compareRaces(web, desktopRun(frames, false).ended, frames);
        } catch (e) {
          check(`the scripted race on both to frame ${frames}`, false, e.message);
        }
      }
      // The desktop's figure: two runs, so that starting up cancels out.
      const short = desktopRun(300, true), long = desktopRun(900, true);
      const desktopMs = ((long.seconds - short.seconds) * 1000) / 600;
      line += `; desktop headless ${desktopMs.toFixed(2)} ms a frame (Mesa's software GL, same screen)`;
    }
    console.log(line);
  } finally {
    server.close();
  }
  const failed = checks.filter((c) => !c.ok).length;
  console.log(`${checks.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  console.log(`${checks.filter((c) => c.ok).length} passed, ${checks.filter((c) => !c.ok).length + 1} failed`);
  process.exit(1);
});
