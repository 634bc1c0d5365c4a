#!/usr/bin/env bash
# tools/new_minigame.py on a copy of the tree: it makes the folders, wires CMake,
# places the level in the build list, refuses to overwrite, and the scene it
# writes passes the validator.
set -euo pipefail
snackbox=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/minigames/misc" "$tmp/tests/minigames/misc"
cp -r "$src/data" "$tmp/data"
cp "$src/minigames/misc/CMakeLists.txt" "$tmp/minigames/misc/"
cp "$src/tests/minigames/misc/CMakeLists.txt" "$tmp/tests/minigames/misc/"

python3 "$src/tools/new_minigame.py" --root "$tmp" --folder demo --scene Demo --after Race
for f in minigames/misc/demo/CMakeLists.txt tests/minigames/misc/demo/CMakeLists.txt \
         tests/minigames/misc/demo/DemoLevelTest.cpp data/scenes/Demo.json; do
  [ -f "$tmp/$f" ] || { echo "missing $f"; exit 1; }
done
grep -qx 'add_subdirectory(demo)' "$tmp/minigames/misc/CMakeLists.txt"
grep -qx 'add_subdirectory(demo)' "$tmp/tests/minigames/misc/CMakeLists.txt"
python3 - "$tmp/data/build.json" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))["scenes"]
assert s[s.index("scenes/Race.json") + 1] == "scenes/Demo.json", s
PY
# One object per line, so a change to the level is a readable diff.
[ "$(grep -c '"id":' "$tmp/data/scenes/Demo.json")" -ge 5 ]
"$snackbox" validate --data "$tmp/data"
# A second run must not overwrite the level.
if python3 "$src/tools/new_minigame.py" --root "$tmp" --folder demo --scene Demo 2>/dev/null; then
  echo "overwrote an existing mini-game"; exit 1
fi
echo "new_minigame: ok"
