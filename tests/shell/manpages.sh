#!/bin/bash
# The manual pages in man/: each renders with groff without a single warning, has
# the usual sections, carries the project's version, quotes the programs' messages
# exactly as the programs print them, and shows examples whose output the programs
# really give.
# Usage: manpages.sh BIN_DIR TESTS_DIR
set -u
# has_lines is often the last command of a pipeline: run it in this shell, so
# that what it finds counts.
shopt -s lastpipe
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
src=$(cd "$tests/.." && pwd)
man=$src/man
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C.UTF-8

bad() { echo "FAIL $*"; fail=1; }

command -v groff > /dev/null 2>&1 || { echo "FAIL groff is not installed (make prereqs installs groff-base)"; exit 1; }

# One page a program: the build's list of them (from SPINE_PROGRAMS and
# SPINE_SCRIPTS in the top-level CMakeLists.txt).
list=$bin/../programs.tsv
[ -s "$list" ] || { echo "FAIL $list is missing: configure the build"; exit 1; }
mapfile -t pages < <(cut -f1 "$list")
mapfile -t scripts < <(awk -F '\t' '$2 == "script" { print $1 }' "$list")

# The project's version, as project() sets it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$bin/../CMakeCache.txt" 2>/dev/null)
[ -n "$version" ] || version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

# Rendered text with bold and underlining stripped; one file per page.
render() { groff -man -Tutf8 -P-cbou "$man/$1.1" 2> /dev/null; }

# Leading and trailing blanks removed, inner runs of blanks and tabs made one
# blank, blank lines dropped.
squeeze() { sed 's/[[:space:]]\+/ /g; s/^ //; s/ $//' | grep -v '^$'; }

