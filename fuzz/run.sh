#!/bin/sh
# Runs every fuzz target for the given time: fuzz/run.sh BUILD_DIR [SECONDS [TARGET...]]
# BUILD_DIR is configured with CC=clang CXX=clang++ -DKV_FUZZ=ON and the fuzz_* targets built. Each target starts
# from its committed seeds (fuzz/corpus/NAME); inputs it finds go to BUILD_DIR/fuzz-corpus/NAME, crashes to
# BUILD_DIR/fuzz-crashes/. The last lines of each run give the executions and the coverage.
set -eu
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS [TARGET...]]}
seconds=${2:-600}
[ $# -ge 2 ] && shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-analysis archive bzip2 dbf ini loader markup resources rtf sections}
status=0
mkdir -p "$build/fuzz-crashes"
for t in $targets; do
    work="$build/fuzz-corpus/$t"
    mkdir -p "$work"
    echo "== fuzz_$t for ${seconds}s"
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$t-" \
        "$work" "$here/corpus/$t" >"$build/fuzz-$t.log" 2>&1; then
        status=1
        echo "   FOUND a fault: see $build/fuzz-$t.log"
    fi
    { grep -a -E '^#[0-9]+[[:space:]].*cov: ' "$build/fuzz-$t.log" | tail -1; grep -a -E '^Done ' "$build/fuzz-$t.log"; } | sed 's/^/   /'
done
exit $status
