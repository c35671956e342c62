#!/bin/bash
# spineAlign on a cohort against one reference: one process per pair against
# one --each process, and one pair of complete genomes on 1 thread and on all.
#
#   bash bench/align_many.sh BUILD_DIR [N] [LENGTH]
#
# Simulates N + 1 genomes of LENGTH bp (default 10 genomes 2 of 5 Mb, a third
# of them drafts; tests/simulate_cohort.py, seed 1) into
# BUILD_DIR/bench-data/align_many (kept: a second run reuses them), takes the
# first as the reference and reports, in seconds of wall clock (the fastest of
# BENCH_RUNS runs, default 1):
#  - each step of one pair (spineAlignPhases): the index's own time;
#  - N runs of spineAlign REF G (one process per pair) against one run of
#    spineAlign --each LIST REF, the saving per genome, and whether every
#    output is the same;
#  - one pair of complete genomes with -t 1 and -t THREADS (default: all
#    cores), the speed-up, and whether the outputs are the same.
# Environment: THREADS, BENCH_RUNS. Run it on an otherwise idle machine: the
# times are wall clock.
set -u
build=$(cd "${1:?usage: align_many.sh BUILD_DIR [N] [LENGTH]}" && pwd) || exit 1
n=${2:-10} length=${3:-5000000}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
threads=${THREADS:-$(nproc)} runs=${BENCH_RUNS:-1}
for p in spineAlign spineAlignPhases; do
    [ -x "$bin/$p" ] || { echo "align_many: $bin/$p is not built" >&2; exit 1; }
done
data=$build/bench-data/align_many/n${n}_l${length}
if [ ! -s "$data/truth.tsv" ]; then
    rm -rf "$data" && mkdir -p "$data"
    python3 "$here/../tests/simulate_cohort.py" --genomes $((n + 1)) --length "$length" --divergence 0.03 \
        --drafts 0.3 --seed 1 "$data" > /dev/null 2>&1 || { echo "align_many: simulation failed" >&2; exit 1; }
fi
mapfile -t genomes < <(ls "$data"/*.fasta | sort)
ref=${genomes[0]}
out=$data/out
rm -rf "$out" && mkdir -p "$out/pair" "$out/each"

# best CMD...: the fastest wall time of $runs runs, in seconds.
best() {
    local b= s e t
    for ((r = 0; r < runs; r++)); do
        s=$(date +%s.%N)
        "$@" || return 1
        e=$(date +%s.%N)
        b=$(awk -v b="$b" -v t="$e - $s" 'BEGIN { split(t, x, " - "); t = x[1] - x[2]; print (b == "" || t < b) ? t : b }')
    done
    printf '%.2f' "$b"
}

echo "reference $(basename "$ref"), $n genomes 2 of $length bp, -t $threads, load $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "-- one pair, step by step ($(basename "${genomes[1]}"))"
"$bin/spineAlignPhases" -t "$threads" "$ref" "${genomes[1]}" | sed 's/^/   /'

list=$out/list.tsv
: > "$list"
for g in "${genomes[@]:1}"; do printf '%s\t%s\n' "$g" "$out/each/$(basename "$g").backbone" >> "$list"; done
pairs() {
    local g
    for g in "${genomes[@]:1}"; do
        "$bin/spineAlign" -t "$threads" "$ref" "$g" > "$out/pair/$(basename "$g").backbone" 2> /dev/null || return 1
    done
}
each() { "$bin/spineAlign" -t "$threads" --each "$list" "$ref" 2> /dev/null; }
tp=$(best pairs) || { echo "align_many: a pair failed" >&2; exit 1; }
te=$(best each) || { echo "align_many: --each failed" >&2; exit 1; }
same=yes
for g in "${genomes[@]:1}"; do
    cmp -s "$out/pair/$(basename "$g").backbone" "$out/each/$(basename "$g").backbone" || same=NO
done
echo "-- $n genomes 2"
echo "   one process per pair  $tp s"
echo "   one --each process    $te s"
echo "   saved per genome      $(awk -v p="$tp" -v e="$te" -v n="$n" 'BEGIN { printf "%.3f", (p - e) / n }') s; outputs the same: $same"

# The first complete genome 2 (one record) after the reference.
one=
for g in "${genomes[@]:1}"; do
    [ "$(grep -c '^>' "$g")" = 1 ] && { one=$g; break; }
done
if [ -n "$one" ]; then
    on1() { "$bin/spineAlign" -t 1 "$ref" "$one" > "$out/t1"; }
    onN() { "$bin/spineAlign" -t "$threads" "$ref" "$one" > "$out/tn"; }
    t1=$(best on1) && tn=$(best onN) || { echo "align_many: the pair failed" >&2; exit 1; }
    cmp -s "$out/t1" "$out/tn" && s=yes || s=NO
    echo "-- one pair of complete genomes ($(basename "$one"))"
    echo "   -t 1 $t1 s, -t $threads $tn s: $(awk -v a="$t1" -v b="$tn" 'BEGIN { printf "%.2f", a / b }')x; outputs the same: $s"
fi
