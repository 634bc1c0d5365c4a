#!/usr/bin/env bash
# A level of 20,000 uses of the game root prefab (1.7 MB of JSON) is refused by
# `validate FILE` and by the game while the copies are counted, before the
# memory is spent: under a 1.5 GB address-space cap neither dies of bad_alloc.
set -euo pipefail
snackbox=$1
src=$2
# AddressSanitizer maps terabytes of shadow memory at start, which no address-space
# cap allows: a sanitized build runs without the cap (the refusal is checked all
# the same, and the sanitizer's own allocator reports any runaway allocation).
cap=1500000
[ "${3:-plain}" = sanitized ] && cap=unlimited
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$src/data" "$tmp/data"
python3 - "$tmp/data" <<'PY'
import json, sys
data = sys.argv[1]
uses = ",\n".join(f' {{"id": {i + 1}, "name": "Root{i}", "prefab": "prefabs/GameRoot.json", "position": [0, 0, {i}]}}'
                   for i in range(20000))
open(f"{data}/scenes/Crowd.json", "w").write('{"name": "Crowd", "objects": [\n' + uses + "\n]}\n")
build = json.load(open(f"{data}/build.json"))
build["scenes"].insert(1, "scenes/Crowd.json")
json.dump(build, open(f"{data}/build.json", "w"), indent=2)
PY
[ "$(stat -c %s "$tmp/data/scenes/Crowd.json")" -gt 1000000 ]

rc=0
( ulimit -v "$cap"; "$snackbox" validate "$tmp/data/scenes/Crowd.json" ) >"$tmp/validate.txt" 2>&1 || rc=$?
cat "$tmp/validate.txt" | head -5
[ "$rc" -eq 1 ] || { echo "validate FILE exited $rc, not 1"; exit 1; }
grep -q "more than 100000 objects" "$tmp/validate.txt"
! grep -q "bad_alloc" "$tmp/validate.txt"

rc=0
( ulimit -v "$cap"; "$snackbox" --headless --data "$tmp/data" --save "$tmp/save" --scene 1 --frames 5 \
    --trace "$tmp/trace.jsonl" ) >"$tmp/game.txt" 2>&1 || rc=$?
# The scene is refused (the player goes back to the loader); the game itself goes on.
[ "$rc" -le 1 ] || { echo "the game exited $rc"; cat "$tmp/game.txt"; exit 1; }
! grep -q "bad_alloc" "$tmp/game.txt"
grep -q "more than 100000 objects" "$tmp/trace.jsonl"
echo "big level: ok"
