#!/usr/bin/env python3
"""Every shipped level's longest frame of main-thread work, played headless by the
end-to-end tests that win it: the tests run with SB_LEVEL_FRAMES set, their game
worlds append one line per scene they ran (tests/support/FrameWorkReport.h), and
this prints the longest frame of each scene of the build list, the test that
played it and its frame number. A frame's work is the main thread's processor
time in it, judged against the budget; beside it, the frame's time less what it
waited headless for background loads, durable saves and other workers (a window
never waits), in which a busy machine's preemption counts too.

Levels over the budget are marked; the exit status is 0 either way (speed is
judged here, not by a test). Levels no winning play reached are listed.

    tools/level_frames.py build [--budget-ms 4] [--json OUT]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# The test programs and the tests in them that win a shipped level (every
# instance of a parameterised one: one per level it is shipped as).
WINNING_PLAYS = [
    ("tests/minigames/race/game_race_tests",
     "*ASkilledPlayerWinsWithinTheTimeAndNextMovesOn*:Race2.ASkilledPlayerWinsWithinAMinuteAndIsPaidOnNext"),
    ("tests/minigames/lights/lights_tests", "*SolutionTapsWinAndNextMovesOn*"),
    ("tests/minigames/misc/runner/game_runner_tests",
     "*ACarefulPlayerEatsTheSnacksReachesTheFinish*:*SteadyBeatsOfTheTableReachTheFinish*"),
    ("tests/minigames/misc/bomb/game_bomb_tests", "*BombsBetweenPairsKnockEveryoneOffTheRoofAndWin*"),
    ("tests/minigames/misc/hole/game_hole_tests", "*SwallowingEverythingInTimeWins*"),
    ("tests/minigames/misc/flick/game_flick_tests", "*ClearingTheWayBeforeEveryFlickScoresEnoughAndWins*"),
    ("tests/minigames/misc/crush/game_crush_tests", "*EverySnackCrushedToDustWinsAndTheMoneyIsSaved*"),
    ("tests/minigames/misc/gravity/game_gravity_tests", "*TheStarsThenTheBridgeAndTheCupWin*"),
    ("tests/minigames/misc/cloth/game_cloth_tests", "*TheStagesWinInTime*"),
    ("tests/minigames/misc/hair/game_hair_tests", "*GrownIntoTheBandAndDippedWins*:*EveryWayOfDraggingIntoTheBand*"),
]


def shipped_scenes(source):
    build = json.loads((source / "data" / "build.json").read_text())
    names = []
    for path in build["scenes"][1:]:  # index 0 is the loader
        scene = json.loads((source / "data" / path).read_text())
        names.append(scene.get("name", Path(path).stem))
    return names


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build", type=Path)
    ap.add_argument("--budget-ms", type=float, default=4.0)
    ap.add_argument("--json", type=Path, help="also write the table as JSON lines")
    args = ap.parse_args()
    source = Path(__file__).resolve().parent.parent

    with tempfile.TemporaryDirectory() as tmp:
        report = Path(tmp) / "frames.jsonl"
        env = dict(os.environ, SB_LEVEL_FRAMES=str(report))
        for program, tests in WINNING_PLAYS:
            exe = args.build / program
            if not exe.exists():
                print(f"level_frames: {exe} is not built", file=sys.stderr)
                return 2
            run = subprocess.run([str(exe), f"--gtest_filter={tests}", "--gtest_brief=1"], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if run.returncode != 0:
                # A play that no longer wins measures nothing worth reporting.
                print(run.stdout[-4000:], file=sys.stderr)
                print(f"level_frames: {program} failed", file=sys.stderr)
                return 1
        lines = [json.loads(l) for l in report.read_text().splitlines()] if report.exists() else []

    worst, wall = {}, {}
    for l in lines:
        if l["scene"] not in worst or l["longest_cpu_ms"] > worst[l["scene"]]["longest_cpu_ms"]:
            worst[l["scene"]] = l
        wall[l["scene"]] = max(wall.get(l["scene"], 0), l["longest_ms"])
    over = 0
    print(f"{'scene':<10} {'cpu ms':>7} {'frame':>6} {'mean':>6} {'wall ms':>8}  test")
    missing = []
    for scene in shipped_scenes(source):
        w = worst.get(scene)
        if not w:
            missing.append(scene)
            continue
        mark = "  OVER" if w["longest_cpu_ms"] > args.budget_ms else ""
        over += bool(mark)
        print(f"{scene:<10} {w['longest_cpu_ms']:>7.2f} {w['longest_cpu_frame']:>6} {w['mean_cpu_ms']:>6.3f} "
              f"{wall[scene]:>8.2f}  {w['test']}{mark}")
    print(f"{over} of {len(worst)} levels over {args.budget_ms:g} ms"
          + (f"; no winning play ran {', '.join(missing)}" if missing else ""))
    if args.json:
        with args.json.open("w") as out:
            for scene in shipped_scenes(source):
                if scene in worst:
                    out.write(json.dumps(worst[scene]) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
