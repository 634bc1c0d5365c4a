#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and runs with. Idempotent:
# when everything is present it only checks and returns. The one list of what
# the project needs from the system lives here.
#
#   tools/install-deps.sh         the desktop game, its tools and tests
#   tools/install-deps.sh --web   the same, and the browser build and its tests
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # physics, navigation, geometry
  libbullet-dev libbox2d-dev librecast-dev libglu1-mesa-dev libpolyclipping-dev
  # window, input, drawing (headless through EGL or OSMesa on Mesa's software drivers)
  libsdl2-dev libgl-dev libegl-dev libosmesa6-dev libgl1-mesa-dri libegl-mesa0
  # sound
  libopenal-dev libsndfile1-dev
  # data, text, images, command line
  nlohmann-json3-dev libstb-dev fonts-dejavu-core libcli11-dev
  # the save file's checksum
  zlib1g-dev
  # the analytics report's table of events (and the sqlite3 shell to run its queries by hand)
  libsqlite3-dev sqlite3
  # tests and benchmarks; a virtual display for the window test
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  # developer scripts (scene tools, the mini-game starter, the include rules) and their tests;
  # the pictures the level scripts in tools/data draw
  python3 python3-pil
  # the scene schema check (JSON Schema), the analytics and haptics plots
  python3-jsonschema python3-matplotlib
  # the fuzz harnesses (tools/fuzz.sh): clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # the Debian package: CPack works out its library dependencies with dpkg-shlibdeps and file;
  # the manual page is made from --help; lintian checks the package
  dpkg-dev file help2man lintian
)

# The browser build (tools/web/build.sh) and its tests (tools/web/nav_test.sh, the smoke test):
# emscripten, and headless Chromium. Node.js and npm come with the machine; Debian's own
# conflict with them. Several hundred megabytes a player of the desktop game does not need.
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