# Only leading and trailing blanks removed: messages keep their inner blanks.
trim() { sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$'; }

# The non-blank lines of the text on standard input must follow one another in
# the rendered page $1: exactly (messages), or with blanks and tabs evened out
# (tables in examples).
has_lines() {  # PAGE WHAT [squeeze] < TEXT
    local page=$1 what=$2 how=${3:-trim} want text
    [ -f "$tmp/$page.$how" ] || render "$page" | $how > "$tmp/$page.$how"
    want=$($how)
    [ -n "$want" ] || { bad "$page.1: $what: nothing to look for"; return; }
    text=$(cat "$tmp/$page.$how")
    [[ $'\n'$text$'\n' == *$'\n'"$want"$'\n'* ]] ||
        { bad "$page.1: $what: the page does not show"; printf '%s\n' "$want" | sed 's/^/    | /'; }
}

for p in "${pages[@]}"; do
    f=$man/$p.1
    [ -f "$f" ] || { bad "man/$p.1 is missing"; continue; }

    # groff with all warnings on: no warning, no error.
    groff -man -Tutf8 -ww -z "$f" > "$tmp/out" 2> "$tmp/err"; st=$?
    [ $st = 0 ] && [ ! -s "$tmp/err" ] && [ ! -s "$tmp/out" ] ||
        { bad "groff -man -ww $p.1: status $st"; sed 's/^/    /' "$tmp/err"; }
    # The same through man, when it is there.
    if command -v man > /dev/null 2>&1; then
        MANWIDTH=80 man --warnings -l "$f" > /dev/null 2> "$tmp/err" || bad "man -l $p.1 failed"
        [ -s "$tmp/err" ] && { bad "man --warnings -l $p.1:"; sed 's/^/    /' "$tmp/err"; }
    fi

    # Title line: name, section 1, the project's version.
    th=$(grep -m1 '^\.TH ' "$f")
    upper=$(printf '%s' "$p" | tr '[:lower:]' '[:upper:]')
    [[ $th == ".TH $upper 1 "* ]] || bad "$p.1: title line \"$th\""
    [[ $th == *"\"spine $version\""* ]] || bad "$p.1: title line \"$th\" does not name spine $version"
    grep -qx "$p \\\\- .*" "$f" || bad "$p.1: NAME line is not \"$p \\- ...\""

    # In examples and messages every hyphen-minus is written \- , so that it
    # renders as the ASCII character that a reader can copy into a shell.
    awk -v page="$p.1" '/^\.EX/ { ex = 1; next } /^\.EE/ { ex = 0; next }
        ex { t = $0; gsub(/\\-/, "", t); if (t ~ /-/) { printf "FAIL %s:%d: bare \"-\" in an example: %s\n", page, NR, $0; bad = 1 } }
        END { exit bad }' "$f" || fail=1

    render "$p" > "$tmp/$p.txt"
    for s in NAME SYNOPSIS DESCRIPTION "FILE FORMATS" DIAGNOSTICS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        grep -qx "$s" "$tmp/$p.txt" || bad "$p.1: no section $s"
    done
    # SEE ALSO names every other program.
    seealso=$(sed -n '/^SEE ALSO$/,/^[A-Z]/p' "$tmp/$p.txt")
    for q in "${pages[@]}"; do
        [ "$q" = "$p" ] && continue
        [[ $seealso == *"$q(1)"* ]] || bad "$p.1: SEE ALSO lacks $q(1)"
    done
done

# The messages, as the programs print them. They run in a scratch folder, where the
# file named PATH makes the messages read as the pages write them.
mkdir "$tmp/w"
cd "$tmp/w" || exit 1
for p in spineClean pairCoords spineTrace spanLabel; do
    [ -x "$bin/$p" ] || { bad "$bin/$p is not built"; continue; }
    extra=(); [ $p = spanLabel ] && extra=(A B)
    rm -f PATH

    # Usage text (spanLabel: its argument message), on standard output.
    "$bin/$p" > out 2> err; st=$?
    [ $st = 1 ] && [ ! -s err ] || bad "$p without arguments: status $st"
    has_lines "$p" "usage text" < out

    # A file that cannot be opened: one line, then (but for spanLabel) the usage
    # text again.
    cp out usage
    "$bin/$p" PATH "${extra[@]}" > out 2> err; st=$?
    [ $st = 1 ] && [ ! -s err ] || bad "$p PATH (missing): status $st"
    head -n 1 out | has_lines "$p" "open failure"
    if [ $p = spanLabel ]; then
        [ "$(wc -l < out)" = 1 ] || bad "$p PATH (missing): more than one line; the page shows one"
    else
        tail -n +2 out | cmp -s - usage || bad "$p PATH (missing): not followed by the usage text, as the page says"
    fi

    # A line with too few fields (spineClean: only a line that it rewrites).
    if [ $p = spineClean ]; then printf 'x-y\n' > PATH; else printf 'x\n' > PATH; fi
    "$bin/$p" PATH "${extra[@]}" > out 2> err; st=$?
    [ $st = 1 ] || bad "$p PATH (too few fields): status $st"
    sed -E 's/: line [0-9]+: /: line N: /; s/, found [0-9]+$/, found M/' err | has_lines "$p" "too few fields"

    # A read error: /proc/self/mem opens, but reading it fails.
    "$bin/$p" /proc/self/mem "${extra[@]}" > out 2> err; st=$?
    [ $st = 1 ] || bad "$p /proc/self/mem: status $st"
    sed -E 's|error reading /proc/self/mem: .*|error reading PATH: REASON|' err | has_lines "$p" "read error"

    # A write error.
    "$bin/$p" > /dev/full 2> err; st=$?
    [ $st = 1 ] || bad "$p > /dev/full: status $st"
    sed -E 's|error writing output: .*|error writing output: REASON|' err | has_lines "$p" "write error"
done
# spineTrace's message for a file that changes under it cannot be provoked without
# a race; the program holds its text.
if [ -x "$bin/spineTrace" ]; then
    grep -aq ' changed while it was being read' "$bin/spineTrace" ||
        bad "spineTrace no longer holds the message \"changed while it was being read\""
    grep -qF 'spineTrace: \fIPATH\fP changed while it was being read' "$man/spineTrace.1" ||
        bad "spineTrace.1 lacks the message for a file that changed"
fi

# Running out of memory is provoked in out_of_memory.sh; every page shows the
# message (but a script's: it passes on its programs' messages).
for p in "${pages[@]}"; do
    [[ " ${scripts[*]} " == *" $p "* ]] && continue
    grep -qF "$p: out of memory" "$man/$p.1" || bad "$p.1 lacks the message \"$p: out of memory\""
done

# The examples: every output line that a page shows is what the program writes.
if [ -x "$bin/spineClean" ] && [ -x "$bin/pairCoords" ] && [ -x "$bin/spineTrace" ] && [ -x "$bin/spanLabel" ]; then
    printf 'seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n1\t10\t1\t10\n-31\t-35\t106\t110\n171\t180\t0\t0\n0\t0\t171\t175\n141\t150\t-96\t-105\n' > prog.backbone
    "$bin/spineClean" prog.backbone > out && has_lines spineClean "example output" squeeze < out
    has_lines spineClean "example input" squeeze < prog.backbone

    printf '700\t800\t700\t750\n10\t200\t500\t600\n300\t400\t-10\t-90\n' > three.mauve
    "$bin/pairCoords" three.mauve > out && has_lines pairCoords "example output" squeeze < out
    has_lines pairCoords "example input" squeeze < three.mauve

    "$bin/spineTrace" "$src/examples/worked/toy.homblk" > pair.listing
    has_lines spineTrace "example listing" squeeze < pair.listing
    cut -f 9 pair.listing | grep -v -x -e HOM -e RC | uniq -c > out
    { echo "cut -f 9 pair.listing | grep -v -x -e HOM -e RC | uniq -c"; cat out; } | has_lines spineTrace "example count" squeeze

    printf '100\t250\tfirst\n300\t420\n' > regions.tsv
    "$bin/spanLabel" regions.tsv chr1 + > out && has_lines spanLabel "example output" squeeze < out
    awk -F '\t' '$NF != "HOM" && $NF != "RC"' pair.listing > backbone.tsv
    [ "$(cut -f 9 backbone.tsv | sort -u | tr '\n' ' ')" = "2_HomBlock_1 2_HomBlock_3 2_HomBlock_8 " ] ||
        bad "spanLabel.1: the awk example does not keep the backbone rows"
fi

# spinePlot, once it is built: what its page says of its failures.
if [ -x "$bin/spinePlot" ]; then
    "$bin/spinePlot" > out 2> err; st=$?
    [ $st = 1 ] && [ -s err ] || bad "spinePlot without arguments: status $st; the page says 1 and a usage text on standard error"
    "$bin/spinePlot" PATH_MISSING > out 2> err; st=$?
    [ $st = 1 ] && grep -q PATH_MISSING err || bad "spinePlot with a missing file: status $st; the page says 1 and a message naming the file"
    printf 'not a listing line\n' > NOT_A_LISTING
    "$bin/spinePlot" NOT_A_LISTING > out 2> err; st=$?
    [ $st = 1 ] && grep -q 'NOT_A_LISTING.*line 1' err ||
        bad "spinePlot with a line that is not a listing line: status $st; the page says 1 and a message naming file and line"
    "$bin/spinePlot" pair.listing > out 2> err; st=$?
    [ $st = 0 ] && grep -q '<svg' out || bad "spinePlot pair.listing: status $st; the page says 0 and an SVG image"
fi

# spineOrient: its messages and its worked example, as the program gives them.
if [ -x "$bin/spineOrient" ]; then
    "$bin/spineOrient" > out 2> err; st=$?
    [ $st = 1 ] && [ -s err ] && [ ! -s out ] || bad "spineOrient without arguments: status $st; the page says 1 and a usage text"
    "$bin/spineOrient" --help > out 2> err; st=$?
    [ $st = 0 ] && grep -q '^usage: spineOrient' out || bad "spineOrient --help: status $st"
    printf 'c1\t100\nc2\t60\n' > draft.fa.fai
    printf 'seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n5\t64\t-101\t-160\n-100\t-149\t51\t100\n70\t80\t0\t0\n0\t0\t90\t120\n' > pair.backbone
    has_lines spineOrient "example input" squeeze < pair.backbone
    has_lines spineOrient "example index" squeeze < draft.fa.fai
    "$bin/spineOrient" --map map.tsv pair.backbone draft.fa.fai > out && has_lines spineOrient "example output" squeeze < out
    has_lines spineOrient "example map" squeeze < map.tsv
    awk -F '\t' -v x=41 'x >= $4 && x < $4 + $2 {
        p = ($5 == "+") ? x - $4 + 1 : $2 - (x - $4)
        print $1, p, $3 + p - 1 }' map.tsv | has_lines spineOrient "example of taking a position back" squeeze
    # Messages, with the page's placeholders in place of the particulars.
    check_msg() {  # WHAT SED-SCRIPT ARGS...
        local what=$1 script=$2; shift 2
        "$bin/spineOrient" "$@" > out 2> err; st=$?
        [ $st = 1 ] && [ ! -s out ] || bad "spineOrient $what: status $st or output written"
        sed -E "$script" err | has_lines spineOrient "$what"
    }
    check_msg "open failure" 's/cannot open [^:]*: .*/cannot open PATH: REASON/' PATH_MISSING draft.fa.fai
    printf '1\t2\t3\n' > PATH
    check_msg "field count" 's/: line [0-9]+: /: line N: /; s/found [0-9]+$/found M/' PATH draft.fa.fai
    printf '1\t2\tx\t4\n' > PATH
    check_msg "not a number" 's/: line [0-9]+: /: line N: /; s/field [0-9]+,/field K,/' PATH draft.fa.fai
    printf '1\t2\t3\t400\n' > PATH
    check_msg "beyond genome 2" 's/: line [0-9]+: /: line N: /; s/end [0-9]+ lies/end E lies/; s/\([0-9]+ bp in [^)]*\)/(T bp in GENOME2)/' PATH draft.fa.fai
    printf '1\t2\t-3\t4\n' > PATH
    check_msg "not a segment" 's/: line [0-9]+: /: line N: /; s/ends -?[0-9]+ and -?[0-9]+ are/ends A and B are/' PATH draft.fa.fai
    : > empty.fa
    check_msg "empty genome" 's/empty.fa:/GENOME2:/' pair.backbone empty.fa
    printf '>a\nAC\n>a\nG\n' > twice.fa
    check_msg "name given twice" "s/twice.fa:/GENOME2:/; s/line [0-9]+:/line N:/; s/'a'/'NAME'/; s/line [0-9]+\\)/line M)/" pair.backbone twice.fa
    printf '>a\nAC\n>b\n>c\nG\n' > nobases.fa
    check_msg "no sequence" "s/nobases.fa:/GENOME2:/; s/line [0-9]+:/line N:/; s/'b'/'NAME'/" pair.backbone nobases.fa
    printf 'x\t1\tx\t1\t+\t0\t0\t1\n' > bad.map
    check_msg "not a map" 's/bad.map:/MAP_TSV:/; s/line [0-9]+:/line N:/' --summary bad.map
    printf '>a\nAC\n> b\nG\n' > noname.fa
    check_msg "no name" 's/noname.fa:/GENOME2:/; s/line [0-9]+:/line N:/' pair.backbone noname.fa
    check_msg "read error" 's|error reading /proc/self/mem: .*|error reading PATH: REASON|' /proc/self/mem draft.fa.fai
    # The repeat table: the example, and a garbled table or one of other genomes.
    printf '#record\t1\tchr\t30000\n#record\t2\tg2\t30000\ngenome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n1\tchr\t4001\t5300\t+\t1\t2\t0.980\n1\tchr\t20001\t21300\t+\t1\t2\t0.980\n2\tg2\t4001\t5300\t+\t1\t2\t0.980\n2\tg2\t20001\t21300\t+\t1\t2\t0.980\n' > pair.repeats.tsv
    printf 'g2\t30000\n' > g2.fa.fai
    printf 'seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n1\t4000\t1\t4000\n4001\t5300\t20001\t21300\n5301\t20000\t5301\t20000\n20001\t21300\t4001\t5300\n21301\t30000\t21301\t30000\n' > swapped.backbone
    has_lines spineOrient "example repeat table" squeeze < pair.repeats.tsv
    has_lines spineOrient "example swapped copies" squeeze < swapped.backbone
    "$bin/spineOrient" --repeats pair.repeats.tsv swapped.backbone g2.fa.fai > out &&
        has_lines spineOrient "example without the swapped copies" squeeze < out
    "$bin/spineOrient" swapped.backbone g2.fa.fai | "$bin/spineClean" /dev/stdin > swapped.mauve &&
        "$bin/pairCoords" swapped.mauve > swapped.homblk && "$bin/spineTrace" swapped.homblk > swapped.listing &&
        [ "$("$bin/spineStats" swapped.listing | awk -F '\t' 'NR == 2 { print $22 }')" = 2 ] ||
        bad "spineOrient.1: without the table the swapped copies no longer give a DCJ distance of 2"
    { head -n 3 pair.repeats.tsv; printf '1\tchr\t4001\n'; } > TABLE
    check_msg "garbled repeat table" 's/: line [0-9]+: /: line N: /; s/found [0-9]+$/found M/' --repeats TABLE swapped.backbone g2.fa.fai
    { head -n 3 pair.repeats.tsv; printf '2\tchr\t4001\t5300\t+\t1\t2\t0.980\n'; } > TABLE
    check_msg "copy on an unknown record" "s/: line [0-9]+: /: line N: /; s/'chr'/'NAME'/" --repeats TABLE swapped.backbone g2.fa.fai
    head -n 2 pair.repeats.tsv > TABLE
    check_msg "no header line" 's/^/&/' --repeats TABLE swapped.backbone g2.fa.fai
    sed 's/^#record\t2\tg2\t30000/#record\t2\tg3\t30001/; s/^2\tg2/2\tg3/' pair.repeats.tsv > TABLE
    check_msg "table of another genome 2" "s/record [0-9]+ is/record K is/; s/'g3' of [0-9]+ bp/'NAME' of L bp/; s/'g2' of [0-9]+ bp/'NAME2' of L2 bp/" --repeats TABLE swapped.backbone g2.fa.fai
    printf 'g2\t30000\ng3\t10\n' > two.fai
    cp pair.repeats.tsv TABLE
    check_msg "table of fewer records" 's/it lists [0-9]+ records, the genome has [0-9]+/it lists K records, the genome has K2/' --repeats TABLE swapped.backbone two.fai
    sed 's/chr\t30000/chr\t29999/' pair.repeats.tsv > TABLE
    check_msg "table of another genome 1" 's/hold [0-9]+ bp/hold L bp/; s/position [0-9]+$/position P/' --repeats TABLE swapped.backbone g2.fa.fai
    "$bin/spineOrient" pair.backbone draft.fa.fai > /dev/full 2> err; st=$?
    [ $st = 1 ] || bad "spineOrient > /dev/full: status $st"
    sed -E 's|error writing output: .*|error writing output: REASON|' err | has_lines spineOrient "write error"
