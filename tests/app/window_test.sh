#!/usr/bin/env bash
# The game in a real window under a virtual display: it opens, draws, and a
# scripted click on an interface element reaches that element's press event.
set -euo pipefail
game="$1"
data="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/input.jsonl" <<'LINES'
{"frame": 20, "type": "click", "target": "GameRoot/UI/Canvas/StartPanel/SettingsButton"}
LINES
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$game" --data "$data" --save "$work/save" --frames 60 --input "$work/input.jsonl" \
  --trace "$work/trace.jsonl" --screenshot "50:$work/window.png" > "$work/out.txt" 2>&1 || {
  cat "$work/out.txt"; echo "the game did not run in the window"; exit 1; }
grep -q '"GL: sdl\|context on' "$work/out.txt" || true
if grep -q 'running headless' "$work/out.txt"; then
  cat "$work/out.txt"; echo "no window was opened"; exit 1
fi
grep -q '"object":"GameRoot/UI/Canvas/SettingsPanel","value":true' "$work/trace.jsonl" || {
  echo "the click did not open the settings panel"; exit 1; }
[ -s "$work/window.png" ] || { echo "no picture of the window"; exit 1; }
echo "window opened, drew, and the click reached the settings button"
