#!/bin/bash
# spineAlign on simulated genome pairs with known rearrangements
# (tests/simulate_pair.py): through spineOrient (when built), spineClean,
# pairCoords and spineTrace, every simulated inversion and turned transposition
# of 1 kb or more must show as RC rows at its place, the aligned bases must be
# placed right and the shared bases aligned (tests/sim_check.py). The backbone
# file itself must keep its format: the header, four whole numbers a row,
# minus signs on both genome-1 ends or neither, rows ascending in genome 2,
# no base in two rows.
# Usage: spineAlign_sim.sh BIN_DIR TESTS_DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
[ -x "$bin/spineAlign" ] || { echo "FAIL $bin/spineAlign is not built"; exit 1; }
command -v python3 > /dev/null || { echo "FAIL python3 is missing (make prereqs installs it)"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0

# name and simulate_pair.py options: inversions from 1 kb to 1 Mb at a few per
# mille and at several per cent divergence, origins moved, and one genome 2
# deposited on the other strand (turned back by spineOrient).
cases=(
    "near --length 3000000 --seed 21 --snp 0.004 --indel 0.0005 --inversions 1000,1500,2500,4000,7000,12000,40000,150000,1000000 --transpositions 5 --repeats 6 --rotate"
    "far --length 1500000 --seed 22 --snp 0.04 --indel 0.003 --inversions 1000,2000,3000,6000,25000,100000,400000 --transpositions 4 --repeats 4 --rotate"
)
if [ -x "$bin/spineOrient" ]; then
    cases+=("turned --length 1500000 --seed 23 --snp 0.01 --indel 0.001 --inversions 1000,5000,50000,300000 --transpositions 3 --rotate --flip")
fi

check_backbone() {  # FILE: the format of a two-genome backbone file
    awk -F '\t' '
        NR == 1 { if ($0 != "seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend") { print "bad header"; bad = 1 } next }
        NF != 4 || $0 !~ /^-?[0-9]+\t-?[0-9]+\t[0-9]+\t[0-9]+$/ { print "line " NR ": not four whole numbers with signs on genome 1 only"; bad = 1; next }
        ($1 < 0) != ($2 < 0) { print "line " NR ": one genome-1 end negative"; bad = 1 }
        { l1 = $1 < 0 ? -$1 : $1; r1 = $2 < 0 ? -$2 : $2
          if (l1 > r1 || $3 > $4 || $3 < 1 || l1 < 1) { print "line " NR ": ends out of order"; bad = 1 }
          if ($3 <= last2) { print "line " NR ": not ascending in genome 2"; bad = 1 }
          last2 = $4; print l1 "\t" r1 > "/dev/stderr" }
        END { exit bad }' "$1" 2> "$tmp/g1" || return 1
    sort -n "$tmp/g1" | awk -F '\t' 'NR > 1 && $1 <= last { print "genome-1 rows overlap at " $1; bad = 1 } { last = $2 } END { exit bad }'
}

for c in "${cases[@]}"; do
    set -- $c
    name=$1
    shift
    p=$tmp/$name
    python3 "$tests/simulate_pair.py" "$@" "$p" || { echo "FAIL $name: simulation"; fail=1; continue; }
    if ! "$bin/spineAlign" "$p.1.fa" "$p.2.fa" > "$p.backbone" 2> "$p.err"; then
        echo "FAIL $name: spineAlign failed:"; cat "$p.err"; fail=1; continue
    fi
    check_backbone "$p.backbone" || { echo "FAIL $name: backbone format"; fail=1; }
    in=$p.backbone
    map=()
    if [ -x "$bin/spineOrient" ]; then
        "$bin/spineOrient" --map "$p.map" "$in" "$p.2.fa" > "$p.oriented" || { echo "FAIL $name: spineOrient"; fail=1; continue; }
        in=$p.oriented
        map=(--map "$p.map")
    fi
    "$bin/spineClean" "$in" > "$p.mauve" && "$bin/pairCoords" "$p.mauve" > "$p.homblk" &&
        "$bin/spineTrace" "$p.homblk" > "$p.listing" || { echo "FAIL $name: pipeline"; fail=1; continue; }
    if python3 "$tests/sim_check.py" "${map[@]}" "$p.truth.tsv" "$p.listing" > "$p.check"; then
        echo "ok $name: $(head -n 1 "$p.check"); $(grep -c '^ok' "$p.check") reversed pieces found"
    else
        echo "FAIL $name:"; sed 's/^/    /' "$p.check"; fail=1
    fi
done
exit $fail
