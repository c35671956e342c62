#!/bin/sh
# make fuzz: builds the fuzz targets with clang's libFuzzer (plus ASan and UBSan)
# and runs each for FUZZ_SECONDS (default 60). New inputs go to
# BUILD/corpus/NAME; the seed corpus in fuzz/corpus/NAME is only read. Crashes
# are written to BUILD/crashes/.
# Usage: run.sh [BUILD_DIR]   env: FUZZ_SECONDS, FUZZ_TARGETS, FUZZ_JOBS
set -e
build=${1:-build-fuzz}
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
sh "$src/tools/prereqs.sh" fuzz || exit 1
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSPINE_FUZZ=ON -DSPINE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
targets=${FUZZ_TARGETS:-$(cd "$build/bin" && ls fuzz_* | sed 's/^fuzz_//')}
mkdir -p "$build/crashes"
status=0
for t in $targets; do
    mkdir -p "$build/corpus/$t"
    echo "== fuzz_$t for ${seconds}s"
    # A target may come with a dictionary of the tokens of its input format.
    dict=""
    [ -f "$src/fuzz/$t.dict" ] && dict="-dict=$src/fuzz/$t.dict"
    if ! "$build/bin/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 $dict \
            -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "$src/fuzz/corpus/$t" 2> "$build/fuzz_$t.log"; then
        echo "fuzz_$t FAILED: see $build/fuzz_$t.log and $build/crashes/"; status=1
    fi
    grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$build/fuzz_$t.log" | tail -2
done
exit $status
