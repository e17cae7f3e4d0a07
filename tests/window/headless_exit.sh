#!/bin/sh
# A program whose message loop waits while no display can give input ends
# with exit code 3 and says why, instead of hanging.  Usage: PROGRAM
device=$(mktemp -d)
trap 'rm -rf "$device"' EXIT
# The process ends in the middle of its dialog, holding what the dialog
# still uses; LeakSanitizer would take that for leaks.  No desktop either,
# whatever this session has: without one the program takes the headless display.
env -u DISPLAY -u WAYLAND_DISPLAY -u FERROWYN_DISPLAY \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" FERROWYN_DEVICE=$device "$1" </dev/null >/dev/null 2>"$device/stderr"
code=$?
cat "$device/stderr"
[ "$code" -eq 3 ] || { echo "exit code $code, not 3"; exit 1; }
grep -q "no display can give any" "$device/stderr" || { echo "no reason given"; exit 1; }