fi

# spineStats and spineExport: their failures as the pages give them, and the
# examples on the worked listing.
for p in spineStats spineExport; do
    [ -x "$bin/$p" ] || continue
    extra=(); [ $p = spineExport ] && extra=(--bed1)
    "$bin/$p" > out 2> err; st=$?
    [ $st = 1 ] && [ -s err ] && [ ! -s out ] || bad "$p without arguments: status $st; the page says 1 and a message"
    "$bin/$p" --help > out 2> err; st=$?
    [ $st = 0 ] && grep -q "^usage: $p" out || bad "$p --help: status $st"
    rm -f PATH
    "$bin/$p" PATH "${extra[@]}" > out 2> err; st=$?
    [ $st = 1 ] && [ ! -s out ] || bad "$p PATH (missing): status $st"
    sed -E 's|cannot open PATH: .*|cannot open PATH: REASON|' err | has_lines "$p" "open failure"
    printf '1\t2\t3\n' > PATH
    "$bin/$p" PATH "${extra[@]}" > out 2> err; st=$?
    [ $st = 1 ] && [ ! -s out ] || bad "$p PATH (too few fields): status $st"
    sed -E 's/: line [0-9]+: /: line N: /; s/, found [0-9]+\)$/, found M)/' err | has_lines "$p" "not a listing line"
