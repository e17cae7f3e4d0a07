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

# The hosts file: a comment header, the usual localhost block with its IPv6
# lines, then "0.0.0.0 domain" lines, every tenth with a trailing comment,
# a section comment every 5,000 lines.
ipv6_lines=8
awk -v total="$lines" '
BEGIN {
    n = 0
    header[++h] = "# Title: generated blocklist for Ferrowyn benchmarks"
    header[++h] = "#"
    header[++h] = "# This hosts file blocks advertising and tracking domains."
    header[++h] = "# Last updated: 2026-12-18"
    header[++h] = "# Entries: " total
    header[++h] = "#"
    header[++h] = "# ==============================================================="
    header[++h] = ""
    header[++h] = "127.0.0.1 localhost"
    header[++h] = "127.0.0.1 localhost.localdomain"
    header[++h] = "127.0.0.1 local"
    header[++h] = "255.255.255.255 broadcasthost"
    header[++h] = "::1 localhost"
    header[++h] = "::1 ip6-localhost ip6-loopback"
    header[++h] = "fe80::1%lo0 localhost"
    header[++h] = "ff00::0 ip6-localnet"
    header[++h] = "ff00::0 ip6-mcastprefix"
    header[++h] = "ff02::1 ip6-allnodes"
    header[++h] = "ff02::2 ip6-allrouters"
    header[++h] = "ff02::3 ip6-allhosts"
    header[++h] = "0.0.0.0 0.0.0.0"
    header[++h] = ""
    for (i = 1; i <= h; i++) { print header[i]; n++ }
    d = 0
    while (n < total) {
        if (d % 5000 == 0 && section <= d / 5000) {
            section = d / 5000 + 1
            print "# Section " section; n++; continue
        }
        d++
        line = sprintf("0.0.0.0 ad%d.tracker%d.example.com", d, d % 997)
        if (d % 10 == 0) line = line " # tracking pixel"
        print line; n++
    }
    print d > "/dev/stderr"
}' > "$work/hosts" 2> "$work/domains"
domains=$(cat "$work/domains")
written=$((domains + 5))

# The import scenario, with the file block, the answers and the exit.
{
    echo "file \\HOSTS"
    cat "$work/hosts"
    echo "end"
    echo "start"
    echo "press import"
    for _ in $(seq $((ipv6_lines + 1))); do echo "answer"; done
    echo "press exit"
    echo "wait"
} > "$work/import.scn"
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

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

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
