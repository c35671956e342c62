#!/bin/sh
# spinePair: two genomes to their backbone listing and its plot in one command.
#
#   spinePair [spineAlign options] GENOME1 GENOME2 OUTDIR
#
# Runs spineAlign, spineOrient, spineClean, pairCoords, spineTrace and
# spinePlot, and writes into OUTDIR, for PAIR = NAME1_vs_NAME2 (the file names
# without .gz and their extension):
#   PAIR.backbone           spineAlign's two-genome backbone file
#   PAIR.oriented.backbone  the same with genome 2 turned and ordered against
#   PAIR.map.tsv            genome 1, and where each of its records went
#   PAIR.mauve, PAIR.homblk the intermediate files
#   PAIR.listing            the backbone listing
#   PAIR.svg                its plot
# Every file is written under a temporary name and renamed when its step has
# succeeded (spineOrient does so for the map itself). The programs are taken from the folder of this script when they
# are there (a build or an installation), otherwise from the PATH.
set -u
prog=spinePair
usage() {
    cat <<'USAGE'
usage: spinePair [spineAlign options] GENOME1 GENOME2 OUTDIR
Aligns two genomes (FASTA, plain or gzip) with spineAlign and runs the whole
pipeline: spineOrient, spineClean, pairCoords, spineTrace and spinePlot. Writes
NAME1_vs_NAME2.listing, its plot NAME1_vs_NAME2.svg and the files between them
into OUTDIR. Options (--preset, -t, --min-gap, --min-len) go to spineAlign.
USAGE
}
case ${1:-} in -h|--help) usage; exit 0 ;; esac
if [ $# -lt 3 ]; then
    echo "$prog: two genome files and an output folder are needed" >&2
    usage >&2
    exit 1
fi

# The last three arguments; the ones before them are spineAlign's options.
n=$#
i=0
opts_end=$((n - 3))
for a; do
    i=$((i + 1))
    if [ $i -le $opts_end ]; then
        set -- "$@" "$a"
    elif [ $i = $((opts_end + 1)) ]; then g1=$a
    elif [ $i = $((opts_end + 2)) ]; then g2=$a
    else outdir=$a
    fi
done
shift "$n"   # "$@" now holds the options alone

here=$(cd "$(dirname "$0")" && pwd)
find_prog() {
    if [ -x "$here/$1" ]; then echo "$here/$1"
    elif command -v "$1" > /dev/null 2>&1; then command -v "$1"
    else echo "$prog: $1 not found beside $0 or on the PATH" >&2; return 1
    fi
}
for p in spineAlign spineOrient spineClean pairCoords spineTrace spinePlot; do
    path=$(find_prog "$p") || exit 1
    eval "bin_$p=\$path"
done

name_of() {
    b=$(basename "$1")
    b=${b%.gz}
    echo "${b%.*}"
}
pair=$(name_of "$g1")_vs_$(name_of "$g2")
mkdir -p "$outdir" || { echo "$prog: cannot make the folder $outdir" >&2; exit 1; }
out=$outdir/$pair

# step OUTFILE PROGRAM ARGS...: PROGRAM's standard output to OUTFILE, kept only
# when it succeeds.
step() {
    file=$1
    shift
    if "$@" > "$file.part"; then
        mv -f "$file.part" "$file"
    else
        status=$?
        rm -f "$file.part"
        echo "$prog: $(basename "$1") failed (exit status $status); nothing more was written" >&2
        exit 1
    fi
}

step "$out.backbone" "$bin_spineAlign" "$@" "$g1" "$g2"
step "$out.oriented.backbone" "$bin_spineOrient" --map "$out.map.tsv" "$out.backbone" "$g2"
step "$out.mauve" "$bin_spineClean" "$out.oriented.backbone"
step "$out.homblk" "$bin_pairCoords" "$out.mauve"
step "$out.listing" "$bin_spineTrace" "$out.homblk"

# Under the plot's title: how genome 2 was oriented, as spineOrient reads its map.
note=$("$bin_spineOrient" --note "$out.map.tsv") || exit 1
if [ -n "$note" ]; then
    step "$out.svg" "$bin_spinePlot" --note "$note" "$out.listing"
else
    step "$out.svg" "$bin_spinePlot" "$out.listing"
fi

awk -F '\t' -v pair="$pair" -v note="$note" '
    { rows++; len = $2 - $1 + 1; all += len
      if ($9 != "HOM" && $9 != "RC") { bb += len; blocks[$9] = 1 } else if ($9 == "RC") rc++ }
    END { nb = 0; for (b in blocks) nb++
          printf "%s: %d homologous blocks, %d backbone blocks, %d reverse (RC) rows\n", pair, rows, nb, rc
          printf "backbone: %d of %d aligned bp of genome 1 (%.1f%%)\n", bb, all, all ? 100 * bb / all : 0
          if (note != "") print note }' "$out.listing"
echo "listing: $out.listing"
echo "plot:    $out.svg"
