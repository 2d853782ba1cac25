#!/usr/bin/env bash
# Our own share of a build: kvarton-cli build of a document with N questions against LibreOffice alone converting
# the same document to HTML with a warm profile, run in turns (interleaved, so that a busy machine slows them
# alike). The build is timed twice: as it runs by default (LibreOffice kept running for the call, converting over
# UNO) and with --one-shot (the same "soffice --convert-to" run as the bare conversion, so that the difference is
# our own work). Prints the medians and (build - conversion) / conversion for every N.
#   bench/build_ratio.sh [BUILD_DIR] [RUNS] [N...]     (defaults: build, 5, 10 100 1000)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100 1000)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cli" "$work/out"
profile="file://$work/profile"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

printf "%6s %10s %10s %12s %8s %8s\n" questions build_s oneshot_s convert_s ratio oneshot_ratio
for n in "${sizes[@]}"; do
    doc="$work/q$n.docx"
    /usr/bin/python3 "$root/bench/make_questions_doc.py" "$n" "$doc"
    : > "$work/build.times"
    : > "$work/oneshot.times"
    : > "$work/convert.times"
    # One of each first: profiles, caches and the file system warm up.
    for i in $(seq 0 "$runs"); do
        t0=$(now)
        (cd "$work/cli" && "$build/kvarton-cli" build "$doc" > /dev/null)
        t1=$(now)
        soffice "-env:UserInstallation=$profile" --headless --norestore --convert-to "html:HTML (StarWriter)" \
            --outdir "$work/out" "$doc" > /dev/null 2>&1
        t2=$(now)
        (cd "$work/cli" && "$build/kvarton-cli" build "$doc" --one-shot > /dev/null)
        t3=$(now)
        rm -rf "$work/cli/READYTEST" "$work/out"/*
        if [ "$i" -gt 0 ]; then
            awk "BEGIN { print $t1 - $t0 }" >> "$work/build.times"
            awk "BEGIN { print $t2 - $t1 }" >> "$work/convert.times"
            awk "BEGIN { print $t3 - $t2 }" >> "$work/oneshot.times"
        fi
    done
    b=$(median < "$work/build.times")
    o=$(median < "$work/oneshot.times")
    c=$(median < "$work/convert.times")
    printf "%6s %10.3f %10.3f %12.3f %7.0f%% %7.0f%%\n" "$n" "$b" "$o" "$c" \
        "$(awk "BEGIN { print ($b - $c) / $c * 100 }")" "$(awk "BEGIN { print ($o - $c) / $c * 100 }")"
done
