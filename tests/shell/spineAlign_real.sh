#!/bin/bash
# spineAlign on the small real genomes of the examples, end to end: the backbone
# file and the listing that the pipeline (spineOrient when built, spineClean,
# pairCoords, spineTrace) makes of it must equal tests/expected/align/. The
# genomes are fetched from their Debian packages into BIN_DIR/../genomes
# (examples/genomes/fetch.sh, checked against their SHA256 sums).
# Also: real minimap2 PAF files (tests/align/) converted against FASTA indexes,
# also read the other way round; gzip input; the same output on 1 and 2 threads;
# --each over a list of genomes 2.
# Usage: spineAlign_real.sh BIN_DIR TESTS_DIR
#   SPINE_UPDATE_EXPECTED=1 writes the expected files instead of comparing.
set -u
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
src=$(cd "$tests/.." && pwd)
expected=$tests/expected/align
genomes=$bin/../genomes
[ -x "$bin/spineAlign" ] || { echo "FAIL $bin/spineAlign is not built"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

pairs=(
    "MT-human_vs_MT-orang MT-human.fa MT-orang.fa"
    "MT-orang_vs_MT-human MT-orang.fa MT-human.fa"
    "t-inv_vs_q-inv t-inv.fa q-inv.fa"
    "q-inv_vs_t-inv q-inv.fa t-inv.fa"
    "hpylori26695_vs_J99_Eslice H_pylori26695_Eslice.fasta H_pyloriJ99_Eslice.fasta"
    "hpylori26695_vs_J99_Bslice H_pylori26695_Bslice.fasta H_pyloriJ99_Bslice.fasta"
    "banthracis_Mslice_vs_contigs B_anthracis_Mslice.fasta B_anthracis_contigs.fasta"
    "mers_EMC2012_vs_FRA-UAE EMC_2012.fna FRA-UAE.fna"
    "genome_1_vs_genome_3 genome_1.gbk genome_3.gbk"
)
files="MT-human.fa MT-orang.fa t-inv.fa q-inv.fa H_pylori26695_Eslice.fasta H_pyloriJ99_Eslice.fasta
       H_pylori26695_Bslice.fasta H_pyloriJ99_Bslice.fasta B_anthracis_Mslice.fasta B_anthracis_contigs.fasta
       EMC_2012.fna FRA-UAE.fna genome_1.gbk genome_3.gbk"
# shellcheck disable=SC2086
sh "$src/examples/genomes/fetch.sh" "$genomes" $files ||
    { echo "FAIL the genomes could not be fetched (network and apt sources needed)"; exit 1; }

listing() {  # BACKBONE GENOME2 OUT: the pipeline
    local in=$1
    if [ -x "$bin/spineOrient" ]; then
        "$bin/spineOrient" "$in" "$2" > "$tmp/o" || return 1
        in=$tmp/o
    fi
    "$bin/spineClean" "$in" > "$tmp/m" && "$bin/pairCoords" "$tmp/m" > "$tmp/h" && "$bin/spineTrace" "$tmp/h" > "$3"
}

same() {  # WHAT GOT EXPECTED
    if [ "${SPINE_UPDATE_EXPECTED:-}" = 1 ]; then
        mkdir -p "$(dirname "$3")"
        cp "$2" "$3"
    elif ! cmp -s "$2" "$3"; then
        bad "$1 differs from $3"
        diff "$3" "$2" | head -10 | sed 's/^/    /'
    fi
}

for p in "${pairs[@]}"; do
    set -- $p
    name=$1 g1=$genomes/$2 g2=$genomes/$3
    if ! "$bin/spineAlign" "$g1" "$g2" > "$tmp/$name.backbone" 2> "$tmp/err"; then
        bad "$name: spineAlign failed"; cat "$tmp/err"; continue
    fi
    [ -s "$tmp/err" ] && bad "$name: messages on a successful run: $(cat "$tmp/err")"
    same "$name backbone" "$tmp/$name.backbone" "$expected/$name.backbone"
    listing "$tmp/$name.backbone" "$g2" "$tmp/$name.listing" || { bad "$name: pipeline failed"; continue; }
    same "$name listing" "$tmp/$name.listing" "$expected/$name.listing"
done

# gzip input and threads change nothing.
e1=$genomes/H_pylori26695_Eslice.fasta e2=$genomes/H_pyloriJ99_Eslice.fasta
gzip -c "$e2" > "$tmp/e2.fa.gz"
"$bin/spineAlign" -t 1 "$e1" "$tmp/e2.fa.gz" > "$tmp/t1" || bad "gzip input, 1 thread"
"$bin/spineAlign" -t 2 "$e1" "$e2" > "$tmp/t2" || bad "2 threads"
cmp -s "$tmp/t1" "$tmp/t2" || bad "1 thread with gzip input and 2 threads differ"
cmp -s "$tmp/t2" "$tmp/hpylori26695_vs_J99_Eslice.backbone" || bad "-t 2 differs from the default"

# --each: one index of genome 1 for a list of genomes 2, each output the bytes
# of its one-pair run; a genome 2 that is missing is reported and skipped.
printf '# genome 2\toutput\n%s\t%s\n%s\t%s\n\n%s\t%s\n' "$e2" "$tmp/each1" "$tmp/none.fa" "$tmp/each2" \
    "$tmp/e2.fa.gz" "$tmp/each3" > "$tmp/list"
"$bin/spineAlign" -t 2 --each "$tmp/list" "$e1" > "$tmp/out" 2> "$tmp/err"
st=$?
[ $st = 1 ] && [ ! -s "$tmp/out" ] && [ ! -e "$tmp/each2" ] &&
    [ "$(cat "$tmp/err")" = "spineAlign: cannot open $tmp/none.fa: No such file or directory" ] ||
    bad "--each with a missing genome 2: status $st, $(cat "$tmp/err")"
for f in each1 each3; do
    cmp -s "$tmp/$f" "$expected/hpylori26695_vs_J99_Eslice.backbone" || bad "--each: $f differs from the one-pair run"
done
[ -z "$(find "$tmp" -maxdepth 1 -name 'each?.*')" ] || bad "--each left temporary files behind"

# Real minimap2 PAF files against FASTA indexes (name and length columns).
fai() { awk '/^>/ { if (n) print n "\t" l; n = substr($1, 2); l = 0; next } { l += length($0) } END { print n "\t" l }' "$1"; }
for f in MT-human.fa MT-orang.fa t-inv.fa q-inv.fa; do fai "$genomes/$f" > "$tmp/$f.fai"; done
for c in "MT-human_vs_MT-orang MT-human_vs_MT-orang MT-human MT-orang" \
         "t-inv_vs_q-inv t-inv_vs_q-inv t-inv q-inv" \
         "q-inv_vs_t-inv_read_back q-inv_vs_t-inv t-inv q-inv"; do
    set -- $c
    if "$bin/spineAlign" --paf "$tests/align/$2.paf" "$tmp/$3.fa.fai" "$tmp/$4.fa.fai" > "$tmp/paf" 2> "$tmp/err"; then
        same "$1 from PAF" "$tmp/paf" "$expected/$1.paf.backbone"
    else
        bad "$1 from PAF: $(cat "$tmp/err")"
    fi
done
# The same PAF with the FASTA files themselves.
"$bin/spineAlign" --paf "$tests/align/MT-human_vs_MT-orang.paf" "$genomes/MT-human.fa" "$genomes/MT-orang.fa" > "$tmp/paf" &&
    cmp -s "$tmp/paf" "$expected/MT-human_vs_MT-orang.paf.backbone" || bad "PAF with FASTA files differs from PAF with indexes"
# An index where the records are longer: the PAF does not belong to it.
awk -F '\t' '{ print $1 "\t" $2 + 1 }' "$tmp/MT-orang.fa.fai" > "$tmp/long.fai"
"$bin/spineAlign" --paf "$tests/align/MT-human_vs_MT-orang.paf" "$tmp/MT-human.fa.fai" "$tmp/long.fai" > "$tmp/out" 2> "$tmp/err"
st=$?
[ $st = 1 ] && [ ! -s "$tmp/out" ] && grep -q "line 1: record 'MT_orang' has length 16499 here but 16500 in" "$tmp/err" ||
    bad "a PAF that does not fit the genome: status $st, $(cat "$tmp/err")"

[ $fail = 0 ] && echo "ok: ${#pairs[@]} real pairs, PAF conversions, gzip, threads and --each"
exit $fail
