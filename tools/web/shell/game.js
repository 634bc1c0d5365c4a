// The page's side of the game: the canvas in the screen's own shape, the loading
// bar over every byte the game downloads, the arguments from the address
// (?screen=720x1280&seed=1&frames=N&trace=/trace.jsonl&input=URL&scene=N, the
// scripted input fetched from URL into the page's files first), the save folder
// on IndexedDB and its flush when the tab goes away, sound unlocked on the first
// touch and resumed when the tab comes back, fullscreen and a portrait lock on
// the first tap where the browser allows them, the phone's vibration motor, and
// the service worker that keeps the game playable offline.
"use strict";

(function () {
  const status = document.getElementById("status");
  const fill = document.getElementById("fill");
  const loading = document.getElementById("loading");
  const canvas = document.getElementById("canvas");
  const area = document.getElementById("area");

  function progress(text, fraction) {
    status.textContent = text;
    if (fraction !== undefined) {
      const percent = Math.round(Math.max(0, Math.min(1, fraction)) * 100);
      fill.style.width = percent + "%";
      loading.setAttribute("aria-valuenow", String(percent));
    }
  }

  // ---- the loading bar: bytes received of every file the game downloads, whose
  // sizes tools/web/build.sh writes here (uncompressed, as a stream delivers them).
  let sizes = {};
  try {
    sizes = JSON.parse("__SB_DOWNLOAD_SIZES__");
  } catch (e) {
    sizes = {}; // the page as it is in the source tree: the bar follows the data file alone
  }
  const received = {};
  let started = false;
  function showDownload() {
    if (started) return;
    const got = Object.keys(received).reduce((a, k) => a + Math.min(received[k], sizes[k] || received[k]), 0);
    const total = Object.values(sizes).reduce((a, b) => a + b, 0) || got || 1;
    const fraction = got / total;
    if (fraction >= 1) progress("Starting…", 1);
    else progress("Loading… " + Math.floor(fraction * 100) + " %", fraction);
  }
  const fileName = (url) => new URL(url, location.href).pathname.split("/").pop();
  // A response whose body is counted into `received` as it streams in.
  function counted(response, name) {
    if (!response.ok || !response.body || !(name in sizes)) return response;
    const reader = response.body.getReader();
    received[name] = 0;
    const body = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) {
          received[name] = sizes[name];
          showDownload();
          controller.close();
          return;
        }
        received[name] += value.byteLength;
        showDownload();
        controller.enqueue(value);
      },
      cancel(reason) {
        return reader.cancel(reason);
      },
    });
    return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
  }
  const pageFetch = window.fetch.bind(window);
  window.fetch = function (input, init) {
    const name = fileName(typeof input === "string" ? input : input.url);
    return pageFetch(input, init).then((r) => counted(r, name));
  };

  // ---- sound: browsers start it only after a gesture, and may suspend it while
  // the tab is hidden. Every audio context made (by the game's OpenAL) is resumed
  // on the first touch, click or key, and again when the tab is shown.
  const contexts = (window.sbAudioContexts = []); // kept on the page for the smoke test
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Base = window[name];
    if (!Base) continue;
    window[name] = class extends Base {
      constructor(...args) {
        super(...args);
        contexts.push(this);
      }
    };
  }
  let touched = false;
  function resumeSound() {
    for (const c of contexts) if (c.state !== "running" && c.state !== "closed") c.resume().catch(() => {});
  }

  // ---- the first tap: sound, and where the browser allows them fullscreen and a
  // portrait lock (an installed game already runs full screen).
  const standalone = () => matchMedia("(display-mode: fullscreen), (display-mode: standalone)").matches;
  function firstTouch() {
    touched = true;
    resumeSound();
    for (const e of ["touchstart", "pointerdown", "keydown"]) window.removeEventListener(e, firstTouch, true);
    const lock = () => {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock("portrait").catch(() => {});
    };
    const el = document.documentElement;
    if (!standalone() && !document.fullscreenElement && el.requestFullscreen && matchMedia("(pointer: coarse)").matches)
      el.requestFullscreen({ navigationUI: "hide" }).then(lock, () => {});
    else lock();
  }
  for (const e of ["touchstart", "pointerdown", "keydown"]) window.addEventListener(e, firstTouch, true);

  // ---- the vibration motor: the game hands over on/off patterns (milliseconds,
  // starting with "on"; empty stops). Each request is kept on the page for the
  // smoke test; it reaches the motor once the player has touched the page, as
  // browsers refuse vibration before that.
  const vibrations = (window.sbVibrations = []);
  window.sbVibrate = function (pattern) {
    vibrations.push({ at: performance.now(), pattern: pattern.slice() });
    const activated = navigator.userActivation ? navigator.userActivation.hasBeenActive : touched;
    if (navigator.vibrate && activated) navigator.vibrate(pattern.length ? pattern : 0);
  };

  // ---- the save folder: written into the page's files by the game, copied to
  // IndexedDB after each save. When the tab is hidden or closed, what the page's
  // files hold is copied at once, beside any copy still running, so that no save
  // waits on a copy the closing tab would not finish.
  let saveMount = null;
  function flushSaves() {
    if (!saveMount) return;
    saveMount.type.syncfs(saveMount, false, (err) => {
      if (err) console.error("saves: flush to persistent storage failed: " + err);
    });
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flushSaves();
    else resumeSound();
  });
  window.addEventListener("pagehide", flushSaves);

  // ---- the arguments
  const query = new URLSearchParams(location.search);
  const args = [];
  for (const key of ["screen", "trace", "seed", "frames", "scene"]) if (query.has(key)) args.push("--" + key, query.get(key));
  if (query.has("input")) args.push("--input", "/input.jsonl");
  // The screen's own shape: the safe area in device pixels. The game lays out
  // portrait screens from 9:20 to 3:4; a wider window (a desktop, a tablet held
  // sideways) gets a 3:4 canvas in its middle, a taller one a 9:20 canvas.
  if (query.has("screen")) canvas.classList.add("fixed");
  else {
    const box = area.getBoundingClientRect();
    const style = getComputedStyle(area);
    let w = box.width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    let h = box.height - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    if (w > h * 3 / 4) w = Math.floor(h * 3 / 4);
    else if (h > w * 20 / 9) h = Math.floor(w * 20 / 9);
    canvas.style.setProperty("--w", w + "px");
    canvas.style.setProperty("--h", h + "px");
    const ratio = window.devicePixelRatio || 1;
    args.push("--screen", Math.round(w * ratio) + "x" + Math.round(h * ratio));
  }

  // The navigation module is loaded through the page, so that its bytes count on the bar.
  const navModule = "recast-navigation.wasm-compat.js";
  const navigation = window.fetch(navModule)
    .then((r) => (r.ok ? r.blob() : Promise.reject(new Error(navModule + ": " + r.status))))
    .then((blob) => import(URL.createObjectURL(new Blob([blob], { type: "text/javascript" }))))
    .then((m) => m.default());

  // The game's own lines: the engine log's level picks the console's.
  function printErr(text) {
    if (text.startsWith("[error]")) console.error(text);
    else if (text.startsWith("[warning]")) console.warn(text);
    else if (text.startsWith("[info]")) console.info(text);
    else console.warn(text); // the runtime's own
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    recastNavigation: navigation,
    print: (text) => console.info(text),
    printErr: printErr,
    // The save folder lives in IndexedDB: mounted and read before the game starts,
    // written back by the game after each durable save.
    preRun: [function () {
      if (query.has("input")) {
        Module.addRunDependency("input");
        fetch(query.get("input"))
          .then((r) => (r.ok ? r.text() : Promise.reject(r.status)))
          .then((text) => {
            FS.writeFile("/input.jsonl", text);
            Module.removeRunDependency("input");
          }, (err) => progress("The scripted input could not be fetched: " + err, 1));
      }
      FS.mkdir("/save");
      saveMount = FS.mount(IDBFS, {}, "/save").mount;
      Module.addRunDependency("save-folder");
      FS.syncfs(true, function (err) {
        if (err) console.warn("saves: the stored save folder could not be read: " + err);
        Module.removeRunDependency("save-folder");
      });
    }],
    // Emscripten's own progress text for the data file: "Downloading data... (done/total)".
    setStatus: function (text) {
      const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/);
      if (m) {
        if (!("snackbox.data" in sizes)) {
          sizes["snackbox.data"] = Number(m[2]);
        }
        received["snackbox.data"] = Number(m[1]);
        showDownload();
      }
    },
    monitorRunDependencies: function (left) {
      if (left === 0) {
        started = true;
        progress("Starting…", 1);
      }
    },
    onRuntimeInitialized: function () {
      loading.style.display = "none";
      canvas.focus();
      keepForOffline();
    },
    onAbort: function (what) {
      loading.style.display = "";
      loading.classList.add("failed");
      progress("The game stopped: " + what, 1);
    },
  };
  progress("Loading… 0 %", 0);

  // Offline play: the service worker keeps every file of the game (tools/web/pwa.mjs
  // writes it with Workbox). It is registered once the game runs, so that what it
  // fetches does not slow the first download. A scripted run leaves it out, so
  // that what it measures is the page as served.
  function keepForOffline() {
    if (!("serviceWorker" in navigator) || query.has("input") || location.protocol === "file:") return;
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("offline play unavailable: " + e.message));
  }
})();
