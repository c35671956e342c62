#!/bin/bash
# cohort_page.py: the fixture cohort (tests/cohort_page: six genomes, one a
# draft of two contigs, one lacking a unit, a unit over the reference's
# origin) to one self-contained page whose data are the tables'; a genome name
# that would end the page's script stays data; every missing or garbled input
# stops it with a message naming the file and line, exit 1, and no page (an
# older page left as it was). The page in a browser: workflow/test.sh.
# The fixture is spineCohort's output on the pair files of bench/cohort.py's
# block-level simulation (6 genomes of 200 kb, seed 3), with g0005's map cut
# into two contigs at 100 kb and g0002's backbone rows that start at reference
# 70,000-90,000 removed.
# Usage: cohort_page.sh BIN_DIR TESTS_DIR
set -u
tests=$(cd "$2" && pwd) || exit 1
src=$(cd "$tests/.." && pwd)
script=$src/workflow/scripts/cohort_page.py
fixture=$tests/cohort_page/cohort
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

python3 "$script" "$fixture" "$tmp/page.html" > "$tmp/out" 2> "$tmp/err" || bad "the fixture: status $?: $(cat "$tmp/err")"
[ -s "$tmp/out" ] || [ -s "$tmp/err" ] && bad "the fixture: output or messages: $(cat "$tmp/out" "$tmp/err")"
# The embedded data are the tables': one placement per held unit and genome,
# the tree's leaves, the distances; nothing is fetched.
python3 - "$tmp/page.html" "$fixture" <<'EOF' || fail=1
import json, re, sys
page, prefix = sys.argv[1:]
text = open(page, encoding="utf-8").read()
data = json.loads(re.search(r'<script id="cohort-data" type="application/json">(.*?)</script>', text, re.S).group(1))
units = [l.rstrip("\n").split("\t") for l in open(prefix + ".units.tsv")][1:]
held = sum(1 for f in units if f[10] != ".")
problems = []
if sum(len(p) for p in data["place"]) != held: problems.append(f"placements {sum(len(p) for p in data['place'])} != {held}")
if data["genomes"] != ["ref", "g0001", "g0002", "g0003", "g0004", "g0005"]: problems.append(f"genomes {data['genomes']}")
if data["recordNames"][5] != ["g0005_c1", "g0005_c2"]: problems.append(f"draft records {data['recordNames'][5]}")
if [data["genomes"][k] for k in data["treeOrder"]] != ["ref", "g0003", "g0001", "g0002", "g0004", "g0005"]:
    problems.append("tree order")
if data["dcj"][2][3] != 3 or data["dcj"][0][0] != 0: problems.append("distances")
if [u["core"] for u in data["units"]].count(False) != 1: problems.append("core units")
for bad in ("http://", "https://", " src=", "<link", "@import"):
    if bad in text: problems.append(f"the page refers to something outside it: {bad}")
for p in problems: print("FAIL the fixture's page:", p)
sys.exit(1 if problems else 0)
EOF

# A genome name that holds what would end a script element, quotes and '&'.
mkdir -p "$tmp/odd"
for f in "$fixture".*; do
    sed "s#g0001#a</script>\&'b#g" "$f" > "$tmp/odd/${f##*/}"
