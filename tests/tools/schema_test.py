#!/usr/bin/env python3
"""The scene schema: committed and current, every shipped scene, prefab and asset
validates against it, and values of the wrong type do not.

    schema_test.py SNACKBOX SOURCE_DIR
"""
import copy
import json
import pathlib
import subprocess
import sys
import tempfile

import jsonschema


def main():
    snackbox, root = sys.argv[1], pathlib.Path(sys.argv[2])
    failures = []
    committed = root / "docs/scene.schema.json"
    reference = root / "docs/scene-fields.md"
    with tempfile.TemporaryDirectory() as tmp:
        fresh_json = pathlib.Path(tmp) / "schema.json"
        fresh_md = pathlib.Path(tmp) / "fields.md"
        guide = root / "docs/designing-levels.md"
        fresh_guide = pathlib.Path(tmp) / "guide.md"
        fresh_guide.write_text(guide.read_text())
        subprocess.run([snackbox, "schema", "--json", fresh_json, "--markdown", fresh_md, "--guide", fresh_guide],
                       check=True)
        for fresh, kept in ((fresh_json, committed), (fresh_md, reference), (fresh_guide, guide)):
            if not kept.exists() or fresh.read_text() != kept.read_text():
                failures.append(f"{kept.relative_to(root)} is not current: run `ninja -C build schema` and commit it")
        schema = json.loads(fresh_json.read_text())

    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    # Every field says what it means, in its registration: the schema and the
    # field reference take it from there.
    for type_name, fields in schema["$defs"]["fields"].items():
        for name, field in fields.get("properties", {}).items():
            if not field.get("description"):
                failures.append(f"{type_name}.{name} has no meaning in its registration")

    data = root / "data"
    files = sorted(p for pattern in ("scenes/**/*.json", "prefabs/**/*.json", "assets/**/*.json")
                   for p in data.glob(pattern))
    if len(files) < 5:
        failures.append(f"only {len(files)} data files found under {data}")
    for path in files:
        doc = json.loads(path.read_text())
        for err in validator.iter_errors(doc):
            failures.append(f"{path.relative_to(root)}: /{'/'.join(map(str, err.absolute_path))}: {err.message}")

    # Wrong values must fail: each case changes one value of a small valid scene.
    base = {"name": "T", "objects": [{"id": 1, "name": "Spot", "position": [0, 1, 2],
                                      "components": [{"type": "AddForce", "fields": {"force": [0, 0, 1]}}]}]}
    if list(validator.iter_errors(base)):
        failures.append("the small valid scene does not validate")
    wrong = [
        ("a field of the wrong type", lambda d: d["objects"][0]["components"][0]["fields"].update(force="up")),
        ("a vector of two numbers", lambda d: d["objects"][0]["components"][0]["fields"].update(force=[0, 1])),
        ("an unknown field", lambda d: d["objects"][0]["components"][0]["fields"].update(forse=[0, 0, 1])),
        ("an unknown behaviour", lambda d: d["objects"][0]["components"][0].update(type="AddForse")),
        ("an unknown object key", lambda d: d["objects"][0].update(postion=[0, 0, 0])),
        ("a layer out of range", lambda d: d["objects"][0].update(layer=40)),
        ("a text id", lambda d: d["objects"][0].update(id="one")),
        ("no objects", lambda d: d.pop("objects")),
    ]
    for what, change in wrong:
        doc = copy.deepcopy(base)
        change(doc)
        if not list(validator.iter_errors(doc)):
            failures.append(f"{what} passes the schema")

    # Values the game refuses: the schema and `snackbox validate FILE` refuse them
    # alike (a counter that starts at its target is beyond a schema: validate only).
    refused = [
        ("stars 7", "LevelOutcome", {"stars": 7}, True),
        ("money -100", "LevelOutcome", {"money": -100}, True),
        ("a timer of -5 s", "LevelTimer", {"duration": -5}, True),
        ("a counter whose target is its start", "LevelCounter", {"target": 0}, False),
        ("a colour channel of 1.5", "UiText", {"color": [1.5, 0, 0, 1]}, True),
        ("1 for a switch", "Kexo_Light", {"isOn": 1}, True),
        ("an unknown alignment", "UiText", {"alignment": "Middle"}, True),
    ]
    # Their in-range neighbours pass both.
    refused.append(("stars 3 and money 0", "LevelOutcome", {"stars": 3, "money": 0}, None))
    with tempfile.TemporaryDirectory() as tmp:
        for what, type_name, fields, in_schema in refused:
            doc = {"name": "T", "objects": [{"id": 1, "components": [{"type": type_name, "fields": fields}]}]}
            schema_ok = not list(validator.iter_errors(doc))
            if (in_schema and schema_ok) or (in_schema is None and not schema_ok):
                failures.append(f"{what}: the schema {'passes' if schema_ok else 'fails'} it")
            path = pathlib.Path(tmp) / "case.json"
            path.write_text(json.dumps(doc))
            run = subprocess.run([snackbox, "validate", "--data", str(root / "data"), str(path)],
                                 capture_output=True, text=True)
            if run.returncode != (0 if in_schema is None else 1):
                failures.append(f"{what}: validate FILE exited {run.returncode}: {run.stdout.strip()}")

    for f in failures:
        print(f)
    print(f"{len(files)} data files checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
