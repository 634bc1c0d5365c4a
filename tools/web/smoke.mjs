// The browser build's smoke test: serves build-web/ on localhost, loads the page in
// headless Chromium (found on PATH, driven through the DevTools protocol by
// playwright-core), waits for the race's start screen, taps to start, checks that
// the race started and a rival moved, takes a screenshot, checks that the saves
// outlive a reload and reports the race's frame time in the browser. As a phone
// app: Chromium finds no reason the page could not be installed, the game starts
// again with the network gone, the canvas fills phone-sized screens at their
// pixel ratio, nothing fails to load and nothing is logged as an error; a switch
// of the lights puzzle reaches the page's vibration, and nothing does with the
// vibration switch off; a tab closed at several moments after NEXT leaves a store
// from which the next level resumes, its award counted once. With the desktop
// program (--desktop), it also runs the same scripted race
// (tools/web/race_script.jsonl) on both and compares how it ends, and prints the
// desktop's headless frame time beside the browser's.
//
//   node tools/web/smoke.mjs [--out build-web] [--shot docs/screens/web_race.png]
//                            [--desktop build/app/snackbox]
//
// Ends with "N passed, N failed" and exits non-zero on any failed check.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromiumArgs, findChromium, serve } from "./serve.mjs";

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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A fresh browser profile each time (no saves, no cache from an earlier run).
// `phone` makes it a phone's screen: { width, height, ratio } in CSS pixels and
// device pixels per CSS pixel.
async function openBrowser(phone = null) {
  const profile = mkdtempSync(join(tmpdir(), "snackbox-chromium-"));
  const isRoot = process.getuid && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !isRoot, // --no-sandbox only as root, where the sandbox cannot start
    hasTouch: true,
    viewport: phone ? { width: phone.width, height: phone.height } : { width: 540, height: 960 },
    deviceScaleFactor: phone ? phone.ratio : 1,
    isMobile: !!phone,
    args: chromiumArgs,
  });
  const page = context.pages()[0] || (await context.newPage());
  const log = [];
  // Errors: console errors, uncaught exceptions, requests that failed or were refused.
  const errors = [];
  const warnings = [];
  page.on("console", (m) => {
    log.push(m.text());
    if (m.type() === "error") errors.push(m.text());
    if (m.type() === "warning") warnings.push(m.text());
  });
  page.on("pageerror", (e) => {
    log.push("page error: " + e.message);
    errors.push("page error: " + e.message);
  });
  page.on("requestfailed", (r) => {
    // A navigation away ends the old page's requests: that is no failure of the page.
    if (r.failure() && /ERR_ABORTED/.test(r.failure().errorText)) return;
    errors.push(`request failed: ${r.url()} (${r.failure() ? r.failure().errorText : "?"})`);
  });
  page.on("response", (r) => {
    if (r.status() >= 400) errors.push(`request refused: ${r.url()} (${r.status()})`);
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, page, log, errors, warnings, close };
}

function consoleErrors(log) {
  return log.filter((l) => /error|abort|exception/i.test(l));
}

// Until the game runs a scene other than the loader (its state, or null after `ms`).
async function gameRunning(page, ms = 120000, minFrame = 5) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const s = await raceState(page).catch(() => null);
    if (s && s.scene && s.scene !== "Loader" && s.frame > minFrame) return s;
    await sleep(200);
  }
  return null;
}

const raceState = (page) =>
  page.evaluate(() => (window.Module && Module.calledRun ? JSON.parse(Module.ccall("sb_race_state", "string")) : null));

