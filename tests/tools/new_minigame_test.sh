#!/usr/bin/env bash
# tools/new_minigame.py on a copy of the tree, run with the commands of
# docs/adding-a-minigame.md as written: it makes the folders and a first
# behaviour formatted as clang-format writes it, wires CMake, places the level in
# the build list, refuses a prefix another game has and to overwrite, and the
# scene it writes passes the validator and runs.
set -euo pipefail
snackbox=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
guide="$src/docs/adding-a-minigame.md"
mkdir -p "$tmp/tests/minigames/misc"
cp -r "$src/data" "$tmp/data"
# The game folders, for the prefixes taken.
for d in core feedback ui behaviours controls camera minigames; do cp -r "$src/$d" "$tmp/$d"; done
cp "$src/tests/minigames/misc/CMakeLists.txt" "$tmp/tests/minigames/misc/"
cp "$src/.clang-format" "$tmp/"

# The guide's own commands, from its sh blocks, in order.
commands() { awk '/^```sh$/ {on=1; next} /^```$/ {on=0} on' "$guide"; }
start=$(commands | grep '^tools/new_minigame.py ' | head -1)
[ -n "$start" ] || { echo "the guide shows no tools/new_minigame.py command"; exit 1; }
read -r -a args <<<"${start#tools/new_minigame.py }"
(cd "$tmp" && python3 "$src/tools/new_minigame.py" --root "$tmp" "${args[@]}")
folder=$(sed -E 's/.*--folder ([a-z0-9_]+).*/\1/' <<<"$start")
scene=$(sed -E 's/.*--scene ([A-Za-z0-9]+).*/\1/' <<<"$start")
prefix=$(sed -E 's/.*--prefix ([A-Za-z0-9]+).*/\1/' <<<"$start")
after=$(sed -E 's/.*--after ([A-Za-z0-9]+).*/\1/' <<<"$start")
for f in "minigames/misc/$folder/CMakeLists.txt" "minigames/misc/$folder/${prefix}_Game.h" \
         "minigames/misc/$folder/${prefix}_Game.cpp" "tests/minigames/misc/$folder/CMakeLists.txt" \
         "tests/minigames/misc/$folder/${scene}LevelTest.cpp" "data/scenes/$scene.json"; do
  [ -f "$tmp/$f" ] || { echo "missing $f"; exit 1; }
done
grep -qx "add_subdirectory($folder)" "$tmp/minigames/misc/CMakeLists.txt"
grep -qx "add_subdirectory($folder)" "$tmp/tests/minigames/misc/CMakeLists.txt"
grep -q "${prefix}_Game.cpp" "$tmp/minigames/misc/$folder/CMakeLists.txt"
python3 - "$tmp/data/build.json" "$after" "$scene" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))["scenes"]
assert s[s.index(f"scenes/{sys.argv[2]}.json") + 1] == f"scenes/{sys.argv[3]}.json", s
PY
# The first behaviour is formatted, and its header declares its fields in registration order.
format=$(commands | grep '^clang-format -i ' | head -1)
[ -n "$format" ] || { echo "the guide shows no clang-format command"; exit 1; }
(cd "$tmp" && eval "clang-format --dry-run -Werror ${format#clang-format -i }")
python3 "$src/tests/tools/header_field_order.py" "$tmp"
# One object per line, so a change to the level is a readable diff.
[ "$(grep -c '"id":' "$tmp/data/scenes/$scene.json")" -ge 5 ]
# The guide's checks and its picture, as written, with the level's build index for N.
index=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['scenes'].index(sys.argv[2]))" \
        "$tmp/data/build.json" "scenes/$scene.json")
ran=0
while read -r line; do
  [[ $line == *--input* ]] && continue # a play script the new level has yet to get
  case "$line" in
    "build/app/snackbox validate"* | "build/app/snackbox --data data --headless"*)
      rest=${line#build/app/snackbox }
      rest=${rest//--scene N/--scene $index}
      (cd "$tmp" && eval "\"$snackbox\" $rest") >"$tmp/out.txt" 2>&1 || { cat "$tmp/out.txt"; echo "failed: $line"; exit 1; }
      ran=$((ran + 1)) ;;
  esac
done < <(commands)
[ "$ran" -ge 3 ] || { echo "only $ran of the guide's snackbox commands found"; exit 1; }
[ -s "$tmp/shot.png" ]
# The timer's label is in the HUD's counter place.
grep -q '"label": "1/UI/Canvas/HUD/Counter"' "$tmp/data/scenes/$scene.json"
# A prefix another game has is refused, and so is a second run over the same level.
if python3 "$src/tools/new_minigame.py" --root "$tmp" --folder other --scene Other --prefix Moxa 2>/dev/null; then
  echo "took the prefix of the bomb level"; exit 1
fi
if python3 "$src/tools/new_minigame.py" --root "$tmp" "${args[@]}" 2>/dev/null; then
  echo "overwrote an existing mini-game"; exit 1
fi
# The level guide's checks, as written, on the shipped data.
checks=0
while read -r line; do
  case "$line" in
    "build/app/snackbox validate"* | "build/app/snackbox lights-check"*)
      rest=${line#build/app/snackbox }
      rest=${rest%%#*}
      (cd "$src" && eval "\"$snackbox\" $rest") >"$tmp/out.txt" 2>&1 || { cat "$tmp/out.txt"; echo "failed: $line"; exit 1; }
      checks=$((checks + 1)) ;;
  esac
done < <(awk '/^```sh$/ {on=1; next} /^```$/ {on=0} on' "$src/docs/designing-levels.md")
[ "$checks" -ge 3 ] || { echo "only $checks of the level guide's checks found"; exit 1; }
echo "new_minigame: ok"
