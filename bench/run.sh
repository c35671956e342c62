#!/bin/sh
# Benchmarks of the four programs on generated inputs.
#
#   sh bench/run.sh BUILD_DIR          (make bench)
#
# Inputs are written by BUILD_DIR/bin/spineGen into BUILD_DIR/bench-data and kept there;
# a file is generated again only when it is missing or older than spineGen. Only the
# inputs of programs that are present in BUILD_DIR/bin are generated.
#
# Each command is run once under timeout and GNU time (exit status and peak memory, the
# maximum resident set size, %M), then BENCH_RUNS times (default 3) directly, keeping the
# fastest wall time. Commands are run under LC_ALL=C, with standard output to /dev/null.
#
# Environment:
#   BENCH_SIZES    row counts (default "100000 1000000 10000000"); spineTrace runs on all
#                  of them, the other programs on those of 10^6 rows and more (on all of
#                  them when none is that large)
#   BENCH_RUNS     timed runs per command (default 3)
#   BENCH_TIMEOUT  seconds after which one run is stopped (default 600)
#   BENCH_LONG     a command whose first run takes longer than this many seconds is not
#                  repeated (default 60)
#   BENCH_SEED     generator seed (default 1)

if [ -z "${BASH_VERSION:-}" ]; then
    exec bash "$0" "$@"
fi
set -u

build=${1:-}
if [ -z "$build" ]; then
    echo "usage: sh bench/run.sh BUILD_DIR" >&2
    exit 2
fi
bin=$build/bin
data=$build/bench-data
gen=$bin/spineGen
sizes=${BENCH_SIZES:-"100000 1000000 10000000"}
runs=${BENCH_RUNS:-3}
limit=${BENCH_TIMEOUT:-600}
long=${BENCH_LONG:-60}
seed=${BENCH_SEED:-1}
export LC_ALL=C

for n in $sizes; do
    if ! [[ $n =~ ^[1-9][0-9]*$ ]] || [ "$n" -gt 2000000000 ]; then
        echo "bench: BENCH_SIZES must list row counts from 1 to 2000000000, got '$n'" >&2
        exit 2
    fi
done

if [ ! -x "$gen" ]; then
    echo "bench: $gen is missing; build it with: cmake --build $build --target spineGen" >&2
    exit 1
fi
mkdir -p "$data" || exit 1

tmp=$(mktemp "$data/.time.XXXXXX") || exit 1
err=$(mktemp "$data/.err.XXXXXX") || exit 1
trap 'rm -f "$tmp" "$err" "$data"/.gen.*' EXIT
trap 'exit 130' INT TERM

# GNU time measures the peak memory: the group bench of the project's installer.
sh "$(dirname "$0")/../tools/prereqs.sh" bench || echo "bench: without GNU time peak memory is reported as n/a" >&2
time_bin=""
if [ -x /usr/bin/time ] && /usr/bin/time -f '%e %M' -o "$tmp" true 2>/dev/null; then
    time_bin=/usr/bin/time
else
    echo "bench: GNU time (/usr/bin/time, Debian package 'time') not found; peak memory is reported as n/a" >&2
fi

# ---------------------------------------------------------------------------------------
# Inputs.

# Rough bytes per row of each generated file, for the free-space check.
declare -A row_bytes=([homblk]=90 [worst]=90 [progressive]=50 [mauve]=50 [tsv]=50)

# input MODE N: prints the path of the generated file (generating it if needed); fails
# when it cannot be written.
input() {
    local mode=$1 n=$2 f need free part
    f=$data/$mode-$n-s$seed.txt
    if [ -s "$f" ] && ! [ "$gen" -nt "$f" ]; then
        echo "$f"
        return 0
    fi
    rm -f "$f"
    need=$(( n * ${row_bytes[$mode]} / 1024 * 12 / 10 + 1024 ))
    free=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
    if [ -n "$free" ] && [ "$free" -lt "$need" ]; then
        echo "bench: not enough space in $data for $mode $n (need ~$((need / 1024)) MB, free $((free / 1024)) MB)" >&2
        return 1
    fi
    echo "bench: generating $mode $n" >&2
    part=$(mktemp "$data/.gen.XXXXXX") || return 1
    if ! "$gen" "$mode" "$n" "$seed" >"$part"; then
        rm -f "$part"
        echo "bench: spineGen $mode $n failed" >&2
        return 1
    fi
    chmod 644 "$part"
    mv "$part" "$f" || return 1
    echo "$f"
}

# ---------------------------------------------------------------------------------------
# Timing.

TIMEFORMAT=%3R

# larger A B: succeeds when the decimal A is greater than B.
larger() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'
}

