#!/usr/bin/env bash
# The command line's conventions: each bad argument is refused with a clear
# message and exit code 2, a run that fails exits 1, --version and --help exit 0.
set -uo pipefail
snackbox=$(realpath "$1") # the README commands run from other folders
data=$2
panel_shots=${3:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
expect() { # expect CODE MESSAGE-PART ARGS...
  local want=$1 says=$2
  shift 2
  local out code
  out=$("$snackbox" "$@" 2>&1 >/dev/null); code=$?
  if [ "$code" != "$want" ]; then
    echo "FAIL: snackbox $* exited $code, not $want"; fails=$((fails + 1))
  elif [ -n "$says" ] && ! grep -q -- "$says" <<<"$out"; then
    echo "FAIL: snackbox $* did not say \"$says\": $out"; fails=$((fails + 1))
  fi
}
run=(--headless --data "$data" --save "$tmp/save")
expect 2 "frames" "${run[@]}" --frames -5
expect 2 "frames" "${run[@]}" --frames 0
expect 2 "--screen" "${run[@]}" --screen 100x200abc
expect 2 "--screen" "${run[@]}" --screen 10x20
expect 2 "input" "${run[@]}" --input "$tmp"
expect 2 "input" "${run[@]}" --input "$tmp/none.jsonl"
expect 2 "after the last frame" "${run[@]}" --frames 10 --screenshot 20:"$tmp/a.png"
expect 2 "FRAME:FILE" "${run[@]}" --screenshot 0:"$tmp/a.png"
expect 2 "FRAME:FILE" "${run[@]}" --screenshot x:"$tmp/a.png"
expect 2 "--log-level" "${run[@]}" --log-level loud
# Numbers are whole numbers in words: no wrapped "-1", no 309-digit bound.
expect 2 "whole number from 0" "${run[@]}" --seed -1
expect 2 "whole number from 0 to 9999" "${run[@]}" --scene two
out=$("$snackbox" "${run[@]}" --scene two 2>&1 >/dev/null)
longest=$(awk '{ if (length > n) n = length } END { print n + 0 }' <<<"$out")
if [ "$longest" -gt 200 ]; then echo "FAIL: --scene two says a line of $longest characters"; fails=$((fails + 1)); fi
expect 1 "cannot use the save folder" --headless --data "$data" --save /proc/nope --frames 3
expect 2 "" "${run[@]}" --no-such-option
expect 1 "could not be written" "${run[@]}" --frames 3 --screenshot 3:"$tmp/no/such/dir/a.png"
expect 1 "" --data "$tmp" validate --data "$tmp"
expect 0 "" --version
expect 0 "" --help
# The developer commands.
expect 0 "" schema
expect 1 "" report --save "$tmp/empty"
expect 2 "" report --no-such-option
expect 2 "FILE" haptics-plot "$tmp/none.ahap"
expect 2 "" haptics-plot
echo '{"Pattern": [{"Event": {"Time": -1, "EventType": "HapticTransient"}}]}' >"$tmp/bad.ahap"
expect 1 "" haptics-plot "$tmp/bad.ahap" --plot "$tmp/bad.png"
expect 0 "" haptics-plot "$(dirname "$data")/data/haptics/stars.ahap" --plot "$tmp/stars.png"
[ -s "$tmp/stars.png" ] || { echo "FAIL: haptics-plot wrote no plot"; fails=$((fails + 1)); }
# The QA screenshot tool keeps the same conventions.
if [ -n "$panel_shots" ]; then
  "$panel_shots" --help | grep -q 'OUT_DIR' || { echo "FAIL: sb_panel_shots --help"; fails=$((fails + 1)); }
  "$panel_shots" "$tmp/shots" --no-such-option >/dev/null 2>&1; code=$?
  [ "$code" = 2 ] || { echo "FAIL: sb_panel_shots refused an unknown option with $code, not 2"; fails=$((fails + 1)); }
  "$panel_shots" >/dev/null 2>&1; code=$?
  [ "$code" = 2 ] || { echo "FAIL: sb_panel_shots without OUT_DIR exited $code, not 2"; fails=$((fails + 1)); }
fi
expect 0 "" "${run[@]}" --frames 3
# A trace on the standard output is the whole of it: JSON lines, the format first, the run's end last.
"$snackbox" "${run[@]}" --frames 3 --trace - >"$tmp/trace.out" 2>/dev/null ||
  { echo "FAIL: --trace - exited $?"; fails=$((fails + 1)); }
/usr/bin/python3 - "$tmp/trace.out" <<'PY' || fails=$((fails + 1))
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
if not lines or lines[0]["event"] != "trace_started" or lines[0]["format"] < 1 or lines[-1]["event"] != "run_ended":
    print("FAIL: --trace - does not write the trace alone, from trace_started to run_ended")
    sys.exit(1)
PY
# A huge unknown click target is shortened in the log, not echoed whole.
python3 -c "import json; print(json.dumps({'frame': 1, 'type': 'click', 'target': 'x' * 100000}))" >"$tmp/big.jsonl"
out=$("$snackbox" "${run[@]}" --frames 3 --input "$tmp/big.jsonl" 2>&1)
longest=$(awk '{ if (length > n) n = length } END { print n + 0 }' <<<"$out")
if [ "$longest" -gt 400 ]; then echo "FAIL: a log line of $longest characters"; fails=$((fails + 1)); fi
# ... and the click that could not run fails the run, as does a file that is no script.
expect 1 "1 line could not run" "${run[@]}" --frames 3 --input "$tmp/big.jsonl"
printf '\x00\x01binary' >"$tmp/binary.jsonl"
expect 2 "not text" "${run[@]}" --frames 3 --input "$tmp/binary.jsonl"
mkfifo "$tmp/fifo.jsonl"
expect 2 "not a regular file" "${run[@]}" --frames 3 --input "$tmp/fifo.jsonl"
# Readers of outside files take regular files only, and say so rather than hang or abort.
grep -q "not a regular file" <<<"$("$snackbox" haptics-plot "$tmp/fifo.jsonl" --plot "$tmp/fifo.png")" ||
  { echo "FAIL: haptics-plot of a FIFO"; fails=$((fails + 1)); }
grep -q "not a regular file" <<<"$("$snackbox" haptics-plot /dev/zero --plot "$tmp/zero.png")" ||
  { echo "FAIL: haptics-plot of /dev/zero"; fails=$((fails + 1)); }
expect 1 "is a folder" schema --guide "$tmp"
expect 1 "not a regular file" schema --guide "$tmp/fifo.jsonl"
"$snackbox" --version | grep -q '^snackbox [0-9]' || { echo "FAIL: --version"; fails=$((fails + 1)); }
"$snackbox" --help | grep -q 'Development keys' || { echo "FAIL: --help lacks the development keys"; fails=$((fails + 1)); }
# A run that draws nothing never maps the software GL stack (OSMesa and the LLVM
# it brings): it is opened when an off-screen context is first asked for.
loaded=$(ldd "$snackbox" | grep -E 'libOSMesa|libLLVM')
[ -z "$loaded" ] || { echo "FAIL: the program loads at start-up: $loaded"; fails=$((fails + 1)); }
# The README's and the guides' cheap commands, as written (the program standing for build/app/snackbox).
src=$(dirname "$data")
(cd "$src" && "$snackbox" validate --data data >/dev/null) || { echo "FAIL: README: validate --data data"; fails=$((fails + 1)); }
(cd "$src" && "$snackbox" lights-check --data data >/dev/null) ||
  { echo "FAIL: README: lights-check --data data"; fails=$((fails + 1)); }
(cd "$src" && "$snackbox" --headless --frames 120 --save "$tmp/readme-save" --trace - 2>/dev/null |
  grep '"event":"scene_activated"' >/dev/null) || { echo "FAIL: README: --trace - | grep scene_activated"; fails=$((fails + 1)); }
mkdir -p "$tmp/readme/queues/one" "$tmp/readme/queues/two"
line() { printf '{"call":"progression","status":"%s","name":"%s","time":%s,"session":"s"}\n' "$@"; }
{ line start 1 10; line complete 1 40; line start 2 41; } >"$tmp/readme/queues/one/analytics_queue.jsonl"
{ line start 1 5; line fail 1 9; line start 1 10; } >"$tmp/readme/queues/two.jsonl"
(cd "$tmp/readme" && "$snackbox" report --players queues/ --csv funnel.csv --json funnel.json --plot funnel.png >out.txt) ||
  { echo "FAIL: README: report --players queues/ ..."; cat "$tmp/readme/out.txt"; fails=$((fails + 1)); }
for f in funnel.csv funnel.json funnel.png; do
  [ -s "$tmp/readme/$f" ] || { echo "FAIL: report wrote no $f"; fails=$((fails + 1)); }
done
grep -qx '1,2,1,,1,30' "$tmp/readme/funnel.csv" || { echo "FAIL: report's CSV:"; cat "$tmp/readme/funnel.csv"; fails=$((fails + 1)); }
# The query is plain SQL: Debian's sqlite3 shell runs what --sql prints, and counts the same.
sql=$("$snackbox" report --sql)
got=$({ sed '/^WITH/,$d' <<<"$sql"
        echo "INSERT INTO events VALUES ('one',1,'s',10,'progression','start','1',1), ('one',2,'s',40,'progression','complete','1',1),"
        echo "  ('two',1,'s',5,'progression','start','1',1), ('two',2,'s',9,'progression','fail','1',1);"
        sed -n '/^WITH/,$p' <<<"$sql"; } | sqlite3 -csv :memory:)
[ "$got" = "1,2,1,,1,30.0" ] || { echo "FAIL: sqlite3 ran the report's query to \"$got\""; fails=$((fails + 1)); }
[ "$fails" = 0 ] && echo "cli: ok"
exit "$fails"
