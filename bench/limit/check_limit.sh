#!/usr/bin/env bash
# Holds the limit program to the program's work on one hosts file: both
# import it (the program headless, answering every message box), and the
# limit's table must equal the program's row for row (SELECT * FROM keys
# ORDER BY id, hashed) and its sorted list, after its import and after its
# start, the list the program shows, row for row.  Prints one line saying
# so, or what differs (exit 1).
#
#   bench/limit/check_limit.sh PROGRAM LIMIT HOSTS [WORK]
set -euo pipefail
program=$1 limit=$2 hosts=$3
work=${4:-}
if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-check-limit.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
command -v sqlite3 >/dev/null || { echo "$0: needs sqlite3 (scripts/setup test)" >&2; exit 2; }

# import BOXES: a fresh device with the file as \HOSTS, imported with BOXES
# message boxes answered, the list shown.
import() {
    rm -rf "$work/device" && mkdir -p "$work/device/files"
    cp "$hosts" "$work/device/files/HOSTS"
    { echo start; echo "press import"; for _ in $(seq "$1"); do echo answer; done
      echo show; echo "press exit"; echo wait; } > "$work/import.scn"
    FERROWYN_DEVICE="$work/device" FERROWYN_SCENARIO="$work/import.scn" "$program" \
        </dev/null >"$work/import.out" 2>&1 || true
}
# A box for each address refused and one for the success: as many as the
# first run, which answers more than enough, shows.
import "$(($(wc -l < "$hosts") + 1))"
boxes=$(grep -c '^  text ' "$work/import.out" || true)
import "$boxes"
if grep -q '^  error: ' "$work/import.out" || ! grep -qx 'exit 0' "$work/import.out"; then
    echo "$0: the program's import failed:" >&2; tail -3 "$work/import.out" >&2; exit 1
fi
sed -n 's/^  \[.\] \(.*\)$/\1/p' "$work/import.out" | sed 's/ \*$//' > "$work/program.list"

"$limit" import "$hosts" "$work/limit.db" "$work/limit.list" >/dev/null
"$limit" start "$work/limit.db" "$work/limit.start.list" >/dev/null
table() { sqlite3 "$1" "SELECT * FROM keys ORDER BY id" | sha256sum | cut -d' ' -f1; }
program_table=$(table "$work/device/registry.db")
[ "$program_table" = "$(table "$work/limit.db")" ] ||
    { echo "$0: the limit's table differs from the program's:" >&2
      diff <(sqlite3 "$work/device/registry.db" "SELECT * FROM keys ORDER BY id") \
           <(sqlite3 "$work/limit.db" "SELECT * FROM keys ORDER BY id") | head -5 >&2; exit 1; }
for list in limit.list limit.start.list; do
    cmp -s "$work/program.list" "$work/$list" ||
        { echo "$0: the limit's list ($list) differs from the program's:" >&2
          diff "$work/program.list" "$work/$list" | head -5 >&2; exit 1; }
done
echo "checked: the limit's table equals the program's (SELECT * FROM keys ORDER BY id, sha256 ${program_table:0:16}), its list the program's, $(wc -l < "$work/program.list") rows in order"