done
if [ -x "$bin/spineStats" ] && [ -x "$bin/spineExport" ] && [ -f pair.listing ]; then
    "$bin/spineStats" pair.listing --length1 200 --length2 200 --inversions inv.tsv | cut -f 2,3,4,16,19,20,21,22 > out &&
        has_lines spineStats "example row" squeeze < out
    cut -f 1,5-12 inv.tsv | has_lines spineStats "example inversions" squeeze
    # The inversion between inverted copies, and the repeat table's messages.
    printf '#record\t1\tchr\t30000\n#record\t2\tg2\t30000\ngenome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n1\tchr\t9001\t10300\t+\t1\t2\t0.985\n1\tchr\t20001\t21300\t-\t1\t2\t0.985\n2\tg2\t9001\t10300\t+\t1\t2\t0.985\n2\tg2\t20001\t21300\t-\t1\t2\t0.985\n' > inv.repeats.tsv
    printf 'seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n1\t9000\t1\t9000\n-10301\t-20000\t10301\t20000\n21301\t30000\t21301\t30000\n' > inv.backbone
    "$bin/spineClean" inv.backbone > inv.mauve && "$bin/pairCoords" inv.mauve > inv.homblk && "$bin/spineTrace" inv.homblk > inv.listing
    has_lines spineStats "example repeat table" squeeze < inv.repeats.tsv
    has_lines spineStats "example listing of an inversion" squeeze < inv.listing
    "$bin/spineStats" inv.listing --repeats inv.repeats.tsv --inversions rinv.tsv > /dev/null &&
        { echo '$ spineStats inv.listing --repeats inv.repeats.tsv --inversions inv.tsv > /dev/null'
          echo '$ cut -f 1,5,6,15,16,18,21 inv.tsv'; cut -f 1,5,6,15,16,18,21 rinv.tsv; } |
        has_lines spineStats "example repeat columns" squeeze
    stats_msg() {  # WHAT SED-SCRIPT ARGS...
        local what=$1 script=$2; shift 2
        rm -f rinv.tsv
        "$bin/spineStats" "$@" --inversions rinv.tsv > out 2> err; st=$?
        [ $st = 1 ] && [ ! -s out ] && [ ! -e rinv.tsv ] || bad "spineStats $what: status $st or output written"
        sed -E "$script" err | has_lines spineStats "$what"
    }
    { head -n 3 inv.repeats.tsv; printf '1\tchr\t4001\n'; } > TABLE
    stats_msg "garbled repeat table" 's/: line [0-9]+: /: line N: /; s/found [0-9]+$/found M/' inv.listing --repeats TABLE
    head -n 2 inv.repeats.tsv > TABLE
    stats_msg "no header line" 's/^/&/' inv.listing --repeats TABLE
    stats_msg "another length" 's/hold [0-9]+ bp/hold X bp/; s/is [0-9]+$/is Y/; s/^spineStats: inv.repeats.tsv/spineStats: TABLE/' inv.listing --repeats inv.repeats.tsv --length1 31000
    printf 'g3\t30000\t1\t1\t+\t0\t0\t1\n' > g3.map
    stats_msg "another genome 2" "s/^spineStats: inv.repeats.tsv/spineStats: TABLE/; s/record [0-9]+ is/record K is/; s/'g2' of [0-9]+ bp/'NAME' of X bp/; s/'g3' of [0-9]+ bp/'NAME2' of Y bp/" inv.listing --repeats inv.repeats.tsv --map g3.map
    sed 's/chr\t30000/chr\t29999/' inv.repeats.tsv > TABLE
    stats_msg "listing past the table" 's/hold [0-9]+ bp/hold X bp/; s/position [0-9]+$/position P/' inv.listing --repeats TABLE
    printf 'ctgA\t60\nctgB\t140\n' > genome2.fai
    "$bin/spineExport" pair.listing --bed2 --records2 genome2.fai > out && has_lines spineExport "example BED" squeeze < out
    "$bin/spineExport" pair.listing --gff3-1 --name1 chr1 --records2 genome2.fai | head -n 4 > out &&
        has_lines spineExport "example GFF3" squeeze < out
