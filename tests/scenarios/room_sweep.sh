#!/usr/bin/env bash
# Runs one step of a user's on a device that runs out of room at every
# point of the step, and checks what a full device may never do to the
# hosts:
#
#   room_sweep.sh PROGRAM CASE
#
# CASE (the table below) sets up the hosts, then `room N` leaves the device
# N bytes beyond what the registry's changes not yet saved need, and the
# step runs.  The N at which the step just goes through is found first;
# then the step runs again for N from 6,000 bytes below that (or from
# none) up to it, in steps of 64, each on a fresh device, and for each:
#
#   - after the program's exit no key of either set is without "ipaddr",
#     and no host stands in both sets that stood in one before;
#   - the program started again on the same device lists every host in the
#     set the first run's last rows showed it in, with the same address.
#
# CASE "both" starts with a host in both sets (an import can make one) and
# checks instead what a failed move leaves: the host in the set it was
# moved from, its row there, the row of the copy that is gone unchanged.
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: $0 PROGRAM CASE" >&2; exit 2; }
program=$1
case_name=$2
[ -x "$program" ] || { echo "$0: no program at $program" >&2; exit 2; }

one_each='reg Hosts a 10.0.0.1
reg HostsInactive c 10.0.0.3'
case $case_name in
untick)
  setup=$one_each step='tick 1' ;;
tick)
  setup=$one_each step='tick 0' ;;
add)
  setup=$one_each step='type hostname b
type address 10.0.0.2
press add' ;;
add_moves)
  setup=$one_each step='type hostname c
type address 10.0.0.33
press add' ;;
both)
  setup='reg Hosts a 10.0.0.1
reg HostsInactive a 10.0.0.9
reg Hosts b 10.0.0.2'
  step='tick 0' ;;
*)
  echo "$0: no case $case_name" >&2
  exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-room.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "room $1: $2"
  failed=1
}

# Runs the step with N bytes of room on a fresh device; the transcript in
# $work/run.  Status 0 when the step went through without a box.
run_step() {
  local n=$1 answer
  for answer in "" answer; do
    rm -rf "$work/device"
    printf '%s\nstart\nroom %s\n%s\n%s\nshow\npress exit\nwait\nregistry\n' \
      "$setup" "$n" "$step" "$answer" | grep -v '^$' >"$work/step.scn"
    FERROWYN_DEVICE="$work/device" FERROWYN_SCENARIO="$work/step.scn" \
      "$program" </dev/null >"$work/run" 2>"$work/stderr"
    grep -q '^  error: ' "$work/run" || { [ -z "$answer" ]; return; }
  done
  fail "$n" "the step did not run: $(grep '^  error: ' "$work/run")"
  return 2
}

# The rows of the last `show` of a transcript, as "SET NAME ADDRESS".
shown_rows() {
  sed -n '/^> show$/,/^  hostname /p' "$1" | sed -n 's/^  \[\(.\)\] \([^ ]*\) \([^ ]*\).*/\1 \2 \3/p' |
    sed 's/^x /Hosts /; s/^  /HostsInactive /'
}

# The hosts of the registry listing after the program ended, "SET NAME ADDRESS".
kept_hosts() {
  sed -n '/^> wait$/,$p' "$1" | sed -n 's/^  \(Hosts\|HostsInactive\)\\\([^ ]*\) ipaddr binary \(..\)\(..\)\(..\)\(..\)$/\1 \2 \3 \4 \5 \6/p' |
    while read -r set name b0 b1 b2 b3; do
      echo "$set $name $((16#$b0)).$((16#$b1)).$((16#$b2)).$((16#$b3))"
    done
}

check_run() {
  local n=$1
  local keys
  keys=$(sed -n '/^> wait$/,$p' "$work/run" | grep -E '^  (Hosts|HostsInactive)\\[^ ]*$')
  [ -z "$keys" ] || fail "$n" "keys without an address: $keys"

  # The program again, on the device the step left.
  printf 'start\nshow\npress exit\nwait\n' >"$work/restart.scn"
  FERROWYN_DEVICE="$work/device" FERROWYN_SCENARIO="$work/restart.scn" \
    "$program" </dev/null >"$work/restart" 2>>"$work/stderr"
  grep -q '^  error: ' "$work/restart" && fail "$n" "the restart failed: $(cat "$work/restart")"
  local restarted shown kept
  restarted=$(shown_rows "$work/restart" | sort)
  kept=$(kept_hosts "$work/run" | sort)
  [ "$restarted" = "$kept" ] || fail "$n" "the restart lists $restarted, the registry held $kept"

  shown=$(shown_rows "$work/run" | sort)
  if [ "$case_name" = both ]; then
    # Ticking the inactive copy of a: moved, or left as it was, or, when
    # the move failed after taking the active copy out to write it anew,
    # in the inactive set alone; its row then shows it there, and the row
    # of the copy gone is as it was.
    local before moved alone
    before=$(printf 'Hosts a 10.0.0.1\nHosts b 10.0.0.2\nHostsInactive a 10.0.0.9')
    moved=$(printf 'Hosts a 10.0.0.9\nHosts b 10.0.0.2')
    alone=$(printf 'Hosts b 10.0.0.2\nHostsInactive a 10.0.0.9')
    if [ "$kept" = "$moved" ]; then
      [ "$shown" = "$(printf 'Hosts a 10.0.0.1\nHosts a 10.0.0.9\nHosts b 10.0.0.2')" ] ||
        fail "$n" "a move shows $shown"
    elif [ "$kept" = "$before" ] || [ "$kept" = "$alone" ]; then
      [ "$shown" = "$before" ] || fail "$n" "a failed move shows $shown"
    else
      fail "$n" "a move left $kept"
    fi
    return
  fi
  [ "$shown" = "$restarted" ] || fail "$n" "the rows showed $shown, the restart shows $restarted"
  local both
  both=$(echo "$kept" | awk '{print $2}' | sort | uniq -d)
  [ -z "$both" ] || fail "$n" "in both sets: $both"
}

# The least room (to 16 bytes) at which the step goes through.
low=0
high=4194304
run_step $high || { fail $high "the step does not go through even then"; exit 1; }
while [ $((high - low)) -gt 16 ]; do
  mid=$(((low + high) / 2))
  if run_step $mid; then high=$mid; else low=$mid; fi
done

refused=0
# Every 64 bytes: each change a step makes needs more (a key of a short
# name 75 bytes, its address 102), so no point where one part of the step
# went through and the next did not is stepped over.
for ((n = high >= 6000 ? high - 6000 : 0; n <= high; n += 64)); do
  run_step $n
  status=$?
  [ $status -eq 2 ] && continue
  [ $status -ne 0 ] && refused=$((refused + 1))
  check_run $n
done
run_step $high && check_run $high
echo "$case_name: goes through from $high bytes of room; refused at $refused of the points below"
[ $refused -gt 0 ] || fail $high "no point of the sweep ran out of room"
exit $failed
