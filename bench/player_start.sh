#!/usr/bin/env bash
# Start of a built test program, from the command to its window accepting input, next to a minimal Qt program
# that shows the same title page in a web view (bench/start_minimal.cpp). With KVARTON_EXIT_WHEN_READY=1 both
# write "ready" the first time their window is on the screen, their page has loaded and their event loop waits
# for input, and then end by themselves: each run times a fresh process from the command to that line (and, for
# information, to its end). The two run in turns (one of each first, not counted, to warm the file cache), so
# that a busy machine slows them alike. Prints the medians, their ratio (goal: at most 1.5) and the peak
# resident memory of each program (its largest process, by /usr/bin/time). Without a DISPLAY it runs on an X
# server of its own.
#   bench/player_start.sh [BUILD_DIR] [RUNS]     (defaults: build, 15)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
    exec "$root/tests/support/xvfb-test.sh" "$0" "$@"
fi
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-15}"
minimal="$build/bench/start_minimal"
for f in "$build/kvarton-cli" "$build/Kvarton" "$minimal"; do
    [ -x "$f" ] || { echo "missing $f (build the targets Kvarton kvarton-cli start_minimal)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
cp "$root"/examples/sample.docx "$root"/examples/*.png "$root"/examples/*.wav "$work/"
(cd "$work" && TMPDIR="$work/tmp" "$build/kvarton-cli" build sample.docx > "$work/build.log" 2>&1) || {
    cat "$work/build.log" >&2
    exit 1
}
player="$work/READYTEST/sample_1"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
maximum() { sort -g | tail -n 1; }

# run NAME PROGRAM COUNT: one start. The seconds to the "ready" line, the seconds to the end of the process and
# the peak KB go to NAME.times, NAME.total and NAME.kb when COUNT is 1.
run() {
    local t0 t1 t2 pid line=""
    rm -f "$work/ready"
    mkfifo "$work/ready"
    t0=$(now)
    (cd "$(dirname "$2")" && KVARTON_EXIT_WHEN_READY=1 TMPDIR="$work/tmp" exec timeout 60 \
        /usr/bin/time -f %M -o "$work/$1.rss" "$2" > "$work/ready" 2> "$work/$1.log") &
    pid=$!
    read -r line < "$work/ready" || true
    t1=$(now)
    if ! wait "$pid" || [ "$line" != ready ]; then
        echo "$1 did not start and end by itself:" >&2
        tail -n 20 "$work/$1.log" >&2
        exit 1
    fi
    t2=$(now)
    if [ "$3" = 1 ]; then
        awk "BEGIN { print $t1 - $t0 }" >> "$work/$1.times"
        awk "BEGIN { print $t2 - $t0 }" >> "$work/$1.total"
        tail -n 1 "$work/$1.rss" >> "$work/$1.kb"
    fi
}

for f in player minimal; do
    : > "$work/$f.times"
    : > "$work/$f.total"
    : > "$work/$f.kb"
done
run player "$player" 0
run minimal "$minimal" 0
for i in $(seq 1 "$runs"); do
    # Turns alternate who goes first.
    if [ $((i % 2)) = 1 ]; then
        run player "$player" 1
        run minimal "$minimal" 1
    else
        run minimal "$minimal" 1
        run player "$player" 1
    fi
done

p=$(median < "$work/player.times")
m=$(median < "$work/minimal.times")
mb() { awk '{ printf "%.1f", $1 / 1024 }'; }
printf "%-18s %14s %16s %14s %12s\n" program ready_median_s process_median_s peak_rss_MB max_rss_MB
for f in player minimal; do
    name="test program"
    [ "$f" = minimal ] && name="minimal web view"
    printf "%-18s %14.3f %16.3f %14s %12s\n" "$name" "$(median < "$work/$f.times")" "$(median < "$work/$f.total")" \
        "$(median < "$work/$f.kb" | mb)" "$(maximum < "$work/$f.kb" | mb)"
done
printf "start ratio to ready (test program / minimal): %.2f over %s runs each (goal: at most 1.50)\n" \
    "$(awk "BEGIN { print $p / $m }")" "$runs"