fi
# spineAlign: its worked example and its messages, as the program gives them.
if [ -x "$bin/spineAlign" ]; then
    "$bin/spineAlign" > out 2> err; st=$?
    [ $st = 1 ] && [ ! -s out ] && head -n 1 err | grep -qx 'spineAlign: missing GENOME1' ||
        bad "spineAlign without arguments: status $st; the page says 1 and 'missing GENOME1'"
    "$bin/spineAlign" --help > out 2> err; st=$?
    [ $st = 0 ] && grep -q '^usage: spineAlign' out || bad "spineAlign --help: status $st"
    printf 'chr\t1000\nplasmid\t200\n' > g1.fai
    printf 'c1\t600\nc2\t700\n' > g2.fai
    printf 'c2\t700\t0\t300\t-\tchr\t1000\t100\t400\t290\t300\t60\tcg:Z:300M\nc1\t600\t0\t150\t+\tplasmid\t200\t10\t160\t150\t150\t60\tcg:Z:150M\nc1\t600\t200\t600\t+\tchr\t1000\t500\t900\t390\t400\t60\tcg:Z:100M25I25D275M\n' > in.paf
    has_lines spineAlign "example PAF" squeeze < in.paf
    "$bin/spineAlign" --paf in.paf g1.fai g2.fai > out && has_lines spineAlign "example output" squeeze < out
    # The messages the page names, as the program writes them.
    render spineAlign | squeeze > "$tmp/spineAlign.flat"
    flat=$(tr '\n' ' ' < "$tmp/spineAlign.flat")
    msg() {  # WHAT TEXT: the page holds TEXT
        [[ $flat == *"$2"* ]] || bad "spineAlign.1: $1: the page does not show \"$2\""
    }
    "$bin/spineAlign" -k 15 g1.fai g2.fai 2> err; msg "unknown option" "$(head -n 1 err | sed 's/^spineAlign: //')"
    "$bin/spineAlign" --preset asm2 g1.fai g2.fai 2> err; msg "bad preset" "$(head -n 1 err | sed 's/^spineAlign: //')"
    "$bin/spineAlign" g1.fai g2.fai 2> err; msg "index without sequences" "$(sed 's/^spineAlign: g1.fai/PATH/' err)"
    : > empty.fa
    "$bin/spineAlign" empty.fa g2.fai 2> err; msg "empty file" "$(sed 's/^spineAlign: empty.fa/PATH/' err)"
    printf '>a\n>b\nAC\n' > nobases.fa
    "$bin/spineAlign" nobases.fa g2.fai 2> err; msg "no bases" "$(sed "s/^spineAlign: nobases.fa: line 1/PATH: line N/; s/'a'/'NAME'/" err)"
    printf 'r1\n' > bad.fai
    "$bin/spineAlign" --paf in.paf bad.fai g2.fai 2> err
    msg "not a genome" "$(sed -E 's/^spineAlign: bad.fai: line 1/PATH: line N/' err)"
    printf 'chr\t1000\nchr\t200\n' > twice.fai
    "$bin/spineAlign" --paf in.paf twice.fai g2.fai 2> err
    msg "name twice" "$(sed "s/^spineAlign: twice.fai: line 2/PATH: line N/; s/'chr'/'NAME'/; s/line 1)/line M)/" err)"
    "$bin/spineAlign" --paf in.paf g1.fai PATH_MISSING 2> err; msg "open failure" "$(sed 's/^spineAlign: cannot open PATH_MISSING: .*/cannot open PATH: REASON/' err)"
    "$bin/spineAlign" /proc/self/mem g2.fai 2> err; msg "read error" "$(sed 's|^spineAlign: error reading /proc/self/mem: .*|error reading PATH: REASON|' err)"
    "$bin/spineAlign" --paf in.paf g1.fai g2.fai > /dev/full 2> err; st=$?
    [ $st = 1 ] || bad "spineAlign > /dev/full: status $st"
    msg "write error" "$(sed 's|^spineAlign: error writing output: .*|error writing output: REASON|' err)"
