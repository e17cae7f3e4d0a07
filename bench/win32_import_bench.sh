#!/usr/bin/env bash
# The 150,000-line import on both platforms in one run: the Linux program
# through its headless scenario driver, and the Win32 program (MinGW-w64
# build) through the Win32 scenario driver under Wine on a virtual X
# display.  Each run is the whole scenario: start, import a generated
# blocklist-shaped \HOSTS (answering the address message of each IPv6 line
# and the success message), the reload, exit.  Both platforms' transcripts
# must be the same.
#
# Prints, as medians of RUNS runs, the wall time of the whole run, of the
# import (Import pressed to the success message) and of the reload that
# follows (the list filled with every host), for each platform, and the
# ratio Win32 / Linux; then the same for Win32 runs with Wine's server and
# the program on one CPU (each round makes the Linux run, the Win32 run and
# the Win32 run on one CPU in turn, so both Wine figures see the same load
# of the machine).  The program holds
# the list's drawing off while it fills it; what the Win32 reload still
# costs is Wine's own work for each call of the fill, so the reload of
# 150,000 rows takes minutes; a smaller LINES gives a quick look.
#
# For every row (one LVN_ITEMCHANGED, so both fields written) the program
# makes 13 requests of Wine's server: 7 invalidations of the two edit
# controls (which a field's WM_SETREDRAW does not spare), 2 child lists for
# the GetDlgItem of each SetDlgItemText, and 4 for the registry read (enum,
# open, query, close); and Wine's edit control lays out the new text of each
# field anew with Uniscribe.  Every request wakes the server and then the
# program again; on a virtual machine a wake-up on another CPU is dear, and
# that is most of the reload: the runs on one CPU show the same work
# without it.  Left to itself the kernel sometimes keeps the two on one CPU
# for a whole run, so the figures of single runs (printed in turn below
# each table) fall into two groups.  FERROWYN_BENCH_CPU names the CPU of
# the second set (default: the least busy one allowed, over a second
# before the runs).
#
#   bench/win32_import_bench.sh [RUNS] [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
runs=${1:-3}
lines=${2:-150000}
win32_build=${FERROWYN_WIN32_BUILD:-$repo/build/win32}

if [ -z "${FERROWYN_WIN32_UNDER_X:-}" ]; then
  scripts/setup build win32
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target ferrowyn -j"${FERROWYN_JOBS:-4}" >/dev/null
  cmake -S win32 -B "$win32_build" -DCMAKE_TOOLCHAIN_FILE="$repo/win32/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$win32_build" -j"${FERROWYN_JOBS:-4}" >/dev/null
  exec env FERROWYN_WIN32_UNDER_X=1 FERROWYN_WIN32_BUILD="$win32_build" \
    xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

linux_program=$repo/build/release/ui/ferrowyn
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-w32bench.XXXXXX")

# Wine as scripts/win32-test sets it up (the same prefix, made there).
export WINEPREFIX=$win32_build/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Hang detection of the driver, widened for the long reload under Wine.
export FERROWYN_DRIVER_PATIENCE=${FERROWYN_DRIVER_PATIENCE:-14400}
# The virtual display's X resource database, as scripts/win32-test gives it.
printf '! The X resources of the virtual display: none.\n' >"$win32_build/x-resources"
export XENVIRONMENT=$win32_build/x-resources
if [ ! -f "$WINEPREFIX/.ferrowyn-ready" ]; then
  echo "$0: run scripts/win32-test once first (it makes the Wine prefix)" >&2
  exit 2
fi
# The fonts scripts/win32-test puts in the prefix (Marlett, Tahoma regular
# and bold, from fonts-wine), so the runs draw and measure as the tests do.
for font in marlett tahoma tahomabd; do
  ln -sfn /usr/share/wine/fonts/$font.ttf "$WINEPREFIX/drive_c/windows/Fonts/$font.ttf"
done
# The least busy CPU this process may use, from the idle time of each over
# one second.
least_busy_cpu() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  after=$(grep '^cpu[0-9]' /proc/stat)
  awk -v allowed="$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)" '
    BEGIN {
      n = split(allowed, parts, ",")
      for (i = 1; i <= n; i++) {
        m = split(parts[i], range, "-")
        for (c = range[1]; c <= range[m]; c++) ok["cpu" c] = 1
      }
    }
    NR == FNR { idle[$1] = $5 + $6; next }
    ($1 in ok) && (best == "" || $5 + $6 - idle[$1] > most) { best = $1; most = $5 + $6 - idle[$1] }
    END { sub("cpu", "", best); print best }' <(echo "$before") <(echo "$after")
}
one_cpu=${FERROWYN_BENCH_CPU:-$(least_busy_cpu)}
all_cpus=$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)

