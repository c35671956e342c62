#!/bin/bash
# Bad-input catalogue for all four programs. First: every fixture in
# tests/catalogue/input through every program, against the expected standard
# output, standard error and exit status in tests/catalogue/expected (UPDATE=1
# rewrites them). Second: inputs and outputs that need a live process: huge
# lines, directories, missing files, dangling links and a reader that stops
# early. (Pipes, FIFOs, a full disk, a closed stdout and read errors, for these
# and every other program that reads a file, are in process_io.sh.)
# Usage: catalogue.sh BIN_DIR TESTS_DIR
set -u
bin=$(cd "$1" && pwd) cat=$(cd "$2" && pwd)/catalogue
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
ok() { echo "ok   $1"; }
bad() { echo "FAIL $1"; fail=1; }
check() { if [ "$2" = 0 ]; then ok "$1"; else bad "$1"; fi; }

# Arguments of each program after its input file.
declare -A extra=([spineTrace]="" [pairCoords]="" [spineClean]="" [spanLabel]="A B")
progs="spineTrace pairCoords spineClean spanLabel"

# First: fixtures. Paths are given relative to the input folder so that
# messages naming the file are the same wherever the tree lives.
mkdir -p "$cat/expected"
for input in "$cat"/input/*; do
    name=$(basename "$input")
    for p in $progs; do
        (cd "$cat/input" && exec "$bin/$p" "$name" ${extra[$p]}) > "$tmp/out" 2> "$tmp/err"
        status=$?
        want=$cat/expected/$p.$name
        if [ "${UPDATE:-}" = 1 ]; then
            cp "$tmp/out" "$want.out"; cp "$tmp/err" "$want.err"; echo $status > "$want.status"; continue
        fi
        if cmp -s "$tmp/out" "$want.out" && cmp -s "$tmp/err" "$want.err" && [ "$status" = "$(cat "$want.status")" ]; then
            ok "$p $name"
        else
            bad "$p $name (status $status)"; head -c 300 "$tmp/err"
        fi
        # Never a crash or a sanitizer report, whatever the input.
        [ $status -le 1 ] && ! grep -q Sanitizer "$tmp/err" || bad "$p $name: crashed"
    done
done
[ "${UPDATE:-}" = 1 ] && exit 0

# Second: live inputs.
# A single 50 MB line: without tabs it is one field; with six fields it is an
# ordinary row whose third column is huge.
head -c 50000000 /dev/zero | tr '\0' x > "$tmp/long1"
{ printf '1\t2\t'; cat "$tmp/long1"; printf '\t4\t5\t6\n'; } > "$tmp/long6"
for p in spineTrace pairCoords spanLabel; do
    "$bin/$p" "$tmp/long1" ${extra[$p]} > "$tmp/out" 2> "$tmp/err"; st=$?
    [ $st = 1 ] && [ ! -s "$tmp/out" ] && grep -q "^$p: $tmp/long1: line 1: expected at least [0-9] tab-separated fields, found 1\$" "$tmp/err"
    check "$p: a 50 MB line without tabs is one short row" $?
done
"$bin/spineClean" "$tmp/long1" > "$tmp/out"; st=$?
[ $st = 0 ] && [ "$(wc -c < "$tmp/out")" = 50000001 ]; check "spineClean: a 50 MB line is copied whole" $?
"$bin/spineTrace" "$tmp/long6" > "$tmp/out"; st=$?
[ $st = 0 ] && [ "$(wc -c < "$tmp/out")" = $((50000010 + 7)) ] && [ "$(tail -c 7 "$tmp/out" | od -An -c | tr -d ' ')" = '\t1\t1\t6\n' ]
check "spineTrace: a row with a 50 MB column" $?
"$bin/spineClean" "$tmp/long6" | cmp -s - "$tmp/long6"; check "spineClean: a row with a 50 MB column is copied" $?
[ "$("$bin/pairCoords" "$tmp/long6")" = $'1\t2\t1_HomBlock_1\t0\t4\t2_HomBlock_1' ]; check "pairCoords: a row with a 50 MB column" $?
[ "$("$bin/spanLabel" "$tmp/long6" A B)" = $'A\t1-2\tB' ]; check "spanLabel: a row with a 50 MB column" $?

# Things that cannot be opened: each program's open-failure message on standard
# output, status 1, nothing on standard error.
mkdir "$tmp/dir"; ln -s "$tmp/nowhere" "$tmp/dangling"
declare -A usage
for p in $progs; do usage[$p]=$("$bin/$p" 2>/dev/null; echo x); done
for what in dir dangling missing; do
    path=$tmp/$what
    for p in $progs; do
        "$bin/$p" "$path" ${extra[$p]} > "$tmp/out" 2> "$tmp/err"; st=$?
        case $p in
            pairCoords) want="Error happened in opening the file $path!"$'\n'"${usage[$p]%x}" ;;
            spanLabel) want="Error happened in opening $path!"$'\n' ;;
            *) want="Error happened in opening $path!"$'\n'"${usage[$p]%x}" ;;
        esac
        [ $st = 1 ] && [ "$(cat "$tmp/out"; echo x)" = "${want}x" ] && [ ! -s "$tmp/err" ]
        check "$p: $what is a file that cannot be opened" $?
    done
done

# A reader that stops early: the program does not hang, what the reader took is
# right, and the lost rest is reported as a failed write with status 1.
"$bin/spineGen" progressive 200000 7 > "$tmp/big"
"$bin/spineClean" "$tmp/big" > "$tmp/bigm"; "$bin/pairCoords" "$tmp/bigm" > "$tmp/bigh"
declare -A big=([spineTrace]=$tmp/bigh [pairCoords]=$tmp/bigm [spineClean]=$tmp/big [spanLabel]=$tmp/big)
for p in $progs; do
    first=$("$bin/$p" "${big[$p]}" ${extra[$p]} 2>/dev/null | head -n 1)
    got=$(timeout 20 "$bin/$p" "${big[$p]}" ${extra[$p]} 2> "$tmp/err" | head -n 1; echo "${PIPESTATUS[0]}")
    [ "$got" = "$first"$'\n'1 ] && [ "$(cat "$tmp/err")" = "$p: error writing output: Broken pipe" ]
    check "$p: a reader that stops after one line" $?
done
exit $fail