# measure CMD ARGS...: runs the command with standard output to /dev/null, first once under
# timeout and GNU time (exit status, peak memory), then $runs times directly for the wall
# time, so that the launchers do not count. A command whose first run takes longer than
# $long seconds is not repeated; its first run's time is kept. Sets m_sec (best wall
# seconds, as text), m_kb (peak RSS in KB, or empty) and m_status ("ok", "timeout" or
# "exit N").
measure() {
    local i rc line sec kb best=""
    m_kb=""
    m_sec=""
    m_status=ok
    if [ -n "$time_bin" ]; then
        "$time_bin" -f '%e %M' -o "$tmp" timeout "$limit" "$@" >/dev/null 2>"$err" </dev/null
        rc=$?
        line=$(tail -n 1 "$tmp")
        sec=${line%% *}
        kb=${line##* }
        if [[ $kb =~ ^[0-9]+$ ]]; then
            m_kb=$kb
        fi
    else
        { time timeout "$limit" "$@" >/dev/null 2>"$err" </dev/null; } 2>"$tmp"
        rc=$?
        sec=$(tail -n 1 "$tmp")
    fi
    if [ "$rc" -eq 124 ]; then
        m_status=timeout
        return
    elif [ "$rc" -ne 0 ]; then
        m_status="exit $rc"
        return
    fi
    if larger "$sec" "$long"; then
        m_sec=$sec
        return
    fi
    for ((i = 1; i <= runs; i++)); do
        { time "$@" >/dev/null 2>"$err" </dev/null; } 2>"$tmp"
        rc=$?
        if [ "$rc" -ne 0 ]; then
            m_status="exit $rc"
            return
        fi
        sec=$(tail -n 1 "$tmp")
        if [ -z "$best" ] || larger "$best" "$sec"; then
            best=$sec
        fi
    done
    m_sec=${best:-$sec}
}

# ---------------------------------------------------------------------------------------
# Table.

declare -A res_sec res_ratio res_bpr res_tool res_toolsec

fmt='%-10s %-11s %9s %9s %9s %7s %8s %7s  %-15s %9s %7s  %s\n'
printf "$fmt" program input rows seconds floor_s ratio peak_MB B/row compared_with tool_s speedup note
printf "$fmt" ---------- ----------- --------- --------- --------- ------- -------- ------- --------------- --------- ------- ----

# bench PROG MODE N FLOOR_KIND TOOL_NAME: times PROG on the MODE input of N rows against
# the floor (cat of the file, three times for spineTrace) and the comparison tool, and
# prints one table row.
bench() {
    local prog=$1 mode=$2 n=$3 tool=$4 f key sec ratio mb bpr floor toolsec="" speed="" note=""
    f=$(input "$mode" "$n") || {
        printf "$fmt" "$prog" "$mode" "$n" - - - - - - - - "no input"
        return
    }
    key=$prog:$mode:$n

    if [ "$prog" = spineTrace ]; then
        measure cat "$f" "$f" "$f"
    else
        measure cat "$f"
    fi
    floor=$m_sec

    case $tool in
        cut) measure cut -f1,2 "$f"; toolsec=$m_sec ;;
        sort) measure sort -n -k1,1 "$f"; toolsec=$m_sec ;;
    esac

    # spanLabel takes the two labels after its input file.
    if [ "$prog" = spanLabel ]; then measure "$bin/$prog" "$f" A B; else measure "$bin/$prog" "$f"; fi
    sec=$m_sec
    [ "$m_status" = ok ] || note=$m_status
    if [ "$m_status" != ok ] && [ -s "$err" ]; then
        note="$note: $(head -c 60 "$err" | head -n 1)"
    fi

    ratio=-; mb=n/a; bpr=n/a
    if [ -n "$sec" ] && [ "$m_status" = ok ]; then
        ratio=$(awk -v a="$sec" -v b="$floor" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }')
        if [ -n "$m_kb" ]; then
            mb=$(awk -v k="$m_kb" 'BEGIN { printf "%.1f", k / 1024 }')
            bpr=$(awk -v k="$m_kb" -v n="$n" 'BEGIN { printf "%.1f", k * 1024 / n }')
        fi
        if [ -n "$toolsec" ]; then
            speed=$(awk -v a="$sec" -v b="$toolsec" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }')
        fi
        res_sec[$key]=$sec
        res_ratio[$key]=$ratio
        res_bpr[$key]=$bpr
        res_tool[$key]=$speed
    fi
    local shown_tool=""
    case $tool in
        cut) shown_tool="cut -f1,2" ;;
        sort) shown_tool="sort -n -k1,1" ;;
    esac
    printf "$fmt" "$prog" "$mode" "$n" "${sec:--}" "${floor:--}" "$ratio" "$mb" "$bpr" \
        "${shown_tool:--}" "${toolsec:--}" "${speed:--}" "$note"
}

