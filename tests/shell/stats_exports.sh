#!/bin/bash
# spineStats and spineExport on every real example, before and after spineOrient:
#  - spineStats' row and inversion lines against committed expected files;
#  - every column of the row against listing_facts.py, a Python reading of the
#    listing that shares no code with spineStats;
#  - BED tracks of both genomes parsed and bounds-checked by bedtools, GFF3
#    tracks checked by genometools' gt gff3validator against the Sequence
#    Ontology; the BED features of each genome add up to its aligned length.
# Usage: stats_exports.sh BIN_DIR TESTS_DIR   (UPDATE=1 rewrites the expected files)
set -u
bin=$1 tests=$2
examples=$tests/../examples/real
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
bad() { echo "FAIL $*"; fail=1; }

# bedtools and gt come with the group core of tools/prereqs.sh (make prereqs).
have_bedtools=1 have_gt=1
command -v bedtools >/dev/null 2>&1 || { have_bedtools=0; bad "bedtools is not installed (make prereqs installs it)"; }
command -v gt >/dev/null 2>&1 || { have_gt=0; bad "gt is not installed (make prereqs installs genometools)"; }
so=$(ls /usr/share/genometools/gtdata/obo_files/so.obo 2>/dev/null)

col() { # col NAME TABLE: the value of a column of a two-line table
    awk -F'\t' -v n="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == n) c = i } NR == 2 { print $c }' "$2"
}

for dir in "" oriented; do
    for listing in "$tests/expected/${dir:+$dir/}"*.listing; do
        name=$(basename "$listing" .listing)
        case $name in toy) continue ;; esac
        tag=${dir:-plain}/$name
        want=$tests/expected/stats/${dir:+$dir/}$name
        fai=$examples/$name.genome2.fai
        len2=$(awk -F'\t' '{ s += $2 } END { print s }' "$fai")
        "$bin/spineStats" "$listing" --length2 "$len2" --inversions "$tmp/inv" > "$tmp/stats" 2> "$tmp/err" ||
            { bad "$tag: spineStats failed: $(cat "$tmp/err")"; continue; }
        if [ "${UPDATE:-}" = 1 ]; then
            mkdir -p "$(dirname "$want")"
            sed "s|^[^\t]*/expected/|expected/|" "$tmp/stats" > "$want.stats"
            cp "$tmp/inv" "$want.inversions"
        else
            sed "s|^[^\t]*/expected/|expected/|" "$tmp/stats" | cmp -s - "$want.stats" || { bad "$tag.stats differs"; diff "$want.stats" "$tmp/stats"; }
            cmp -s "$tmp/inv" "$want.inversions" || { bad "$tag.inversions differ"; diff "$want.inversions" "$tmp/inv" | head; }
        fi
        python3 "$tests/shell/listing_facts.py" "$listing" 0 "$len2" > "$tmp/facts"
        cut -f2- "$tmp/stats" | cmp -s - "$tmp/facts" ||
            { bad "$tag: spineStats and listing_facts.py disagree"; diff "$tmp/facts" <(cut -f2- "$tmp/stats"); }
        [ "$(wc -l < "$tmp/inv")" = $(($(col inversions "$tmp/stats") + 1)) ] || bad "$tag: one line per inversion"

        # Tracks: genome 1 as one sequence, genome 2 by its records (the map
        # after spineOrient, the index before).
        len1=$(awk -F'\t' '{ for (i = 1; i <= 2; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m }' "$listing")
        printf 'genome1\t%s\n' "$len1" > "$tmp/sizes1"
        cut -f1,2 "$fai" > "$tmp/sizes2"
        if [ -n "$dir" ]; then records2=(--map "$tests/expected/oriented/$name.map"); else records2=(--records2 "$fai"); fi
        for g in 1 2; do
            for fmt in bed gff3; do
                flag=--$fmt$g; [ $fmt = gff3 ] && flag=--gff3-$g
                "$bin/spineExport" "$listing" $flag "${records2[@]}" > "$tmp/t.$fmt" 2> "$tmp/err" ||
                    { bad "$tag $flag: spineExport failed: $(cat "$tmp/err")"; continue; }
            done
            bp=$(awk -F'\t' '{ s += $3 - $2 } END { print s + 0 }' "$tmp/t.bed")
            [ "$bp" = "$(col aligned_bp$g "$tmp/stats")" ] || bad "$tag: BED of genome $g covers $bp bp, aligned_bp$g is $(col aligned_bp$g "$tmp/stats")"
            [ "$(grep -vc '^#' "$tmp/t.gff3")" = "$(wc -l < "$tmp/t.bed")" ] || bad "$tag: GFF3 and BED of genome $g differ in features"
            if [ $have_bedtools = 1 ]; then
                # bedtools reads every line as BED6; slop by 0 clips nothing
                # when every feature lies within its record.
                bedtools sort -i "$tmp/t.bed" > "$tmp/sorted.bed" 2> "$tmp/err" || bad "$tag: bedtools sort genome $g: $(head -3 "$tmp/err")"
                bedtools slop -i "$tmp/t.bed" -g "$tmp/sizes$g" -b 0 2> "$tmp/err" | cmp -s - "$tmp/t.bed" ||
                    bad "$tag: BED of genome $g is not within its records: $(head -3 "$tmp/err")"
            fi
            if [ $have_gt = 1 ]; then
                gt gff3validator ${so:+-typecheck so} "$tmp/t.gff3" > "$tmp/gt" 2>&1 ||
                    bad "$tag: gt gff3validator on genome $g: $(head -3 "$tmp/gt")"
            fi
        done
        echo "ok   $tag"
    done
done
exit $fail
