#!/usr/bin/env bash
# Runs one scenario through the headless driver on a fresh emulated device.
#
#   run_scenario.sh PROGRAM NAME.scn    compare the transcript with NAME.out
#   run_scenario.sh --print [--program PROGRAM] NAME.scn
#                                       print the transcript, for review
#
# A transcript that shows an error must come with a failing exit status,
# any other with status 0.  Expected transcripts are written or checked by
# hand: --print is there to read a run, never to overwrite NAME.out blindly.
set -uo pipefail

usage() {
  echo "usage: $0 PROGRAM NAME.scn | $0 --print [--program PROGRAM] NAME.scn" >&2
  exit 2
}

print=0
program=""
if [ "${1:-}" = "--print" ]; then
  print=1
  shift
  if [ "${1:-}" = "--program" ]; then
    program=${2:-}
    shift 2 || usage
  fi
  if [ -z "$program" ]; then
    # What scripts/run builds, else what scripts/test builds.
    root=$(dirname "$0")/../..
    program=${FERROWYN_PROGRAM:-$root/build/release/ui/ferrowyn}
    [ -n "${FERROWYN_PROGRAM:-}" ] || [ -x "$program" ] || program=$root/build/test-release/ui/ferrowyn
  fi
else
  program=${1:-}
  shift || usage
fi
[ $# -eq 1 ] || usage
scenario=$1
[ -x "$program" ] || { echo "$0: no program at $program" >&2; exit 2; }
[ -f "$scenario" ] || { echo "$0: no scenario $scenario" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-scenario.XXXXXX")
trap 'rm -rf "$work"' EXIT

FERROWYN_DEVICE="$work/device" FERROWYN_SCENARIO="$scenario" \
  "$program" </dev/null >"$work/transcript" 2>"$work/stderr"
status=$?

if [ $print -eq 1 ]; then
  cat "$work/transcript"
  cat "$work/stderr" >&2
  echo "(exit status $status)" >&2
  exit 0
fi

expected=${scenario%.scn}.out
failed=0
if [ ! -f "$expected" ]; then
  echo "no expected transcript $expected; this run printed:"
  cat "$work/transcript"
  failed=1
elif ! diff -u --label "$expected" --label "this run" "$expected" "$work/transcript"; then
  failed=1
fi
if grep -q '^  error: ' "$expected" 2>/dev/null; then
  [ $status -ne 0 ] || { echo "the run reported an error but exited with status 0"; failed=1; }
else
  [ $status -eq 0 ] || { echo "the run exited with status $status"; failed=1; }
fi
if [ $failed -ne 0 ] && [ -s "$work/stderr" ]; then
  echo "--- standard error:"
  cat "$work/stderr"
fi
exit $failed
