#!/bin/bash
# Every program that reads a file, as a real process, one table row each: its
# input through a pipe, a FIFO, /dev/stdin and process substitution gives what
# the file gives; standard output on a full disk or closed is a failed write
# with its message and status 1; a file that opens but cannot be read
# (/proc/self/mem) is a read error with no output; a path holding % or \ is
# printed byte for byte. A program's main input can be read only once from a
# pipe, so these are the cases that tell a program that reads its input twice
# (spineTrace) from one that streams it.
# (What the core four print for a file they cannot open, and a reader that
# stops early, are in catalogue.sh.)
# Usage: process_io.sh BIN_DIR TESTS_DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
check() { if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi; }

# The inputs: a real progressiveMauve backbone file through the pipeline.
ex=$tests/../examples/real/hpylori26695_vs_J99_Eslice
"$bin/spineClean" "$ex.backbone" > "$tmp/mauve" && "$bin/pairCoords" "$tmp/mauve" > "$tmp/homblk" &&
    "$bin/spineTrace" "$tmp/homblk" > "$tmp/hpyloriE.listing" || { echo "FAIL the pipeline on $ex.backbone"; exit 1; }
cp "$ex.genome2.fai" "$tmp/g2.fai"
printf 'H_pylori26695_Eslice\t275287\n' > "$tmp/g1.fai"
awk 'BEGIN { srand(3); print ">chr one"; for (i = 0; i < 2000; i++) { for (j = 0; j < 60; j++) printf "%s", substr("ACGT", int(rand() * 4) + 1, 1); print "" } print ">plasmid"; print "ACGTACGTAC" }' |
    gzip > "$tmp/genome.fa.gz"
printf 'H_pyloriJ99_Eslice\t265111\t0\t100\t+\tH_pylori26695_Eslice\t275287\t0\t100\t100\t100\t60\tcg:Z:100M\n' > "$tmp/in.paf"

# PROGRAM | arguments before the input | the input | arguments after it |
# what an open failure prints: "core" (the core four's text on standard output,
# catalogue.sh checks it) or "report" (PROGRAM: cannot open PATH: REASON on
# standard error) | "named" when the output names the input file (its path or
# its base name, with or without the extension)
table="spineClean||$ex.backbone||core|
pairCoords||$tmp/mauve||core|
spineTrace||$tmp/homblk||core|
spanLabel||$tmp/homblk|A B|core|
spinePlot||$tmp/hpyloriE.listing||report|named
spineStats||$tmp/hpyloriE.listing||report|named
spineExport||$tmp/hpyloriE.listing|--bed1|report|
spineOrient||$ex.backbone|$tmp/g2.fai|report|
spineAlign|--paf|$tmp/in.paf|$tmp/g1.fai $tmp/g2.fai|report|
spineGenome||$tmp/genome.fa.gz||report|"

while IFS='|' read -r p before input after open named; do
    run() { # run INPUT: the program on INPUT with its arguments
        # shellcheck disable=SC2086 # the arguments are words
        "$bin/$p" $before "$1" $after
    }
    # same INPUT NAME: the output of a run on INPUT is the file's output; where
    # the output names its input, with each one's name (path, base name) taken out.
    same() {
        if [ -n "$named" ]; then
            local b0 b1
            b0=$(basename "$input") b1=$(basename "$1")
            cmp -s <(sed -e "s|$input|INPUT|g" -e "s|$b0|INPUT|g" -e "s|${b0%.*}|INPUT|g" "$tmp/want") \
                   <(sed -e "s|$1|INPUT|g" -e "s|$b1|INPUT|g" -e "s|${b1%.*}|INPUT|g" "$tmp/out")
        else
            cmp -s "$tmp/want" "$tmp/out"
        fi
    }
    run "$input" > "$tmp/want" 2> "$tmp/err"
    check "$p: the file" $?

    cat "$input" | run /dev/stdin > "$tmp/out"; st=$?
    [ $st = 0 ] && same /dev/stdin; check "$p: a pipe on /dev/stdin gives the same" $?
    run /dev/stdin < "$input" > "$tmp/out"; st=$?
    [ $st = 0 ] && same /dev/stdin; check "$p: a redirected /dev/stdin gives the same" $?
    if [ -z "$named" ]; then  # /dev/fd/N: its name is a number
        run <(cat "$input") > "$tmp/out"; st=$?
        [ $st = 0 ] && same; check "$p: process substitution gives the same" $?
    fi
    rm -f "$tmp/fifo"; mkfifo "$tmp/fifo"; (cat "$input" > "$tmp/fifo" &)
    # shellcheck disable=SC2086
    timeout 60 "$bin/$p" $before "$tmp/fifo" $after > "$tmp/out"; st=$?
    [ $st = 0 ] && same "$tmp/fifo"; check "$p: a named pipe gives the same" $?

    run "$input" > /dev/full 2> "$tmp/err"; st=$?
    [ $st = 1 ] && [ "$(cat "$tmp/err")" = "$p: error writing output: No space left on device" ]
    check "$p: standard output on a full disk: message and status 1" $?
    run "$input" >&- 2> "$tmp/err"; st=$?
    [ $st = 1 ] && grep -q "^$p: error writing output: " "$tmp/err"
    check "$p: standard output closed: message and status 1" $?

    run /proc/self/mem > "$tmp/out" 2> "$tmp/err"; st=$?
    [ $st = 1 ] && [ "$(cat "$tmp/err")" = "$p: error reading /proc/self/mem: Input/output error" ] && [ ! -s "$tmp/out" ]
    check "$p: a read error: message, status 1, no output" $?

    # A path is data: printed byte for byte, never read as a format.
    odd="$tmp/no%s%n\\t.tsv"
    run "$odd" > "$tmp/out" 2> "$tmp/err"; st=$?
    if [ "$open" = core ]; then
        [ $st = 1 ] && head -n 1 "$tmp/out" | grep -qxF -e "Error happened in opening $odd!" -e "Error happened in opening the file $odd!"
    else
        [ $st = 1 ] && [ ! -s "$tmp/out" ] && [ "$(cat "$tmp/err")" = "$p: cannot open $odd: No such file or directory" ]
    fi
    check "$p: a path with % and \\ printed as it is" $?
done <<< "$table"

# The core four write nothing for an empty input, so a full disk does not
# matter to them.
for p in spineClean pairCoords spineTrace; do
    "$bin/$p" /dev/null > /dev/full 2> "$tmp/err"; st=$?
    [ $st = 0 ] && [ ! -s "$tmp/err" ]; check "$p: empty input to a full disk writes nothing, exits 0" $?
done
"$bin/spanLabel" /dev/null A B > /dev/full 2> "$tmp/err"; st=$?
[ $st = 0 ] && [ ! -s "$tmp/err" ]; check "spanLabel: empty input to a full disk writes nothing, exits 0" $?

exit $fail