# Sanity check on the smallest input: the number of output lines.
check_lines() {
    local prog=$1 mode=$2 n=$3 f want got
    f=$(input "$mode" "$n") || return
    case $prog in
        spineClean) want=$(awk -F'\t' '!(/seq0_leftend/ || ($1 == 0 && $2 == 0) || ($3 == 0 && $4 == 0))' "$f" | wc -l) ;;
        *) want=$n ;;
    esac
    local labels=""
    [ "$prog" = spanLabel ] && labels="A B"
    got=$(timeout "$limit" "$bin/$prog" "$f" $labels 2>/dev/null </dev/null | wc -l)
    if [ "$got" -ne "$want" ]; then
        echo "bench: $prog on $mode $n wrote $got lines, expected $want" >&2
    fi
}

big_sizes=""
for n in $sizes; do
    [ "$n" -ge 1000000 ] && big_sizes="$big_sizes $n"
done
[ -n "$big_sizes" ] || big_sizes=$sizes
smallest=$(printf '%s\n' $sizes | sort -n | head -n 1)
smallest_big=$(printf '%s\n' $big_sizes | sort -n | head -n 1)

ran=""
for prog in spineTrace spineClean pairCoords spanLabel; do
    if [ ! -x "$bin/$prog" ]; then
        printf "$fmt" "$prog" - - - - - - - - - - "not built, skipped"
        continue
    fi
    ran="$ran $prog"
    case $prog in
        spineTrace)
            check_lines spineTrace homblk "$smallest"
            for n in $sizes; do
                bench spineTrace homblk "$n" none
                bench spineTrace worst "$n" none
            done
            ;;
        spineClean)
            check_lines spineClean progressive "$smallest_big"
            for n in $big_sizes; do bench spineClean progressive "$n" cut; done
            ;;
        pairCoords)
            check_lines pairCoords mauve "$smallest_big"
            for n in $big_sizes; do bench pairCoords mauve "$n" sort; done
            ;;
        spanLabel)
            check_lines spanLabel tsv "$smallest_big"
            for n in $big_sizes; do bench spanLabel tsv "$n" cut; done
            ;;
    esac
done

# spineOrient: a draft genome 2 of 200 contigs (5 Mb of gzip FASTA) and a backbone of 10^6
# rows against it; the floor is reading both files (zcat of the genome, cat of the backbone).
orient_sec=""
if [ -x "$bin/spineOrient" ]; then
    row_bytes[draft-backbone]=32
    row_bytes[draft-genome]=6
    ob=$(input draft-backbone 1000000) && og=$(input draft-genome 1000000) && {
        if [ ! -s "$og.gz" ] || [ "$og" -nt "$og.gz" ]; then gzip -1 -c "$og" > "$og.gz.part" && mv "$og.gz.part" "$og.gz"; fi
        measure sh -c 'zcat "$1" > /dev/null; cat "$2" > /dev/null' sh "$og.gz" "$ob"
        floor=$m_sec
        measure "$bin/spineOrient" --map /dev/null "$ob" "$og.gz"
        orient_sec=$m_sec
        ratio=$(awk -v a="$orient_sec" -v b="$floor" 'BEGIN { if (a != "" && b > 0) printf "%.1f", a / b; else print "-" }')
        mb=n/a; bpr=n/a
        [ -n "$m_kb" ] && mb=$(awk -v k="$m_kb" 'BEGIN { printf "%.1f", k / 1024 }') &&
            bpr=$(awk -v k="$m_kb" 'BEGIN { printf "%.1f", k * 1024 / 1000000 }')
        note=""; [ "$m_status" = ok ] || note=$m_status
        printf "$fmt" spineOrient "draft+gz" 1000000 "${orient_sec:--}" "${floor:--}" "$ratio" "$mb" "$bpr" - - - "$note"
        [ "$m_status" = ok ] || orient_sec=""
    }
fi

# spineStats: the listing spineTrace writes for the realistic HomBlk file (and for the
# worst case, every row its own block: genome-2 numbers scattered, so the distances walk
# memory at random); the floor is cat of the listing.
stats_sizes=""
if [ -x "$bin/spineStats" ] && [ -x "$bin/spineTrace" ]; then
    for n in $big_sizes; do
        for mode in homblk worst; do
            hb=$(input "$mode" "$n") || continue
            lst=$data/listing-$mode-$n-s$seed.txt
            if [ ! -s "$lst" ] || [ "$hb" -nt "$lst" ] || [ "$bin/spineTrace" -nt "$lst" ]; then
                echo "bench: generating the $mode listing of $n rows" >&2
                "$bin/spineTrace" "$hb" > "$lst.part" && mv "$lst.part" "$lst" || { rm -f "$lst.part"; continue; }
            fi
            measure cat "$lst"
            floor=$m_sec
            measure "$bin/spineStats" "$lst"
            key=spineStats:listing-$mode:$n
            ratio=-; mb=n/a; bpr=n/a; note=""
            if [ "$m_status" = ok ]; then
                ratio=$(awk -v a="$m_sec" -v b="$floor" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }')
                [ -n "$m_kb" ] && mb=$(awk -v k="$m_kb" 'BEGIN { printf "%.1f", k / 1024 }') &&
                    bpr=$(awk -v k="$m_kb" -v n="$n" 'BEGIN { printf "%.1f", k * 1024 / n }')
                res_ratio[$key]=$ratio
                res_bpr[$key]=$bpr
            else
                note=$m_status
            fi
            printf "$fmt" spineStats "listing-$mode" "$n" "${m_sec:--}" "${floor:--}" "$ratio" "$mb" "$bpr" - - - "$note"
        done
        stats_sizes="$stats_sizes $n"
    done
