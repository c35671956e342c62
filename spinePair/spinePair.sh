#!/bin/sh
# spinePair: two genomes to their backbone listing and its plot in one command.
#
#   spinePair [spineAlign options] GENOME1 GENOME2 OUTDIR
#
# Runs spineOrigin, spineAlign, spineOrient, spineClean, pairCoords, spineTrace,
# spinePlot and spineStats, and writes into OUTDIR, for PAIR = NAME1_vs_NAME2 (the
# file names without .gz and their extension):
#   PAIR.origin1.tsv,       spineOrigin's origin and terminus of replication of
#   PAIR.origin2.tsv        each genome (the plot and the figures use them)
#   PAIR.backbone           spineAlign's two-genome backbone file
#   PAIR.repeats.tsv        the repeat copies of both genomes (IS elements, rRNA
#                           operons) that spineAlign paired only where unique
#                           sequence anchors them (not with --paf); spineCohort
#                           --repeats reads it beside the next two
#   PAIR.oriented.backbone  the same with genome 2 turned and ordered against
#   PAIR.map.tsv            genome 1, and where each of its records went
#   PAIR.mauve, PAIR.homblk the intermediate files
#   PAIR.listing            the backbone listing
#   PAIR.svg                its plot
#   PAIR.stats.tsv          spineStats' figures of the listing, with the origins
#                           used (the summary this script prints comes from them)
# Every file is written under a temporary name and renamed when its step has
# succeeded (spineOrient does so for the map itself). The programs are taken from the folder of this script when they
# are there (a build or an installation), otherwise from the PATH.
set -u
prog=spinePair
version=@PROJECT_VERSION@
usage() {
    cat <<'USAGE'
usage: spinePair [spineAlign options] GENOME1 GENOME2 OUTDIR
Aligns two genomes (FASTA, plain or gzip) with spineAlign and runs the whole
pipeline: spineOrient, spineClean, pairCoords, spineTrace, spinePlot and
spineStats, with each genome's origin and terminus of replication as spineOrigin
estimates them. Writes NAME1_vs_NAME2.listing, its plot NAME1_vs_NAME2.svg and
the files between them into OUTDIR. Options (--preset, -t/--threads, --min-gap, --min-len, --paf) go
to spineAlign; -h/--help shows this text, --version the version.
USAGE
}
# The command line as every program of the suite reads it: a fault is one
# line and the usage on standard error, exit status 1.
bad_usage() {
    echo "$prog: $1" >&2
    usage >&2
    exit 1
}

# spineAlign's options are kept, in order, at the end of "$@" (the words of a
# for loop are fixed when it starts); the three operands go to g1, g2, outdir.
n=$#
count=0
paf=
needs_value=
options_end=
for a; do
    if [ -n "$needs_value" ]; then
        set -- "$@" "$a"
        needs_value=
        continue
    fi
    if [ -z "$options_end" ]; then
        case $a in
            -h | --help) usage; exit 0 ;;
            --version) echo "$prog $version"; exit 0 ;;
            --) options_end=1; continue ;;
            --help=* | --version=*) bad_usage "option ${a%%=*} takes no value" ;;
            --paf) paf=1; set -- "$@" "$a"; needs_value=$a; continue ;;
            --paf=*) paf=1; set -- "$@" "$a"; continue ;;
            --preset | --threads | --min-gap | --min-len | -t)
                set -- "$@" "$a"; needs_value=$a; continue ;;
            --preset=* | --threads=* | --min-gap=* | --min-len=* | -t?*)
                set -- "$@" "$a"; continue ;;
            --*) bad_usage "unknown option '${a%%=*}'" ;;
            -?*) bad_usage "unknown option '$a'" ;;
        esac
    fi
    count=$((count + 1))
    case $count in
        1) g1=$a ;;
        2) g2=$a ;;
        3) outdir=$a ;;
        *) bad_usage "extra operand '$a'" ;;
    esac
