#!/bin/sh
# Runs one program of the suite with its standard output going to OUT.
#   run_step.sh OUT PROGRAM [ARG...]
# The output is written to OUT.part and renamed to OUT only when PROGRAM exits 0,
# so a failed or interrupted step never leaves a half-written OUT. On failure the
# last lines PROGRAM wrote to standard output (the suite prints its usage and
# open-failure messages there) are copied to standard error, and PROGRAM's exit
# status is passed on.
set -u
out=$1
shift
part=$out.part
rm -f "$part"
if "$@" > "$part"; then
    mv -f "$part" "$out"
    exit 0
else
    status=$?
    echo "$1 failed with exit status $status; the last lines of its output:" >&2
    tail -n 20 "$part" >&2
    rm -f "$part"
    exit "$status"
fi
