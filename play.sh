#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to
# the game (for example --headless --frames 600 --screenshot 300:shot.png).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target snackbox
exec build/app/snackbox --data data "$@"