done
[ -z "$needs_value" ] || bad_usage "option $needs_value needs a value"
case $count in
    0) bad_usage "missing GENOME1" ;;
    1) bad_usage "missing GENOME2" ;;
    2) bad_usage "missing OUTDIR" ;;
esac
shift "$n"   # "$@" now holds spineAlign's options alone

here=$(cd "$(dirname "$0")" && pwd)
find_prog() {
    if [ -x "$here/$1" ]; then echo "$here/$1"
    elif command -v "$1" > /dev/null 2>&1; then command -v "$1"
    else echo "$prog: $1 not found beside $0 or on the PATH" >&2; return 1
    fi
}
for p in spineOrigin spineAlign spineOrient spineClean pairCoords spineTrace spinePlot spineStats; do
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

# Alignments given as PAF are converted as they are; otherwise spineAlign also
# writes the repeat table it paired the copies with.
if [ -n "$paf" ]; then
    step "$out.backbone" "$bin_spineAlign" "$@" "$g1" "$g2"
else
    rm -f "$out.repeats.tsv"
    step "$out.backbone" "$bin_spineAlign" --repeats "$out.repeats.tsv" "$@" "$g1" "$g2"
fi
# Where replication starts and ends in each genome, in the genome file's
# coordinates (spineStats and spinePlot carry genome 2's through the map).
step "$out.origin1.tsv" "$bin_spineOrigin" "$g1"
step "$out.origin2.tsv" "$bin_spineOrigin" "$g2"
step "$out.oriented.backbone" "$bin_spineOrient" --map "$out.map.tsv" "$out.backbone" "$g2"
step "$out.mauve" "$bin_spineClean" "$out.oriented.backbone"
step "$out.homblk" "$bin_pairCoords" "$out.mauve"
step "$out.listing" "$bin_spineTrace" "$out.homblk"

# Under the plot's title: how genome 2 was oriented, as spineOrient reads its map.
note=$("$bin_spineOrient" --note "$out.map.tsv") || exit 1
if [ -n "$note" ]; then
    step "$out.svg" "$bin_spinePlot" --note "$note" --replication1 "$out.origin1.tsv" \
        --replication2 "$out.origin2.tsv" --map "$out.map.tsv" "$out.listing"
else
    step "$out.svg" "$bin_spinePlot" --replication1 "$out.origin1.tsv" --replication2 "$out.origin2.tsv" \
        --map "$out.map.tsv" "$out.listing"
fi

# The summary: spineStats' figures of the listing (the ones the plot shows),
# as words.
step "$out.stats.tsv" "$bin_spineStats" --replication1 "$out.origin1.tsv" --replication2 "$out.origin2.tsv" \
    --map "$out.map.tsv" "$out.listing"
awk -F '\t' -v pair="$pair" -v note="$note" '
    function count(n, one, many) { return n " " (n == 1 ? one : many) }
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    NR == 2 {
        printf "%s: %s, %s, %s, %s, %s\n", pair, count($col["rows"], "row", "rows"),
            count($col["collinear_blocks"], "collinear block", "collinear blocks"),
            count($col["backbone_blocks"], "backbone block", "backbone blocks"),
            count($col["rc_rows"], "reverse row", "reverse rows"), count($col["inversions"], "inversion", "inversions")
        if ($col["backbone_share"] == "NA") print "backbone: no aligned length"
        else printf "backbone: %s of %s aligned bp of genome 1 (%.2f%%)\n", $col["backbone_bp1"], $col["aligned_bp1"],
            100 * $col["backbone_share"]
        if (note != "") print note
        for (g = 1; g <= 2; g++) {
            if ($col["origin_source" g] == "estimated")
                printf "genome %d: origin %s, terminus %s (estimated)\n", g, $col["origin" g], $col["terminus" g]
            else printf "genome %d: origin unknown, position 1 used\n", g
        } }' "$out.stats.tsv"
echo "listing: $out.listing"
echo "plot:    $out.svg"
