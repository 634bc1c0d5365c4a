#!/usr/bin/env bash
# Builds the fuzz harnesses with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, and runs each for a while on a corpus seeded
# from the kept inputs (tests/fuzz/seeds, tests/fuzz/regressions) and the shipped
# data. Any crash, hang (over 10 s on one input), leak or sanitizer report fails
# the run; the input that did it is left in build-fuzz/crashes/<harness>/ (copy
# it into tests/fuzz/regressions/<harness>/ once mended, so the suite keeps it).
# Each worker's log is build-fuzz/logs/<harness>/fuzz-<n>.log.
#
#   tools/fuzz.sh                      every harness, 60 s each
#   tools/fuzz.sh -t 10 scene          one harness, 10 s
#   tools/fuzz.sh -r 10000000          every harness, ten million runs each
#   tools/fuzz.sh -j 6 -r 10000000 scene
#                                      six workers sharing the corpus, ten million runs in all
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
runs=0
jobs=1
while getopts "t:r:j:h" o; do
  case $o in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG; seconds=0 ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: -j needs a number of workers from 1" >&2; exit 2; }
shift $((OPTIND - 1))
all=(scene asset prefs ahap input queue)
names=("${@:-${all[@]}}")
for n in "${names[@]}"; do
  [[ " ${all[*]} " == *" $n "* ]] || { echo "fuzz: no harness \"$n\" (${all[*]})" >&2; exit 2; }
done

tools/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSB_FUZZ=ON \
  -DSB_GAME=OFF -DSB_BENCH=OFF -DSB_PCH=OFF -DSB_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$((jobs > 3 ? jobs : 3))" --target "${names[@]/#/fuzz_}"

status=0
root=$PWD
for n in "${names[@]}"; do
  corpus=$root/build-fuzz/corpus/$n
  crashes=$root/build-fuzz/crashes/$n
  logs=$root/build-fuzz/logs/$n
  rm -rf "$logs"
  mkdir -p "$corpus" "$crashes" "$logs"
  for d in tests/fuzz/seeds/$n tests/fuzz/regressions/$n; do
    [ -d "$d" ] && cp -n "$d"/* "$corpus"/ 2>/dev/null || true
  done
  case $n in
    scene) cp -n data/scenes/*.json "$corpus"/ 2>/dev/null || true ;;
    ahap) cp -n data/haptics/*.ahap "$corpus"/ 2>/dev/null || true ;;
    asset) cp -n data/assets/*.json "$corpus"/ 2>/dev/null || true ;;
  esac
  # The runs are shared out among the workers, so the total is what was asked for.
  limit=(-max_total_time="$seconds")
  [ "$runs" != 0 ] && limit=(-runs="$(((runs + jobs - 1) / jobs))")
  parallel=()
  out=$logs/fuzz-0.log
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs") && out=$logs/main.log
  echo "fuzz: $n (${limit[*]}, $jobs worker(s))"
  start=$(date +%s)
  # libFuzzer leaves one fuzz-<n>.log per worker in the folder it runs in.
  if ! (cd "$logs" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$root/build-fuzz/tests/fuzz/fuzz_$n" "${limit[@]}" "${parallel[@]}" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" 2>"$out"); then
    echo "fuzz: $n FAILED; see $logs/ and $crashes/" >&2
    for f in "$logs"/*.log; do
      grep -qE 'ERROR|deadly signal|Test unit written' "$f" && tail -30 "$f" >&2
    done
    status=1
  fi
  seconds_taken=$(($(date +%s) - start))
  total=$(cat "$logs"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: //p' | awk '{s += $1} END {print s + 0}')
  peak=$(cat "$logs"/fuzz-*.log | sed -n "s/^stat::peak_rss_mb: *//p" | sort -n | tail -1)
  echo "fuzz: $n $total runs, $jobs worker(s), ${seconds_taken} s, $((total / (seconds_taken > 0 ? seconds_taken : 1))) runs/s, peak ${peak:-?} MB"
done
exit $status
