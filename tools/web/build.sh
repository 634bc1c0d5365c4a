#!/usr/bin/env bash
# The game for the browser (WebAssembly): one command from a fresh Debian 12 machine.
#
#   tools/web/build.sh            everything: tools, libraries (cached), the game, build-web/
#   tools/web/build.sh libs       only the libraries into the cache
#   tools/web/build.sh game       only the game (tools and libraries already there)
#
# The libraries come from Debian's own source packages, built once with emscripten
# into a cache kept between runs (SB_WEB_CACHE, by default ~/.cache/snackbox-web);
# emscripten's ports cannot be fetched here and its built-in SDL is the old 1.2 one.
# The page goes to build-web/ (SB_WEB_OUT), the CMake tree to build-web/cmake.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

cache=${SB_WEB_CACHE:-$HOME/.cache/snackbox-web}
out=${SB_WEB_OUT:-$root/build-web}
jobs=${SB_WEB_JOBS:-$(nproc)}
prefix=$cache/prefix
what=${1:-all}

# Debian's emscripten links optimised builds through Node.js tools of Debian's own
# (acorn and friends), which it looks for on NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

install_tools() {
  tools/install-deps.sh --web
  # The npm packages of tools/web/package-lock.json: the navigation module, the
  # service worker's library, the smoke test's browser driver and Lighthouse.
  if [ ! -d tools/web/node_modules/playwright-core ] || [ ! -d tools/web/node_modules/@recast-navigation/wasm ] ||
    [ ! -d tools/web/node_modules/workbox-build ] || [ ! -d tools/web/node_modules/lighthouse ]; then
    (cd tools/web && npm ci --no-audit --no-fund)
  fi
}

# Debian's source packages through a deb-src list of our own: the machine's list
# has binary packages only, and we leave it as it is.
apt_src() {
  local dir=$cache/apt
  mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/archives/partial"
  if [ ! -f "$dir/sources.list.d/debian-src.sources" ]; then
    cat >"$dir/sources.list.d/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  apt-get -q -o APT::Sandbox::User=root -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/sources.list.d" \
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache::Archives="$dir/archives" "$@"
}

# fetch_source <package> <folder>: the unpacked source of a Debian package (once).
fetch_source() {
  local pkg=$1 dir=$cache/src/$2
  [ -d "$dir" ] && return 0
  mkdir -p "$cache/src/dl"
  if [ ! -f "$cache/apt/updated" ]; then
    apt_src update
    touch "$cache/apt/updated"
  fi
  # A package whose Debian patch file is missing from the mirror still has its
  # upstream tarball: then that is unpacked as it is. Lists kept from an earlier run
  # may name versions the mirror no longer has: then they are read again.
  if ! (cd "$cache/src/dl" && apt_src source --download-only "$pkg") && ! ls "$cache/src/dl/${pkg}"_*.orig.tar.* >/dev/null 2>&1; then
    apt_src update
    (cd "$cache/src/dl" && apt_src source --download-only "$pkg") || true
  fi
  rm -rf "$dir.tmp"
  local dsc
  dsc=$(ls -t "$cache/src/dl/${pkg}"_*.dsc 2>/dev/null | head -1)
  if [ -z "$dsc" ] || ! dpkg-source --no-check -x "$dsc" "$dir.tmp" >/dev/null 2>&1; then
    local orig
    orig=$(ls -t "$cache/src/dl/${pkg}"_*.orig.tar.* 2>/dev/null | head -1)
    [ -n "$orig" ] || { echo "no source for $pkg" >&2; return 1; }
    rm -rf "$dir.tmp"
    mkdir -p "$dir.tmp"
    tar -xf "$orig" -C "$dir.tmp" --strip-components=1
  fi
  mv "$dir.tmp" "$dir"
}

# cmake_lib <name> <source folder> [cmake options]: configure, build and install
# one library into the prefix, once (a stamp file marks it done).
cmake_lib() {
  local name=$1 src=$2
  shift 2
  [ -f "$prefix/.done-$name" ] && return 0
  echo "== $name"
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$src" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    -DCMAKE_C_FLAGS="-O2 -fexceptions" -DCMAKE_CXX_FLAGS="-O2 -fexceptions" "$@" >"$cache/build/$name.log" 2>&1 ||
    { tail -40 "$cache/build/$name.log"; return 1; }
  ninja -C "$cache/build/$name" -j"$jobs" install >>"$cache/build/$name.log" 2>&1 ||
    { tail -40 "$cache/build/$name.log"; return 1; }
  touch "$prefix/.done-$name"
}

# A pkg-config file for a library we build without its own build system.
write_pc() {
  local name=$1 libs=$2 cflags=$3
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
Name: $name
Description: $name for the web build
Version: 0
Libs: -L\${prefix}/lib $libs
Cflags: -I\${prefix}/include $cflags
EOF
}

# emcc_archive <name> <output .a> <source files...>: a library compiled file by file.
emcc_archive() {
  local name=$1 lib=$2
  shift 2
  local obj=$cache/build/$name
  rm -rf "$obj"
  mkdir -p "$obj" "$prefix/lib"
  local objs=()
  for f in "$@"; do
    local o=$obj/$(basename "${f%.*}").o
    case $f in
      *.c) emcc -O2 -c "$f" -o "$o" $EXTRA_CFLAGS ;;
      *) em++ -O2 -fexceptions -c "$f" -o "$o" $EXTRA_CFLAGS ;;
    esac
    objs+=("$o")
  done
  emar rcs "$prefix/lib/$lib" "${objs[@]}"
}