// The interactive part: start screen, a tap, rivals moving, a screenshot, saves kept.
async function playByHand(base) {
  const { page, log, errors: pageErrors, warnings, close } = await openBrowser();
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
    const errors = [...new Set([...pageErrors, ...consoleErrors(log)])];
    check("no error in the browser's console and no failed request", errors.length === 0,
          errors.slice(0, 3).join(" | "));
    const infoAsWarning = warnings.filter((l) => l.startsWith("[info]"));
    check("the game's info lines are not warnings", infoAsWarning.length === 0,
          `${infoAsWarning.length} of ${warnings.length} warnings are info lines: ${infoAsWarning.slice(0, 2).join(" | ")}`);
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

// ---- the page as a phone app

// The page on a phone's screen, no ?screen=: the canvas fills it, its buffer at
// the screen's pixel ratio. With `install`, also: nothing keeps Chromium from
// installing it, the service worker takes over, and with the network gone a
// reload starts the game from what it kept.
async function asAPhoneApp(base, phone, install) {
  const { context, page, log, errors, close } = await openBrowser(phone);
  const size = `${phone.width}x${phone.height}`;
  try {
    await page.goto(`${base}/`);
    const s = await gameRunning(page);
    check(`the game runs on a ${size} screen`, !!s, s ? `scene ${s.scene}` : "it never ran");
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height, bw: c.width, bh: c.height };
    });
    const fills = canvas.x === 0 && canvas.y === 0 && canvas.w === phone.width && canvas.h === phone.height;
    const sharp = canvas.bw === Math.round(phone.width * phone.ratio) && canvas.bh === Math.round(phone.height * phone.ratio);
    check(`the canvas fills the ${size} screen at its pixel ratio ${phone.ratio}`, fills && sharp,
          `canvas ${canvas.w}x${canvas.h} at ${canvas.x},${canvas.y}, buffer ${canvas.bw}x${canvas.bh}`);
    if (install) {
      const cdp = await context.newCDPSession(page);
      // Installability needs the manifest and its icons fetched: asked until they are.
      let installErrors = null;
      for (let i = 0; i < 20; ++i) {
        installErrors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors;
        if (installErrors.length === 0) break;
        await sleep(500);
      }
      check("Chromium finds no reason the page could not be installed", installErrors.length === 0,
            installErrors.map((e) => e.errorId).join(", "));
      const manifest = await cdp.send("Page.getAppManifest");
      const m = JSON.parse(manifest.data || "{}");
      const sizes = (m.icons || []).map((i) => `${i.sizes}${i.purpose && i.purpose !== "any" ? " " + i.purpose : ""}`);
      check("the manifest asks for portrait, full screen, with icons of 192, 512 and a maskable one",
            m.orientation === "portrait" && ["fullscreen", "standalone"].includes(m.display) &&
              sizes.includes("192x192") && sizes.includes("512x512") && sizes.includes("512x512 maskable"),
            `display ${m.display}, orientation ${m.orientation}, icons ${sizes.join(", ")}`);
      const controlled = await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 100));
        const names = await caches.keys();
        let files = 0;
        for (const n of names) files += (await (await caches.open(n)).keys()).length;
        return { controlled: !!navigator.serviceWorker.controller, names, files };
      });
      check("the service worker keeps the game's files", controlled.controlled && controlled.files >= 8,
            `${controlled.files} files in ${controlled.names.join(", ")}`);
      await context.setOffline(true);
      await page.reload();
      const offline = await gameRunning(page);
      check("with the network gone, a reload starts the game", !!offline,
            offline ? `scene ${offline.scene}, frame ${offline.frame}` : "it never ran");
      await context.setOffline(false);
    }
    const all = [...new Set([...errors, ...consoleErrors(log)])];
    check(`no error and no failed request on the ${size} screen`, all.length === 0, all.slice(0, 3).join(" | "));
  } catch (e) {
    check(`the page on a ${size} screen`, false, e.message);
    console.log("console, last lines:\n  " + log.slice(-25).join("\n  "));
  } finally {
    await close();
  }
}

