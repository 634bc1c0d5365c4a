#!/usr/bin/env bash
# Retakes the README's level pictures and the interface panels from a built game:
#
#   tools/data/screens/take.sh [BUILD_DIR [OUT_DIR]]     (default: build, docs/screens)
#
# Each level picture is a frame of a kept play (the *.jsonl beside this file, the
# plays the levels' end-to-end tests script, written again by running one test with
# SB_LEVEL_SCRIPT=FILE set), run headless at 1080x1920 on seed 1 like the tests. A
# win or a loss is taken one second after its panel opens (the confetti over the
# panel, the money counting up), found in the run's trace. Every run gets a fresh
# save folder whose preferences put the player at that level, so the LEVEL badge
# reads the level's own number. The race's pictures are not taken here
# (`sb_panel_shots OUT_DIR --race`).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
out=$(mkdir -p "${2:-$repo/docs/screens}" && cd "${2:-$repo/docs/screens}" && pwd)
game="$build/app/snackbox"
panels="$build/tools/sb_panel_shots"
for tool in "$game" "$panels"; do
    [[ -x $tool ]] || { echo "take.sh: $tool is not built" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The build index of a level (its place in data/build.json), which is also the
# number its LEVEL badge shows once the player has come that far.
index_of() {
    /usr/bin/python3 - "$repo/data/build.json" "$1" <<'EOF'
import json, sys
scenes = json.load(open(sys.argv[1]))["scenes"]
print(scenes.index("scenes/%s.json" % sys.argv[2]))
EOF
}

# A save folder of a player who has reached level $2 (and earned some money on the
# way). The count of levels played stays at a new player's, so the level loaded in
# the background (and the random numbers) are those of the tests' fresh save.
seed_save() {
    rm -rf "$1"
    mkdir -p "$1"
    printf '{"currentLevel": %d, "progressedLevels": 1, "currentMoney": %d}\n' "$2" $((40 * ($2 - 1))) >"$1/prefs.json"
}

# The frame the first panel named $2 (LevelComplete, GameOver) opens in the trace $1.
panel_frame() {
    /usr/bin/python3 - "$1" "$2" <<'EOF'
import json, sys
for line in open(sys.argv[1]):
    l = json.loads(line)
    if l.get("event") == "visible" and l.get("value") and sys.argv[2] in l.get("object", "").split("/")[-1]:
        print(l["frame"])
        break
else:
    sys.exit("the %s panel never opens" % sys.argv[2])
EOF
}

# take LEVEL SCRIPT SHOT...: plays SCRIPT (a file beside this one) on LEVEL and
# writes each SHOT, "FRAME:NAME.png" or "win+FRAMES:NAME.png" / "lose+FRAMES:NAME.png"
# (that many frames after the level-complete or game-over panel opens).
take() {
    local level=$1 script=$here/$2 trace=$work/$1-${2%.jsonl}.trace index
    shift 2
    index=$(index_of "$level")
    local save=$work/save-$level args=() last=0 shot at file
    for shot in "$@"; do
        at=${shot%%:*}
        file=${shot#*:}
        if [[ $at == win+* || $at == lose+* ]]; then
            local panel=LevelComplete
            [[ $at == lose+* ]] && panel=GameOver
            if [[ ! -s $trace ]]; then
                seed_save "$save" "$index"
                "$game" --headless --seed 1 --scene "$index" --save "$save" --input "$script" --frames 7200 \
                    --trace "$trace" --log-level error >/dev/null
            fi
            at=$(($(panel_frame "$trace" "$panel") + ${at#*+}))
        fi
        args+=(--screenshot "$at:$out/$file")
        ((at > last)) && last=$at
    done
    seed_save "$save" "$index"
    "$game" --headless --seed 1 --scene "$index" --save "$save" --input "$script" --frames $((last + 1)) \
        --log-level error "${args[@]}" >/dev/null
    echo "$level: $*"
}

# The interface's screens (start, settings, HUD, game over, stars), on the first level.
"$panels" "$work/panels" >/dev/null
for p in start settings hud game_over stars; do cp "$work/panels/$p.png" "$out/"; done
echo "panels: start settings hud game_over stars"

# The lights puzzle's win (540x960) and its board at each phone shape, from the
# game's own tests (they solve the board by its switches' places).
if [[ -x $build/tests/app/level_feel_tests ]]; then
    mkdir -p "$work/keep"
    SB_SOURCE_DIR=$repo SB_KEEP_SHOTS=$work/keep "$build/tests/app/level_feel_tests" \
        --gtest_filter='WinScreen.*:*ScreenAspects.APuzzle*' >/dev/null
    cp "$work/keep/lights_win.png" "$out/"
    for shape in 9x16 9x19.5 9x20 3x4; do
        cp "$work/keep/lights_hud_$shape.png" "$out/aspect_lights_hud_${shape/./_}.png"
    done
    echo "Lights1: lights_win.png aspect_lights_hud_*.png"
else
    echo "take.sh: $build/tests/app/level_feel_tests is not built; the puzzle's pictures are left as they are" >&2
fi

take Lights1 start.jsonl 90:lights_play.png
take Runner runner.jsonl 300:runner_mid.png 750:runner_spinner.png
take Blast blast.jsonl 40:blast_drag.png 68:blast_boom.png 100:blast_fly.png win+60:blast_win.png
take Hole hole.jsonl 300:hole_play.png win+60:hole_win.png
take Hole hole_lose.jsonl lose+60:hole_lose.png
take Flick flick.jsonl 260:flick_shot.png 315:flick_goal.png
take Crush crush.jsonl 1:crush_start.png 34:crush_smash.png win+60:crush_win.png
take Crush crush_lose.jsonl lose+60:crush_lose.png
take Gravity gravity.jsonl 300:gravity_stars.png win+60:gravity_win.png
take Gravity gravity_lose.jsonl 230:gravity_fall.png lose+60:gravity_lose.png
take Cloth cloth.jsonl 250:cloth_cut.png 300:cloth_fabric.png 620:cloth_starch.png win+60:cloth_win.png
take Hair hair.jsonl 24:hair_length.png 60:hair_dip.png 140:hair_dyed.png win+60:hair_win.png

# The second levels, a moment into play with their counters in the HUD.
take Runner2 runner2.jsonl 300:runner2_play.png
take Blast2 blast2.jsonl 40:blast2_play.png
take Flick2 flick2.jsonl 300:flick2_play.png
take Gravity2 gravity2.jsonl 200:gravity2_play.png
take Lights4 start.jsonl 90:lights4.png
take Hole2 hole2.jsonl 300:hole2_play.png
take Crush2 crush2.jsonl 40:crush2_play.png
take Cloth2 cloth2.jsonl 150:cloth2_play.png
# (hair2.jsonl is the last way of HairLevels' table on Hair2 with its first drag
# shortened from the full length to the band's middle, 79% of it: the way up.)
take Hair2 hair2.jsonl 24:hair2_play.png
