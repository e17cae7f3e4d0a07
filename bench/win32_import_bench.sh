#!/usr/bin/env bash
# The 150,000-line import on both platforms in one run: the Linux program
# through its headless scenario driver, and the Win32 program (MinGW-w64
# build) through the Win32 scenario driver under Wine on a virtual X
# display.  Each run is the whole scenario: start, import a generated
# blocklist-shaped \HOSTS (answering the address message of each IPv6 line
# and the success message), the reload, exit.  A start-and-exit run on an
# empty device is timed too, to show what each platform spends on starting.
# Both platforms' import transcripts must be the same.
#
# Prints the median wall time of RUNS runs for each and the ratio
# Win32 / Linux.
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
  cmake --build build/release --target ferrowyn -j"$(nproc)" >/dev/null
  cmake -S win32 -B "$win32_build" -DCMAKE_TOOLCHAIN_FILE="$repo/win32/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$win32_build" -j"$(nproc)" >/dev/null
  exec env FERROWYN_WIN32_UNDER_X=1 FERROWYN_WIN32_BUILD="$win32_build" \
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

linux_program=$repo/build/release/ui/ferrowyn
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-w32bench.XXXXXX")

# Wine as scripts/win32-test sets it up (the same prefix, made there).
export WINEPREFIX=$win32_build/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.ferrowyn-ready" ]; then
  echo "$0: run scripts/win32-test once first (it makes the Wine prefix)" >&2
  exit 2
fi
wineserver --wait
wineserver --persistent=60
trap 'wineserver --kill >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
files=$win32_build/device-files
ln -sfn "$files" "$WINEPREFIX/dosdevices/f:"
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

# A hosts file shaped like a public blocklist: a comment header, the
# localhost block with its IPv6 lines, then "0.0.0.0 domain" lines, every
# tenth with a trailing comment, a section comment every 5,000 lines.
ipv6_lines=8
awk -v total="$lines" '
BEGIN {
    n = 0
    split("# Title: generated blocklist for Ferrowyn benchmarks|#|# Blocks advertising and tracking domains.|# Last updated: 2026-12-18|#||127.0.0.1 localhost|127.0.0.1 localhost.localdomain|127.0.0.1 local|255.255.255.255 broadcasthost|::1 localhost|::1 ip6-localhost ip6-loopback|fe80::1%lo0 localhost|ff00::0 ip6-localnet|ff00::0 ip6-mcastprefix|ff02::1 ip6-allnodes|ff02::2 ip6-allrouters|ff02::3 ip6-allhosts|0.0.0.0 0.0.0.0|", header, "|")
    for (i = 1; i in header; i++) { print header[i]; n++ }
    d = 0
    while (n < total) {
        if (d % 5000 == 0) { print "# Section " d / 5000 + 1; n++ }
        d++
        line = sprintf("0.0.0.0 ad%d.tracker%d.example.com", d, d % 997)
        if (d % 10 == 0) line = line " # tracking pixel"
        print line; n++
    }
}' > "$work/hosts"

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

seconds() { date +%s.%N; }

# One run of a scenario on a fresh device; prints the wall seconds and
# keeps the transcript, which must show no error.
run_linux() {
  rm -rf "$work/device"
  local begin end
  begin=$(seconds)
  FERROWYN_DEVICE="$work/device" FERROWYN_SCENARIO="$1" "$linux_program" \
    </dev/null >"$work/linux.transcript" 2>/dev/null || { echo "$0: linux run failed" >&2; exit 1; }
  end=$(seconds)
  check "$work/linux.transcript"
  awk -v b="$begin" -v e="$end" 'BEGIN { printf "%.3f\n", e - b }'
}
run_win32() {
  rm -rf "$files" && mkdir -p "$files"
  local begin end
  begin=$(seconds)
  wine "$win32_build/driver/ferrowyn-driver.exe" "$(winpath "$win32_build/ferrowyn.exe")" 'F:\' \
    "$(winpath "$1")" </dev/null >"$work/win32.transcript" 2>/dev/null ||
    { echo "$0: win32 run failed" >&2; tail -3 "$work/win32.transcript" >&2; exit 1; }
  end=$(seconds)
  check "$work/win32.transcript"
  awk -v b="$begin" -v e="$end" 'BEGIN { printf "%.3f\n", e - b }'
}
check() {
  if grep -q '^  error: ' "$1"; then
    echo "$0: $(grep -m1 '^  error: ' "$1")" >&2
    exit 1
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for kind in import startexit; do
  : > "$work/$kind.linux"
  : > "$work/$kind.win32"
done
for _ in $(seq "$runs"); do
  for kind in startexit import; do
    run_linux "$work/$kind.scn" >> "$work/$kind.linux"
    run_win32 "$work/$kind.scn" >> "$work/$kind.win32"
  done
done

# Both platforms must have shown the same messages for the same file (the
# transcripts left are those of the last import runs).
if ! diff -q "$work/linux.transcript" "$work/win32.transcript" >/dev/null; then
  echo "$0: the two platforms' import transcripts differ:" >&2
  diff "$work/linux.transcript" "$work/win32.transcript" | head -20 >&2
  exit 1
fi

echo "hosts file: $lines lines, $(du -k "$work/hosts" | cut -f1) KB, $ipv6_lines IPv6 lines; median of $runs runs"
for kind in import startexit; do
  l=$(median < "$work/$kind.linux")
  w=$(median < "$work/$kind.win32")
  printf '%-9s linux %7.2f s   win32 (Wine) %7.2f s   win32/linux %5.2f\n' "$kind" "$l" "$w" \
    "$(awk -v w="$w" -v l="$l" 'BEGIN { print w / l }')"
done
