#!/bin/bash
# spineClean, pairCoords and spanLabel as real processes: a full disk on standard
# output, input through a pipe, and a file that opens but cannot be read.
# Usage: pipeline_io.sh BIN_DIR TESTS_DIR
set -u
bin=$1
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

check() {  # NAME WANT GOT
    if [ "$2" != "$3" ]; then
        echo "FAIL $1"; echo "  want: $(printf '%s' "$2" | od -c | head -5)"; echo "  got:  $(printf '%s' "$3" | od -c | head -5)"
        fail=1
    fi
}

progressive=$'seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n1\t10\t1\t10\n11\t30\t11\t30\n-31\t-35\t106\t110\n36\t90\t31\t85\n171\t180\t0\t0\n91\t100\t86\t95\n101\t140\t131\t170\n0\t0\t171\t175\n141\t150\t96\t105\n151\t170\t111\t130\n'
cleaned=$'1\t10\t1\t10\n11\t30\t11\t30\n31\t35\t-106\t-110\n36\t90\t31\t85\n91\t100\t86\t95\n101\t140\t131\t170\n141\t150\t96\t105\n151\t170\t111\t130'
homblk=$'1\t10\t1_HomBlock_1\t1\t10\t2_HomBlock_1\n11\t30\t1_HomBlock_2\t11\t30\t2_HomBlock_2\n31\t35\t1_HomBlock_3\t-106\t-110\t2_HomBlock_6\n36\t90\t1_HomBlock_4\t31\t85\t2_HomBlock_3\n91\t100\t1_HomBlock_5\t86\t95\t2_HomBlock_4\n101\t140\t1_HomBlock_6\t131\t170\t2_HomBlock_8\n141\t150\t1_HomBlock_7\t96\t105\t2_HomBlock_5\n151\t170\t1_HomBlock_8\t111\t130\t2_HomBlock_7'
printf '%s' "$progressive" > "$tmp/prog.backbone"
printf '%s\n' "$cleaned" > "$tmp/mauve.backbone"

# Input through pipes: the whole pipeline reading /dev/stdin at each step.
got=$(printf '%s' "$progressive" | "$bin/spineClean" /dev/stdin | "$bin/pairCoords" /dev/stdin; echo "status ${PIPESTATUS[*]}")
check "pipeline through /dev/stdin" "$homblk"$'\nstatus 0 0 0' "$got"
got=$(printf '100\t250\tx\n7\t9' | "$bin/spanLabel" /dev/stdin A B; echo "status $?")
check "spanLabel from /dev/stdin" $'A\t100-250\tB\nA\t7-9\tB\nstatus 0' "$got"

# A full disk: the failure is reported and the status is 1.
for run in "spineClean $tmp/prog.backbone" "pairCoords $tmp/mauve.backbone" "spanLabel $tmp/mauve.backbone A B" \
           "spineClean" "pairCoords" "spanLabel"; do
    prog=${run%% *}
    # shellcheck disable=SC2086
    "$bin/"$run > /dev/full 2> "$tmp/err"; status=$?
    check "$run > /dev/full: status" 1 "$status"
    check "$run > /dev/full: message" "$prog: error writing output: No space left on device" "$(cat "$tmp/err")"
done

# /proc/self/mem opens as a regular file, but reading it fails with EIO.
for run in "spineClean" "pairCoords" "spanLabel A B"; do
    prog=${run%% *}
    # shellcheck disable=SC2086
    "$bin/$prog" /proc/self/mem ${run#"$prog"} > "$tmp/out" 2> "$tmp/err"; status=$?
    check "$prog /proc/self/mem" "1 $prog: error reading /proc/self/mem: Input/output error" "$status $(cat "$tmp/err")"
    check "$prog /proc/self/mem stdout" "" "$(cat "$tmp/out")"
done

[ $fail = 0 ] && echo "pipeline_io: all passed"
exit $fail
