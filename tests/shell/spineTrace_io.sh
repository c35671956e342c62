#!/bin/bash
# spineTrace with real processes: pipes, a full disk, a closed stdout, a read
# error. Usage: spineTrace_io.sh BIN_DIR TESTS_DIR
set -u
bin=$1/spineTrace tests=$2
ex=$tests/cli/spineTrace/worked_example/homblk.tsv
fail=0
check() { # description, condition result
    if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

"$bin" "$ex" > "$tmp/regular"; check "regular file exits 0" $?

# A pipe can be read only once; the listing must still be the same.
cat "$ex" | "$bin" /dev/stdin > "$tmp/pipe"; check "pipe exits 0" $?
cmp -s "$tmp/regular" "$tmp/pipe"; check "pipe gives the same listing" $?
"$bin" <(cat "$ex") > "$tmp/procsub"; cmp -s "$tmp/regular" "$tmp/procsub"; check "process substitution" $?
mkfifo "$tmp/fifo"; (cat "$ex" > "$tmp/fifo" &); "$bin" "$tmp/fifo" > "$tmp/fifo.out"
cmp -s "$tmp/regular" "$tmp/fifo.out"; check "named pipe" $?

"$bin" "$ex" > /dev/full 2> "$tmp/err"; st=$?
[ $st = 1 ] && [ "$(cat "$tmp/err")" = "spineTrace: error writing output: No space left on device" ]
check "write failure on /dev/full: message and status 1" $?

"$bin" "$ex" >&- 2> "$tmp/err"; st=$?
[ $st = 1 ] && grep -q '^spineTrace: error writing output: ' "$tmp/err"
check "closed stdout: message and status 1" $?

"$bin" /dev/null nothing > /dev/full 2> "$tmp/err"; check "empty input to a full disk writes nothing, exits 0" $?

"$bin" /proc/self/mem > "$tmp/out" 2> "$tmp/err"; st=$?
[ $st = 1 ] && [ "$(cat "$tmp/err")" = "spineTrace: error reading /proc/self/mem: Input/output error" ] && [ ! -s "$tmp/out" ]
check "read error: message, status 1, no output" $?

ln -s "$tmp/nowhere" "$tmp/dangling"
"$bin" "$tmp/dangling" > "$tmp/out"; st=$?
[ $st = 1 ] && head -n 1 "$tmp/out" | grep -qx "Error happened in opening $tmp/dangling!"
check "dangling symbolic link is an open failure" $?

# Rows are keyed by text, and a file path holding % or \ is printed as it is.
"$bin" "$tmp/no%s%d.tsv" | head -n 1 | grep -qxF "Error happened in opening $tmp/no%s%d.tsv!"
check "path printed byte for byte" $?

exit $fail
