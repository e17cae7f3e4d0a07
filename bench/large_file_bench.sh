#!/usr/bin/env bash
# Peak memory of importing a very large hosts file, against the same
# import of a small one: the C runtime reads a file in pieces of a fixed
# size, so the peak must not grow with the file.  Each file is placed
# straight into the emulated device's file store (a scenario's `file`
# block would hold it in the driver's memory) and imported headless:
#
#   comments: SIZE MB of comment lines with CR LF line ends;
#   stray:    the same with one byte that is not UTF-8 in the middle;
#   small:    1 MB of the same comments, the base of the comparison.
#
# Prints each run's wall time, peak memory (maximum resident set) and its
# difference to the small file's.
#
#   bench/large_file_bench.sh [PROGRAM [SIZE_MB]]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/ui/ferrowyn}
size_mb=${2:-1024}
[ -x "$program" ] || { echo "$0: no program at $program (build the Release tree first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "$0: needs /usr/bin/time" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-large.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'start\npress import\nanswer\npress exit\nwait\n' > "$work/import.scn"

# comments FILE MB [STRAY]: MB megabytes of comment lines, with one byte
# 0xFF in the middle when STRAY is given, and one host at the very end, so
# the success message shows the whole file was read.
comments() {
    local file=$1 mb=$2 half
    half=$((mb * 1024 * 1024 / 2))
    mkdir -p "$(dirname "$file")"
    {
        yes $'# a comment line of a long hosts file, as public blocklists have\r' | head -c "$half"
        [ -n "${3:-}" ] && printf '\n# \xff stray\r\n'
        yes $'# a comment line of a long hosts file, as public blocklists have\r' | head -c "$half"
        printf '\n10.0.0.1 last-line\r\n'
    } > "$file"
}

# run NAME MB [STRAY]: prints "NAME SECONDS KILOBYTES".
run() {
    local name=$1 device=$work/device-$1
    comments "$device/files/HOSTS" "$2" "${3:-}"
    FERROWYN_DEVICE="$device" FERROWYN_SCENARIO="$work/import.scn" \
        /usr/bin/time -f "%e %M" -o "$work/time" "$program" </dev/null >"$work/transcript" 2>&1 ||
        { echo "$0: the $name run failed:" >&2; tail -3 "$work/transcript" >&2; exit 1; }
    grep -qx '  text "Successfully imported 1 hosts!"' "$work/transcript" ||
        { echo "$0: the $name run did not import the last line:" >&2; tail -5 "$work/transcript" >&2; exit 1; }
    rm -rf "$device"
    echo "$name $(cat "$work/time")"
}

small=$(run small 1)
base=$(echo "$small" | cut -d' ' -f3)
echo "hosts files of comment lines (CR LF); peak memory against the 1 MB file"
for result in "$small" "$(run comments "$size_mb")" "$(run stray "$size_mb" stray)"; do
    read -r name seconds kb <<<"$result"
    mb=$([ "$name" = small ] && echo 1 || echo "$size_mb")
    printf '%-9s %6s MB  wall %7.2f s  peak %7.1f MB  (%+.1f MB)\n' "$name" "$mb" "$seconds" \
        "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$(awk -v k="$kb" -v b="$base" 'BEGIN { print (k - b) / 1024 }')"
done
