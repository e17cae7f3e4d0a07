#!/usr/bin/env bash
# Whole-process figures of the program, headless, on a fresh emulated device:
#
#   import: start, import a generated blocklist-shaped hosts file of 150,000
#           lines (answering the address message of each IPv6 line and the
#           success message), reload, exit;
#   fill:   start on a device that already holds those hosts, fill the list
#           with every one of them, exit;
#   empty:  start and exit on an empty device, for comparison.
#
# Prints the median wall time (with the fastest and slowest run), processor
# time (user and system) and peak memory (maximum resident set) of each,
# over RUNS runs.  On a busy machine
# the processor time is the steadier figure.
#
#   bench/import_bench.sh [PROGRAM] [RUNS] [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/ui/ferrowyn}
runs=${2:-5}
lines=${3:-150000}
[ -x "$program" ] || { echo "$0: no program at $program (build the Release tree first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "$0: needs /usr/bin/time" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

source bench/blocklist.sh
ipv6_lines=$blocklist_ipv6_lines
domains=$(make_blocklist "$lines" "$work/hosts")
written=$((domains + 5))
make_import_scenario "$work/hosts" "$work/import.scn"
printf 'start\npress exit\nwait\n' > "$work/startexit.scn"

# One run: prints "WALL CPU KILOBYTES" (seconds, seconds, KB); the transcript must show no error.
run() {
    local device=$1 scenario=$2
    FERROWYN_DEVICE="$device" FERROWYN_SCENARIO="$scenario" \
        /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$program" </dev/null >"$work/transcript" 2>"$work/stderr" ||
        { echo "$0: the run of $(basename "$scenario") failed:" >&2; tail -3 "$work/transcript" >&2
          cat "$work/stderr" >&2; exit 1; }
    if grep -q '^  error: ' "$work/transcript"; then
        echo "$0: $(basename "$scenario"):" >&2; grep '^  error: ' "$work/transcript" >&2; exit 1
    fi
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time"
}

spread() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }'; }

# One line per run kind: medians, with the fastest and slowest wall time
# of the runs, so a reader sees how noisy the machine was.
report() {
    local name=$1 file=$2 aim=${3:-}
    printf '%-7s wall %6.2f s (%s)   cpu %6.2f s   peak %7.1f MB%s\n' "$name" \
        "$(cut -d' ' -f1 "$file" | median)" \
        "$(cut -d' ' -f1 "$file" | spread)" \
        "$(cut -d' ' -f2 "$file" | median)" \
        "$(cut -d' ' -f3 "$file" | median | awk '{ print $1 / 1024 }')" "$aim"
}

: > "$work/import.times"; : > "$work/fill.times"; : > "$work/empty.times"
for i in $(seq "$runs"); do
    rm -rf "$work/device"
    run "$work/device" "$work/import.scn" >> "$work/import.times"
    if [ "$i" -eq 1 ]; then
        grep -qx "  text \"Successfully imported $written hosts!\"" "$work/transcript" ||
            { echo "$0: the import did not report $written hosts:" >&2; grep '^  text' "$work/transcript" | tail -2 >&2; exit 1; }
    fi
    run "$work/device" "$work/startexit.scn" >> "$work/fill.times"
    rm -rf "$work/empty"
    run "$work/empty" "$work/startexit.scn" >> "$work/empty.times"
done

echo "hosts file: $lines lines, $(du -k "$work/hosts" | cut -f1) KB, $written entries written, $ipv6_lines IPv6 lines"
echo "medians of $runs runs (wall: fastest-slowest run in brackets)"
report import "$work/import.times" "   aim: wall < 1 s, peak < 200 MB"
report fill "$work/fill.times"
report empty "$work/empty.times"
