#!/usr/bin/env bash
# Instruction counts of two measured functions of a benchmark program, each in a
# run of its own under callgrind, and their ratio: repeatable where wall-clock
# medians are not (a busy machine). The measured functions must not be inlined.
#
#   tools/callgrind_ratio.sh PROGRAM FILTER_A FUNCTION_A FILTER_B FUNCTION_B
#   tools/callgrind_ratio.sh build/engine/physics/sb_physics_PhysicsWorldBench \
#       BM_EngineWorld stepEngineWorld BM_BulletWorld stepBulletWorld
set -euo pipefail
if [ $# -ne 5 ]; then
    sed -n 2,8p "$0" >&2
    exit 2
fi
program=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() { # filter function -> instructions inside the function
    valgrind --tool=callgrind --callgrind-out-file="$out/$2.out" --toggle-collect="*$2*" \
        "$program" --benchmark_filter="^$1(/|$)" >/dev/null 2>"$out/$2.log" || {
        cat "$out/$2.log" >&2
        exit 1
    }
    callgrind_annotate "$out/$2.out" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}

a=$(count "$2" "$3")
b=$(count "$4" "$5")
echo "$3: $a instructions"
echo "$5: $b instructions"
awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "ratio: %.4f\n", a / b }'
