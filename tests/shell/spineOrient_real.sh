#!/bin/bash
# spineOrient on every real example (genome 2 given by its index beside the
# example), then the rest of the pipeline, against committed expected files in
# tests/expected/oriented/. Checks the backbone share of the aligned genome-1
# length after orientation, that an example whose genome 2 is one forward
# record gives the listing it gave without spineOrient, and what happens on
# failed writes.
# Usage: spineOrient_real.sh BIN_DIR TESTS_DIR   (UPDATE=1 rewrites the expected files)
set -u
bin=$1 tests=$2
examples=$tests/../examples/real
want=$tests/expected/oriented
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

# backbone share = genome-1 bp of backbone rows / genome-1 bp of all rows
share() { awk -F'\t' '{l=$2-$1+1; a+=l; if ($NF!="HOM" && $NF!="RC") b+=l} END {printf "%.4f", a ? b/a : 0}' "$1"; }

# example, lowest share after orientation ("same": listing unchanged)
while read -r name least; do
    bb=$examples/$name.backbone
    "$bin/spineOrient" --map "$tmp/$name.map" "$bb" "$examples/$name.genome2.fai" > "$tmp/$name.backbone" &&
        "$bin/spineClean" "$tmp/$name.backbone" > "$tmp/$name.mauve" &&
        "$bin/pairCoords" "$tmp/$name.mauve" > "$tmp/$name.homblk" &&
        "$bin/spineTrace" "$tmp/$name.homblk" > "$tmp/$name.listing"
    if [ $? != 0 ]; then echo "FAIL $name: a step failed"; fail=1; continue; fi
    for kind in backbone map mauve homblk listing; do
        if [ "${UPDATE:-}" = 1 ]; then mkdir -p "$want"; cp "$tmp/$name.$kind" "$want/$name.$kind"; continue; fi
        if ! cmp -s "$tmp/$name.$kind" "$want/$name.$kind"; then
            echo "FAIL $name.$kind differs"; diff "$want/$name.$kind" "$tmp/$name.$kind" | head -10; fail=1
        fi
    done
    before=$(share "$tests/expected/$name.listing") after=$(share "$tmp/$name.listing")
    if [ "$least" = same ]; then
        if cmp -s "$tmp/$name.listing" "$tests/expected/$name.listing"; then
            echo "ok   $name: share $after, listing unchanged"
        else
            echo "FAIL $name: the listing changed"; fail=1
        fi
    elif awk -v s="$after" -v m="$least" 'BEGIN {exit !(s >= m)}'; then
        echo "ok   $name: share $before -> $after (at least $least)"
    else
        echo "FAIL $name: share $before -> $after, below $least"; fail=1
    fi
done <<'LIST'
ecoli536_vs_ecoliDH1 0.99
ecoliDH1_vs_ecoli536 0.99
ecoliDH1_vs_MG1655contigs 0.98
banthracis_Mslice_vs_contigs 0.85
t-inv_vs_q-inv 0
hpylori26695_vs_J99_Eslice same
hpylori26695_vs_J99_Bslice same
genome_1_vs_genome_2 same
genome_1_vs_genome_3 same
genome_2_vs_genome_3 same
MT-human_vs_MT-orang same
MT-orang_vs_MT-human same
mers_EMC2012_vs_FRA-UAE same
q-inv_vs_t-inv same
LIST

# With spineAlign's repeat table of the genomes (examples/real/NAME.repeats.tsv),
# the aligned rows that rest on repeat copies alone are left out: in E. coli 536
# against DH1 a copy of 536 aligned to sequence DH1 holds once, in DH1 against
# the MG1655 contigs three contigs placed beside copies of one insertion
# sequence of DH1, which then have no aligned row and go unplaced.
aligned() { awk -F '\t' 'NR > 1 && $1 != 0 && $3 != 0' "$1" | wc -l; }
while read -r name left unplaced; do
    "$bin/spineOrient" --repeats "$examples/$name.repeats.tsv" --map "$tmp/$name.rmap" "$examples/$name.backbone" \
        "$examples/$name.genome2.fai" > "$tmp/$name.rbackbone" 2> "$tmp/err" ||
        { echo "FAIL $name --repeats: $(cat "$tmp/err")"; fail=1; continue; }
    got=$(($(aligned "$want/$name.backbone") - $(aligned "$tmp/$name.rbackbone")))
    none=$(awk -F '\t' '$6 == 0 && $7 == 0 && $1 ~ /^(seq85|seq88|seq89)$/ { printf "%s ", $1 }' "$tmp/$name.rmap")
    none=${none% }
    if [ "$got" = "$left" ] && [ "$none" = "$unplaced" ]; then
        echo "ok   $name --repeats: $got aligned rows left out${none:+, unplaced $none}"
    else
        echo "FAIL $name --repeats: $got aligned rows left out (want $left), unplaced '$none' (want '$unplaced')"; fail=1
    fi
done <<'LIST'
ecoli536_vs_ecoliDH1 1
ecoliDH1_vs_MG1655contigs 3 seq85 seq88 seq89
LIST
# A table of the genomes the other way round is refused, with nothing written.
"$bin/spineOrient" --repeats "$examples/ecoli536_vs_ecoliDH1.repeats.tsv" --map "$tmp/swapped.map" \
    "$examples/ecoliDH1_vs_ecoli536.backbone" "$examples/ecoliDH1_vs_ecoli536.genome2.fai" > "$tmp/out" 2> "$tmp/err"
[ $? = 1 ] && [ ! -s "$tmp/out" ] && [ ! -e "$tmp/swapped.map" ] && [ "$(wc -l < "$tmp/err")" = 1 ] &&
    grep -q 'is a repeat table of another genome 2' "$tmp/err" || { echo "FAIL a table of the genomes swapped"; fail=1; }

# Failed writes: the status says so, and a failed run writes nothing.
name=ecoliDH1_vs_MG1655contigs
"$bin/spineOrient" "$examples/$name.backbone" "$examples/$name.genome2.fai" > /dev/full 2> "$tmp/err"
[ $? = 1 ] && grep -q 'error writing output' "$tmp/err" || { echo "FAIL /dev/full"; fail=1; }
"$bin/spineOrient" --map /dev/full "$examples/$name.backbone" "$examples/$name.genome2.fai" > "$tmp/out" 2> "$tmp/err"
[ $? = 1 ] && [ ! -s "$tmp/out" ] && grep -q 'error writing /dev/full' "$tmp/err" || { echo "FAIL map to /dev/full"; fail=1; }
"$bin/spineOrient" "$examples/$name.backbone" "$examples/MT-human_vs_MT-orang.genome2.fai" > "$tmp/out" 2> "$tmp/err"
[ $? = 1 ] && [ ! -s "$tmp/out" ] && grep -q 'do not belong together' "$tmp/err" || { echo "FAIL wrong genome"; fail=1; }
# A closed standard output is a failed write, not a map file that takes the rows.
"$bin/spineOrient" --map "$tmp/closed.map" "$examples/$name.backbone" "$examples/$name.genome2.fai" >&- 2> "$tmp/err"
[ $? = 1 ] && grep -q 'error writing output' "$tmp/err" && ! grep -q seq0 "$tmp/closed.map" 2>/dev/null ||
    { echo "FAIL closed standard output"; fail=1; }
# Read from a pipe, the same bytes as from the file.
"$bin/spineOrient" <(cat "$examples/$name.backbone") "$examples/$name.genome2.fai" | cmp -s - "$want/$name.backbone" ||
    { echo "FAIL backbone from a pipe"; fail=1; }
exit $fail
