#!/bin/sh
# make run: the whole pipeline on a real progressiveMauve backbone file.
#   spineClean  -> the Mauve backbone file (header and one-genome rows dropped)
#   pairCoords  -> the HomBlk file (blocks numbered along both genomes)
#   spineTrace  -> the backbone listing
# Usage: run.sh BUILD_DIR [PROGRESSIVE_BACKBONE]
set -e
build=${1:-build}
here=$(dirname "$0")
input=${2:-$here/real/hpylori26695_vs_J99_Eslice.backbone}
bin=$build/bin
out=$build/run
mkdir -p "$out"
name=$(basename "$input" .backbone)

if [ ! -x "$bin/spineClean" ] || [ ! -x "$bin/pairCoords" ]; then
    # Only spineTrace is built: trace the bundled HomBlk file.
    "$bin/spineTrace" "$here/worked/toy.homblk"
    exit 0
fi
"$bin/spineClean" "$input" > "$out/$name.mauve"
"$bin/pairCoords" "$out/$name.mauve" > "$out/$name.homblk"
"$bin/spineTrace" "$out/$name.homblk" > "$out/$name.listing"
cat "$out/$name.listing"
rows=$(wc -l < "$out/$name.listing")
backbone=$(awk -F '\t' '$NF != "HOM" && $NF != "RC" { n[$NF] = 1 } END { print length(n) }' "$out/$name.listing")
echo
echo "$input: $rows homologous blocks, $backbone backbone blocks"
echo "files: $out/$name.mauve, $out/$name.homblk, $out/$name.listing"
if [ -x "$bin/spinePlot" ]; then
    "$bin/spinePlot" "$out/$name.listing" > "$out/$name.svg"
    echo "plot: $out/$name.svg"
fi
