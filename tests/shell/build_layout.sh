#!/bin/bash
# The build refuses a tree with a program missing instead of leaving the
# program out: a copy of the source tree configures, and the same copy without
# one program's folder (or its library target, or a fuzz corpus) stops CMake
# with a message naming what is missing.
# Usage: build_layout.sh BIN_DIR TESTS_DIR
set -u
src=$(cd "$2/.." && pwd) || exit 1
fail=0
check() { # description, condition result
    if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

# One copy of the source tree without build folders; each case takes a piece
# away and puts it back. The build folder is kept between the cases, so the
# compiler is looked at once.
tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tmp" -xf - || exit 1
t=$tmp
configure() { cmake -S "$t" -B "$t/b" -DSPINE_TESTS=OFF > "$tmp/out" 2>&1; }
# says TEXT: the messages, lines rejoined (CMake wraps them), hold TEXT.
says() { tr -s ' \n' ' ' < "$tmp/out" | grep -q -- "$1"; }

configure; check "the whole tree configures" $?
# The configured list of the programs, compiled and scripts.
programs=$(awk -F '\t' '$2 == "compiled" { print $1 }' "$t/b/programs.tsv" 2>/dev/null)
scripts=$(awk -F '\t' '$2 == "script" { print $1 }' "$t/b/programs.tsv" 2>/dev/null)
[ -n "$programs" ] && [ -n "$scripts" ]; check "the build lists the programs in programs.tsv" $?
[ "$(echo $programs)" = "$(sed -n 's/^set(SPINE_PROGRAMS \(.*\))$/\1/p' "$src/CMakeLists.txt")" ]
check "programs.tsv lists SPINE_PROGRAMS in their order" $?

for prog in $programs; do
    mv "$t/$prog" "$tmp/away"
    configure; st=$?
    [ $st != 0 ] && says "program $prog: .*$prog/CMakeLists.txt is missing"
    check "without $prog/ the build stops and names it" $?
    mv "$tmp/away" "$t/$prog"
done

for prog in $scripts; do
    mv "$t/$prog" "$tmp/away"
    configure; st=$?
    [ $st != 0 ] && says "script $prog: .*$prog/CMakeLists.txt is missing"
    check "without $prog/ the build stops and names it" $?
    mv "$tmp/away" "$t/$prog"
done

prog=${programs%%$'\n'*}
mv "$t/man/$prog.1" "$tmp/away"
configure; st=$?
[ $st != 0 ] && says "program $prog: its manual page .*man/$prog.1 is missing"
check "a program without its manual page stops the build" $?
mv "$tmp/away" "$t/man/$prog.1"

cp "$t/$prog/CMakeLists.txt" "$tmp/saved"
sed -i "s/${prog}_lib/${prog}_code/g" "$t/$prog/CMakeLists.txt"
configure; st=$?
[ $st != 0 ] && says "program $prog: .*must define the targets $prog and ${prog}_lib"
check "a program folder without ${prog}_lib stops the build" $?
cp "$tmp/saved" "$t/$prog/CMakeLists.txt"

mv "$t/fuzz/corpus/lines" "$tmp/away"
configure; st=$?
[ $st != 0 ] && says "fuzz target lines: .*corpus/lines is missing"
check "a missing fuzz corpus stops the build" $?
mv "$tmp/away" "$t/fuzz/corpus/lines"

configure; check "the tree configures again once everything is back" $?
exit $fail
