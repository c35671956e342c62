#!/bin/sh
# make run: the main job from genomes. Two complete bacterial chromosomes,
# Escherichia coli 536 (4.94 Mb) and E. coli DH1 (4.63 Mb, deposited on the
# other strand), are fetched from their Debian packages and checked against
# their SHA256 sums (examples/genomes/fetch.sh; provenance in
# examples/real/PROVENANCE.md), then spinePair aligns them with spineAlign and
# runs spineOrient, spineClean, pairCoords, spineTrace and spinePlot.
# Usage: run_genomes.sh BUILD_DIR [GENOME1 GENOME2]
set -e
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
out=$build/run
if [ $# -ge 3 ]; then
    g1=$2 g2=$3
else
    sh "$here/genomes/fetch.sh" "$build/genomes" ecoli_536.fna ecoli_DH1.fasta
    g1=$build/genomes/ecoli_536.fna g2=$build/genomes/ecoli_DH1.fasta
fi
start=$(date +%s)
"$bin/spinePair" "$g1" "$g2" "$out"
echo "($(( $(date +%s) - start )) s from the two genomes to the plot)"
