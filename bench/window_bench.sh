#!/usr/bin/env bash
# The start of the program in its desktop window on a device that holds the
# hosts of a blocklist-shaped hosts file of LINES lines, beside the headless
# start on the same device, in pairs, each run on a fresh copy of the device:
#
#   window:   on an X server of the benchmark's own (Xvfb, 1024x768, 24
#             bits), FERROWYN_DISPLAY=window; tests/desktop/desktop_session.py
#             --shown, connected before the program starts, waits (polling
#             the screen every 2 ms) until the window is mapped and shows
#             the list's first row and the Exit button (on the empty
#             device: the Exit button), then presses Esc, which ends the
#             program; the whole process is timed, and "shown" is the time
#             from just before the program was started to when the helper
#             saw the window so;
#   headless: start and exit through the scenario driver (what
#             bench/import_bench.sh calls start);
#   empty:    the window on an empty device, the base of the memory figure.
#
# Prints medians of RUNS pairs with the fastest and slowest in brackets:
# wall and processor (user and system) time, peak memory (maximum resident
# set), and the window's figures over the headless ones pair by pair.
#
#   bench/window_bench.sh [PROGRAM [RUNS [LINES]]]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/ui/ferrowyn}
runs=${2:-7}
lines=${3:-150000}
[ -x "$program" ] || { echo "$0: no program at $program (build the Release tree first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "$0: needs /usr/bin/time" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "$0: needs Xvfb (scripts/setup test)" >&2; exit 2; }
python=/usr/bin/python3
eye=tests/desktop/desktop_session.py

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-window-bench.XXXXXX")
xvfb=""
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

source bench/blocklist.sh
domains=$(make_blocklist "$lines" "$work/hosts")
written=$((domains + 5))
make_import_scenario "$work/hosts" "$work/import.scn"
printf 'start\npress exit\nwait\n' > "$work/startexit.scn"

# Where the controls and rows are, from the program itself.
FERROWYN_DEVICE="$work/geometry" FERROWYN_SCENARIO=tests/scenarios/geometry_session.scn \
    "$program" </dev/null >"$work/geometry.out"

# The X server picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "$0: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

# Prints "WALL CPU KILOBYTES" (seconds, seconds, KB) of the command's run.
timed() {
    local begin=$EPOCHREALTIME end
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" </dev/null >"$work/output" 2>"$work/stderr" ||
        { echo "$0: $* failed:" >&2; cat "$work/output" "$work/stderr" >&2; exit 1; }
    end=$EPOCHREALTIME
    awk -v wall="$(awk -v b="$begin" -v e="$end" 'BEGIN { print e - b }')" \
        '{ printf "%.6f %.3f %s\n", wall, $1 + $2, $3 }' "$work/time"
}

# The window on DEVICE, shut with Esc once it is drawn (with --first-row:
# once the list's first row shows); appends the time to "shown" to SHOWN.  The program runs in a process group of its own,
# ended if the helper never sees the window.
window_run() {
    local device=$1 shown=$2 rows=${3:-} begin end
    "$python" "$eye" --shown "$work/geometry.out" $rows >"$work/eye" 2>&1 &
    local eye_pid=$!
    for _ in $(seq 2000); do grep -q '^ready$' "$work/eye" && break; sleep 0.005; done
    grep -q '^ready$' "$work/eye" || { echo "$0: the helper did not start:" >&2; cat "$work/eye" >&2; exit 1; }
    begin=$EPOCHREALTIME
    set -m
    FERROWYN_DEVICE="$device" FERROWYN_DISPLAY=window /usr/bin/time -f "%U %S %M" -o "$work/time" \
        "$program" </dev/null >"$work/output" 2>"$work/stderr" &
    local run=$!
    set +m
    if ! wait "$eye_pid"; then
        kill -- -"$run" 2>/dev/null || true
        echo "$0: the window was not seen:" >&2; cat "$work/eye" "$work/stderr" >&2; exit 1
    fi
    wait "$run" || { echo "$0: the window's run failed:" >&2; cat "$work/stderr" >&2; exit 1; }
    end=$EPOCHREALTIME
    awk -v b="$begin" 'NR == 2 { printf "%.6f\n", $1 - b }' "$work/eye" >> "$shown"
    awk -v wall="$(awk -v b="$begin" -v e="$end" 'BEGIN { print e - b }')" \
        '{ printf "%.6f %.3f %s\n", wall, $1 + $2, $3 }' "$work/time"
}

fresh_device() { rm -rf "$work/device"; cp -a "$work/imported" "$work/device"; }

FERROWYN_DEVICE="$work/imported" FERROWYN_SCENARIO="$work/import.scn" timed "$program" >/dev/null
grep -qx "  text \"Successfully imported $written hosts!\"" "$work/output" ||
    { echo "$0: the import did not report $written hosts" >&2; exit 1; }

for kind in window headless empty window_shown empty_shown; do : > "$work/$kind.times"; done
for _ in $(seq "$runs"); do
    fresh_device
    window_run "$work/device" "$work/window_shown.times" --first-row >> "$work/window.times"
    fresh_device
    FERROWYN_DEVICE="$work/device" FERROWYN_SCENARIO="$work/startexit.scn" timed "$program" \
        >> "$work/headless.times"
    rm -rf "$work/empty"
    window_run "$work/empty" "$work/empty_shown.times" >> "$work/empty.times"
done

ratio() { paste -d' ' <(column "$1" "$2") <(column "$1" "$3") | awk '{ print $1 / $2 }' | summary "%.2f"; }
megabytes() { column 3 "$1" | awk '{ print $1 / 1024 }' | summary "%.1f"; }

echo "device: $written hosts (a hosts file of $lines lines); X server: Xvfb 1024x768x24"
echo "medians of $runs paired runs (fastest-slowest in brackets)"
echo
for kind in window headless empty; do
    shown=""
    [ "$kind" = headless ] || shown="  shown $(summary "%.3f" < "$work/${kind}_shown.times") s"
    printf '%-8s wall %s s  cpu %s s  peak %s MB%s\n' "$kind" \
        "$(column 1 "$work/$kind.times" | summary "%.3f")" \
        "$(column 2 "$work/$kind.times" | summary "%.3f")" "$(megabytes "$work/$kind.times")" "$shown"
done
printf 'window/headless  wall %s  cpu %s  peak %s\n' \
    "$(ratio 1 "$work/window.times" "$work/headless.times")" \
    "$(ratio 2 "$work/window.times" "$work/headless.times")" \
    "$(ratio 3 "$work/window.times" "$work/headless.times")"