// Lights1 through scripted input (started with ?scene=2): the start screen, its
// two switches, the level-complete panel, NEXT at kNextFrame. `vibrationOff`
// first turns the vibration switch off in the settings.
const kGameRoot = "GameRoot/UI/Canvas/";
const kNextFrame = 420;
function lightsScript(vibrationOff, next) {
  const lines = [];
  let f = 10;
  if (vibrationOff) {
    lines.push({ frame: f, type: "click", target: kGameRoot + "StartPanel/SettingsButton" });
    lines.push({ frame: (f += 30), type: "click", target: kGameRoot + "SettingsPanel/Box/VibrationButton" });
    lines.push({ frame: (f += 30), type: "click", target: kGameRoot + "SettingsPanel/Box/CloseButton" });
    f += 30;
  }
  lines.push({ frame: f, type: "click", target: kGameRoot + "StartPanel" });
  lines.push({ frame: (f += 30), type: "tap", target: "Board/Switches/Switch1" });
  lines.push({ frame: (f += 30), type: "tap", target: "Board/Switches/Switch2" });
  if (next) lines.push({ frame: kNextFrame, type: "click", target: kGameRoot + "LevelCompleteStarsPanel/NextButton" });
  return lines.map((l) => JSON.stringify(l)).join("\n") + "\n";
}
const kLightsScripts = {
  "/lights_on.jsonl": { text: lightsScript(false, false) },
  "/lights_off.jsonl": { text: lightsScript(true, false) },
  "/lights_next.jsonl": { text: lightsScript(false, true) },
  "/blank.html": { text: '<!doctype html><title>blank</title><link rel="icon" href="data:,">' },
};
const kLightsScene = 2;
const atFrame = async (page, frame, ms = 180000) => {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const s = await raceState(page).catch(() => null);
    if (s && s.frame >= frame) return s;
    await sleep(20);
  }
  return null;
};

// The lights puzzle's switch presets reach navigator.vibrate (as the page records
// it) as short pulses; with the vibration switch off nothing does.
async function vibration(base) {
  for (const off of [false, true]) {
    const { page, log, errors, close } = await openBrowser();
    const what = off ? "with the vibration switch off" : "with the vibration switch on";
    try {
      await page.goto(`${base}/?screen=${screen}&scene=${kLightsScene}&input=/lights_${off ? "off" : "on"}.jsonl`);
      // With the switch turned off in the settings (the settings closed at frame
      // 70), only what comes after counts: the buttons on the way may answer.
      let from = 0;
      if (off) {
        if (!(await atFrame(page, 75))) throw new Error("the scripted level did not run");
        from = await page.evaluate(() => window.sbVibrations.length);
      }
      const s = await atFrame(page, 400);
      if (!s) throw new Error("the scripted level did not run");
      const v = (await page.evaluate(() => window.sbVibrations)).slice(from);
      const pulses = v.filter((x) => x.pattern.length === 1 && x.pattern[0] > 0 && x.pattern[0] <= 50);
      if (off) check("nothing reaches the vibration " + what, v.length === 0, `${v.length} requests: ${JSON.stringify(v.slice(0, 3))}`);
      else check("a switch's preset reaches the vibration as a short pulse " + what, pulses.length >= 1,
                 `${v.length} requests, ${pulses.length} short pulses: ${JSON.stringify(v.map((x) => x.pattern).slice(0, 6))}`);
      const all = [...new Set([...errors, ...consoleErrors(log)])];
      check("no error in the scripted lights level " + what, all.length === 0, all.slice(0, 3).join(" | "));
    } catch (e) {
      check("the lights level " + what, false, e.message);
      console.log("console, last lines:\n  " + log.slice(-25).join("\n  "));
    } finally {
      await close();
    }
  }
}

// The save store as IndexedDB holds it, read from a page of the same origin
// that does not run the game.
const storedPrefs = (page) =>
  page.evaluate(() => new Promise((done) => {
    const open = indexedDB.open("/save");
    open.onerror = () => done({ error: "no store" });
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) return done({ error: "no files" });
      const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/save/prefs.json");
      get.onsuccess = () => {
        if (!get.result) return done({ error: "no prefs.json" });
        try {
          done(JSON.parse(new TextDecoder().decode(get.result.contents)).values);
        } catch (e) {
          done({ error: "prefs.json unreadable: " + e.message });
        }
      };
      get.onerror = () => done({ error: "prefs.json unreadable" });
    };
  }));

