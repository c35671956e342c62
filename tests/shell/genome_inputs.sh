#!/bin/bash
# Every program that reads genomes gives every odd genome file the same verdict
# and the same message: the table tests/genomes/verdicts.tsv, its files in
# tests/genomes/odd/, run through each line of PROGRAMS below. A program that
# starts reading genomes joins with one line.
#   genome_inputs.sh BIN_DIR TESTS_DIR
set -u
bin=$1 tests=$2
odd=$tests/genomes/odd
table=$tests/genomes/verdicts.tsv

# PROGRAM NEEDS ARGUMENTS: GENOME stands for the genome file; EMPTY is an empty
# file, HEADER a backbone file of its header line alone, OUT a file to write.
# NEEDS: "lengths" (names and lengths) or "sequences".
PROGRAMS='
spineGenome  lengths    GENOME
spineGenome  sequences  --fasta OUT GENOME
spineOrigin  sequences  GENOME
spineAlign   sequences  -t 1 GENOME GENOME
spineAlign   lengths    --paf EMPTY GENOME GENOME
spineOrient  lengths    HEADER GENOME
spineExport  lengths    EMPTY --bed1 --records1 GENOME
spineExport  lengths    EMPTY --gff3-2 --records2 GENOME
'

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$odd"/* "$tmp"/
: > "$tmp/EMPTY"
printf 'seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n' > "$tmp/HEADER"
cd "$tmp" || exit 1

fail=0 n=0
while IFS=$'\t' read -r file records message seqmessage; do
    case $file in ''|'#'*) continue ;; esac
    [ "$seqmessage" = "=" ] && seqmessage=$message
    while read -r prog needs rest; do
        [ -n "$prog" ] || continue
        n=$((n + 1))
        want=$message
        [ "$needs" = sequences ] && want=$seqmessage
        args=()
        for a in $rest; do
            case $a in GENOME) args+=("$file") ;; *) args+=("$a") ;; esac
        done
        rm -f OUT
        "$bin/$prog" "${args[@]}" > out 2> err
        status=$?
        what="$prog ${args[*]}"
        if [ "$want" = "-" ]; then
            # A file that is taken may still draw a warning about the result
            # (spineAlign on genomes of a few bases: nothing aligns), never an error.
            if [ $status != 0 ] || grep -qv "^$prog: warning: " err; then
                echo "FAIL $what: refused, expected to be taken: $(cat err)"; fail=$((fail + 1))
            fi
        elif [ $status != 1 ]; then
            echo "FAIL $what: exit status $status, expected 1"; fail=$((fail + 1))
        elif [ "${want%...}" != "$want" ]; then
            got=$(cat err)
            case $got in "$prog: ${want%...}"*) ;; *) echo "FAIL $what: $got"; fail=$((fail + 1)) ;; esac
            [ "$(wc -l < err)" = 1 ] || { echo "FAIL $what: more than one line"; fail=$((fail + 1)); }
        elif ! printf '%s: %s\n' "$prog" "$want" | cmp -s - err; then
            echo "FAIL $what:"; echo "  got:      $(cat err)"; echo "  expected: $prog: $want"; fail=$((fail + 1))
        fi
        if [ "$want" != "-" ] && { [ -s out ] || [ -e OUT ]; }; then
            echo "FAIL $what: output written although the genome was refused"; fail=$((fail + 1))
        fi
    done <<< "$PROGRAMS"
    # The records of a file that is taken, as spineGenome lists them.
    if [ "$records" != "-" ]; then
        n=$((n + 1))
        got=$("$bin/spineGenome" "$file" | tr '\t\n' ': ' | sed 's/ $//')
        [ "$got" = "$records" ] || { echo "FAIL spineGenome $file: records '$got', expected '$records'"; fail=$((fail + 1)); }
    fi
done < "$table"
echo "genome inputs: $n checks, $fail failed"
[ $n -gt 0 ] && [ $fail = 0 ]
