#!/usr/bin/env python3
"""Writes scene, prefab and data asset files in the layout a person can review:
one scene object per line, its children on the lines below it, one space deeper.

    {"name": "Lights1", "objects": [
     {"id": 1008, "name": "Main Camera", "position": [0, 0, -11], "components": [...]},
     {"id": 1010, "name": "Room", "children": [
      {"name": "Wall", "scale": [16, 18, 0.2], "components": [...]}
     ]}
    ]}

An object whose line would pass 2,000 characters (one carrying an animation
controller, say) is opened up instead: its keys, components and fields go one
to a line, deeper, until every line fits. A file without an "objects" list (a
data asset, a material) is one line. The JSON
value never changes: only white space moves, and an object's "children" become its
last key. Running it twice changes nothing.

    tools/data/format_scene.py FILE...          rewrite the files in place
    tools/data/format_scene.py                  rewrite every shipped scene, prefab and asset
    tools/data/format_scene.py --check [FILE...] list the files not in the layout; exit 1 if any
"""
import argparse
import json
import sys
from pathlib import Path

DATA = Path(__file__).resolve().parents[2] / "data"
SHIPPED = ["scenes/*.json", "scenes/*/*.json", "prefabs/*.json", "assets/**/*.json"]


class LayoutError(Exception):
    pass


def _refuse_duplicate_keys(pairs):
    keys = [k for k, _ in pairs]
    for k in keys:
        if keys.count(k) > 1:
            # The loader would keep one of the two silently; a rewrite would too.
            raise LayoutError(f'key "{k}" appears twice in one object')
    return dict(pairs)


def parse(text):
    try:
        return json.loads(text, object_pairs_hook=_refuse_duplicate_keys)
    except json.JSONDecodeError as e:
        raise LayoutError(f"not JSON: {e}") from None


def _line(value):
    return json.dumps(value, ensure_ascii=False)


def _open(obj, key):
    """The object without `key`, written on one line and left open for `key`'s list."""
    rest = {k: v for k, v in obj.items() if k != key}
    head = _line(rest)[:-1]
    return (head + ", " if rest else head) + f'"{key}": ['


LONG = 2000  # characters a line may take before its value is opened up


def _emit(value, depth, out, prefix="", suffix=""):
    """`value` on one line if it fits, else one member to a line, each as deep as it needs."""
    pad = " " * depth
    text = _line(value)
    if len(pad) + len(prefix) + len(text) + len(suffix) <= LONG or not isinstance(value, (dict, list)) or not value:
        out.append(pad + prefix + text + suffix)
        return
    opener, closer = ("{", "}") if isinstance(value, dict) else ("[", "]")
    out.append(pad + prefix + opener)
    items = list(value.items()) if isinstance(value, dict) else [(None, v) for v in value]
    for i, (k, v) in enumerate(items):
        _emit(v, depth + 1, out, "" if k is None else json.dumps(k, ensure_ascii=False) + ": ",
              "," if i + 1 < len(items) else "")
    out.append(pad + closer + suffix)


def _objects(objs, depth, out):
    pad = " " * depth
    for i, o in enumerate(objs):
        comma = "," if i + 1 < len(objs) else ""
        children = o.get("children") if isinstance(o, dict) else None
        if isinstance(children, list) and children:
            head = _open(o, "children")
            if len(pad) + len(head) <= LONG:
                out.append(pad + head)
                _objects(children, depth + 1, out)
                out.append(pad + "]}" + comma)
                continue
            # A long head: its own keys one to a line, then the children as usual.
            out.append(pad + "{")
            for k, v in o.items():
                if k != "children":
                    _emit(v, depth + 1, out, json.dumps(k, ensure_ascii=False) + ": ", ",")
            out.append(pad + ' "children": [')
            _objects(children, depth + 2, out)
            out.append(pad + " ]")
            out.append(pad + "}" + comma)
        else:
            _emit(o, depth, out, suffix=comma)


def generator_name():
    """The level script running, as "tools/data/make_x.py", or None when this is
    not one (a file formatted by hand, or by this script)."""
    main = sys.modules.get("__main__")
    path = Path(getattr(main, "__file__", "") or "").resolve()
    if path.parent == Path(__file__).resolve().parent and path.name.startswith("make_"):
        return f"tools/data/{path.name}"
    return None


def stamped(value):
    """`value` with the "generator" key naming the level script that writes it
    (after "name"), so that whoever opens the file knows a hand edit would be
    overwritten by the next run of that script."""
    script = generator_name()
    if not script or not isinstance(value, dict) or "objects" not in value:
        return value
    out = {}
    for k, v in value.items():
        if k == "generator":
            continue
        if k == "objects":
            out["generator"] = script
        out[k] = v
    return out


def layout(value):
    """The text of `value` in the reviewable layout, ending in a newline. Written
    by a level script, a scene or prefab names that script in "generator"."""
    value = stamped(value)
    objs = value.get("objects") if isinstance(value, dict) else None
    if not isinstance(objs, list) or not objs:
        return _line(value) + "\n"
    out = [_open(value, "objects")]
    _objects(objs, 1, out)
    out.append("]}")
    return "\n".join(out) + "\n"


def shipped_files(data=DATA):
    files = set()
    for pattern in SHIPPED:
        files.update(p for p in data.glob(pattern) if p.is_file())
    return sorted(files)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only list the files not in the layout (exit 1 if any)")
    ap.add_argument("files", nargs="*", type=Path, help="files to format (default: every shipped data file)")
    args = ap.parse_args(argv)
    files = args.files or shipped_files()
    bad = 0
    for path in files:
        try:
            text = path.read_text(encoding="utf-8")
            formatted = layout(parse(text))
        except (OSError, UnicodeDecodeError, LayoutError) as e:
            print(f"{path}: {e}", file=sys.stderr)
            bad += 1
            continue
        if text == formatted:
            continue
        if args.check:
            print(f"{path}: not one object per line; run tools/data/format_scene.py {path}")
            bad += 1
        else:
            path.write_text(formatted, encoding="utf-8")
            print(f"formatted {path}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
