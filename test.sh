#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there too.
# Last, the browser build: its navigation tests under Node.js, and the smoke test
# in headless Chromium (a scripted race compared with the desktop program).
# `./test.sh --quick` skips the sanitizer pass and the browser build.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)

# Warnings are errors here (SB_WERROR), as in every build of the project's own.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSB_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

if [ "${1:-}" != "--quick" ]; then
  # Optimised a little and with line tables only: the checks stay, the build is quicker.
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1" \
    -DCMAKE_C_FLAGS_SANITIZE="-O1 -g1" -DSB_SANITIZE=ON -DSB_BENCH=OFF -DSB_WERROR=ON >/dev/null
  cmake --build build-sanitize -j "$jobs"
  # Leak detection on; tests/lsan.supp names the few library leaks it does not count.
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 600

  # The libraries are built once into a cache (~/.cache/snackbox-web); later runs
  # build only the game.
  tools/web/build.sh
  tools/web/nav_test.sh
  node tools/web/smoke.mjs --out build-web --shot build-web/web_race.png --desktop build/app/snackbox
fi
