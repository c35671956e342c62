#!/bin/bash
# The whole pipeline on every real progressiveMauve backbone file in examples/,
# and on the toy chain, against committed expected files.
# Usage: real_examples.sh BIN_DIR TESTS_DIR   (UPDATE=1 rewrites the expected files)
set -u
bin=$1 tests=$2
examples=$tests/../examples
want=$tests/expected
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for input in "$examples"/real/*.backbone "$examples"/worked/toy.backbone; do
    name=$(basename "$input" .backbone)
    "$bin/spineClean" "$input" > "$tmp/$name.mauve" &&
        "$bin/pairCoords" "$tmp/$name.mauve" > "$tmp/$name.homblk" &&
        "$bin/spineTrace" "$tmp/$name.homblk" > "$tmp/$name.listing"
    if [ $? != 0 ]; then echo "FAIL $name: a step failed"; fail=1; continue; fi
    for kind in mauve homblk listing; do
        if [ "${UPDATE:-}" = 1 ]; then mkdir -p "$want"; cp "$tmp/$name.$kind" "$want/$name.$kind"; continue; fi
        if cmp -s "$tmp/$name.$kind" "$want/$name.$kind"; then
            echo "ok   $name.$kind"
        else
            echo "FAIL $name.$kind differs"; diff "$want/$name.$kind" "$tmp/$name.$kind" | head -10; fail=1
        fi
    done
done
# The toy chain ends in the worked HomBlk example.
cmp -s "$tmp/toy.homblk" "$examples/worked/toy.homblk" || { echo "FAIL toy chain HomBlk"; fail=1; }
exit $fail
