#!/bin/bash
# The documents tell the truth about the tree. For every program of the build's
# list (SPINE_PROGRAMS and SPINE_SCRIPTS of the top-level CMakeLists.txt, as
# BUILD/programs.tsv holds them):
#  - README.md's program table has its row;
#  - docs/architecture.md shows it in the data flow and names a file of its
#    folder in the ownership table;
#  - its folder holds what "Adding a program" says a folder holds.
# And every file the ownership table names exists, and every function or type it
# names in brackets is declared in one of the files of its row.
# Usage: docs.sh BIN_DIR TESTS_DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
src=$(cd "$2/.." && pwd) || exit 1
fail=0
bad() { echo "FAIL $*"; fail=1; }

list=$bin/../programs.tsv
[ -s "$list" ] || { echo "FAIL $list is missing: configure the build"; exit 1; }
readme=$src/README.md arch=$src/docs/architecture.md

# A section of architecture.md: from its "## " heading to the next one.
section() { awk -v h="## $1" '$0 == h { on = 1; next } on && /^## / { exit } on' "$arch"; }
flow=$(section "Data flow")
owners=$(section "Who owns which rule" | awk -F '|' 'NF >= 4 && $2 !~ /^ *rule *$/ && $2 !~ /^-+$/ { print $(NF - 1) }')
[ -n "$flow" ] || bad "docs/architecture.md has no section \"Data flow\""
[ -n "$owners" ] || bad "docs/architecture.md has no ownership table under \"Who owns which rule\""

while IFS=$'\t' read -r prog kind; do
    grep -q "^| \`$prog\` |" "$readme" || bad "README.md: the program table has no row for $prog"
    grep -qw -- "$prog" <<< "$flow" || bad "docs/architecture.md: the data flow does not show $prog"
    grep -qF -- "\`$prog/" <<< "$owners" || bad "docs/architecture.md: the ownership table names no file of $prog/"

    # What "Adding a program" says a folder holds.
    dir=$src/$prog
    [ -f "$dir/CMakeLists.txt" ] || { bad "$prog/CMakeLists.txt is missing"; continue; }
    [ -f "$src/man/$prog.1" ] || bad "man/$prog.1 is missing"
    [ "$kind" = compiled ] || continue
    grep -q "add_library(${prog}_lib " "$dir/CMakeLists.txt" || bad "$prog/CMakeLists.txt does not define ${prog}_lib"
    grep -q "add_executable($prog main.cpp)" "$dir/CMakeLists.txt" || bad "$prog/CMakeLists.txt does not make $prog of main.cpp"
    # One statement, however it is wrapped.
    code=$(grep -v -e '^ *//' -e '^#include ' -e '^ *$' "$dir/main.cpp" 2>/dev/null | tr -s ' \n' '  ' | sed 's/ *$//')
    [[ $code == "int main(int argc, char** argv) { return spine::runProgram("*"::kProgram, argc, argv, spine::"*"::run); }" ]] ||
        bad "$prog/main.cpp is not one runProgram line"
    grep -lq "inline constexpr std::string_view kProgram = \"$prog\";" "$dir"/*.hpp 2>/dev/null ||
        bad "no header of $prog/ declares kProgram = \"$prog\""
    grep -q "int run(std::span<const char\* const> args, Output& out, Output& err);" "$dir"/*.hpp 2>/dev/null ||
        bad "no header of $prog/ declares its run(args, out, err)"
done < "$list"

# The owners as they are: every file named exists (a bare file name lies in the
# folder of the path before it in the same cell), and every name in brackets is
# in one of the row's files.
while IFS= read -r cell; do
    files=() dir=.
    while IFS= read -r tok; do
        case $tok in
            */*) path=${tok%/}; dir=$(dirname "$path") ;;
            *.cpp|*.hpp|*.sh|*.py|*.awk|*.txt) path=$dir/$tok ;;
            *) continue ;;
        esac
        [ "$path" = BUILD/programs.tsv ] && continue
        path=${path#./}
        [ -e "$src/$path" ] || { bad "docs/architecture.md names $path, which does not exist"; continue; }
        # A name may be a CMake target of the file's folder.
        [ -f "$src/$path" ] && files+=("$src/$path") &&
            { [ -f "$(dirname "$src/$path")/CMakeLists.txt" ] && files+=("$(dirname "$src/$path")/CMakeLists.txt"); }
    done < <(grep -o '`[^`]*`' <<< "$cell" | tr -d '`')
    while IFS= read -r name; do
        [ ${#files[@]} -gt 0 ] || break
        grep -qw -- "$name" "${files[@]}" ||
            bad "docs/architecture.md names $name, which is in none of: ${files[*]#"$src/"}"
    done < <(grep -o '(`[^)]*)' <<< "$cell" | grep -o '`[A-Za-z_][A-Za-z0-9_]*`' | tr -d '`')
done <<< "$owners"

[ $fail = 0 ] && echo "docs: all passed"
exit $fail