wineserver --wait
# In the foreground, as a child of this script, so that its CPUs can be set
# for each run.
wineserver --persistent=60 -f &
server=$!
trap 'wineserver --kill >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
files=$win32_build/device-files
ln -sfn "$files" "$WINEPREFIX/dosdevices/f:"
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

source bench/blocklist.sh
ipv6_lines=$blocklist_ipv6_lines
make_blocklist "$lines" "$work/hosts" >/dev/null
make_import_scenario "$work/hosts" "$work/import.scn"

# Every transcript line with the time it arrived: both drivers write each
# line as soon as it happens, and echo the next command only once the
# program waits for input again.
stamp() { while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done; }

# Appends "WHOLE IMPORT RELOAD" seconds to FILE: the whole run; from the
# Import press to the success message (the file read into the registry,
# with the address messages answered); from answering it to the program
# waiting again (the list reloaded with every host).
phases() {
  awk -v begin="$1" -v end="$2" '
    / > press import$/ { press = $1 }
    / [ ]+text "Successfully imported/ { done = $1 }
    / > press exit$/ { back = $1 }
    END {
      if (!press || !done || !back) exit 1
      printf "%.3f %.3f %.3f\n", end - begin, done - press, back - done
    }' "$3"
}

run() {
  local platform=$1 scenario=$2 out=$3 begin status=0 cpus=$all_cpus
  [ "$platform" = win32-one-cpu ] && cpus=$one_cpu
  [ "$platform" = linux ] || taskset -a -p -c "$cpus" "$server" >/dev/null
  rm -rf "$work/device" "$files" && mkdir -p "$files"
  begin=$EPOCHREALTIME
  if [ "$platform" = linux ]; then
    FERROWYN_DEVICE="$work/device" FERROWYN_SCENARIO="$scenario" "$linux_program" \
      </dev/null 2>/dev/null | stamp >"$work/$platform.stamped" || status=$?
  else
    taskset -c "$cpus" wine "$win32_build/driver/ferrowyn-driver.exe" "$(winpath "$win32_build/ferrowyn.exe")" 'F:\' \
      "$(winpath "$scenario")" </dev/null 2>/dev/null | stamp >"$work/$platform.stamped" || status=$?
  fi
  local end=$EPOCHREALTIME
  cut -d' ' -f2- "$work/$platform.stamped" >"$work/$platform.transcript"
  if [ $status -ne 0 ] || grep -q '^  error: ' "$work/$platform.transcript"; then
    echo "$0: the $platform run failed:" >&2
    tail -3 "$work/$platform.transcript" >&2
    exit 1
  fi
  phases "$begin" "$end" "$work/$platform.stamped" >>"$out"
}

platforms="linux win32 win32-one-cpu"
for platform in $platforms; do : >"$work/import.$platform"; done
for _ in $(seq "$runs"); do
  for platform in $platforms; do
    run $platform "$work/import.scn" "$work/import.$platform"
  done
done

# Both platforms must have shown the same messages for the same file (the
# transcripts left are those of the last runs).
for platform in win32 win32-one-cpu; do
  if ! diff -q "$work/linux.transcript" "$work/$platform.transcript" >/dev/null; then
    echo "$0: the import transcripts of linux and $platform differ:" >&2
    diff "$work/linux.transcript" "$work/$platform.transcript" | head -20 >&2
    exit 1
  fi
done

column() { cut -d' ' -f"$1" "$2" | median; }
table() {
  printf '%-28s %10s %14s %12s\n' "" "linux" "$2" "win32/linux"
  for phase in 1:whole 2:import 3:reload; do
    n=${phase%%:*}
    name=${phase#*:}
    l=$(column "$n" "$work/import.linux")
    w=$(column "$n" "$work/import.$1")
    printf '%-28s %9.2fs %13.2fs %12.2f\n' "$name" "$l" "$w" \
      "$(awk -v w="$w" -v l="$l" 'BEGIN { print (l > 0) ? w / l : 0 }')"
  done
  echo "  reload of each run, in turn: $(cut -d' ' -f3 "$work/import.$1" | tr '\n' ' ')"
}
echo "hosts file: $lines lines, $(du -k "$work/hosts" | cut -f1) KB, $ipv6_lines IPv6 lines; median of $runs runs"
table win32 "win32 (Wine)"
echo "Wine's server and the program on CPU $one_cpu alone:"
table win32-one-cpu "win32, 1 CPU"
