#!/bin/sh
# Tests of the Snakemake workflow (make workflow-test).
#   sh workflow/test.sh BUILD_DIR
# Needs the suite built in BUILD_DIR/bin and the packages of the group workflow
# of tools/prereqs.sh (Snakemake, progressiveMauve, what the HTML report and its
# check need), which that script installs when run as root.
#
# 1. The example: the three genomes Debian's progressivemauve package ships,
#    all against all, with two local jobs. The listings and results/summary.tsv
#    must equal workflow/test/expected/; the backbone files must equal the ones
#    in examples/real/ (made by hand with the same aligner); no scratch or
#    half-written file may be left; a second dry run must find nothing to do.
#    Every pair has BED and GFF3 tracks of both genomes. Snakemake's HTML
#    report (written offline by scripts/make_report.py) is opened in headless
#    Chromium (scripts/check_report.py): the summary table on its first page,
#    the rule graph and run-time charts drawn by Debian's Vega, every pair's
#    plot rendering, every inversion table, no JavaScript error; without the
#    Vega library no report is written. The cohort page of the fixture cohort
#    (tests/cohort_page) in Chromium (scripts/check_cohort_page.py).
#    The results stay in BUILD_DIR/workflow-test/results/, the report's
#    screenshots in BUILD_DIR/workflow-test/report-shots/.
#    The same with aligner spineAlign (the default): its listings and summary
#    must equal workflow/test/expected/spineAlign/, and no XMFA file is made.
# 2. Genome lengths of multi-record FASTA and GenBank files; orientation of
#    genome 2 (orient: auto and off).
# 2c. A cohort (cohort: true): six simulated genomes against the first in
#    batches; its tables (the repeat insertions too) equal spineCohort
#    --repeats run by hand on the pairs aligned one by one with their repeat
#    tables; its report in Chromium; the settings it cannot run with refused.
# 3. Failures: a program that fails, either aligner failing, a file that is
#    not a genome, unsafe genome names, a missing program. Each must fail the
#    run with a message and leave no output of the failed step.
# 4. A dry run of 100 genomes, each against the first: the job counts per rule.
set -u

