#!/usr/bin/env bash
# Write, beside each example backbone of this folder, the FASTA index of its
# genome 2 (NAME.genome2.fai: record name, length, byte offset, bases per line,
# bytes per line), so that spineOrient can be run on the examples without the
# sequences. Genomes are fetched from Debian's packages by
# examples/genomes/fetch.sh, the project's one fetcher; a GenBank genome is
# indexed as the FASTA file the workflow makes of it (spineGenome --fasta, from
# BIN: default the project's build/bin).
#
# usage: make_fai.sh [OUTDIR [BIN]]      (default: the folder of this script)
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
OUT="$(cd "${1:-$HERE}" && pwd)"
BIN="$(cd "${2:-$HERE/../../build/bin}" && pwd)"
W="$(mktemp -d)"
trap 'rm -rf "$W"' EXIT
sh "$HERE/../genomes/fetch.sh" "$W"
cd "$W"

# faidx's columns for a FASTA file (records of uniform line width)
index() {
  python3 - "$1" <<'PY'
import sys
name = None
with open(sys.argv[1], "rb") as f:
    offset = 0
    for raw in f:
        if raw.startswith(b">"):
            if name is not None:
                print(f"{name}\t{length}\t{start}\t{bases}\t{width}")
            name = raw[1:].split()[0].decode()
            length = bases = width = 0
            start = offset + len(raw)
        elif name is not None:
            seq = raw.rstrip(b"\r\n")
            if seq:
                if bases == 0:
                    bases, width = len(seq), len(raw)
                length += len(seq)
        offset += len(raw)
    if name is not None:
        print(f"{name}\t{length}\t{start}\t{bases}\t{width}")
PY
}

while read -r example genome2; do
  src=$genome2
  case $genome2 in
    *.gbk) "$BIN/spineGenome" --fasta "$genome2.fa" "$genome2" > /dev/null
           src=$genome2.fa ;;
  esac
  index "$src" > "$OUT/$example.genome2.fai"
done <<'LIST'
genome_1_vs_genome_2 genome_2.gbk
genome_2_vs_genome_3 genome_3.gbk
genome_1_vs_genome_3 genome_3.gbk
MT-human_vs_MT-orang MT-orang.fa
MT-orang_vs_MT-human MT-human.fa
t-inv_vs_q-inv q-inv.fa
q-inv_vs_t-inv t-inv.fa
hpylori26695_vs_J99_Eslice H_pyloriJ99_Eslice.fasta
hpylori26695_vs_J99_Bslice H_pyloriJ99_Bslice.fasta
banthracis_Mslice_vs_contigs B_anthracis_contigs.fasta
mers_EMC2012_vs_FRA-UAE FRA-UAE.fna
ecoliDH1_vs_MG1655contigs ecoli_MG1655_contigs.fasta
ecoli536_vs_ecoliDH1 ecoli_DH1.fasta
ecoliDH1_vs_ecoli536 ecoli_536.fna
LIST
echo "indexes written to $OUT" >&2
