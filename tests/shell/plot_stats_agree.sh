#!/bin/bash
# The same numbers everywhere: for every real example (examples/real/*.backbone,
# as the aligner wrote it and oriented by spineOrient), the figures that
# spinePlot shows in its title and legend are the ones spineStats writes in its
# table: rows, collinear blocks, backbone blocks, reverse rows, the genome-1
# length of the backbone and of all rows, the backbone share and the
# inversions. Both count them with common/listingfigures; this checks what a
# user reads.
# Usage: plot_stats_agree.sh BIN_DIR TESTS_DIR
set -u
bin=$1 tests=$2
examples=$tests/../examples/real
fail=0 n=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
bad() { echo "FAIL $*"; fail=1; }

# The plot's figures, from its title line(s) and legend, as "name=value" lines.
plot_figures() {
    local text
    text=$(sed -n '/font-size="13.5" fill="#333333">/{s/<[^>]*>//g;p}; /runs\{0,1\} of reverse rows/{s/<[^>]*>//g;p}' "$1" |
        tr -d ',' | tr '\n' ' ')
    local -a name=(rows collinear_blocks backbone_blocks rc_rows backbone_bp1 backbone_percent aligned_bp1 inversions)
    local -a pattern=('^([0-9]+) rows? ' ' ([0-9]+) collinear blocks? ' ' ([0-9]+) backbone blocks? ' ' ([0-9]+) reverse rows? '
        'cover ([0-9]+) bp of genome 1' ' ([0-9.]+)% of the' 'of the ([0-9]+) bp aligned' ' ([0-9]+) runs? of reverse rows')
    for i in "${!name[@]}"; do
        if [[ $text =~ ${pattern[$i]} ]]; then echo "${name[$i]}=${BASH_REMATCH[1]}"; else echo "${name[$i]}="; fi
    done
}
# spineStats' figures, the same names (the share as a percentage: the table's
# four decimals are the plot's two).
stats_figures() {
    awk -F '\t' 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
        { split("rows collinear_blocks backbone_blocks rc_rows backbone_bp1", names, " ")
          for (k = 1; k <= 5; k++) print names[k] "=" $col[names[k]]
          s = $col["backbone_share"]
          print "backbone_percent=" (s == "NA" ? "" : sprintf("%.2f", s * 100))
          print "aligned_bp1=" ($col["aligned_bp1"] == 0 ? "" : $col["aligned_bp1"])
          print "inversions=" ($col["inversions"] == 0 ? "" : $col["inversions"]) }' "$1"
}

for bb in "$examples"/*.backbone; do
    name=$(basename "$bb" .backbone)
    for kind in aligned oriented; do
        in=$bb
        if [ $kind = oriented ]; then
            "$bin/spineOrient" "$bb" "$examples/$name.genome2.fai" > "$tmp/o.backbone" || { bad "$name: spineOrient"; continue; }
            in=$tmp/o.backbone
        fi
        "$bin/spineClean" "$in" > "$tmp/m" && "$bin/pairCoords" "$tmp/m" > "$tmp/h" &&
            "$bin/spineTrace" "$tmp/h" > "$tmp/$name.listing" || { bad "$name ($kind): the pipeline failed"; continue; }
        "$bin/spinePlot" "$tmp/$name.listing" > "$tmp/p.svg" && "$bin/spineStats" "$tmp/$name.listing" > "$tmp/s.tsv" ||
            { bad "$name ($kind): spinePlot or spineStats failed"; continue; }
        plot_figures "$tmp/p.svg" > "$tmp/plot.txt"
        stats_figures "$tmp/s.tsv" > "$tmp/stats.txt"
        n=$((n + 1))
        if [ "$(wc -l < "$tmp/plot.txt")" != 8 ] || ! cmp -s "$tmp/plot.txt" "$tmp/stats.txt"; then
            bad "$name ($kind): the plot's figures differ from spineStats'"
            diff "$tmp/stats.txt" "$tmp/plot.txt" | sed 's/^/    /'
        else
            echo "ok   $name ($kind): $(tr '\n' ' ' < "$tmp/plot.txt")"
        fi
    done
done
[ $n -gt 0 ] || bad "no example found in $examples"
exit $fail
