#!/usr/bin/env python3
"""Starts a new mini-game: its folder with a first behaviour, its tests folder
with an end-to-end test, its level scene and its place in the build list, wired
into CMake.

    tools/new_minigame.py --folder taps --scene Taps --prefix Zibu --after Race

Writes minigames/misc/<folder>/ (<Prefix>_Game.h and .cpp, a behaviour to grow
the game from, formatted as clang-format writes it, and the folder's CMake
entry), tests/minigames/misc/<folder>/ (a test program that plays the shipped
level from its start screen), data/scenes/<Scene>.json (the game root, a camera,
a light, a floor and a LevelOutcome with a LevelTimer that
loses the level on time, its seconds shown in the HUD's counter place, one object per line) and
adds the scene to data/build.json after --after (or at the end). The prefix is
the game's own short made-up word (`Moxa_`, `Kexo_`): it must not be one a game
uses already. Refuses to overwrite anything that exists.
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
                    {"type": "LevelTimer", "fields": {
                        "duration": 45, "label": "1/UI/Canvas/HUD/Counter", "format": "TIME {}",
                        "onElapsed": [{"target": 10, "behaviour": "LevelOutcome", "op": "Lose"}]}}]},
]

HEADER = """// {prefix}_Game: the {scene} level's own behaviour. Grow the mini-game from here:
// its fields are the scene data, its operations what events of the level call.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace sb {{

class {prefix}_Game : public Behaviour {{
public:
    int goal = 5;     // how many times Score must be called for onDone
    EventList onDone; // raised once, when the goal is reached

    // Run-time state (not scene data).
    int scored = 0; // calls of Score so far

    // Counts one towards the goal.
    void Score();
}};

}} // namespace sb
"""

SOURCE = """#include "minigames/misc/{folder}/{prefix}_Game.h"

namespace sb {{

SB_REGISTER({prefix}_Game, Behaviour) {{
    t.field("goal", &{prefix}_Game::goal, atLeast(1), "how many times Score must be called for onDone")
        .field("onDone", &{prefix}_Game::onDone, "raised once, when the goal is reached")
        .op("Score", &{prefix}_Game::Score);
}}

void {prefix}_Game::Score() {{
    if (++scored == goal) onDone.invoke();
}}

}} // namespace sb
"""


def used_prefixes(root: Path):
    """The prefixes of the registered classes of the game folders ("Moxa", "Kexo", ...)."""
    found = set()
    for folder in ("minigames", "feedback", "ui", "behaviours", "controls", "camera", "core"):
        for cpp in (root / folder).rglob("*.cpp"):
            found.update(re.findall(r"SB_REGISTER\(([A-Z][A-Za-z0-9]*)_", cpp.read_text(errors="replace")))
    return found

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
    ap.add_argument("--prefix", required=True,
                    help="the game's short made-up class prefix (UpperCamelCase, no underscore), e.g. Zibu")
    ap.add_argument("--after", default="", help="put the level after this scene in the build list (default: last)")
    ap.add_argument("--root", default=str(Path(__file__).resolve().parent.parent), help="the source tree")
    a = ap.parse_args()
    if not re.fullmatch(r"[a-z][a-z0-9_]*", a.folder):
        fail("--folder must be lower case letters, digits and _")
    if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", a.scene):
        fail("--scene must be an UpperCamelCase name")
    if not re.fullmatch(r"[A-Z][a-z][a-z0-9]{1,7}", a.prefix):
        fail("--prefix must be a short UpperCamelCase word of 3 to 9 letters, e.g. Zibu")
    root = Path(a.root)
    if a.prefix in used_prefixes(root):
        fail(f"the prefix {a.prefix}_ is taken by another game")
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
    (game / f"{a.prefix}_Game.h").write_text(HEADER.format(prefix=a.prefix, scene=a.scene))
    (game / f"{a.prefix}_Game.cpp").write_text(SOURCE.format(prefix=a.prefix, folder=a.folder))
    (game / "CMakeLists.txt").write_text(
        f"# The {a.scene} level's behaviours.\n"
        f"target_sources(sb_game PRIVATE\n  {a.prefix}_Game.cpp\n)\n")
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
    print(f"new_minigame: made minigames/misc/{a.folder}/ ({a.prefix}_Game), tests/minigames/misc/{a.folder}/, "
          f"{entry} (build index {at}); rebuild, then `ninja -C build schema` for the schema and field reference")


if __name__ == "__main__":
    main()
