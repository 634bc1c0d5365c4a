#!/usr/bin/env bash
# Builds the navigation tests for WebAssembly with emscripten and runs them
# against the npm navigation module, the back end the browser build uses:
# under Node.js, or with --browser in headless Chromium (served from
# 127.0.0.1, read from its console).
# Usage: tools/web/nav_test.sh [--browser] [gtest options]; the build folder
# is $SB_WEB_NAV_BUILD (default build-web-nav in the checkout).
# Needs em++ (Debian's emscripten) and node/npm; installs the npm package
# from tools/web/package-lock.json when it is missing. Exits non-zero when
# anything fails to build or any test fails.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${SB_WEB_NAV_BUILD:-$root/build-web-nav}
jobs=${SB_JOBS:-3}
browser=0
if [[ ${1:-} == --browser ]]; then
  browser=1
  shift
fi
mkdir -p "$out/obj"
out=$(cd "$out" && pwd)

for tool in em++ node npm; do
  command -v $tool > /dev/null || { echo "nav_test.sh needs $tool (tools/install-deps.sh --web installs em++)" >&2; exit 1; }
done

module=$root/tools/web/node_modules/@recast-navigation/wasm/dist/recast-navigation.wasm-compat.js
if [[ ! -f $module ]]; then
  (cd "$root/tools/web" && npm ci --no-audit --no-fund)
fi

# Debian's emscripten finds its Node.js modules (acorn) only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

gtest=/usr/src/googletest
includes=(-isystem "$gtest/googletest/include" -isystem "$gtest/googlemock/include")
flags=(-std=c++20 -O2 -fexceptions -Wall -Wextra -Werror -I"$root" "${includes[@]}")
gtest_flags=(-std=c++20 -O2 -fexceptions "${includes[@]}" -I"$gtest/googletest" -I"$gtest/googlemock")

sources=(
  engine/core/Log.cpp
  engine/core/Math.cpp
  engine/draw/MeshData.cpp
  engine/nav/NavCommon.cpp
  engine/nav/NavGeometry.cpp
  engine/nav/NavMeshQueries.cpp
  engine/nav/NavWorld.cpp
  engine/nav/NavWorldQueries.cpp
  engine/nav/web/NavCrowd.cpp
  engine/nav/web/NavMesh.cpp
  engine/nav/web/NavMeshBuilder.cpp
  engine/nav/web/NavRecast.cpp
  tests/engine/nav/NavTestScenes.cpp
  tests/engine/nav/NavMeshBuilderTest.cpp
  tests/engine/nav/NavWorldTest.cpp
  tests/engine/nav/NavRaceTest.cpp
)

# One object per source, rebuilt when the source or a header it includes changed.
compile() {
  local src=$1 obj=$2
  shift 2
  local dep=$obj.d
  if [[ -f $obj && -f $dep ]]; then
    local stale=0
    for f in $(sed -e 's/\\$//' -e 's/^[^:]*://' "$dep"); do
      [[ $f -nt $obj ]] && stale=1 && break
    done
    ((stale)) || return 0
  fi
  em++ "$@" -MMD -MF "$dep" -c "$src" -o "$obj"
}
export -f compile

objects=()
jobsfile=$out/obj/jobs.txt
: > "$jobsfile"
for src in "${sources[@]}"; do
  obj=$out/obj/$(echo "$src" | tr / _).o
  objects+=("$obj")
  printf '%s\0%s\0%s\0' "$root/$src" "$obj" "${flags[*]}" >> "$jobsfile"
done
for src in googletest/src/gtest-all.cc googlemock/src/gmock-all.cc googlemock/src/gmock_main.cc; do
  obj=$out/obj/$(basename "$src" .cc).o
  objects+=("$obj")
  printf '%s\0%s\0%s\0' "$gtest/$src" "$obj" "${gtest_flags[*]}" >> "$jobsfile"
done
xargs -0 -n 3 -P "$jobs" bash -c 'compile "$0" "$1" $2' < "$jobsfile"

link=(-O2 -fexceptions "${objects[@]}" --pre-js "$root/engine/nav/web/NavRecast.js" -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1)
cp "$module" "$out/"
cd "$out"
if ((!browser)); then
  # One file: the wasm beside it would be fetched, which Node.js cannot do from disk.
  em++ "${link[@]}" -o sb_nav_web_tests.js -sENVIRONMENT=node -sSINGLE_FILE=1
  exec node sb_nav_web_tests.js "$@"
fi

em++ "${link[@]}" -o sb_nav_page_tests.js -sENVIRONMENT=web
args=$(printf '"%s",' --gtest_brief=1 "$@")
cat > sb_nav_page_tests.html <<PAGE
<!doctype html>
<script>
var Module = {
  arguments: [${args%,}],
  print: function (t) { console.log(t); },
  printErr: function (t) { console.log(t); },
  onExit: function (code) { console.log('tests exited with ' + code); },
};
</script>
<script src="sb_nav_page_tests.js"></script>
PAGE
python3 -m http.server 0 --bind 127.0.0.1 > server.log 2>&1 &
server=$!
trap 'kill $server' EXIT
port=
for _ in $(seq 50); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' server.log | head -1)
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || { echo "the test page server did not start" >&2; exit 1; }
timeout 300 chromium --headless=new --no-sandbox --disable-gpu --enable-logging=stderr --v=0 \
  --virtual-time-budget=120000 --dump-dom "http://127.0.0.1:$port/sb_nav_page_tests.html" 2>&1 >/dev/null |
  sed -n 's/.*INFO:CONSOLE[^"]*"\(.*\)", source:.*/\1/p' | tee console.log
grep -q '^tests exited with 0$' console.log
