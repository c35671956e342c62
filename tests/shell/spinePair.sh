#!/bin/bash
# spinePair: two genomes to the listing and the plot in one command. On the
# H. pylori slices (fetched into BIN_DIR/../genomes) given by paths with a space
# and a quote, with spineAlign options: every file is written, the listing and
# the repeat table are the ones the programs give step by step, the summary
# names the files. A
# genome that cannot be read stops it with spineAlign's message, exit 1 and no
# listing; missing arguments give the usage text.
# Usage: spinePair.sh BIN_DIR TESTS_DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
src=$(cd "$tests/.." && pwd)
genomes=$bin/../genomes
[ -x "$bin/spinePair" ] || { echo "FAIL $bin/spinePair is not built"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

sh "$src/examples/genomes/fetch.sh" "$genomes" H_pylori26695_Bslice.fasta H_pyloriJ99_Bslice.fasta ||
    { echo "FAIL the genomes could not be fetched"; exit 1; }
odd="$tmp/my genomes's"
mkdir -p "$odd"
cp "$genomes/H_pylori26695_Bslice.fasta" "$odd/a.fasta"
gzip -c "$genomes/H_pyloriJ99_Bslice.fasta" > "$odd/b.fa.gz"
out="$tmp/out dir"

"$bin/spinePair" --preset asm20 -t 2 "$odd/a.fasta" "$odd/b.fa.gz" "$out" > "$tmp/stdout" 2> "$tmp/stderr"
st=$?
[ $st = 0 ] || bad "spinePair: status $st: $(cat "$tmp/stderr")"
# The only messages of a good run: the notes of spinePlot and spineStats on a
# genome whose origin spineOrigin could not place (these slices are no whole
# chromosomes).
grep -vE "^spine(Plot|Stats): .*: the origin of '[^']*' is unknown: genome [12]'s origin is taken as position 1 \(the default\)$" \
    "$tmp/stderr" > "$tmp/other" && bad "spinePair wrote messages: $(cat "$tmp/other")"
for ext in origin1.tsv origin2.tsv backbone repeats.tsv oriented.backbone map.tsv mauve homblk listing svg stats.tsv; do
    [ -s "$out/a_vs_b.$ext" ] || bad "a_vs_b.$ext is missing"
done
[ -z "$(find "$out" -name '*.part')" ] || bad "a .part file is left"
grep -qx "listing: $out/a_vs_b.listing" "$tmp/stdout" && grep -qx "plot:    $out/a_vs_b.svg" "$tmp/stdout" ||
    bad "the summary does not name the files: $(cat "$tmp/stdout")"
# The summary line: spineStats' figures, the ones the plot's title shows.
"$bin/spineStats" "$out/a_vs_b.listing" > "$tmp/stats.tsv" || bad "spineStats on the listing"
# The origins used, as the stats table has them.
for g in 1 2; do
    src=$(awk -F '\t' -v c="origin_source$g" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == c) k = i } NR == 2 { print $k }' "$out/a_vs_b.stats.tsv")
    case $src in
        estimated) grep -qE "^genome $g: origin [0-9]+, terminus [0-9]+ \(estimated\)$" "$tmp/stdout" ;;
        default) grep -qx "genome $g: origin unknown, position 1 used" "$tmp/stdout" ;;
        *) false ;;
    esac || bad "genome $g's origin ($src) is not in the summary: $(cat "$tmp/stdout")"
done
want=$(awk -F '\t' 'NR == 2 { printf "^a_vs_b: %d rows?, %d collinear blocks?, %d backbone blocks?, %d reverse rows?, %d inversions?$", $2, $3, $4, $7, $19 }' "$tmp/stats.tsv")
grep -qE "$want" "$tmp/stdout" || bad "the summary line is not spineStats' figures ($want): $(head -n 1 "$tmp/stdout")"
rows=$(awk -F '\t' 'NR == 2 { print $2 }' "$tmp/stats.tsv")
grep -q ">$rows rows · " "$out/a_vs_b.svg" || bad "the plot's title does not count $rows rows"
grep -q '<title>a_vs_b: ' "$out/a_vs_b.svg" || bad "the plot's title does not name the pair"
# Step by step, the same listing and repeat table.
"$bin/spineAlign" --preset asm20 -t 1 --repeats "$tmp/r" "$odd/a.fasta" "$odd/b.fa.gz" > "$tmp/b" &&
    "$bin/spineOrient" "$tmp/b" "$odd/b.fa.gz" > "$tmp/o" &&
    "$bin/spineClean" "$tmp/o" > "$tmp/m" && "$bin/pairCoords" "$tmp/m" > "$tmp/h" && "$bin/spineTrace" "$tmp/h" > "$tmp/l" ||
    bad "the programs step by step"
cmp -s "$tmp/l" "$out/a_vs_b.listing" || bad "spinePair's listing differs from the programs' step by step"
cmp -s "$tmp/r" "$out/a_vs_b.repeats.tsv" || bad "spinePair's repeat table differs from spineAlign's"
grep -q '<svg' "$out/a_vs_b.svg" || bad "the plot is not an SVG"

# A genome that is not FASTA.
echo "not a genome" > "$tmp/notes.txt"
"$bin/spinePair" "$tmp/notes.txt" "$odd/a.fasta" "$tmp/out2" > "$tmp/stdout" 2> "$tmp/stderr"
st=$?
[ $st = 1 ] || bad "a genome that is not FASTA: status $st"
grep -q "^spineAlign: $tmp/notes.txt: line 1: not a genome file" "$tmp/stderr" || bad "spineAlign's message is not passed on: $(cat "$tmp/stderr")"
grep -q "^spinePair: spineAlign failed" "$tmp/stderr" || bad "spinePair does not say which step failed"
[ ! -e "$tmp/out2/notes_vs_a.listing" ] && [ -z "$(find "$tmp/out2" -type f)" ] || bad "files left after a failure"

# Usage.
"$bin/spinePair" a b > "$tmp/stdout" 2> "$tmp/stderr"
st=$?
[ $st = 1 ] && grep -q '^usage: spinePair' "$tmp/stderr" && [ ! -s "$tmp/stdout" ] || bad "two arguments: status $st"
"$bin/spinePair" --help > "$tmp/stdout" 2> "$tmp/stderr"
st=$?
[ $st = 0 ] && grep -q '^usage: spinePair' "$tmp/stdout" || bad "--help: status $st"

[ $fail = 0 ] && echo "ok: spinePair"
exit $fail