build_libs() {
  mkdir -p "$prefix" "$cache/build"
  fetch_source zlib zlib
  fetch_source libsdl2 sdl2
  fetch_source bullet bullet
  fetch_source box2d box2d
  fetch_source libsndfile sndfile
  fetch_source libglu glu
  fetch_source libpolyclipping clipper

  # zlib's own CMake file insists on a shared library as well: its sources are few.
  if [ ! -f "$prefix/.done-zlib" ]; then
    echo "== zlib"
    local z=$cache/src/zlib
    cp "$z/zconf.h.in" "$z/zconf.h"
    EXTRA_CFLAGS="-I$z -DHAVE_UNISTD_H -DHAVE_STDARG_H" emcc_archive zlib libz.a \
      "$z"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
    mkdir -p "$prefix/include"
    cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
    touch "$prefix/.done-zlib"
  fi
  # SDL's video, events and touch on the canvas; its audio stays off (sound is
  # emscripten's OpenAL) and so do threads (the game runs on the page's thread).
  cmake_lib sdl2 "$cache/src/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_THREADS=OFF -DSDL_AUDIO=OFF
  cmake_lib bullet "$cache/src/bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
    -DBULLET2_MULTITHREADING=OFF
  cmake_lib box2d "$cache/src/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
    -DBOX2D_BUILD_DOCS=OFF
  # WAV is all the game ships; the codecs' libraries stay out.
  cmake_lib sndfile "$cache/src/sndfile" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DBUILD_REGTEST=OFF -DINSTALL_MANPAGES=OFF

  # Only GLU's tessellator: the rest of GLU needs desktop GL.
  if [ ! -f "$prefix/.done-glu" ]; then
    echo "== glu (tessellator)"
    EXTRA_CFLAGS="-I$cache/src/glu/include -I$cache/src/glu/src/include -DNDEBUG" \
      emcc_archive glu libGLU.a "$cache/src/glu"/src/libtess/{dict,geom,memalloc,mesh,normal,priorityq,render,sweep,tess,tessmono}.c \
      "$cache/src/glu/src/libutil/"{error,glue}.c
    mkdir -p "$prefix/include/GL"
    cp "$cache/src/glu/include/GL/glu.h" "$prefix/include/GL/"
    write_pc glu "-lGLU" ""
    touch "$prefix/.done-glu"
  fi
  if [ ! -f "$prefix/.done-clipper" ]; then
    echo "== clipper"
    EXTRA_CFLAGS="" emcc_archive clipper libpolyclipping.a "$cache/src/clipper/cpp/clipper.cpp"
    mkdir -p "$prefix/include/polyclipping"
    cp "$cache/src/clipper/cpp/clipper.hpp" "$prefix/include/polyclipping/"
    write_pc polyclipping "-lpolyclipping" "-I\${prefix}/include/polyclipping"
    touch "$prefix/.done-clipper"
  fi
}

# Header-only libraries the game compiles with, copied from the machine's Debian
# packages into the prefix: pointing the compiler at /usr/include would mix the
# machine's C library headers with emscripten's.
header_libs() {
  [ -f "$prefix/.done-headers" ] && return 0
  mkdir -p "$prefix/include" "$prefix/share/cmake" "$prefix/lib/pkgconfig"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  cp -r /usr/include/stb "$prefix/include/"
  # Debian's libstb is the headers' implementations compiled once; the same here,
  # for the three the game uses.
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n' \
    >"$cache/src/stb.c"
  EXTRA_CFLAGS="-I$prefix/include/stb" emcc_archive stb libstb.a "$cache/src/stb.c"
  write_pc stb "-lstb" "-I\${prefix}/include/stb"
  # emscripten's OpenAL has the core headers only, without the extension header that
  # names the constants the sound device asks for: OpenAL Soft's headers stand in
  # (the same functions; emscripten answers the HRTF attribute and no loopback).
  mkdir -p "$prefix/include/AL"
  cp /usr/include/AL/{al,alc,alext,efx}.h "$prefix/include/AL/"
  # The GL function table is declared with Khronos' core header (from libgl-dev);
  # its pointers are filled from WebGL 2 at run time.
  mkdir -p "$prefix/include/GL"
  cp /usr/include/GL/glcorearb.h "$prefix/include/GL/"
  touch "$prefix/.done-headers"
}

build_game() {
  header_libs
  local tree=$out/cmake
  mkdir -p "$out"
  # Only the prefix's pkg-config files: the machine's would point at its own libraries.
  PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH="" \
    emcmake cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSB_WEB=ON -DSB_WERROR=ON \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >"$out/configure.log" 2>&1 ||
    { tail -40 "$out/configure.log"; return 1; }
  ninja -C "$tree" -j"$jobs" snackbox
  mkdir -p "$out"
  cp "$tree/app/snackbox.js" "$tree/app/snackbox.wasm" "$tree/app/snackbox.data" "$out/"
  cp "$root/tools/web/shell/index.html" "$root/tools/web/shell/game.js" "$root/tools/web/shell/manifest.webmanifest" "$out/"
  # The navigation module, loaded beside the game's script (engine/nav/web/NavRecast.js).
  cp "$tree/app/$(basename "$(sed -n 's/^SB_NAV_WEB_MODULE:INTERNAL=//p' "$tree/CMakeCache.txt")")" "$out/"
  # Icons, the loading bar's sizes and the service worker for offline play.
  node "$root/tools/web/pwa.mjs" "$out"
  echo "build-web: $(du -sh "$out/snackbox.wasm" | cut -f1) wasm, $(du -sh "$out/snackbox.data" | cut -f1) data in $out"
}

case $what in
  libs)
    install_tools
    build_libs
    ;;
  game)
    build_game
    ;;
  all)
    install_tools
    build_libs
    build_game
    ;;
  *)
    echo "usage: $0 [all|libs|game]" >&2
    exit 2
    ;;
esac
