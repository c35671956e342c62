#!/bin/sh
# One batch of a cohort: its genomes aligned against the reference by one
# spineAlign process (the reference's index is built once for all of them),
# then each genome 2 turned and ordered by spineOrient.
#   cohort_align.sh LIST REFERENCE OUTDIR THREADS SPINEALIGN SPINEORIENT [--flip-only]
# LIST holds lines GENOME<TAB>OUTDIR/PAIR.backbone<TAB>OUTDIR/PAIR.repeats.tsv;
# for every line the batch writes OUTDIR/PAIR.backbone, PAIR.repeats.tsv (the
# repeat copies of both genomes), PAIR.oriented.backbone and PAIR.map.tsv,
# each whole or not at all. Exits non-zero when any genome failed (the others are
# still aligned, their messages on standard error).
set -eu
list=$1 reference=$2 outdir=$3 threads=$4 align=$5 orient=$6
shift 6
step=$(dirname "$0")/run_step.sh
mkdir -p "$outdir"
"$align" -t "$threads" --each "$list" "$reference"
tab=$(printf '\t')
while IFS=$tab read -r genome backbone repeats; do
    pair=${backbone%.backbone}
    sh "$step" "$pair.oriented.backbone" "$orient" "$@" --map "$pair.map.tsv" "$backbone" "$genome"
done < "$list"
