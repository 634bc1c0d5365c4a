#!/usr/bin/env python3
"""The scene formatter: the layout it writes, that it keeps the JSON value, that a
second run changes nothing, and the files it refuses; the game root and race scripts."""
import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parents[2] / "tools" / "data"
sys.path.insert(0, str(TOOLS))
import format_scene  # noqa: E402

SCENE = {"name": "Demo", "objects": [
    {"id": 1, "prefab": "prefabs/GameRoot.json"},
    {"children": [{"name": "Kid", "children": [{"name": "Grandkid", "tag": "Ünïcode"}]}, {"name": "Empty", "children": []}],
     "id": 2, "name": "Room"},
    {"children": [{"name": "Only"}]},
]}

EXPECTED = """{"name": "Demo", "objects": [
 {"id": 1, "prefab": "prefabs/GameRoot.json"},
 {"id": 2, "name": "Room", "children": [
  {"name": "Kid", "children": [
   {"name": "Grandkid", "tag": "Ünïcode"}
  ]},
  {"name": "Empty", "children": []}
 ]},
 {"children": [
  {"name": "Only"}
 ]}
]}
"""


class Layout(unittest.TestCase):
    def test_one_object_per_line_children_below_one_space_deeper(self):
        self.assertEqual(format_scene.layout(SCENE), EXPECTED)

    def test_the_value_is_kept_and_a_second_run_changes_nothing(self):
        text = format_scene.layout(SCENE)
        self.assertEqual(json.loads(text), SCENE)
        self.assertEqual(format_scene.layout(format_scene.parse(text)), text)

    def test_an_object_too_long_for_one_line_is_opened_up_until_every_line_fits(self):
        curve = [[i / 100, i % 7] for i in range(400)]
        clip = {"name": "Stage", "length": 1, "curves": [{"path": "A/B", "property": "position.y", "curve": curve}]}
        scene = {"name": "Long", "objects": [
            {"id": 1, "name": "Short"},
            {"id": 2, "name": "Anim", "components": [{"type": "AnimController", "fields": {"clips": [clip, clip]}}]},
            {"id": 3, "name": "Parent", "note": "x" * 2500, "children": [{"name": "Kid"}]}]}
        text = format_scene.layout(scene)
        self.assertEqual(json.loads(text), scene)
        self.assertTrue(all(len(line) <= format_scene.LONG for line in text.splitlines()
                            if "x" * 2500 not in line), text[:500])
        self.assertIn(' {"id": 1, "name": "Short"},\n', text)  # short objects keep their one line
        self.assertEqual(format_scene.layout(format_scene.parse(text)), text)

    def test_files_without_objects_are_one_line(self):
        for value in ({"type": "FloatVariable", "fields": {"Value": 0}}, {"name": "Empty", "objects": []}, [1, 2]):
            text = format_scene.layout(value)
            self.assertEqual(text.count("\n"), 1, text)
            self.assertEqual(json.loads(text), value)

    def test_a_key_twice_in_one_object_is_refused(self):
        with self.assertRaises(format_scene.LayoutError):
            format_scene.parse('{"objects": [{"id": 1, "id": 2}]}')
        with self.assertRaises(format_scene.LayoutError):
            format_scene.parse('{"objects": [')


class CommandLine(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([sys.executable, str(TOOLS / "format_scene.py"), *args], capture_output=True, text=True)

    def test_check_lists_a_file_out_of_layout_and_rewriting_fixes_it(self):
        with tempfile.TemporaryDirectory() as d:
            path = Path(d) / "Demo.json"
            path.write_text(json.dumps(SCENE, indent=2), encoding="utf-8")
            checked = self.run_tool("--check", str(path))
            self.assertEqual(checked.returncode, 1)
            self.assertIn("Demo.json: not one object per line", checked.stdout)
            self.assertEqual(self.run_tool(str(path)).returncode, 0)
            self.assertEqual(path.read_text(encoding="utf-8"), EXPECTED)
            self.assertEqual(self.run_tool("--check", str(path)).returncode, 0)

    def test_a_broken_file_is_reported_and_left_alone(self):
        with tempfile.TemporaryDirectory() as d:
            path = Path(d) / "Broken.json"
            path.write_text('{"objects": [', encoding="utf-8")
            result = self.run_tool(str(path))
            self.assertEqual(result.returncode, 1)
            self.assertIn("Broken.json: not JSON", result.stderr)
            self.assertEqual(path.read_text(encoding="utf-8"), '{"objects": [')

    def test_unknown_arguments_are_refused_with_usage(self):
        result = self.run_tool("--bogus")
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage:", result.stderr)


class GameRoot(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([sys.executable, str(TOOLS / "make_game_root.py"), *args], capture_output=True, text=True)

    def test_the_shipped_prefab_is_what_the_script_writes(self):
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(self.run_tool("--data", d).returncode, 0)
            out = Path(d) / "prefabs" / "GameRoot.json"
            shipped = TOOLS.parents[1] / "data" / "prefabs" / "GameRoot.json"
            self.assertEqual(out.read_text(encoding="utf-8"), shipped.read_text(encoding="utf-8"))

    def test_unknown_arguments_are_refused_with_usage(self):
        for args in (["--bogus"], ["extra"]):
            result = self.run_tool(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn("usage:", result.stderr)


class RaceLevels(unittest.TestCase):
    def test_the_shipped_race_levels_are_what_the_script_writes(self):
        with tempfile.TemporaryDirectory() as d:
            result = subprocess.run([sys.executable, str(TOOLS / "make_race.py"), "--data", d],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            for name in ("Race", "Race2"):
                out = Path(d) / "scenes" / f"{name}.json"
                shipped = TOOLS.parents[1] / "data" / "scenes" / f"{name}.json"
                self.assertEqual(out.read_text(encoding="utf-8"), shipped.read_text(encoding="utf-8"), name)


if __name__ == "__main__":
    unittest.main()
