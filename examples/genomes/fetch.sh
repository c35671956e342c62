#!/bin/sh
# Fetches the real genomes of the examples from the Debian packages that ship
# them (see PROVENANCE.md beside this script) and checks every file against
# SHA256SUMS. The packages are downloaded with apt-get download and unpacked
# with dpkg -x into a scratch folder; nothing is installed. Files already in
# DEST with the right checksum are kept, so a second run costs nothing.
#
#   fetch.sh DEST [FILE...]      (default: every file in SHA256SUMS)
#
# The GenBank files (the gemycircularviruses) are kept as they are: every
# program of the suite reads GenBank through the one genome reader.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dest=${1:?usage: fetch.sh DEST [FILE...]}
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
sums=$here/SHA256SUMS
[ $# -gt 0 ] || set -- $(awk '{print $2}' "$sums")

# One fetch at a time into one folder (tests may run side by side).
exec 9> "$dest/.lock"
flock 9

# file -> package (version the checksums were taken from), path in it, and the
# accession of the one record taken from a file of several genomes
sibelia_staph=/usr/share/doc/sibelia/examples/Sibelia/Staphylococcus_aureus/Staphylococcus.fasta.gz
source_of() {
    case $1 in
        S_aureus_RF122.fasta|S_aureus_COL.fasta|S_aureus_JKD6008.fasta|S_aureus_N315.fasta|S_aureus_USA300_FPR3757.fasta)
            echo "ragout-examples=2.3-4 /usr/share/doc/ragout/examples/S.Aureus/references/${1#S_aureus_}.gz" ;;
        H_pylori_G27.fasta|H_pylori_ELS37.fasta|H_pylori_Puno120.fasta|H_pylori_SJM180.fasta|H_pylori_Gambia94_24.fasta)
            echo "ragout-examples=2.3-4 /usr/share/doc/ragout/examples/H.Pylori/references/${1#H_pylori_}.gz" ;;
        S_aureus_NCTC8325.fasta) echo "sibelia-examples=3.0.7+dfsg-3 /usr/share/doc/sibelia/examples/C-Sibelia/Staphylococcus_aureus/NCTC8325.fasta.gz" ;;
        S_aureus_four.fasta) echo "sibelia-examples=3.0.7+dfsg-3 /usr/share/doc/sibelia/examples/Sibelia/Staphylococcus_aureus/Staphylococcus.fasta.gz" ;;
        genome_[123].gbk) echo "progressivemauve=1.2.0+4713+dfsg-5+b1 /usr/share/doc/progressivemauve/test_data/${1}.gz" ;;
        MT-human.fa|MT-orang.fa|t-inv.fa|q-inv.fa) echo "minimap2=2.24+dfsg-3+b1 /usr/share/doc/minimap2/test/${1}.gz" ;;
        H_pylori*.fasta|B_anthracis_*.fasta) echo "mummer=3.23+dfsg-8 /usr/share/doc/mummer/examples/input/$1" ;;
        ecoli_536.fna) echo "bowtie-examples=1.3.1-1 /usr/share/doc/bowtie/examples/genomes/NC_008253.fna.gz" ;;
        ecoli_DH1.fasta) echo "ragout=2.3-4 /usr/lib/python3/dist-packages/ragout/tests/data/DH1.fasta" ;;
        ecoli_MG1655_contigs.fasta) echo "ragout=2.3-4 /usr/lib/python3/dist-packages/ragout/tests/data/mg1655_contigs.fasta" ;;
        EMC_2012.fna|FRA-UAE.fna) echo "parsnp=1.7.4+dfsg-2 /usr/share/doc/parsnp/examples/mers_virus/genomes/$1" ;;
        S_aureus_RN4220.fasta)
            echo "sibelia-examples=3.0.7+dfsg-3 /usr/share/doc/sibelia/examples/C-Sibelia/Staphylococcus_aureus/${1#S_aureus_}.gz" ;;
        # Four complete chromosomes in one file: each is its record (by accession).
        S_aureus_JH1.fasta) echo "sibelia-examples=3.0.7+dfsg-3 $sibelia_staph NC_009632.1" ;;
        S_aureus_N315.fasta) echo "sibelia-examples=3.0.7+dfsg-3 $sibelia_staph NC_002745.2" ;;
        S_aureus_TW20.fasta) echo "sibelia-examples=3.0.7+dfsg-3 $sibelia_staph NC_017331.1" ;;
        S_aureus_MSSA476.fasta) echo "sibelia-examples=3.0.7+dfsg-3 $sibelia_staph NC_002953.3" ;;
        *) return 1 ;;
    esac
}

good() {  # FILE: present in DEST with its checksum
    want=$(awk -v f="$1" '$2 == f { print $1 }' "$sums")
    [ -n "$want" ] && [ -f "$dest/$1" ] && [ "$(sha256sum < "$dest/$1" | cut -d' ' -f1)" = "$want" ]
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for f in "$@"; do
    grep -q " $f\$" "$sums" || { echo "fetch.sh: $f is not one of the files in $sums" >&2; exit 1; }
    good "$f" && continue
    set -- $(source_of "$f")
    pkg=$1 path=$2 record=${3:-}
    name=${pkg%%=*}
    if [ ! -d "$tmp/$name" ]; then
        mkdir -p "$tmp/$name"
        # The exact version first; another one only if the archive no longer
        # has it (the checksum then tells whether the file is the same).
        if ! (cd "$tmp/$name" && { apt-get download "$pkg" > /dev/null 2>&1 || apt-get download "$name" > /dev/null; }); then
            echo "fetch.sh: could not download the Debian package $name (needed for $f); check the network and apt sources" >&2
            exit 1
        fi
        dpkg -x "$tmp/$name"/*.deb "$tmp/$name/x"
    fi
    src=$tmp/$name/x$path
    [ -f "$src" ] || { echo "fetch.sh: $name has no $path" >&2; exit 1; }
    case $src in
        *.gz) gzip -dc "$src" > "$dest/$f.part" ;;
        *) cp "$src" "$dest/$f.part" ;;
    esac
    if [ -n "$record" ]; then
        awk -v acc="|$record|" '/^>/ { on = index($0, acc) > 0 } on' "$dest/$f.part" > "$dest/$f.one"
        mv "$dest/$f.one" "$dest/$f.part"
    fi
    mv "$dest/$f.part" "$dest/$f"
    if ! good "$f"; then
        echo "fetch.sh: $f from $name differs from the file the examples were made with (SHA256SUMS)" >&2
        rm -f "$dest/$f"
        exit 1
    fi
done
