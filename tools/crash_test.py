#!/usr/bin/env python3
"""Kills the game at random moments while it passes levels quickly, restarts it
on the same save folder each time, and checks that nothing saved was lost:

- the preferences store is never damaged (its checksum holds, or it is an
  untouched first run), and nothing was set aside as corrupt;
- the restart never resumes behind the last `prefs_saved` line the killed run
  traced (every value saved durably before the kill is still there);
- the saved progress and the saved scene agree (while levels are played in
  build order, the level resumed is the one the progress count names), and the
  restart resumes that very level.

    tools/crash_test.py --runs 300 build/app/snackbox
"""
import argparse
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path


def read_store(path):
    """The values of a checked save, or raises ValueError if it is damaged."""
    doc = json.loads(path.read_text())
    values = doc["values"]
    text = json.dumps(dict(sorted(values.items())), separators=(",", ":"))
    if doc.get("version") != 2 or doc.get("checksum") != "%08x" % (zlib.crc32(text.encode()) & 0xFFFFFFFF):
        raise ValueError("checksum does not match")
    return values


def trace_events(trace_path):
    """The events of a killed run's trace, up to the line the kill cut short."""
    try:
        lines = trace_path.read_text(errors="replace").splitlines()
    except FileNotFoundError:
        return
    for line in lines:
        try:
            yield json.loads(line)
        except json.JSONDecodeError:
            return


def durable_values(trace_path):
    """What the killed run had saved durably: the values set before its last prefs_saved line."""
    pending, durable = {}, {}
    for e in trace_events(trace_path):
        if e.get("event") == "prefs":
            pending[e["key"]] = e["value"]
        elif e.get("event") == "prefs_saved":
            durable.update({k: pending[k] for k in e.get("keys", []) if k in pending})
    return durable


def build_size(data):
    return len(json.loads((Path(data) / "build.json").read_text())["scenes"])


def first_level_shown(trace_path):
    """The build index of the first level (not the loader) a run showed, or None."""
    for e in trace_events(trace_path):
        if e.get("event") == "scene_activated" and e.get("index", 0) != 0:
            return e["index"]
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("snackbox", help="the game program")
    ap.add_argument("--data", default=str(Path(__file__).resolve().parent.parent / "data"))
    ap.add_argument("--runs", type=int, default=300, help="kills and restarts (default 300)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--longest", type=float, default=1.2, help="latest kill, seconds after the first scene is shown")
    a = ap.parse_args()
    if a.runs < 1:
        ap.error("--runs must be at least 1")
    rng = random.Random(a.seed)
    work = Path(tempfile.mkdtemp(prefix="sb-crash-"))
    save = work / "save"
    script = work / "input.jsonl"
    # F2 passes the level every 12 frames: a level switch, and its saves, several times a second.
    with script.open("w") as f:
        for k in range(1, 20000):
            f.write(json.dumps({"frame": 12 * k, "type": "key_down", "key": "F2"}) + "\n")
            f.write(json.dumps({"frame": 12 * k + 1, "type": "key_up", "key": "F2"}) + "\n")
    corrupt = behind = astray = 0
    highest = 0
    scenes = build_size(a.data)
    resume = None  # the level the store said to resume before this run
    for run in range(a.runs):
        trace = work / f"trace-{run}.jsonl"
        p = subprocess.Popen([a.snackbox, "--headless", "--data", a.data, "--save", str(save), "--frames", "1000000",
                              "--input", str(script), "--trace", str(trace), "--log-level", "error", "--seed",
                              str(run + 1)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The kill lands at a random moment after the game is up (a sanitizer build
        # takes a while to start), so every run kills it in play.
        started = time.monotonic()
        while time.monotonic() - started < 20 and p.poll() is None:
            if trace.exists() and "scene_activated" in trace.read_text(errors="replace"):
                break
            time.sleep(0.01)
        time.sleep(rng.uniform(0.05, a.longest))
        p.send_signal(signal.SIGKILL)
        p.wait()
        shown = first_level_shown(trace)
        if resume is not None and shown is not None and shown != resume:
            astray += 1
            print(f"run {run}: resumed level {shown}, but the store said {resume}")
        want = durable_values(trace)
        store = save / "prefs.json"
        try:
            got = read_store(store) if store.exists() else {}
        except (ValueError, KeyError, json.JSONDecodeError) as e:
            corrupt += 1
            print(f"run {run}: the store is damaged ({e})")
            continue
        if list(save.glob("prefs.json.corrupt-*")):
            corrupt += 1
            print(f"run {run}: a store was set aside as corrupt")
        # Counters only grow, so the store must hold at least what was durable.
        for key in ("progressedLevels", "currentLevel"):
            if key in want and got.get(key, 0) < want[key]:
                behind += 1
                print(f"run {run}: {key} is {got.get(key)} but {want[key]} was saved before the kill")
                break
        # Played in build order, the level passed last is the progress count less
        # one, so the level to resume is the count itself.
        progress, last = got.get("progressedLevels"), got.get("LastScene")
        if progress is not None and last is not None and progress <= scenes - 1 and last != progress:
            astray += 1
            print(f"run {run}: the save says progress {progress} but level {last} to resume")
        resume = last
        highest = max(highest, got.get("progressedLevels", 0))
        trace.unlink(missing_ok=True)
    print(f"crash test: {a.runs} kills, {corrupt} corrupt stores, {behind} restarts behind the last save, "
          f"{astray} saves or restarts off the progress; progress reached {highest}")
    return 0 if corrupt == 0 and behind == 0 and astray == 0 and highest > 1 else 1


if __name__ == "__main__":
    sys.exit(main())