fi
# spineGenome: every message of the table of odd genome files, as the page
# shows it (file, line, name and byte in the page's placeholders), and the
# example.
if [ -x "$bin/spineGenome" ]; then
    cp "$tests"/genomes/odd/* .
    while IFS=$'\t' read -r file records message seqmessage; do
        case $file in ''|'#'*) continue ;; esac
        for m in "$message" "$seqmessage"; do
            [ "$m" = - ] || [ "$m" = = ] && continue
            [ "${m%...}" != "$m" ] && m="${m%%: ...}: REASON"
            printf 'spineGenome: %s\n' "$m" | sed -E "s/$file/GENOME/; s/line [0-9]+:/line N:/; s/(given twice \(first|\(started) at line [0-9]+/\1 at line M/; s/record '[^']*'/record 'NAME'/; s/name '[^']*' given/name 'NAME' given/; s/^(spineGenome: GENOME: line N: )'.'/\1'C'/; s/cannot open GENOME: .*/cannot open GENOME: REASON/" |
                has_lines spineGenome "message for $file"
        done
    done < "$tests/genomes/verdicts.tsv"
    printf '>chr first\nACGTAC\nGT\n>plasmid\nGGCC\n' | gzip > g.fa.gz
    "$bin/spineGenome" --fasta g.fasta --info g.tsv g.fa.gz > out && has_lines spineGenome "example records" squeeze < out
    has_lines spineGenome "example table" squeeze < g.tsv
fi
if [ -x "$bin/spinePair" ]; then
    "$bin/spinePair" a b > out 2> err; st=$?
    [ $st = 1 ] && head -n 1 err | has_lines spinePair "missing arguments" || bad "spinePair with two arguments: status $st"
fi

[ $fail = 0 ] && echo "manpages: all passed"
exit $fail
