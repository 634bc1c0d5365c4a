#!/usr/bin/env python3
"""docs/trace.md names every trace event the code writes, and every field a run
of the game writes: events by a look at the sources, fields by a traced run.

    trace_doc_test.py SNACKBOX SOURCE_DIR
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile


def main():
    snackbox, source = sys.argv[1], pathlib.Path(sys.argv[2])
    doc = (source / "docs" / "trace.md").read_text()
    documented = set(re.findall(r"`([a-z_A-Z]+)`", doc))
    problems = []

    # Every event name handed to the trace, directly or through a helper taking it.
    written = set()
    for folder in ("engine", "core", "feedback", "ui", "behaviours", "controls", "camera", "minigames", "app"):
        for path in (source / folder).rglob("*.cpp"):
            text = path.read_text()
            written |= set(re.findall(r'Trace::emit\("([a-z_]+)"', text))
            written |= set(re.findall(r'traceOutcome\("([a-z_]+)"\)', text))
            if path.name == "Trace.cpp":  # the trace's own first line
                written |= set(re.findall(r'\bemit\("([a-z_]+)"', text))
    if len(written) < 10:
        problems.append(f"only {len(written)} trace events found in the sources: the search is broken")
    for event in sorted(written - documented):
        problems.append(f"the event {event} is written but not in docs/trace.md")

    # The fields of a real run: the loader, the first level, a pass with F2 and the next level.
    with tempfile.TemporaryDirectory() as tmp:
        script = pathlib.Path(tmp) / "input.jsonl"
        script.write_text('{"frame": 60, "type": "key_down", "key": "F2"}\n'
                          '{"frame": 61, "type": "key_up", "key": "F2"}\n')
        run = subprocess.run([snackbox, "--headless", "--data", str(source / "data"), "--save", tmp + "/save",
                              "--frames", "150", "--input", str(script), "--trace", "-"],
                             capture_output=True, text=True, timeout=240)
        if run.returncode != 0:
            problems.append(f"the traced run exited {run.returncode}: {run.stderr[-2000:]}")
        lines = [json.loads(l) for l in run.stdout.splitlines() if l.strip()]
    events = {l["event"] for l in lines}
    for event in ("trace_started", "scene_activated", "analytics", "prefs", "prefs_saved", "run_ended"):
        if event not in events:
            problems.append(f"the traced run wrote no {event} line")
    seen = set()
    for line in lines:
        for key, value in line.items():
            seen.add(key)
            if isinstance(value, list):
                for item in value:
                    if isinstance(item, dict):
                        seen |= set(item)
    for field in sorted(seen - documented):
        problems.append(f"the field {field} is written but not in docs/trace.md")

    for p in problems:
        print("FAIL:", p)
    if not problems:
        print(f"trace: {len(written)} events and {len(seen)} fields, all documented")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
