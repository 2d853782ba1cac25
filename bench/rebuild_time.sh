#!/usr/bin/env bash
# Warm rebuilds: what each further build of the same document costs once LibreOffice runs. kvarton-cli builds
# one document, then the same document K times in one call (one LibreOffice for all); the difference, divided by
# K - 1, is the cost of a build after the first (conversion and our own work). Median of RUNS pairs per size.
#   bench/rebuild_time.sh [BUILD_DIR] [RUNS] [N...]     (defaults: build, 5, 100 1000)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1000)
k=6

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cli"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

printf "%6s %12s %14s\n" questions first_build_s each_further_s
for n in "${sizes[@]}"; do
    doc="$work/q$n.docx"
    /usr/bin/python3 "$root/bench/make_questions_doc.py" "$n" "$doc"
    docs=()
    for i in $(seq 1 "$k"); do docs+=("$doc"); done
    : > "$work/one.times"
    : > "$work/each.times"
    for i in $(seq 0 "$runs"); do
        t0=$(now)
        (cd "$work/cli" && "$build/kvarton-cli" build "$doc" > /dev/null)
        t1=$(now)
        (cd "$work/cli" && "$build/kvarton-cli" build "${docs[@]}" > /dev/null)
        t2=$(now)
        rm -rf "$work/cli/READYTEST"
        if [ "$i" -gt 0 ]; then
            awk "BEGIN { print $t1 - $t0 }" >> "$work/one.times"
            awk "BEGIN { print (($t2 - $t1) - ($t1 - $t0)) / ($k - 1) }" >> "$work/each.times"
        fi
    done
    printf "%6s %12.3f %14.3f\n" "$n" "$(median < "$work/one.times")" "$(median < "$work/each.times")"
done
