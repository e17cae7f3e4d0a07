#!/usr/bin/env bash
# Whole-process figures of the program near the limit of a real hosts file,
# headless, each run on a fresh copy of an emulated device, beside the
# limit program (bench/limit: the same reading, checking, one durable SQLite
# transaction of the registry's shape and the sorted list, done as tightly
# as we can) in the same run.  First it checks the limit's honesty: its
# table must equal the program's row for row (SELECT * FROM keys ORDER BY
# id, hashed) and its sorted list, after the import and after a start, the
# program's list row for row.  Then, in pairs:
#
#   import: start, import a generated blocklist-shaped hosts file of LINES
#           lines (answering the address message of each IPv6 line and the
#           success message), reload, exit; paired with `limit import`;
#   start:  start on a device that holds those hosts (the list filled with
#           every one of them), exit; paired with `limit start`;
#   add:    on that device, ADDS times a new host typed into the fields and
#           Add pressed (each a new entry and a reload of the whole list),
#           paired with the same typing without pressing Add: the pair's
#           difference over ADDS is one Add;
#   tick:   on that device, TICKS taps on the first row's check box (each a
#           host moved between the sets and committed), paired with a start
#           and exit: the pair's difference over TICKS is one tick;
#   empty:  start and exit on an empty device, the base of the memory figures.
#
# The runs of a pair follow each other, so a ratio or difference holds when
# the machine's speed drifts.  Prints medians over RUNS pairs with the
# fastest and slowest in brackets: wall and processor (user and system)
# time, peak memory (maximum resident set) and, for the peak over the empty
# start, the bytes per host.  On a busy machine the processor time is the
# steadier figure; Add and tick are given in processor time.
#
#   bench/import_bench.sh [PROGRAM [RUNS [LINES [LIMIT]]]]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/ui/ferrowyn}
runs=${2:-7}
lines=${3:-150000}
limit=${4:-$(dirname "$program")/../bench/limit/limit}
adds=${FERROWYN_BENCH_ADDS:-5}
ticks=${FERROWYN_BENCH_TICKS:-10000}
for tool in "$program" "$limit"; do
    [ -x "$tool" ] || { echo "$0: no program at $tool (build the Release tree first)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "$0: needs /usr/bin/time" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

source bench/blocklist.sh
ipv6_lines=$blocklist_ipv6_lines
domains=$(make_blocklist "$lines" "$work/hosts")
written=$((domains + 5))
make_import_scenario "$work/hosts" "$work/import.scn"
make_add_scenarios "$adds" "$work"
{
    echo start
    for _ in $(seq "$ticks"); do echo "tick 0"; done
    echo "press exit"
    echo wait
} > "$work/tick.scn"

# Prints "WALL CPU KILOBYTES" (seconds, seconds, KB) of the command's run;
# the wall time is taken here, to the microsecond.
timed() {
    local begin=$EPOCHREALTIME end
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" </dev/null >"$work/output" 2>"$work/stderr" ||
        { echo "$0: $* failed:" >&2; tail -3 "$work/output" >&2; cat "$work/stderr" >&2; exit 1; }
    end=$EPOCHREALTIME
    awk -v wall="$(awk -v b="$begin" -v e="$end" 'BEGIN { print e - b }')" \
        '{ printf "%.6f %.3f %s\n", wall, $1 + $2, $3 }' "$work/time"
}

# One run of the program on DEVICE with SCENARIO; the transcript must show no error.
program_run() {
    local device=$1 scenario=$2
    FERROWYN_DEVICE="$device" FERROWYN_SCENARIO="$scenario" timed "$program"
    if grep -q '^  error: ' "$work/output"; then
        echo "$0: $(basename "$scenario"):" >&2; grep '^  error: ' "$work/output" >&2; exit 1
    fi
}

# A fresh copy of the device that holds the imported hosts.
fresh_device() { rm -rf "$work/device"; cp -a "$work/imported" "$work/device"; }

# The first run makes the device (and the limit's database) the others
# start from, and checks that both read the same hosts.
program_run "$work/imported" "$work/import.scn" >/dev/null
grep -qx "  text \"Successfully imported $written hosts!\"" "$work/output" ||
    { echo "$0: the import did not report $written hosts:" >&2; grep '^  text' "$work/output" | tail -2 >&2; exit 1; }
timed "$limit" import "$work/hosts" "$work/limit.db" >/dev/null
grep -q "^$written hosts listed" "$work/output" ||
    { echo "$0: the limit program listed other hosts:" >&2; cat "$work/output" >&2; exit 1; }
# The limit is held to the program's work: the same table, row for row, and
# the same list in the same order, after its import and after its start.
mkdir -p "$work/check"
bench/limit/check_limit.sh "$program" "$limit" "$work/hosts" "$work/check"

for kind in import limit_import start limit_start add typing tick ticks_base empty; do
    : > "$work/$kind.times"
done
for _ in $(seq "$runs"); do
    rm -rf "$work/device"
    program_run "$work/device" "$work/import.scn" >> "$work/import.times"
    timed "$limit" import "$work/hosts" "$work/limit.db" >> "$work/limit_import.times"
    fresh_device
    program_run "$work/device" "$work/startexit.scn" >> "$work/start.times"
    timed "$limit" start "$work/limit.db" >> "$work/limit_start.times"
    fresh_device
    program_run "$work/device" "$work/add.scn" >> "$work/add.times"
    fresh_device
    program_run "$work/device" "$work/typing.scn" >> "$work/typing.times"
    fresh_device
    program_run "$work/device" "$work/tick.scn" >> "$work/tick.times"
    fresh_device
    program_run "$work/device" "$work/startexit.scn" >> "$work/ticks_base.times"
    rm -rf "$work/empty"
    program_run "$work/empty" "$work/startexit.scn" >> "$work/empty.times"
done

# Pair by pair: the Nth figure of A divided by (or, with -, less) that of B.
pairs() { paste -d' ' <(column "$2" "$3") <(column "$2" "$4") | awk -v op="$1" -v scale="${5:-1}" '
    { print (op == "/") ? (($2 > 0) ? $1 / $2 : 0) : ($1 - $2) * scale }'; }
megabytes() { column 3 "$1" | awk '{ print $1 / 1024 }' | summary "%.1f"; }
# Bytes per host of the peak over the empty start's, pair by pair.
per_host() { pairs - 3 "$1" "$work/empty.times" "$((1024))" | awk -v n="$written" '{ print $1 / n }' | summary "%.0f"; }

echo "hosts file: $lines lines, $(du -k "$work/hosts" | cut -f1) KB, $written entries written, $ipv6_lines IPv6 lines"
echo "medians of $runs paired runs (fastest-slowest in brackets); the limit program in the same pairs"
echo
for phase in import start; do
    printf '%-6s program wall %s s  cpu %s s  peak %s MB\n' "$phase" \
        "$(column 1 "$work/$phase.times" | summary "%.3f")" \
        "$(column 2 "$work/$phase.times" | summary "%.3f")" "$(megabytes "$work/$phase.times")"
    printf '%-6s limit   wall %s s  cpu %s s  peak %s MB\n' "" \
        "$(column 1 "$work/limit_$phase.times" | summary "%.3f")" \
        "$(column 2 "$work/limit_$phase.times" | summary "%.3f")" "$(megabytes "$work/limit_$phase.times")"
    aim=1.2; [ "$phase" = start ] && aim=1.5
    printf '%-6s program/limit  wall %s  cpu %s   aim: wall within %sx\n' "" \
        "$(pairs / 1 "$work/$phase.times" "$work/limit_$phase.times" | summary "%.2f")" \
        "$(pairs / 2 "$work/$phase.times" "$work/limit_$phase.times" | summary "%.2f")" "$aim"
done
echo
printf 'one Add at %s hosts   cpu %s s  wall %s s   (%s Adds against the same typing)   aim: under 0.12 s\n' \
    "$written" "$(pairs - 2 "$work/add.times" "$work/typing.times" | awk -v n="$adds" '{ print $1 / n }' | summary "%.3f")" \
    "$(pairs - 1 "$work/add.times" "$work/typing.times" | awk -v n="$adds" '{ print $1 / n }' | summary "%.3f")" "$adds"
printf 'one tick at %s hosts  cpu %s ms  wall %s ms   (%s ticks against a start and exit)\n' \
    "$written" "$(pairs - 2 "$work/tick.times" "$work/ticks_base.times" | awk -v n="$ticks" '{ print 1000 * $1 / n }' | summary "%.3f")" \
    "$(pairs - 1 "$work/tick.times" "$work/ticks_base.times" | awk -v n="$ticks" '{ print 1000 * $1 / n }' | summary "%.3f")" "$ticks"
printf 'peak memory per host over an empty start (%s MB)   import %s B   start %s B   aim: under 350 B\n' \
    "$(megabytes "$work/empty.times")" "$(per_host "$work/import.times")" "$(per_host "$work/start.times")"