// Lights1 won, NEXT tapped, and the tab closed `delay` ms later. The store holds
// one whole state, never a mix: either what the game held once NEXT had switched
// to the next level (the counters one on, the award in the balance once, that
// level as the one to resume), or, when the tab went before the browser could
// write anything (a close at once), the state from before NEXT, untouched. The
// loader then resumes the level that state names. `sceneNames` is the build list's.
async function closedAfterNext(base, delays, sceneNames) {
  for (const delay of delays) {
    const { page, log, errors, close } = await openBrowser();
    try {
      await page.goto(`${base}/?screen=${screen}&scene=${kLightsScene}&input=/lights_next.jsonl`);
      // A new player: level 1 passed as far as the counters go, no money.
      const held = { currentLevel: 1, progressedLevels: 1, currentMoney: 0 };
      // NEXT is pressed at kNextFrame and released (clicked) a frame later; the
      // next level is there a frame after that and has written what it writes.
      const after = await atFrame(page, kNextFrame + 4);
      if (!after) throw new Error("the game stopped at NEXT");
      const next = JSON.parse(await page.evaluate(() => Module.ccall("sb_prefs_state", "string")));
      if (delay > 0) await sleep(delay);
      await page.goto(`${base}/blank.html`);
      const stored = await storedPrefs(page);
      const keys = ["currentLevel", "progressedLevels", "currentMoney", "LastScene"];
      const shown = (v) => keys.map((k) => `${k} ${v[k]}`).join(", ");
      await page.goto(`${base}/?screen=${screen}`);
      const resumed = await gameRunning(page, 120000, 2);
      const award = next.currentMoney - held.currentMoney;
      const passed = !stored.error && keys.every((k) => stored[k] === next[k]) &&
        next.currentLevel === held.currentLevel + 1 && next.progressedLevels === held.progressedLevels + 1;
      // Before NEXT: the counters of a new player, and the level they name to resume.
      const untouched = !stored.error && ["currentLevel", "progressedLevels", "currentMoney"].every(
        (k) => stored[k] === held[k]) && stored.LastScene === stored.progressedLevels;
      check(`closed ${delay} ms after NEXT: the store holds the level passed with its award once, or nothing of NEXT`,
            (passed && award > 0) || untouched,
            `stored ${stored.error || shown(stored)}; after NEXT ${shown(next)}; before it ${shown(held)}`);
      const expected = stored.error ? undefined : sceneNames[stored.LastScene];
      check(`closed ${delay} ms after NEXT: the game resumes at the level the store names` +
              (passed ? " (the one NEXT went to)" : " (the level before NEXT)"),
            !!resumed && resumed.scene === expected && (!passed || after.scene === expected),
            `resumed ${resumed ? resumed.scene : "nothing"}, NEXT went to ${after.scene}, the store's level ${expected}`);
      const all = [...new Set([...errors, ...consoleErrors(log)])];
      check(`closed ${delay} ms after NEXT: no error`, all.length === 0, all.slice(0, 3).join(" | "));
    } catch (e) {
      check(`closed ${delay} ms after NEXT`, false, e.message);
      console.log("console, last lines:\n  " + log.slice(-25).join("\n  "));
    } finally {
      await close();
    }
  }
}

async function main() {
  if (!existsSync(join(outDir, "index.html"))) throw new Error(`${outDir} has no page: run tools/web/build.sh first`);
  const server = await serve(outDir, { "/race_script.jsonl": raceScript, ...kLightsScripts });
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    // The browser's figure: the game's own work in a frame (its GL calls only queue
    // commands), and the time from one frame to the next, which adds Chromium
    // drawing them with SwiftShader and compositing the page.
    const t = await playByHand(base);
    await asAPhoneApp(base, { width: 390, height: 844, ratio: 3 }, true);
    await asAPhoneApp(base, { width: 430, height: 932, ratio: 3 }, false);
    await vibration(base);
    const build = JSON.parse(readFileSync(new URL("../../data/build.json", import.meta.url), "utf8"));
    await closedAfterNext(base, [0, 150, 300, 600, 1000],
                          build.scenes.map((p) => p.replace(/^.*\//, "").replace(/\.json$/, "")));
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
