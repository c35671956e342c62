#!/bin/sh
# make run-cohort: two real cohorts through spineCohort. The Staphylococcus
# aureus chromosomes that Debian's sibelia-examples ships (NCTC 8325, the
# reference; JH1, N315, TW20, MSSA476 complete; RN4220 a draft of 179
# contigs) and the Escherichia coli ones of bowtie-examples and ragout (536,
# the reference; DH1 complete; MG1655 a draft) are fetched and checked against
# their SHA256 sums (examples/genomes/fetch.sh; provenance in
# examples/real/PROVENANCE.md). Every genome is aligned against its cohort's
# reference by spineAlign, which writes the pair's repeat table too, and turned
# by spineOrient (the three files of spinePair that spineCohort reads), then
# spineCohort --repeats writes BUILD/cohort/SPECIES.*.
# Usage: run_cohort.sh BUILD_DIR
set -e
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
g=$build/genomes
out=$build/cohort
sh "$here/genomes/fetch.sh" "$g" S_aureus_NCTC8325.fasta S_aureus_JH1.fasta S_aureus_N315.fasta \
    S_aureus_TW20.fasta S_aureus_MSSA476.fasta S_aureus_RN4220.fasta ecoli_536.fna ecoli_DH1.fasta \
    ecoli_MG1655_contigs.fasta
mkdir -p "$out/pairs"
# cohort NAME REFERENCE GENOME...: the pairs (kept when already made) and spineCohort.
cohort() {
    name=$1 ref=$2
    shift 2
    pairs=
    for x; do
        pre=$out/pairs/${ref%.*}_vs_${x%.*}
        if [ ! -s "$pre.oriented.backbone" ] || [ ! -s "$pre.repeats.tsv" ]; then
            "$bin/spineAlign" --repeats "$pre.repeats.tsv" "$g/$ref" "$g/$x" > "$pre.backbone.part" &&
                mv "$pre.backbone.part" "$pre.backbone"
            "$bin/spineOrient" --map "$pre.map.tsv" "$pre.backbone" "$g/$x" > "$pre.oriented.part" &&
                mv "$pre.oriented.part" "$pre.oriented.backbone"
        fi
        pairs="$pairs $pre"
    done
    # shellcheck disable=SC2086
    "$bin/spineCohort" --repeats -o "$out/$name" "$g/$ref" $pairs
}
cohort S_aureus S_aureus_NCTC8325.fasta S_aureus_JH1.fasta S_aureus_N315.fasta S_aureus_TW20.fasta \
    S_aureus_MSSA476.fasta S_aureus_RN4220.fasta
cohort E_coli ecoli_536.fna ecoli_DH1.fasta ecoli_MG1655_contigs.fasta
echo "tables and pictures: $out/S_aureus.* and $out/E_coli.*"
