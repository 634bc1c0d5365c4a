#!/usr/bin/env bash
# Builds the fuzz harnesses with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, and runs each for a while on a corpus seeded
# from the kept inputs (tests/fuzz/seeds, tests/fuzz/regressions) and the shipped
# data. Any crash, hang (over 10 s on one input), leak or sanitizer report fails
# the run; the input that did it is left in build-fuzz/crashes/<harness>/ (copy
# it into tests/fuzz/regressions/<harness>/ once mended, so the suite keeps it).
#
#   tools/fuzz.sh                 every harness, 60 s each
#   tools/fuzz.sh -t 10 scene     one harness, 10 s
#   tools/fuzz.sh -r 10000000     every harness, ten million runs each
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
runs=0
while getopts "t:r:h" o; do
  case $o in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG; seconds=0 ;;
    *) sed -n '2,13p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
all=(scene asset prefs ahap input queue)
names=("${@:-${all[@]}}")
for n in "${names[@]}"; do
  [[ " ${all[*]} " == *" $n "* ]] || { echo "fuzz: no harness \"$n\" (${all[*]})" >&2; exit 2; }
done

tools/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSB_FUZZ=ON \
  -DSB_GAME=OFF -DSB_BENCH=OFF -DSB_PCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${names[@]/#/fuzz_}"

status=0
for n in "${names[@]}"; do
  corpus=build-fuzz/corpus/$n
  crashes=build-fuzz/crashes/$n
  mkdir -p "$corpus" "$crashes"
  for d in tests/fuzz/seeds/$n tests/fuzz/regressions/$n; do
    [ -d "$d" ] && cp -n "$d"/* "$corpus"/ 2>/dev/null || true
  done
  case $n in
    scene) cp -n data/scenes/*.json "$corpus"/ 2>/dev/null || true ;;
    ahap) cp -n data/haptics/*.ahap "$corpus"/ 2>/dev/null || true ;;
    asset) cp -n data/assets/*.json "$corpus"/ 2>/dev/null || true ;;
  esac
  limit=(-max_total_time="$seconds")
  [ "$runs" != 0 ] && limit=(-runs="$runs")
  echo "fuzz: $n (${limit[*]})"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build-fuzz/tests/fuzz/fuzz_$n" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" 2>"build-fuzz/$n.log"; then
    echo "fuzz: $n FAILED; see build-fuzz/$n.log and $crashes/" >&2
    tail -30 "build-fuzz/$n.log" >&2
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "build-fuzz/$n.log" | sed "s/^/fuzz: $n /"
done
exit $status
