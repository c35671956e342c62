#!/bin/bash
# A program that runs out of memory says so and exits 1, instead of aborting
# with status 134 and a core. The address space of the program is limited
# (ulimit -v) far below what its input needs; the input streams through a pipe,
# so nothing large touches the disk. Not run under AddressSanitizer, which
# reserves terabytes of address space at start.
# Usage: out_of_memory.sh BIN_DIR TESTS_DIR
set -u
bin=$1
fail=0
check() { # description, condition result
    if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
limit=65536  # KB: enough to start, far from enough for the input

# rows TEXT MB: TEXT (one line) repeated for MB megabytes.
rows() { yes "$1" | head -c "$(( $2 * 1048576 ))"; }

# oom PROG ROW: PROG on 256 MB of ROW, under the limit.
oom() {
    local prog=$1 row=$2 st
    rows "$row" 256 | (ulimit -v $limit && exec "$bin/$prog" /dev/stdin) > "$tmp/out" 2> "$tmp/err"
    st=${PIPESTATUS[1]}
    local got
    got=$(head -c 200 "$tmp/err")
    [ "$st" = 1 ] && [ "$got" = "$prog: out of memory" ] && [ ! -s "$tmp/out" ]
    check "$prog: out of memory, status 1, nothing on stdout (got status $st: $got)" $?
}

oom spineTrace $'1\t2\t1_HomBlock_1\t3\t4\t2_HomBlock_1'
oom pairCoords $'1\t2\t3\t4'
exit $fail
