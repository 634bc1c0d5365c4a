// The page's side of the game: the canvas, the loading bar, the arguments from
// the address (?screen=720x1280&seed=1&frames=N&trace=/trace.jsonl&input=URL, the
// scripted input fetched from URL into the page's files first), the save folder
// on IndexedDB, and sound unlocked on the first touch.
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
  function unlockSound() {
    for (const c of contexts) if (c.state !== "running") c.resume();
    for (const e of ["touchstart", "pointerdown", "keydown"]) window.removeEventListener(e, unlockSound, true);
  }
  for (const e of ["touchstart", "pointerdown", "keydown"]) window.addEventListener(e, unlockSound, true);

  const query = new URLSearchParams(location.search);
  const args = [];
  for (const key of ["screen", "trace", "seed", "frames"]) if (query.has(key)) args.push("--" + key, query.get(key));
  if (query.has("input")) args.push("--input", "/input.jsonl");

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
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
