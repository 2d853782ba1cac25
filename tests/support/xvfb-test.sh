#!/bin/sh
# Runs one test program on an X server of its own. Xvfb chooses a free display number itself and writes it to
# a descriptor (-displayfd) once it listens, so tests started together never race for the same number (as
# "xvfb-run -a" does, which picks the number before the server claims it). The server never resets (-noreset):
# by default it resets whenever its last client leaves, and a client that connects just then, such as the next
# program a test starts or an xdotool call, fails with "could not connect to display".
# Usage: xvfb-test.sh PROGRAM [ARGUMENTS...]; the exit status is the program's.
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-xvfb-XXXXXX") || exit 1
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!

# The number is written with a line break when the server is ready.
display=
i=0
while [ $i -lt 300 ]; do
    if [ -s "$work/display" ] && [ "$(wc -l <"$work/display")" -ge 1 ]; then
        display=$(head -n 1 "$work/display")
        break
    fi
    if ! kill -0 "$xvfb" 2>/dev/null; then
        break
    fi
    sleep 0.1
    i=$((i + 1))
done
if [ -z "$display" ]; then
    echo "xvfb-test.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

unset QT_QPA_PLATFORM # the offscreen platform of the other tests must not leak into this one
DISPLAY=":$display" "$@"
status=$?
exit $status
