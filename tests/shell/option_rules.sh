#!/bin/bash
# The command line of every program outside the four core filters, one table:
# -h and --help print the usage on standard output (status 0); --version prints
# "PROG VERSION"; an unknown option, an option without its value, a missing or
# an extra operand print one line "PROG: WHAT" and then the same usage on
# standard error (status 1); after -- an argument that looks like an option is
# an operand.
# Usage: option_rules.sh BIN_DIR TESTS_DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
src=$(cd "$tests/.." && pwd)
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
bad() { echo "FAIL $*"; fail=1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$bin/../CMakeCache.txt" 2>/dev/null)
[ -n "$version" ] || version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

# run ARGS...: status in $st, standard output in out, standard error in err.
run() { "$bin/$p" "$@" > out 2> err; st=$?; }
# expect STATUS WHAT: the run ended with STATUS; with 1, err is "PROG: WHAT"
# and the usage, out is empty; with 0, out is WHAT (a file) and err empty.
expect() {
    local want=$1 what=$2 case=$3
    if [ "$want" = 0 ]; then
        [ $st = 0 ] && [ ! -s err ] && cmp -s out "$what" || bad "$p $case: status $st, out/err differ"
    else
        { printf '%s: %s\n' "$p" "$what"; cat usage; } > want_err
        [ $st = 1 ] && [ ! -s out ] && cmp -s err want_err ||
            { bad "$p $case: status $st"; diff want_err err | head -5; }
    fi
}

# program, its operands' names (a last name ending in ... takes any number
# more: no operand is extra), one of its valued options
checked=" "
while read -r p operands valued; do
    checked+="$p "
    [ -x "$bin/$p" ] || { bad "$bin/$p is not built"; continue; }
    failed_before=$fail; fail=0
    any_more=; [ "${operands%...}" != "$operands" ] && any_more=1
    operands=${operands%...}
    read -r -a names <<< "${operands//,/ }"
    ops=(); for n in "${names[@]}"; do ops+=("no-$n"); done

    run --help; cp out usage
    grep -q "^usage: $p" usage && [ $st = 0 ] && [ ! -s err ] || bad "$p --help: status $st, $(head -n 1 usage)"
    run -h; expect 0 usage "-h"
    run "${ops[@]}" --help; expect 0 usage "OPERANDS --help"
    printf '%s %s\n' "$p" "$version" > version
    run --version; expect 0 version "--version"
    run --no-such-option "${ops[@]}"; expect 1 "unknown option '--no-such-option'" "--no-such-option"
    run --no-such-option=1 "${ops[@]}"; expect 1 "unknown option '--no-such-option'" "--no-such-option=1"
    run -Z "${ops[@]}"; expect 1 "unknown option '-Z'" "-Z"
    run --version=2; expect 1 "option --version takes no value" "--version=2"
    run "${ops[@]}" "$valued"; expect 1 "option $valued needs a value" "OPERANDS $valued"
    run; expect 1 "missing ${names[0]}" "(no operand)"
    run "${ops[@]:0:${#ops[@]}-1}"; expect 1 "missing ${names[-1]}" "(one operand short)"
    if [ -z "$any_more" ]; then
        run "${ops[@]}" extra; expect 1 "extra operand 'extra'" "OPERANDS extra"
    fi
    # After --, -h is an operand: the program goes on and fails on it as on a file.
    run -- -h "${ops[@]:1}"
    [ $st != 0 ] && ! cmp -s out usage && ! grep -q "^usage: " out || bad "$p -- -h: status $st"
    [ $fail = 0 ] && echo "ok   $p"
    [ $failed_before = 0 ] || fail=1
done <<'TABLE'
spinePlot LISTING --note
spineStats LISTING --length1
spinePair GENOME1,GENOME2,OUTDIR --preset
spineAlign GENOME1,GENOME2 --preset
spineOrient PROG_BACKBONE,GENOME2 --map
spineExport LISTING --name1
spineGenome GENOME --fasta
spineOrigin GENOME... --name
spineCohort REFERENCE... --out
TABLE
# Every program of the build's list but the core four has its row above.
[ -s "$bin/../programs.tsv" ] || bad "$bin/../programs.tsv is missing: configure the build"
for p in $(cut -f1 "$bin/../programs.tsv" 2>/dev/null); do
    case " spineClean pairCoords spineTrace spanLabel$checked" in
        *" $p "*) ;;
        *) bad "$p is not in the table of option_rules.sh" ;;
    esac
done
exit $fail