build=${1:?usage: workflow/test.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

# --- prerequisites ---------------------------------------------------------
sh "$root/tools/prereqs.sh" workflow || exit 1
data=/usr/share/doc/progressivemauve/test_data
for i in 1 2 3; do
    [ -f "$data/genome_$i.gbk.gz" ] || { echo "$data/genome_$i.gbk.gz is missing (package progressivemauve)" >&2; exit 1; }
done

[ -d "$build" ] || { echo "no build folder $build: run make build first" >&2; exit 1; }
build=$(cd "$build" && pwd)
bin=$build/bin
# The suite's compiled programs, as the build lists them (SPINE_PROGRAMS of the
# top-level CMakeLists.txt): the workflow wants them all.
programs=$(awk -F '\t' '$2 == "compiled" { print $1 }' "$build/programs.tsv" 2>/dev/null)
[ -n "$programs" ] || { echo "$build/programs.tsv is missing: configure and build the suite first (make build)" >&2; exit 1; }
for p in $programs; do
    [ -x "$bin/$p" ] || { echo "$bin/$p is missing: build the suite first (make build)" >&2; exit 1; }
done
# all_but NAME DIR: DIR holds links to every program but NAME.
all_but() {
    mkdir -p "$2"
    for p in $programs; do [ "$p" = "$1" ] || ln -s "$bin/$p" "$2/$p"; done
}

out=$build/workflow-test
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAILED: $1"; }
check() { # check DESCRIPTION COMMAND...
    desc=$1
    shift
    if "$@"; then pass "$desc"; else fail "$desc"; fi
}

smk() { # smk WORKDIR ARGS... : the workflow with the local profile
    wd=$1
    shift
    snakemake -s "$here/Snakefile" --profile "$here/profiles/local" --directory "$wd" "$@"
}

# --- 1. the example --------------------------------------------------------
echo "== the example: 3 genomes, all against all, 2 jobs"
if smk "$out" --cores 2 --configfile "$here/test/config.yaml" --config bin_dir="$bin" \
        > "$out/run.log" 2>&1; then
    pass "the workflow runs (log: $out/run.log)"
else
    fail "the workflow runs (log: $out/run.log)"
    tail -n 30 "$out/run.log"
fi
res=$out/results
for pair in genome_1_vs_genome_2 genome_1_vs_genome_3 genome_2_vs_genome_3; do
    check "$pair: listing as expected" cmp "$here/test/expected/$pair.listing" "$res/$pair/$pair.listing"
    check "$pair: backbone equals examples/real" cmp "$root/examples/real/$pair.backbone" "$res/$pair/$pair.backbone"
    for ext in xmfa mauve homblk stats.tsv inversions.tsv inversions.html genome1.bed genome2.bed genome1.gff3 genome2.gff3; do
        check "$pair: $pair.$ext written" test -s "$res/$pair/$pair.$ext"
    done
    check "$pair: plot is an SVG" grep -q '<svg' "$res/$pair/$pair.svg"
done
check "summary.tsv as expected" cmp "$here/test/expected/summary.tsv" "$res/summary.tsv"
lengths=$(for i in 1 2 3; do tail -n 1 "$res/genomes/genome_$i.tsv"; done | cut -f1,4 | tr '\t\n' ': ')
check "genome lengths recorded ($lengths)" test "$lengths" = "genome_1:2175 genome_2:2199 genome_3:2224 "
leftovers=$(find "$res" -name '*.part' -o -name '*.sslist')
check "no half-written or .sslist file left" test -z "$leftovers"
smk "$out" -n --configfile "$here/test/config.yaml" --config bin_dir="$bin" > "$tmp/again.log" 2>&1
check "a second run has nothing to do" grep -q 'Nothing to be done' "$tmp/again.log"
check "genome_1_vs_genome_3: GFF3 of genome 2 on its record" \
    grep -q "^NC_025736	spine	syntenic_region	" "$res/genome_1_vs_genome_3/genome_1_vs_genome_3.genome2.gff3"

echo "== the HTML report in headless Chromium"
# Snakemake's report writer runs in the Python that runs Snakemake.
smk_python=$(sed -n '1s/^#! *//p' "$(command -v snakemake)" | cut -d' ' -f1)
[ -x "$smk_python" ] || smk_python=python3
if (cd "$out" && "$smk_python" "$here/scripts/make_report.py" -s "$here/Snakefile" --directory "$out" \
        --configfile "$here/test/config.yaml" --config bin_dir="$bin" --report "$res/report.html") \
        > "$out/report.log" 2>&1; then
    pass "snakemake --report writes results/report.html (log: $out/report.log)"
else
    fail "snakemake --report writes results/report.html (log: $out/report.log)"
    tail -n 20 "$out/report.log"
fi
if python3 "$here/scripts/check_report.py" "$res/report.html" "$res/summary.tsv" "$out/report-shots" > "$tmp/chromium.log" 2>&1; then
    pass "Chromium shows the summary table, the charts, every plot and every inversion table (screenshots: $out/report-shots)"
else
    fail "Chromium shows the summary table, the charts, every plot and every inversion table"
fi
sed 's/^/    /' "$tmp/chromium.log"
# Without Debian's Vega the report is not written: a message names the package.
mkdir -p "$tmp/novega"
(cd "$out" && "$smk_python" -c 'import sys; sys.path.insert(0, sys.argv[1]); import make_report
make_report.VEGA_DIR = sys.argv[2]; sys.argv = ["make_report.py"] + sys.argv[3:]; sys.exit(make_report.main())' \
    "$here/scripts" "$tmp/novega" -s "$here/Snakefile" --directory "$out" --configfile "$here/test/config.yaml" \
    --config bin_dir="$bin" --report "$tmp/novega.html") > "$tmp/novega.log" 2>&1
status=$?
check "a missing Vega library: exit 1, the package named, no report" sh -c \
    "[ $status = 1 ] && grep -q '^make_report: .*/vega-util.min.js is missing: install the Debian package libjs-vega' '$tmp/novega.log' && [ ! -e '$tmp/novega.html' ]"

echo "== the cohort page in headless Chromium"
mkdir -p "$out/report-shots"
# The fixture cohort of tests/cohort_page (spineCohort's tables of six genomes)
# to its page, opened as a reader would: hover, click, reorder.
if python3 "$here/scripts/cohort_page.py" "$root/tests/cohort_page/cohort" "$out/cohort.html" 2> "$tmp/cohort_page.log" &&
        python3 "$here/scripts/check_cohort_page.py" "$out/cohort.html" "$root/tests/cohort_page/cohort" \
            "$out/report-shots/cohort-page.png" > "$tmp/cohort_chromium.log" 2>&1; then
    pass "the cohort page draws every track, shows a hovered unit in every genome, marks a clicked one, reorders"
else
    fail "the cohort page draws every track, shows a hovered unit in every genome, marks a clicked one, reorders"
fi
sed 's/^/    /' "$tmp/cohort_page.log" "$tmp/cohort_chromium.log"

echo "== the example with spineAlign"
sa=$build/workflow-test-spineAlign
rm -rf "$sa"
if smk "$sa" --cores 2 --configfile "$here/test/config.yaml" --config bin_dir="$bin" aligner=spineAlign \
        > "$tmp/sa.log" 2>&1; then
    pass "the workflow runs with spineAlign"
else
    fail "the workflow runs with spineAlign (log: $tmp/sa.log)"
    tail -n 30 "$tmp/sa.log"
fi
for pair in genome_1_vs_genome_2 genome_1_vs_genome_3 genome_2_vs_genome_3; do
    check "spineAlign: $pair: listing as expected" \
        cmp "$here/test/expected/spineAlign/$pair.listing" "$sa/results/$pair/$pair.listing"
    check "spineAlign: $pair: no XMFA file" test ! -e "$sa/results/$pair/$pair.xmfa"
done
check "spineAlign: summary.tsv as expected, naming the aligner" \
    cmp "$here/test/expected/spineAlign/summary.tsv" "$sa/results/summary.tsv"
check "spineAlign: no half-written file left" test -z "$(find "$sa/results" -name '*.part')"

# --- 2. genome preparation ----------------------------------------------------
echo "== genome lengths over all records"
printf '>r1 first\r\nACGT\r\nAC\r\n\r\n>r2\r\nNNNNN\r\n' | gzip > "$tmp/multi.fa.gz"
"$bin/spineGenome" --name multi --fasta "$tmp/multi.fasta" --info "$tmp/multi.tsv" "$tmp/multi.fa.gz" > "$tmp/multi.records.tsv"
check "gzip FASTA, 2 records, CRLF: 11 bp" sh -c "tail -n 1 '$tmp/multi.tsv' | grep -qx 'multi	FASTA	2	11'"
check "its record table" sh -c "printf 'r1\t6\nr2\t5\n' | cmp -s - '$tmp/multi.records.tsv'"
{ gzip -dc "$data/genome_1.gbk.gz"; gzip -dc "$data/genome_3.gbk.gz"; } > "$tmp/two.gbk"
"$bin/spineGenome" --name two --fasta "$tmp/two.fasta" --info "$tmp/two.tsv" "$tmp/two.gbk" > /dev/null
check "GenBank, 2 records: 2175 + 2224 bp" sh -c "tail -n 1 '$tmp/two.tsv' | grep -qx 'two	GenBank	2	4399' && test \$(grep -c '>' '$tmp/two.fasta') = 2"
for i in 1 2 3; do
    check "genome_$i: its record table holds its length" \
        test "$(cut -f2 "$res/genomes/genome_$i.records.tsv")" = "$(tail -n 1 "$res/genomes/genome_$i.tsv" | cut -f4)"
done

# --- 2b. orientation of genome 2 ---------------------------------------------
echo "== genome 2 on the other strand, and a draft of two records"
# genome_2 reverse-complemented, as a FASTA file of one record.
python3 - "$data/genome_2.gbk.gz" "$tmp/rc2.fasta" <<'PY'
import gzip, sys
seq, on = [], False
for line in gzip.open(sys.argv[1], "rt"):
    if line.startswith("ORIGIN"):
        on = True
    elif line.startswith("//"):
        on = False
    elif on:
        seq.append("".join(c for c in line if c.isalpha()))
s = "".join(seq).upper()[::-1].translate(str.maketrans("ACGTRYKMBVDHN", "TGCAYRMKVBHDN"))
with open(sys.argv[2], "w") as out:
    out.write(">rc2\n" + "\n".join(s[i:i + 60] for i in range(0, len(s), 60)) + "\n")
PY
printf 'genomes:\n  - %s\n  - %s\nmode: list\npairs: [[genome_1, rc2]]\n' "$data/genome_1.gbk.gz" "$tmp/rc2.fasta" > "$tmp/rc.yaml"
for orient in auto off; do
    w=$tmp/rc_$orient
    if smk "$w" --cores 2 --configfile "$tmp/rc.yaml" --config bin_dir="$bin" orient=$orient > "$tmp/rc_$orient.log" 2>&1; then
        pass "orient: $orient runs"
    else
        fail "orient: $orient runs (log: $tmp/rc_$orient.log)"; tail -n 20 "$tmp/rc_$orient.log"
    fi
done
col() { awk -F'\t' -v c="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == c) k = i } NR == 2 { print $k }' "$1"; }
sum_auto=$tmp/rc_auto/results/summary.tsv sum_off=$tmp/rc_off/results/summary.tsv
check "auto: genome 2 turned, no reverse row left" \
    test "$(col "$sum_auto" records_turned)/$(col "$sum_auto" rc_rows)/$(col "$sum_auto" genome2_records)" = "1/0/1"
check "auto: the backbone share of the forward pair" test "$(col "$sum_auto" backbone_share)" = "1.0000"
check "auto: the plot says genome 2 was turned" grep -q '>genome 2 reverse-complemented</text>' "$tmp/rc_auto/results/genome_1_vs_rc2/genome_1_vs_rc2.svg"
check "off: the plot says nothing of it" sh -c "! grep -q 'reverse-complemented' '$tmp/rc_off/results/genome_1_vs_rc2/genome_1_vs_rc2.svg'"
check "auto: the map is kept" grep -q "^rc2	2199	1	1	-	0	" "$tmp/rc_auto/results/genome_1_vs_rc2/genome_1_vs_rc2.map.tsv"
check "off: the aligner's strand, every row reverse" \
    test "$(col "$sum_off" records_turned)/$(col "$sum_off" rows)" = "0/$(col "$sum_off" rc_rows)"
check "off: no spineOrient step" test ! -e "$tmp/rc_off/results/genome_1_vs_rc2/genome_1_vs_rc2.map.tsv"
# A draft of two records: in mode all it becomes genome 2 of its pairs; listed
# first in mode list, it gets a warning.
{ gzip -dc "$data/genome_1.gbk.gz"; gzip -dc "$data/genome_3.gbk.gz"; } > "$tmp/draft.gbk"
printf 'genomes:\n  - %s\n  - %s\nmode: all\n' "$tmp/draft.gbk" "$data/genome_2.gbk.gz" > "$tmp/draft.yaml"
smk "$tmp/wd" -n --configfile "$tmp/draft.yaml" --config bin_dir="$bin" > "$tmp/wd.log" 2>&1
check "mode all: the genome with fewer records is genome 1" grep -q 'genome_2_vs_draft' "$tmp/wd.log"
printf 'genomes:\n  - %s\n  - %s\nmode: list\npairs: [[draft, genome_2]]\n' "$tmp/draft.gbk" "$data/genome_2.gbk.gz" > "$tmp/draft2.yaml"
smk "$tmp/wd2" -n --configfile "$tmp/draft2.yaml" --config bin_dir="$bin" > "$tmp/wd2.log" 2>&1
check "mode list: a draft genome 1 is warned about" grep -q 'warning: pair draft_vs_genome_2: genome 1 (draft) has 2 records' "$tmp/wd2.log"

# --- 2c. a cohort --------------------------------------------------------------
echo "== a cohort: 6 simulated genomes (one a draft) against the first, in batches of 2"
coh=$build/workflow-test-cohort
rm -rf "$coh"
mkdir -p "$coh/genomes"
python3 "$root/tests/simulate_cohort.py" --genomes 6 --length 60000 --drafts 0.4 --seed 3 "$coh/genomes" > /dev/null
{
    echo "genomes:"
    for i in 1 2 3 4 5 6; do echo "  - $coh/genomes/g$i.fasta"; done
    echo "mode: reference"
    echo "reference: g1"
    echo "cohort: true"
    echo "cohort_batch: 2"
} > "$coh/config.yaml"
if smk "$coh" --cores 2 --configfile "$coh/config.yaml" --config bin_dir="$bin" > "$coh/run.log" 2>&1; then
    pass "the cohort runs (log: $coh/run.log)"
else
    fail "the cohort runs (log: $coh/run.log)"
    tail -n 30 "$coh/run.log"
fi
# The same by hand, one pair at a time: spineAlign (with its repeat table),
# spineOrient, spineOrigin and spineCohort --repeats must give the workflow's
# cohort byte for byte.
hand=$coh/by-hand
mkdir -p "$hand"
for i in 2 3 4 5 6; do
    "$bin/spineAlign" -t 2 --repeats "$hand/g1_vs_g$i.repeats.tsv" "$coh/genomes/g1.fasta" "$coh/genomes/g$i.fasta" \
        > "$hand/g1_vs_g$i.backbone" 2> /dev/null
    "$bin/spineOrient" --map "$hand/g1_vs_g$i.map.tsv" "$hand/g1_vs_g$i.backbone" "$coh/genomes/g$i.fasta" \
        > "$hand/g1_vs_g$i.oriented.backbone"
done
"$bin/spineOrigin" --name g1 "$coh/genomes/g1.fasta" > "$hand/g1.origin.tsv"
"$bin/spineCohort" -o "$hand/cohort" --replication "$hand/g1.origin.tsv" --repeats "$coh/genomes/g1.fasta" \
    "$hand/g1_vs_g2" "$hand/g1_vs_g3" "$hand/g1_vs_g4" "$hand/g1_vs_g5" "$hand/g1_vs_g6" > "$hand/cohort.summary.txt" \
    2> "$hand/spineCohort.log"
for ext in units.bed units.tsv types.tsv type_orders.tsv inversions.tsv insertions.tsv breakpoints.tsv dcj.tsv tree.nwk \
        svg summary.txt; do
    check "cohort: cohort.$ext equals the run by hand" cmp "$hand/cohort.$ext" "$coh/results/cohort/cohort.$ext"
done
check "cohort: 3 batches of at most 2 genomes" test "$(ls "$coh/results/cohort/aligned")" = "batch1
batch2
batch3"
same_backbones() {
    for i in 2 3 4 5 6; do
        cmp "$hand/g1_vs_g$i.backbone" "$coh"/results/cohort/aligned/batch*/"g1_vs_g$i.backbone" || return 1
        cmp "$hand/g1_vs_g$i.repeats.tsv" "$coh"/results/cohort/aligned/batch*/"g1_vs_g$i.repeats.tsv" || return 1
    done
}
check "cohort: every pair's backbone and repeat table equal spineAlign's of the pair alone" same_backbones
check "cohort: no pair listing is made and no half-written file left" sh -c \
    "[ ! -e '$coh/results/summary.tsv' ] && [ -z \"\$(find '$coh/results' -name '*.part')\" ]"
smk_python=$(sed -n '1s/^#! *//p' "$(command -v snakemake)" | cut -d' ' -f1)
[ -x "$smk_python" ] || smk_python=python3
if (cd "$coh" && "$smk_python" "$here/scripts/make_report.py" -s "$here/Snakefile" --directory "$coh" \
        --configfile "$coh/config.yaml" --config bin_dir="$bin" --report "$coh/results/report.html") \
        > "$coh/report.log" 2>&1 &&
        python3 "$here/scripts/check_report.py" "$coh/results/report.html" "$coh/results/summary.tsv" \
            "$coh/report-shots" > "$tmp/cohort_report.log" 2>&1; then
    pass "Chromium shows the cohort's report: the charts, its tables and its page"
else
    fail "Chromium shows the cohort's report: the charts, its tables and its page (log: $coh/report.log)"
fi
sed 's/^/    /' "$tmp/cohort_report.log"
for bad in "mode=all" "aligner=progressiveMauve" "orient=off" "cohort_batch=0"; do
    smk "$tmp/wbad" -n --configfile "$coh/config.yaml" --config bin_dir="$bin" "$bad" > "$tmp/bad.log" 2>&1
    status=$?
    check "cohort with $bad is refused with a message" sh -c "[ $status != 0 ] && grep -q 'config: cohort' '$tmp/bad.log'"
done

# --- 3. failures -------------------------------------------------------------
echo "== failures"
# Genome files with a space and a quote in their path and a shell command in
# the file name: they must reach the programs intact.
odd="$tmp/odd dir's"
mkdir -p "$odd"
cp "$data/genome_1.gbk.gz" "$odd/a;touch x.gbk.gz"
cp "$data/genome_2.gbk.gz" "$odd/b \$(touch y).gbk.gz"
cat > "$tmp/odd.yaml" <<EOF
genomes:
  - {name: a, path: "$odd/a;touch x.gbk.gz"}
  - {name: b, path: "$odd/b \$(touch y).gbk.gz"}
mode: all
EOF
# A spineTrace that writes part of its output, then fails; with each aligner.
mkdir -p "$tmp/badbin"
all_but spineTrace "$tmp/badbin"
printf '#!/bin/sh\necho "1\t2\t1_HomBlock_1"\necho "Error happened in opening $1!"\nexit 1\n' > "$tmp/badbin/spineTrace"
chmod +x "$tmp/badbin/spineTrace"
for aligner in spineAlign progressiveMauve; do
    w=$tmp/w1_$aligner
    if smk "$w" --cores 2 --configfile "$tmp/odd.yaml" --config bin_dir="$tmp/badbin" aligner=$aligner \
            > "$tmp/w1_$aligner.log" 2>&1; then
        fail "$aligner: a failing spineTrace fails the run"
    else
        pass "$aligner: a failing spineTrace fails the run"
    fi
    check "$aligner: odd paths reached the aligner" test -s "$w/results/a_vs_b/a_vs_b.homblk"
    check "$aligner: no command from a file name ran" test ! -e "$w/x" -a ! -e "$w/y" -a ! -e "$w/results/x"
    check "$aligner: the failed listing is not left" \
        test ! -e "$w/results/a_vs_b/a_vs_b.listing" -a ! -e "$w/results/a_vs_b/a_vs_b.listing.part"
    check "$aligner: no summary after a failure" test ! -e "$w/results/summary.tsv"
    check "$aligner: spineTrace's message is in its log" grep -q 'Error happened in opening' "$w/results/a_vs_b/logs/spineTrace.log"
done

# spineAlign failing after writing part of its output.
mkdir -p "$tmp/badalign"
all_but spineAlign "$tmp/badalign"
printf '#!/bin/sh\necho "seq0_leftend"\necho "spineAlign: g.fasta: not a FASTA file" >&2\nexit 1\n' > "$tmp/badalign/spineAlign"
chmod +x "$tmp/badalign/spineAlign"
w=$tmp/w1b
if smk "$w" --cores 2 --configfile "$here/test/config.yaml" --config bin_dir="$tmp/badalign" aligner=spineAlign \
        > "$tmp/w1b.log" 2>&1; then
    fail "a failing spineAlign fails the run"
else
    pass "a failing spineAlign fails the run"
fi
check "its backbone is not left" sh -c "! ls '$w'/results/*/*.backbone* 2>/dev/null | grep -q ."
check "its message is in its log" grep -q 'not a FASTA file' "$w/results/genome_1_vs_genome_2/logs/spineAlign.log"

# progressiveMauve failing after writing part of its outputs.
mkdir -p "$tmp/badpath"
cat > "$tmp/badpath/progressiveMauve" <<'EOF'
#!/bin/sh
for a; do
    case $a in
        --output=*) echo partial > "${a#--output=}" ;;
        --backbone-output=*) echo partial > "${a#--backbone-output=}" ;;
    esac
done
echo "terminate called after throwing an instance of 'std::bad_alloc'" >&2
exit 134
EOF
chmod +x "$tmp/badpath/progressiveMauve"
w=$tmp/w2
if PATH="$tmp/badpath:$PATH" smk "$w" --cores 2 --configfile "$here/test/config.yaml" --config bin_dir="$bin" \
        > "$tmp/w2.log" 2>&1; then
    fail "a failing progressiveMauve fails the run"
else
    pass "a failing progressiveMauve fails the run"
fi
check "its outputs are removed" sh -c "! ls '$w'/results/*/*.backbone '$w'/results/*/*.xmfa 2>/dev/null | grep -q ."
check "its message is in its log" grep -q 'bad_alloc' "$w/results/genome_1_vs_genome_2/logs/progressiveMauve.log"

# A spineOrient that writes part of its map and output, then fails.
mkdir -p "$tmp/badorient"
all_but spineOrient "$tmp/badorient"
cat > "$tmp/badorient/spineOrient" <<'EOF'
#!/bin/sh
while [ $# -gt 0 ]; do case $1 in --map) echo partial > "$2"; shift ;; esac; shift; done
echo "seq0_leftend"
echo "spineOrient: x: line 2: genome-2 end 9 lies beyond the end of genome 2" >&2
exit 1
EOF
chmod +x "$tmp/badorient/spineOrient"
w=$tmp/w2b
if smk "$w" --cores 2 --configfile "$here/test/config.yaml" --config bin_dir="$tmp/badorient" > "$tmp/w2b.log" 2>&1; then
    fail "a failing spineOrient fails the run"
else
    pass "a failing spineOrient fails the run"
fi
check "no map or oriented backbone is left" sh -c "! ls '$w'/results/*/*.map.tsv* '$w'/results/*/*.oriented.backbone* 2>/dev/null | grep -q ."
check "its message is in its log" grep -q 'beyond the end of genome 2' "$w/results/genome_1_vs_genome_2/logs/spineOrient.log"

# A file that is neither FASTA nor GenBank.
echo "not a genome" > "$tmp/notes.txt"
printf 'genomes:\n  - %s\n  - %s\nmode: all\n' "$tmp/notes.txt" "$data/genome_1.gbk.gz" > "$tmp/notes.yaml"
w=$tmp/w3
if smk "$w" --cores 2 --configfile "$tmp/notes.yaml" --config bin_dir="$bin" > "$tmp/w3.log" 2>&1; then
    fail "a file that is not a genome fails the run"
else
    pass "a file that is not a genome fails the run"
fi
check "with a message naming the file" grep -q 'neither FASTA' "$w/results/genomes/notes.log"
check "and no converted genome" test ! -e "$w/results/genomes/notes.fasta"

# Unsafe names and a missing program are refused before any job runs.
printf 'genomes:\n  - {name: "a;rm -rf x", path: %s}\n  - %s\nmode: all\n' "$data/genome_1.gbk.gz" "$data/genome_2.gbk.gz" > "$tmp/name.yaml"
w=$tmp/w4
smk "$w" -n --configfile "$tmp/name.yaml" --config bin_dir="$bin" > "$tmp/w4.log" 2>&1
check "an unsafe genome name is refused" grep -q "genome name 'a;rm -rf x'.*is not allowed" "$tmp/w4.log"
smk "$w" -n --configfile "$here/test/config.yaml" --config bin_dir="$tmp/badpath" > "$tmp/w5.log" 2>&1
check "missing programs are named, every one of the suite" \
    grep -qF "$(echo $programs | sed 's/ /, /g') not found" "$tmp/w5.log"
all_but spanLabel "$tmp/nolabel"
smk "$w" -n --configfile "$here/test/config.yaml" --config bin_dir="$tmp/nolabel" aligner=spineAlign > "$tmp/w5b.log" 2>&1
check "a folder without one program: it alone is named" grep -q "^spanLabel not found in bin_dir" "$tmp/w5b.log"
smk "$w" -n --configfile "$here/test/config.yaml" --config bin_dir="$bin" aligner=mauve > "$tmp/w5c.log" 2>&1
check "an unknown aligner is refused" grep -q "aligner must be 'spineAlign' or 'progressiveMauve', not 'mauve'" "$tmp/w5c.log"

# --- 4. dry run: 100 genomes, each against the first ---------------------------
echo "== dry run: 100 genomes against one"
fake=$tmp/fake
mkdir -p "$fake"
{
    echo "genomes:"
    i=1
    while [ $i -le 100 ]; do
        f=$(printf '%s/g%03d.fasta.gz' "$fake" $i)
        : > "$f"
        echo "  - $f"
        i=$((i + 1))
    done
    echo "mode: reference"
    echo "reference: g001"
} > "$tmp/hundred.yaml"
smk "$tmp/w6" -n --configfile "$tmp/hundred.yaml" --config bin_dir="$bin" > "$tmp/w6.log" 2>&1
awk '/^Job stats:/ { on = 1; next } on && NF == 4 && $2 ~ /^[0-9]+$/ { print $1, $2 } on && NF == 0 && seen { exit } on && NF { seen = 1 }' \
    "$tmp/w6.log" | sort > "$tmp/jobs"
cat > "$tmp/jobs.expected" <<'EOF'
all 1
genome_origin 100
inversions_html 99
orient_stats 99
pair_coords 99
pair_stats 99
pair_track 396
prepare_genome 100
spine_align 99
spine_clean 99
spine_orient 99
spine_plot 99
spine_trace 99
summary 1
total 1489
EOF
if cmp -s "$tmp/jobs.expected" "$tmp/jobs"; then
    pass "jobs per rule for 99 pairs"
else
    fail "jobs per rule for 99 pairs"
    diff "$tmp/jobs.expected" "$tmp/jobs"
    tail -n 30 "$tmp/w6.log"
fi
check "the pairs are the reference against each other genome" sh -c \
    "grep -q 'results/g001_vs_g100/g001_vs_g100.backbone' '$tmp/w6.log' && ! grep -q 'g002_vs_' '$tmp/w6.log'"
smk "$tmp/w7" -n --configfile "$tmp/hundred.yaml" --config bin_dir="$bin" cohort=True > "$tmp/w7.log" 2>&1
awk '/^Job stats:/ { on = 1; next } on && NF == 4 && $2 ~ /^[0-9]+$/ { print $1, $2 } on && NF == 0 && seen { exit } on && NF { seen = 1 }' \
    "$tmp/w7.log" | sort > "$tmp/jobs"
cat > "$tmp/jobs.expected" <<'EOF'
all 1
cohort 1
cohort_align 2
cohort_list 2
cohort_page 1
cohort_table_html 5
genome_origin 1
prepare_genome 1
total 14
EOF
if cmp -s "$tmp/jobs.expected" "$tmp/jobs"; then
    pass "cohort: jobs per rule for 99 genomes against one (two batches of at most 50)"
else
    fail "cohort: jobs per rule for 99 genomes against one (two batches of at most 50)"
    diff "$tmp/jobs.expected" "$tmp/jobs"
    tail -n 30 "$tmp/w7.log"
fi

echo
echo "workflow results: $res"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