done
sed -i "s#a</script>&'b:#'a</script>\&''b':#" "$tmp/odd/cohort.tree.nwk"
python3 "$script" "$tmp/odd/cohort" "$tmp/odd.html" 2> "$tmp/err" || bad "odd name: $(cat "$tmp/err")"
[ "$(grep -c '</script>' "$tmp/odd.html")" = 2 ] || bad "odd name: the name ends a script element"
python3 -c "
import json, re, sys
t = open(sys.argv[1], encoding='utf-8').read()
d = json.loads(re.search(r'<script id=\"cohort-data\" type=\"application/json\">(.*?)</script>', t, re.S).group(1))
sys.exit(0 if d['genomes'][1] == \"a</script>&'b\" and d['treeOrder'] else 1)" "$tmp/odd.html" || bad "odd name: not kept as data"

# Errors: FILE (suffix) | sed edit, or delete | the message expected, P for
# the prefix the files have.
while IFS='|' read -r file edit message; do
    [ -n "$file" ] || continue
    rm -rf "$tmp/case"; mkdir -p "$tmp/case"
    cp "$fixture".* "$tmp/case/"
    if [ "$edit" = delete ]; then rm "$tmp/case/cohort.$file"; else sed -i "$edit" "$tmp/case/cohort.$file"; fi
    echo "an older page" > "$tmp/case/page.html"
    python3 "$script" "$tmp/case/cohort" "$tmp/case/page.html" > "$tmp/out" 2> "$tmp/err"
    st=$?
    message="cohort_page: ${message//P/$tmp/case/cohort}"
    [ $st = 1 ] || bad "$file ($edit): status $st"
    [ "$(cat "$tmp/err")" = "$message" ] || bad "$file ($edit): message: $(cat "$tmp/err") (expected $message)"
    [ "$(cat "$tmp/case/page.html")" = "an older page" ] || bad "$file ($edit): the older page was replaced"
    [ ! -e "$tmp/case/page.html.part" ] || bad "$file ($edit): a part-written page is left"
    [ -s "$tmp/out" ] && bad "$file ($edit): output on stdout"
done <<'EOF'
units.tsv|delete|cannot open P.units.tsv: No such file or directory
tree.nwk|delete|cannot open P.tree.nwk: No such file or directory
units.tsv|1s/aligned_bp/aligned/|P.units.tsv: line 1: expected the header unit ref_start ref_end length core genomes genome record start end strand aligned_bp
units.tsv|5s/\t[0-9]*$//|P.units.tsv: line 5: expected 12 tab-separated fields, found 11
units.tsv|7s/\t+\t/\tx\t/|P.units.tsv: line 7: strand must be +, - or ., not 'x'
units.tsv|3s/\t67989\t72713\t+/\t67989\t7z713\t+/|P.units.tsv: line 3: end '7z713' is not a whole number
units.tsv|4s/\tg0002\t/\tg9\t/|P.units.tsv: line 4: genome 'g9' is not in P.types.tsv
units.tsv|4s/\t72713\t4725/\t72714\t4725/|P.units.tsv: line 4: unit U67989-72713 has other reference positions or counts than on its first line
units.tsv|/\tg0004\t/d|P.units.tsv: genome 'g0004' of P.types.tsv has no line
types.tsv|3s/T3/X3/|P.types.tsv: line 3: type 'X3' is not T followed by a number
types.tsv|$d|P.units.tsv: line 7: genome 'g0005' is not in P.types.tsv
type_orders.tsv|2s/+U67989-72713/+U1-2/|P.type_orders.tsv: line 2: '+U1-2' is not a signed unit of P.units.tsv
inversions.tsv|3s/-0.3351/-0.3x51/|P.inversions.tsv: line 3: origin_offset '-0.3x51' is not a number
dcj.tsv|3s/\t1\t/\t1\t\t/|P.dcj.tsv: line 3: expected 7 tab-separated fields, found 8
dcj.tsv|4s/^g0002/g0009/|P.dcj.tsv: line 4: genome 'g0009' is not one of the header's or comes twice
tree.nwk|s/;$//|P.tree.nwk: line 1: the tree does not end in ';'
tree.nwk|s/g0003/g0009/|P.tree.nwk: line 1: the tree's leaves are not the genomes of P.types.tsv
tree.nwk|s/:1)/:x)/|P.tree.nwk: line 1: branch length 'x' is not a number
EOF

# Usage.
python3 "$script" "$fixture" 2> "$tmp/err"; st=$?
[ $st = 1 ] && grep -q '^usage: cohort_page.py PREFIX OUT.html' "$tmp/err" || bad "usage: status $st: $(cat "$tmp/err")"

[ $fail = 0 ] && echo "cohort_page: all passed"
exit $fail
