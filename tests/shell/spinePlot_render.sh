#!/bin/bash
# spinePlot's pictures as a reader gets them: every SVG of the golden cases, the
# plots of all real example genome pairs and of a generated listing of 100,000
# rows must be well-formed XML (xmllint), render to PNG with librsvg
# (rsvg-convert) at the size the SVG declares, and not be blank: taking out the
# data layers (the elements with class="data", one per line) must change the
# picture. The large listing must also stay small.
# Usage: spinePlot_render.sh BIN_DIR TESTS_DIR
set -u
bin=$1 tests=$2
plot=$bin/spinePlot
fail=0
check() { # description, status of the check
    if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

for tool in xmllint rsvg-convert; do
    command -v "$tool" >/dev/null || { echo "FAIL $tool is missing (sh tools/prereqs.sh installs it)"; exit 1; }
done
for prog in spinePlot spineTrace spineClean pairCoords spineGen; do
    [ -x "$bin/$prog" ] || { echo "FAIL $bin/$prog is missing"; exit 1; }
done

# Width and height of a PNG, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

# svg_ok FILE [empty]: well-formed, renders at its declared size, and its data
# layers draw something (with "empty": it has none and still renders).
svg_ok() {
    xmllint --noout "$1" || return 1
    rsvg-convert -o "$tmp/full.png" "$1" || return 1
    local want
    want=$(sed -n 's/^<svg [^>]* width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' "$1")
    [ -n "$want" ] && [ "$(png_size "$tmp/full.png")" = "$want" ] || { echo "  PNG is not ${want:-?}"; return 1; }
    grep -v 'class="data"' "$1" > "$tmp/bare.svg"
    if [ "${2:-}" = empty ]; then
        cmp -s "$1" "$tmp/bare.svg"
        return
    fi
    rsvg-convert -o "$tmp/bare.png" "$tmp/bare.svg" || return 1
    ! cmp -s "$tmp/full.png" "$tmp/bare.png"
}

# Golden cases that write a picture.
for dir in "$tests"/cli/spinePlot/*/; do
    case=$(basename "$dir")
    [ -f "$dir/status" ] && [ "$(cat "$dir/status")" != 0 ] && continue
    if [ -s "$dir/stdout" ] && grep -q 'class="data"' "$dir/stdout"; then
        svg_ok "$dir/stdout"; check "golden $case renders, not blank" $?
    else
        svg_ok "$dir/stdout" empty; check "golden $case renders (no rows)" $?
    fi
done

# The real progressiveMauve examples, through the whole pipeline.
for backbone in "$tests"/../examples/real/*.backbone; do
    name=$(basename "$backbone" .backbone)
    "$bin/spineClean" "$backbone" > "$tmp/m" && "$bin/pairCoords" "$tmp/m" > "$tmp/h" &&
        "$bin/spineTrace" "$tmp/h" > "$tmp/$name.listing"
    check "$name: pipeline" $?
    "$plot" "$tmp/$name.listing" > "$tmp/$name.svg" 2> "$tmp/err"
    [ $? = 0 ] && [ ! -s "$tmp/err" ]; check "$name: spinePlot exits 0, quietly" $?
    svg_ok "$tmp/$name.svg"; check "$name: plot renders, not blank" $?
    rows=$(wc -l < "$tmp/$name.listing")
    grep -q ">$rows rows · " "$tmp/$name.svg"; check "$name: title counts $rows rows" $?
done

# A generated listing of 100,000 rows: reduced, and says so.
"$bin/spineGen" homblk 100000 3 > "$tmp/big.homblk" && "$bin/spineTrace" "$tmp/big.homblk" > "$tmp/big.listing"
check "generated listing of 100,000 rows" $?
"$plot" "$tmp/big.listing" > "$tmp/big.svg"; check "spinePlot on 100,000 rows exits 0" $?
size=$(wc -c < "$tmp/big.svg")
[ "$size" -lt 3000000 ]; check "100,000 rows give a small SVG ($size bytes)" $?
grep -q 'Large input, reduced to stay small' "$tmp/big.svg"; check "the legend says the picture was reduced" $?
svg_ok "$tmp/big.svg"; check "100,000 rows: plot renders, not blank" $?

exit $fail
