#!/usr/bin/env bash
# Fetch the real genomes behind the examples of this folder from Debian's
# packages (see PROVENANCE.md) into DIR, under the local file names that
# PROVENANCE.md gives. The .deb files are downloaded with apt-get download and
# unpacked with dpkg -x into a temporary folder: nothing is installed.
#
# usage: fetch_genomes.sh DIR
set -euo pipefail

OUT="$(mkdir -p "${1:?usage: fetch_genomes.sh DIR}" && cd "$1" && pwd)"
W="$(mktemp -d)"
trap 'rm -rf "$W"' EXIT

# packages and the exact versions the examples were made with
PKGS="progressivemauve=1.2.0+4713+dfsg-5+b1 minimap2=2.24+dfsg-3+b1 mummer=3.23+dfsg-8 bowtie-examples=1.3.1-1 ragout=2.3-4 parsnp=1.7.4+dfsg-2"
mkdir -p "$W/debs" "$W/x"
( cd "$W/debs" && for p in $PKGS; do apt-get download "$p" >/dev/null 2>&1 || apt-get download "${p%%=*}"; done )
for d in "$W"/debs/*.deb; do dpkg -x "$d" "$W/x"; done
X="$W/x"
cd "$OUT"

zcat "$X/usr/share/doc/progressivemauve/test_data/genome_1.gbk.gz" > genome_1.gbk
zcat "$X/usr/share/doc/progressivemauve/test_data/genome_2.gbk.gz" > genome_2.gbk
zcat "$X/usr/share/doc/progressivemauve/test_data/genome_3.gbk.gz" > genome_3.gbk
zcat "$X/usr/share/doc/minimap2/test/MT-human.fa.gz" > MT-human.fa
zcat "$X/usr/share/doc/minimap2/test/MT-orang.fa.gz" > MT-orang.fa
zcat "$X/usr/share/doc/minimap2/test/t-inv.fa.gz" > t-inv.fa
zcat "$X/usr/share/doc/minimap2/test/q-inv.fa.gz" > q-inv.fa
for f in H_pylori26695_Eslice H_pyloriJ99_Eslice H_pylori26695_Bslice H_pyloriJ99_Bslice \
         B_anthracis_Mslice B_anthracis_contigs; do
  cp "$X/usr/share/doc/mummer/examples/input/$f.fasta" .
done
zcat "$X/usr/share/doc/bowtie/examples/genomes/NC_008253.fna.gz" > ecoli_536.fna
cp "$X/usr/lib/python3/dist-packages/ragout/tests/data/DH1.fasta" ecoli_DH1.fasta
cp "$X/usr/lib/python3/dist-packages/ragout/tests/data/mg1655_contigs.fasta" ecoli_MG1655_contigs.fasta
cp "$X/usr/share/doc/parsnp/examples/mers_virus/genomes/EMC_2012.fna" .
cp "$X/usr/share/doc/parsnp/examples/mers_virus/genomes/FRA-UAE.fna" .
echo "genomes written to $OUT" >&2
