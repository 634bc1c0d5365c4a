#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to
# the game (for example --headless --frames 600 --screenshot 300:shot.png), and
# the files they name are where the caller is, as for any command.
set -euo pipefail
caller=$PWD
repo=$(cd "$(dirname "$0")" && pwd)
cd "$repo"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target snackbox
cd "$caller"
exec "$repo/build/app/snackbox" --data "$repo/data" "$@"
