#!/bin/bash
# Golden command-line cases. Each case is a folder tests/cli/PROGRAM/CASE with:
#   args    the arguments, one per line (optional: no arguments); a line "-" stands
#           for no line at all, so an empty file and "no args" differ
#   input   any input file the args name (paths are relative to the case folder)
#   stdout  the expected standard output, byte for byte
#   stderr  the expected standard error (optional: empty)
#   status  the expected exit status (optional: 0)
# Usage: run_cases.sh BIN_DIR PROGRAM [CASES_ROOT]
set -u
bin=$1 prog=$2 root=${3:-$(dirname "$0")}
fail=0 n=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for dir in "$root/$prog"/*/; do
    dir=${dir%/}; name=${dir##*/}; n=$((n + 1))
    args=()
    if [ -f "$dir/args" ]; then
        while IFS= read -r a || [ -n "$a" ]; do args+=("$a"); done < "$dir/args"
    fi
    want_status=0; [ -f "$dir/status" ] && want_status=$(cat "$dir/status")
    (cd "$dir" && exec "$bin/$prog" "${args[@]}") > "$tmp/out" 2> "$tmp/err"
    status=$?
    ok=1
    if ! cmp -s "$tmp/out" "$dir/stdout"; then
        echo "FAIL $prog/$name: stdout differs"; diff <(od -c "$dir/stdout") <(od -c "$tmp/out") | head -20; ok=0
    fi
    want_err=/dev/null; [ -f "$dir/stderr" ] && want_err=$dir/stderr
    if ! cmp -s "$tmp/err" "$want_err"; then
        echo "FAIL $prog/$name: stderr differs"; echo "--- got:"; head -c 2000 "$tmp/err"; ok=0
    fi
    if [ "$status" != "$want_status" ]; then
        echo "FAIL $prog/$name: exit status $status, expected $want_status"; ok=0
    fi
    [ $ok = 1 ] || fail=$((fail + 1))
done
echo "$prog: $n cases, $fail failed"
[ $n -gt 0 ] && [ $fail = 0 ]
