// The page's side of the game: the canvas, the loading bar, the arguments from
// the address (?screen=720x1280&input=/data/...&trace=/dev/stdout&seed=1), the
// save folder on IndexedDB, and sound unlocked on the first touch.
"use strict";

(function () {
  const status = document.getElementById("status");
  const fill = document.getElementById("fill");
  const loading = document.getElementById("loading");
  const canvas = document.getElementById("canvas");

  function progress(text, fraction) {
    status.textContent = text;
    if (fraction !== undefined) fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%";
  }

  // Browsers start sound only after a gesture: every audio context made (by the
  // game's OpenAL) is resumed on the first touch, click or key.
  const contexts = [];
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
  function unlockSound() {
    for (const c of contexts) if (c.state !== "running") c.resume();
    for (const e of ["touchstart", "pointerdown", "keydown"]) window.removeEventListener(e, unlockSound, true);
  }
  for (const e of ["touchstart", "pointerdown", "keydown"]) window.addEventListener(e, unlockSound, true);

  const query = new URLSearchParams(location.search);
  const args = [];
  for (const key of ["screen", "input", "trace", "seed"]) if (query.has(key)) args.push("--" + key, query.get(key));

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The save folder lives in IndexedDB: mounted and read before the game starts,
    // written back by the game after each durable save.
    preRun: [function () {
      FS.mkdir("/save");
      FS.mount(IDBFS, {}, "/save");
      Module.addRunDependency("save-folder");
      FS.syncfs(true, function (err) {
        if (err) console.warn("saves: the stored save folder could not be read: " + err);
        Module.removeRunDependency("save-folder");
      });
    }],
    // Emscripten's own progress text: "Downloading data... (done/total)".
    setStatus: function (text) {
      const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/);
      if (m) progress("Loading…", 0.9 * Number(m[1]) / Number(m[2]));
      else if (text) progress(text);
    },
    monitorRunDependencies: function (left) {
      if (left === 0) progress("Starting…", 1);
    },
    onRuntimeInitialized: function () {
      loading.style.display = "none";
      canvas.focus();
    },
    onAbort: function (what) {
      loading.style.display = "";
      loading.classList.add("failed");
      progress("The game stopped: " + what, 1);
    },
  };
  progress("Loading…", 0.02);
})();
