#!/usr/bin/env python3
"""Every level script in tools/data, run on a copy of the tree, writes the
shipped files byte for byte: a hand edit of a generated file would be lost on
the next run, so it fails here first. Each scene or prefab a script writes
names it in "generator", and the level guide names every script.

    regenerate_test.py SOURCE_DIR
"""
import filecmp
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    failures = []
    scripts = sorted((root / "tools/data").glob("make_*.py"))
    if len(scripts) < 5:
        failures.append(f"only {len(scripts)} level scripts found in tools/data")
    guide = (root / "docs/designing-levels.md").read_text()
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        shutil.copytree(root / "tools/data", tmp / "tools/data")
        shutil.copytree(root / "data", tmp / "data")
        written_by = {}
        for script in scripts:
            before = {p: p.stat().st_mtime_ns for p in (tmp / "data").rglob("*") if p.is_file()}
            run = subprocess.run([sys.executable, str(tmp / "tools/data" / script.name)], cwd=tmp,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f"{script.name} failed: {run.stderr.strip()[-400:]}")
                continue
            after = [p for p in (tmp / "data").rglob("*") if p.is_file()]
            made = [p for p in after if before.get(p) != p.stat().st_mtime_ns]
            if not made:
                failures.append(f"{script.name} wrote nothing under data/")
            for p in made:
                rel = p.relative_to(tmp)
                written_by[rel] = script.name
                shipped = root / rel
                if not shipped.exists():
                    failures.append(f"{script.name} writes {rel}, which is not shipped")
                elif not filecmp.cmp(p, shipped, shallow=False):
                    failures.append(f"{rel} differs from what {script.name} writes: edit the script and rerun it")
                if p.suffix == ".json":
                    doc = json.loads(p.read_text())
                    if isinstance(doc, dict) and "objects" in doc:
                        want = f"tools/data/{script.name}"
                        if doc.get("generator") != want:
                            failures.append(f"{rel} does not name its script: \"generator\" should be \"{want}\"")
            if f"tools/data/{script.name}" not in guide:
                failures.append(f"docs/designing-levels.md does not name tools/data/{script.name}")
    for f in failures:
        print(f)
    print(f"{len(scripts)} scripts, {len(written_by)} files regenerated, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
