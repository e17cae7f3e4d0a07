#!/usr/bin/env bash
# Instructions the program executes (callgrind), which a busy machine does
# not disturb: per host for the import and the start at several sizes of
# the generated blocklist, beside the limit program (bench/limit), so the
# growth from the smallest to the largest file shows; and at 150,000
# lines, when that size is among them, the instructions of one Add and of
# one tick (the difference to the same scenario without them, divided by
# their number).  The runs are those of bench/import_bench.sh, up to four
# at a time.
#
#   bench/instructions.sh [PROGRAM [LINES ...]]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/ui/ferrowyn}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 30000 100000 150000 300000)
limit=$(dirname "$program")/../bench/limit/limit
adds=3
ticks=200
for tool in "$program" "$limit"; do
    [ -x "$tool" ] || { echo "$0: no program at $tool (build the Release tree first)" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "$0: needs valgrind" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-instr.XXXXXX")
trap 'rm -rf "$work"' EXIT
source bench/blocklist.sh

# counted NAME COMMAND...: runs the command under callgrind, leaves its
# instruction count in NAME.ir.
counted() {
    local name=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$work/$name.cg" "$@" </dev/null \
        >"$work/$name.out" 2>"$work/$name.err" ||
        { echo "$0: $name failed:" >&2; tail -5 "$work/$name.err" >&2; exit 1; }
    if grep -q '^  error: ' "$work/$name.out"; then
        echo "$0: $name:" >&2; grep '^  error: ' "$work/$name.out" >&2; exit 1
    fi
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$name.err" >"$work/$name.ir"
}

# One size: the import and the start of the program and of the limit, in
# that order (each start reads what its import wrote).
measure() {
    local n=$1 d=$work/$1
    mkdir -p "$d"
    make_blocklist "$n" "$d/hosts" >/dev/null
    make_import_scenario "$d/hosts" "$d/import.scn"
    FERROWYN_DEVICE="$d/device" FERROWYN_SCENARIO="$d/import.scn" counted "$n.import" "$program"
    FERROWYN_DEVICE="$d/device" FERROWYN_SCENARIO="$work/startexit.scn" counted "$n.start" "$program"
    counted "$n.limit_import" "$limit" import "$d/hosts" "$d/limit.db"
    counted "$n.limit_start" "$limit" start "$d/limit.db"
    grep -o '^[0-9]*' "$work/$n.limit_start.out" >"$work/$n.hosts"
    if [ "$n" = 150000 ]; then
        for step in add typing tick; do
            rm -rf "$d/step" && cp -a "$d/device" "$d/step"
            FERROWYN_DEVICE="$d/step" FERROWYN_SCENARIO="$work/$step.scn" counted "$n.$step" "$program"
        done
    fi
}

make_add_scenarios "$adds" "$work"
{
    echo start
    for _ in $(seq "$ticks"); do echo "tick 0"; done
    echo "press exit"
    echo wait
} >"$work/tick.scn"

running=0
for n in "${sizes[@]}"; do
    measure "$n" &
    running=$((running + 1))
    if [ $running -ge 4 ]; then
        wait -n
        running=$((running - 1))
    fi
done
while [ $running -gt 0 ]; do
    wait -n
    running=$((running - 1))
done

ir() { cat "$work/$1.ir"; }
echo "instructions per host (callgrind), program and the limit program"
printf '%8s %8s %14s %14s %8s %14s %14s %8s\n' lines hosts "import" "limit" ratio "start" "limit" ratio
for n in "${sizes[@]}"; do
    h=$(cat "$work/$n.hosts")
    awk -v n="$n" -v h="$h" -v i="$(ir "$n.import")" -v li="$(ir "$n.limit_import")" \
        -v s="$(ir "$n.start")" -v ls="$(ir "$n.limit_start")" 'BEGIN {
        printf "%8d %8d %14.0f %14.0f %8.2f %14.0f %14.0f %8.2f\n",
            n, h, i / h, li / h, i / li, s / h, ls / h, s / ls }'
done
if [ -f "$work/150000.tick.ir" ]; then
    awk -v a="$(ir 150000.add)" -v t="$(ir 150000.typing)" -v n="$adds" 'BEGIN {
        printf "one Add at 150,000 lines: %.0f instructions (%d Adds against the same typing)\n", (a - t) / n, n }'
    awk -v a="$(ir 150000.tick)" -v t="$(ir 150000.start)" -v n="$ticks" 'BEGIN {
        printf "one tick at 150,000 lines: %.0f instructions (%d ticks against a start and exit)\n", (a - t) / n, n }'
fi