fi

# ---------------------------------------------------------------------------------------
# Targets.

echo
echo "floor_s: cat of the input (three times over for spineTrace, which reads its input in three"
echo "passes); ratio = seconds / floor_s; speedup = tool_s / seconds; peak_MB is the maximum"
echo "resident set size; B/row = peak memory / rows. Times are the best of $runs runs."
echo
echo "targets:"
# target TEXT VALUE_DESCRIPTION PASS(0/1/empty)
verdict() {
    local text=$1 value=$2 pass=$3
    if [ -z "$value" ]; then
        printf '  %-62s %-22s %s\n' "$text" "not measured" ""
    elif [ "$pass" = 1 ]; then
        printf '  %-62s %-22s %s\n' "$text" "$value" PASS
    else
        printf '  %-62s %-22s %s\n' "$text" "$value" FAIL
    fi
}
# test_ratio KEY MAX TEXT: ratio to floor within MAX
test_ratio() {
    local v=${res_ratio[$1]:-}
    if [ -z "$v" ] || [ "$v" = - ]; then verdict "$3" "" ""; return; fi
    verdict "$3" "${v}x floor" "$(awk -v v="$v" -v m="$2" 'BEGIN { print (v <= m) ? 1 : 0 }')"
}
test_bpr() {
    local v=${res_bpr[$1]:-}
    if [ -z "$v" ] || [ "$v" = n/a ]; then verdict "$3" "" ""; return; fi
    verdict "$3" "$v B/row" "$(awk -v v="$v" -v m="$2" 'BEGIN { print (v < m) ? 1 : 0 }')"
}
test_speedup() {
    local v=${res_tool[$1]:-}
    if [ -z "$v" ] || [ "$v" = - ]; then verdict "$3" "" ""; return; fi
    verdict "$3" "${v}x ($4)" "$(awk -v v="$v" -v m="$2" 'BEGIN { print (v >= m) ? 1 : 0 }')"
}

for prog in $ran; do
    case $prog in
        spineTrace)
            test_ratio spineTrace:homblk:1000000 5 "spineTrace homblk 10^6 within 5x of cat x3"
            test_ratio spineTrace:worst:10000000 10 "spineTrace worst 10^7 within 10x of cat x3"
            test_bpr spineTrace:homblk:10000000 100 "spineTrace homblk 10^7 peak memory < 100 B/row"
            test_bpr spineTrace:worst:10000000 100 "spineTrace worst 10^7 peak memory < 100 B/row"
            ;;
        spineClean | spanLabel)
            mode=progressive
            [ "$prog" = spanLabel ] && mode=tsv
            for n in $big_sizes; do
                test_ratio "$prog:$mode:$n" 5 "$prog $n within 5x of cat"
                test_speedup "$prog:$mode:$n" 1.0001 "$prog $n faster than cut -f1,2" "cut/prog"
            done
            ;;
        pairCoords)
            for n in $big_sizes; do
                test_speedup "pairCoords:mauve:$n" 3 "pairCoords $n at least 3x faster than sort -n -k1,1" "sort/prog"
            done
            test_bpr pairCoords:mauve:10000000 100 "pairCoords 10^7 peak memory < 100 B/row"
            ;;
    esac
done
for n in $stats_sizes; do
    test_ratio "spineStats:listing-homblk:$n" 5 "spineStats listing $n within 5x of cat"
    test_bpr "spineStats:listing-homblk:$n" 100 "spineStats listing $n peak memory < 100 B/row"
    test_bpr "spineStats:listing-worst:$n" 100 "spineStats worst listing $n peak memory < 100 B/row"
done
if [ -x "$bin/spineOrient" ]; then
    if [ -n "$orient_sec" ]; then
        verdict "spineOrient 5 Mb gzip FASTA + 10^6-row backbone under 1 s" "${orient_sec} s" \
            "$(awk -v v="$orient_sec" 'BEGIN { print (v < 1) ? 1 : 0 }')"
    else
        verdict "spineOrient 5 Mb gzip FASTA + 10^6-row backbone under 1 s" "" ""
    fi
fi
exit 0
