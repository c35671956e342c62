#!/bin/bash
# spinePlot with real processes: pipes, a full disk, a closed stdout, a read
# error. Usage: spinePlot_io.sh BIN_DIR TESTS_DIR
set -u
bin=$1/spinePlot tests=$2
ex=$tests/cli/spinePlot/small_listing/listing.tsv
fail=0
check() {
    if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

# A pipe is read as it comes, once; the picture is the same as from a file.
"$bin" /dev/stdin < "$ex" > "$tmp/file"; check "listing on standard input exits 0" $?
cat "$ex" | "$bin" /dev/stdin > "$tmp/pipe"; check "pipe exits 0" $?
cmp -s "$tmp/file" "$tmp/pipe"; check "pipe gives the same picture" $?

"$bin" "$ex" > /dev/full 2> "$tmp/err"; st=$?
[ $st = 1 ] && [ "$(cat "$tmp/err")" = "spinePlot: error writing output: No space left on device" ]
check "write failure on /dev/full: message and status 1" $?

"$bin" "$ex" >&- 2> "$tmp/err"; st=$?
[ $st = 1 ] && grep -q '^spinePlot: error writing output: ' "$tmp/err"
check "closed stdout: message and status 1" $?

"$bin" /proc/self/mem > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st = 1 ] && [ "$(cat "$tmp/err")" = "spinePlot: error reading /proc/self/mem: Input/output error" ] && [ ! -s "$tmp/out" ]
check "read error: message, status 1, no output" $?

ln -s "$tmp/nowhere" "$tmp/dangling"
"$bin" "$tmp/dangling" > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st = 1 ] && [ "$(cat "$tmp/err")" = "spinePlot: cannot open $tmp/dangling: No such file or directory" ] && [ ! -s "$tmp/out" ]
check "dangling symbolic link: cannot open" $?

# A path is printed byte for byte, never read as a format.
"$bin" "$tmp/no%s%n.tsv" 2> "$tmp/err"
grep -qxF "spinePlot: cannot open $tmp/no%s%n.tsv: No such file or directory" "$tmp/err"
check "path printed byte for byte" $?

exit $fail
