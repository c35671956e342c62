#!/bin/bash
# make install: CMake's install rules put the programs and their manual pages under
# the prefix, inside DESTDIR, and the installed programs give what the build's give.
#
# Usage: install_pipeline.sh BIN_DIR TESTS_DIR [INSTALLED_BIN_DIR]
#   BIN_DIR is the build's bin folder; the build folder is BIN_DIR/.. .
#   With INSTALLED_BIN_DIR nothing is installed: only the programs found there are
#   compared with the build's (package.sh does this for the unpacked .deb).
set -u
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
src=$(cd "$tests/.." && pwd)
build=$(cd "$bin/.." && pwd)
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

bad() { echo "FAIL $*"; fail=1; }

# Every program of the build's list (SPINE_PROGRAMS and SPINE_SCRIPTS), each
# with its page.
[ -s "$build/programs.tsv" ] || { echo "FAIL $build/programs.tsv is missing: configure the build"; exit 1; }
mapfile -t progs < <(cut -f1 "$build/programs.tsv")
pages=("${progs[@]}")

# Runs the pipeline with the programs in $1 on real progressiveMauve backbone
# files (the H. pylori pair of `make run`, the largest, one with inversions) and
# the worked toy chain, and compares every file and exit status with what the
# build's programs give; then the golden command-line cases.
compare_pipeline() {
    local inst=$1 p f name stage side want
    for p in "${progs[@]}"; do
        [ -x "$inst/$p" ] || bad "$p is not installed in $inst"
    done
    for f in "$src"/examples/real/{hpylori26695_vs_J99_Eslice,ecoli536_vs_ecoliDH1,q-inv_vs_t-inv}.backbone \
             "$src"/examples/worked/toy.backbone; do
        [ -f "$f" ] || { bad "example $f is missing"; continue; }
        name=$(basename "$f" .backbone)
        # Each side works in its own folder with the same relative file names, so
        # that file names written into the output (spinePlot's title) agree.
        for side in build inst; do
            local d=$bin; [ $side = inst ] && d=$inst
            mkdir -p "$tmp/$side"
            (
                cd "$tmp/$side" || exit 1
                "$d/spineClean" "$f" > "$name.mauve"; echo "spineClean $?" > "$name.status"
                "$d/pairCoords" "$name.mauve" > "$name.homblk"; echo "pairCoords $?" >> "$name.status"
                "$d/spineTrace" "$name.homblk" > "$name.listing"; echo "spineTrace $?" >> "$name.status"
                # spineTrace reading a pipe keeps the file in memory: same listing.
                "$d/pairCoords" "$name.mauve" | "$d/spineTrace" /dev/stdin > "$name.piped"
                echo "piped ${PIPESTATUS[*]}" >> "$name.status"
                "$d/spanLabel" "$name.homblk" genome1 "$name" > "$name.ranges"; echo "spanLabel $?" >> "$name.status"
                "$d/spinePlot" "$name.listing" > "$name.svg"; echo "spinePlot $?" >> "$name.status"
            )
        done
        want="spineClean 0
pairCoords 0
spineTrace 0
piped 0 0
spanLabel 0
spinePlot 0"
        for side in build inst; do
            [ "$(cat "$tmp/$side/$name.status")" = "$want" ] ||
                bad "$name ($side): exit statuses: $(tr '\n' ' ' < "$tmp/$side/$name.status")"
        done
        for stage in mauve homblk listing piped ranges svg; do
            [ -f "$tmp/build/$name.$stage" ] || continue
            cmp -s "$tmp/build/$name.$stage" "$tmp/inst/$name.$stage" ||
                bad "$name: the installed programs' .$stage differs from the build's"
        done
        [ -s "$tmp/inst/$name.listing" ] || bad "$name: empty listing"
        cmp -s "$tmp/inst/$name.listing" "$tmp/inst/$name.piped" || bad "$name: listing through a pipe differs"
    done

    # spinePair runs the programs beside it: the installed one the installed ones.
    if [[ " ${progs[*]} " == *" spinePair "* ]]; then
        awk 'BEGIN { srand(7); printf ">g\n"; for (i = 1; i <= 30000; i++) { printf "%s", substr("ACGT", int(rand() * 4) + 1, 1); if (i % 60 == 0) printf "\n" } }' > "$tmp/g1.fa"
        cp "$tmp/g1.fa" "$tmp/g2.fa"
        for side in build inst; do
            local d=$bin; [ $side = inst ] && d=$inst
            (cd "$tmp" && PATH=/usr/bin:/bin "$d/spinePair" g1.fa g2.fa "pair_$side" > /dev/null 2> "pair_$side.err") ||
                bad "$side spinePair failed: $(cat "$tmp/pair_$side.err")"
        done
        cmp -s "$tmp/pair_build/g1_vs_g2.listing" "$tmp/pair_inst/g1_vs_g2.listing" ||
            bad "the installed spinePair's listing differs from the build's"
    fi

    # The golden command-line cases (usage texts, messages, statuses, edge cases):
    # the installed program must answer each exactly as the build's does (whether
    # the build's answers are right is the cli_ tests' business).
    local dir a args cases=0
    for p in "${progs[@]}"; do
        for dir in "$tests/cli/$p"/*/; do
            dir=${dir%/}; [ -d "$dir" ] || continue
            cases=$((cases + 1))
            args=()
            if [ -f "$dir/args" ]; then
                while IFS= read -r a || [ -n "$a" ]; do args+=("$a"); done < "$dir/args"
            fi
            for side in build inst; do
                local d=$bin; [ $side = inst ] && d=$inst
                (cd "$dir" && exec "$d/$p" "${args[@]}") < /dev/null > "$tmp/case.$side.out" 2> "$tmp/case.$side.err"
                echo $? > "$tmp/case.$side.status"
            done
            for stage in out err status; do
                cmp -s "$tmp/case.build.$stage" "$tmp/case.inst.$stage" ||
                    bad "case ${dir#"$tests/cli/"}: the installed $p's $stage differs from the build's"
            done
        done
    done
    [ $cases -gt 0 ] || bad "no golden cases found in $tests/cli"
}

if [ $# -ge 3 ]; then
    inst=$(cd "$3" && pwd) || exit 1
    compare_pipeline "$inst"
    [ $fail = 0 ] && echo "install_pipeline ($inst): all passed"
    exit $fail
fi

# Installs into DESTDIR with the prefix PREFIX; checks that every file went under
# DESTDIR/PREFIX and that the programs and the pages are there.
install_into() {  # DESTDIR PREFIX
    local root=$1 prefix=$2 line path p
    if ! DESTDIR=$root cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" 2>&1; then
        bad "cmake --install --prefix $prefix with DESTDIR failed:"; sed 's/^/    /' "$tmp/install.log"; return
    fi
    while IFS= read -r line; do
        case $line in
            "-- Installing: "*|"-- Up-to-date: "*) path=${line#*: } ;;
            *) continue ;;
        esac
        [[ $path == "$root$prefix/"* ]] || bad "installed outside DESTDIR$prefix: $path"
    done < "$tmp/install.log"
    for p in "${progs[@]}"; do
        [ -f "$root$prefix/bin/$p" ] && [ -x "$root$prefix/bin/$p" ] || bad "no executable $prefix/bin/$p in DESTDIR"
    done
    for p in "${pages[@]}"; do
        cmp -s "$root$prefix/share/man/man1/$p.1" "$src/man/$p.1" ||
            bad "$prefix/share/man/man1/$p.1 is missing or differs from man/$p.1"
    done
    # Only the programs go to bin (no test, bench or fuzz programs), only their
    # pages to man1.
    local want got
    want=$(printf '%s\n' "${progs[@]}" | sort)
    got=$(ls -A "$root$prefix/bin" 2>/dev/null | sort)
    [ "$got" = "$want" ] || bad "$prefix/bin holds: $(echo $got)"
    want=$(printf '%s.1\n' "${pages[@]}" | sort)
    got=$(ls -A "$root$prefix/share/man/man1" 2>/dev/null | sort)
    [ "$got" = "$want" ] || bad "$prefix/share/man/man1 holds: $(echo $got)"
}

install_into "$tmp/root" /usr
install_into "$tmp/opt" /opt/spine
[ "$(ls -A "$tmp/opt")" = opt ] || bad "DESTDIR with prefix /opt/spine holds: $(ls -A "$tmp/opt")"

compare_pipeline "$tmp/root/usr/bin"

# The installed pages are found by man through the installed tree.
if command -v man > /dev/null 2>&1; then
    out=$(MANPATH=$tmp/root/usr/share/man man -w spineTrace 2>&1)
    [ "$out" = "$tmp/root/usr/share/man/man1/spineTrace.1" ] || bad "man -w spineTrace: $out"
fi

[ $fail = 0 ] && echo "install_pipeline: all passed"
exit $fail
