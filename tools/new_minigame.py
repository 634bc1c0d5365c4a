#!/usr/bin/env python3
"""Starts a new mini-game: its folder, its tests folder with an end-to-end test,
its level scene and its place in the build list, wired into CMake.

    tools/new_minigame.py --folder bomb --scene Blast --after Race

Writes minigames/misc/<folder>/ (CMake entry for its behaviours),
tests/minigames/misc/<folder>/ (a test program that plays the shipped level from
its start screen), data/scenes/<Scene>.json (the game root, a camera, a light, a
floor and a LevelOutcome with a LevelTimer that loses the level on time, one
object per line) and adds the scene to data/build.json after --after (or at the
end). Refuses to overwrite anything that exists.
"""
import argparse
import json
import re
import sys
from pathlib import Path


def fail(msg):
    print(f"new_minigame: {msg}", file=sys.stderr)
    sys.exit(2)


def add_line(path: Path, line: str):
    text = path.read_text() if path.exists() else ""
    if line in text.splitlines():
        return
    path.write_text(text.rstrip("\n") + "\n" + line + "\n")


SCENE_OBJECTS = [
    {"id": 1, "prefab": "prefabs/GameRoot.json",
     "overrides": [{"path": "UI/Canvas/HUD/ProgressBar", "active": False},
                   {"path": "UI/Canvas/HUD/PositionText", "active": False},
                   {"path": "UI/Canvas/HUD/CountdownText", "active": False}]},
    {"id": 2, "name": "Main Camera", "position": [0, 8, -10], "rotation": [35, 0, 0],
     "components": [{"type": "ViewCamera",
                     "fields": {"isMain": True, "fieldOfView": 55, "clearColor": [0.55, 0.78, 0.95, 1]}}]},
    {"id": 3, "name": "Sun", "rotation": [50, -30, 0],
     "components": [{"type": "DirectionalLightRef",
                     "fields": {"color": [1, 0.97, 0.9, 1], "intensity": 1.0, "ambient": [0.45, 0.5, 0.56, 1]}}]},
    {"id": 4, "name": "Floor", "position": [0, -0.5, 0], "scale": [12, 1, 12],
     "components": [{"type": "BoxShape"}, {"type": "MeshFilterRef", "fields": {"mesh": "box"}},
                    {"type": "RendererRef", "fields": {"materials": [{"colors": {"_BaseColor": [0.45, 0.75, 0.35, 1]}}]}}]},
    {"id": 10, "name": "Outcome",
     "components": [{"type": "LevelOutcome", "fields": {"money": 100, "winSound": "audio/level_complete.wav"}},
                    {"type": "LevelTimer", "fields": {"duration": 45, "onElapsed": [
                        {"target": 10, "behaviour": "LevelOutcome", "op": "Lose"}]}}]},
]

TEST = """// {scene}: played from the start screen through the interface and the finger.
#include "tests/support/LevelFixture.h"

namespace {{

struct {scene}Level : sbtest::LevelFixture {{}};

TEST_F({scene}Level, StartsOnItsStartScreenAndPlays) {{
    boot("{scene}");
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    startLevel();
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/HUD"));
    seconds(2);
    EXPECT_FALSE(levelCompleteShown());
}}

}} // namespace
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--folder", required=True, help="lower-case folder name under minigames/misc/")
    ap.add_argument("--scene", required=True, help="level name, the scene file data/scenes/<Scene>.json")
    ap.add_argument("--after", default="", help="put the level after this scene in the build list (default: last)")
    ap.add_argument("--root", default=str(Path(__file__).resolve().parent.parent), help="the source tree")
    a = ap.parse_args()
    if not re.fullmatch(r"[a-z][a-z0-9_]*", a.folder):
        fail("--folder must be lower case letters, digits and _")
    if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", a.scene):
        fail("--scene must be an UpperCamelCase name")
    root = Path(a.root)
    game = root / "minigames/misc" / a.folder
    tests = root / "tests/minigames/misc" / a.folder
    scene = root / "data/scenes" / f"{a.scene}.json"
    for p in (game, tests, scene):
        if p.exists():
            fail(f"{p.relative_to(root)} exists already")
    build_path = root / "data/build.json"
    build = json.loads(build_path.read_text())
    entry = f"scenes/{a.scene}.json"
    scenes = build["scenes"]
    at = len(scenes)
    if a.after:
        after = f"scenes/{a.after}.json"
        if after not in scenes:
            fail(f"{a.after} is not in the build list")
        at = scenes.index(after) + 1

    game.mkdir(parents=True)
    (game / "CMakeLists.txt").write_text(
        f"# The {a.scene} level's behaviours.\ntarget_sources(sb_game PRIVATE\n)\n")
    add_line(root / "minigames/misc/CMakeLists.txt", f"add_subdirectory({a.folder})")
    tests.mkdir(parents=True)
    (tests / f"{a.scene}LevelTest.cpp").write_text(TEST.format(scene=a.scene))
    (tests / "CMakeLists.txt").write_text(
        f"sb_add_test(game_{a.folder}_tests\n  SOURCES\n    {a.scene}LevelTest.cpp\n"
        f"  LIBS sb_level_fixture sb_world)\n")
    add_line(root / "tests/minigames/misc/CMakeLists.txt", f"add_subdirectory({a.folder})")
    lines = ",\n".join(" " + json.dumps(o) for o in SCENE_OBJECTS)
    scene.write_text(f'{{"name": "{a.scene}", "objects": [\n{lines}\n]}}\n')
    scenes.insert(at, entry)
    build_path.write_text(json.dumps(build, indent=2) + "\n")
    print(f"new_minigame: made minigames/misc/{a.folder}/, tests/minigames/misc/{a.folder}/, {entry} "
          f"(build index {at})")


if __name__ == "__main__":
    main()
