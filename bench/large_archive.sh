#!/usr/bin/env bash
# "kvarton-cli inspect" of a test file (.pkd) with N media entries of a few bytes each (goal: under 1 s for
# 100,000), so that the time is what the number of entries costs. Prints the median of RUNS runs (one more
# first, not counted, to warm the file cache) and the machine's load.
#   bench/large_archive.sh [BUILD_DIR] [RUNS] [N]     (defaults: build, 5, 100000)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
entries="${3:-100000}"
[ -x "$build/kvarton-cli" ] || { echo "missing $build/kvarton-cli" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/make_large_pkd.py" "$entries" "$work/large.pkd"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

: > "$work/times"
for i in $(seq 0 "$runs"); do
    t0=$(now)
    (cd "$work" && TMPDIR="$work" "$build/kvarton-cli" inspect large.pkd > "$work/out.txt")
    t1=$(now)
    [ "$i" -gt 0 ] && awk "BEGIN { print $t1 - $t0 }" >> "$work/times"
done
listed=$(grep -c '\.gif$' "$work/out.txt" || true)
[ "$listed" -eq "$entries" ] || { echo "inspect listed $listed of $entries files" >&2; exit 1; }
printf "entries %d  inspect median %.3f s  (load %s)\n" "$entries" "$(median < "$work/times")" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
