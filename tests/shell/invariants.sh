#!/bin/bash
# Pipeline invariants on generated, realistic data: aligner-like progressive
# backbone files through spineClean, pairCoords and spineTrace.
# Usage: invariants.sh BIN_DIR TESTS_DIR
set -u
bin=$1
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
check() { if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi; }

for seed in 1 2 3; do
    n=$((20000 * seed))
    "$bin/spineGen" progressive $n $seed > "$tmp/p.backbone"
    "$bin/spineClean" "$tmp/p.backbone" > "$tmp/m"; check "seed $seed: spineClean exits 0" $?
    "$bin/pairCoords" "$tmp/m" > "$tmp/h"; check "seed $seed: pairCoords exits 0" $?
    "$bin/spineTrace" "$tmp/h" > "$tmp/l"; check "seed $seed: spineTrace exits 0" $?

    # spineClean: no header, no one-genome rows, genome 1 always positive.
    awk -F '\t' 'NF != 4 || $1 < 0 || $2 < 0 || ($1 == 0 && $2 == 0) || ($3 == 0 && $4 == 0) { bad = 1 } END { exit bad }' "$tmp/m"
    check "seed $seed: Mauve backbone rows are aligned in both genomes, genome 1 positive" $?

    # pairCoords: one row per data row, genome-1 ordinals 1..n in order, genome-2
    # ordinals a permutation of 1..n (the generated genome-2 starts are distinct).
    rows=$(wc -l < "$tmp/m")
    awk -F '\t' -v n="$rows" '
        { if ($3 != "1_HomBlock_" NR) bad = 1; o = substr($6, 12) + 0; if (o < 1 || o > n || (o in seen)) bad = 1; seen[o] = 1 }
        END { if (NR != n) bad = 1; exit bad }' "$tmp/h"
    check "seed $seed: genome-1 ordinals run 1..n, genome-2 ordinals are a permutation" $?

    # spineTrace: one line per row, each starting with its row unchanged.
    cut -f1-6 "$tmp/l" | cmp -s - "$tmp/h"; check "seed $seed: listing keeps every row unchanged" $?

    # Every row carries RC (reverse), or its collinear block's name or HOM, the
    # same for all rows of the block.
    awk -F '\t' '
        { rev = index($4, "-") > 0; ord = substr($6, 12) + 0; lab = $9 }
        rev { if (lab != "RC") bad = 1; prevFwd = 0; next }
        {
            if (!prevFwd || ord != prevOrd + 1) { name = $6; blockLab = lab }
            if (lab != blockLab || (lab != "HOM" && lab != name)) bad = 1
            prevFwd = 1; prevOrd = ord
        }
        END { exit bad }' "$tmp/l"
    check "seed $seed: labels follow the collinear blocks" $?

    # Backbone blocks in the same order along both circular genomes: sorted by
    # their genome-1 end, their genome-2 ends rise.
    awk -F '\t' '$9 != "HOM" && $9 != "RC" { if (!($9 in e1) || $7 > e1[$9]) { e1[$9] = $7; e2[$9] = $8 } }
                 END { for (b in e1) print e1[b] "\t" e2[b] }' "$tmp/l" | sort -n -k1,1 |
        awk -F '\t' 'NR > 1 && $2 <= last { bad = 1 } { last = $2 } END { exit bad }'
    check "seed $seed: backbone blocks lie in the same order along both genomes" $?
    nb=$(awk -F '\t' '$9 != "HOM" && $9 != "RC" { b[$9] = 1 } END { print length(b) }' "$tmp/l")
    [ "$nb" -ge 2 ]; check "seed $seed: a backbone of $nb blocks" $?

    # The same bytes from a pipe and from a second run.
    "$bin/spineTrace" /dev/stdin < "$tmp/h" > "$tmp/l2"; cmp -s "$tmp/l" "$tmp/l2"; check "seed $seed: stdin redirect" $?
    cat "$tmp/h" | "$bin/spineTrace" /dev/stdin > "$tmp/l3"; cmp -s "$tmp/l" "$tmp/l3"; check "seed $seed: pipe" $?
    "$bin/spineTrace" "$tmp/h" > "$tmp/l4"; cmp -s "$tmp/l" "$tmp/l4"; check "seed $seed: second run" $?
    "$bin/pairCoords" "$tmp/m" | cmp -s - "$tmp/h"; check "seed $seed: pairCoords second run" $?
    cat "$tmp/m" | "$bin/pairCoords" /dev/stdin | cmp -s - "$tmp/h"; check "seed $seed: pairCoords from a pipe" $?
done
exit $fail
