#!/bin/bash
# make package: CPack builds the Debian package from the build's install rules. The
# package is made in a scratch folder, checked field by field, unpacked into a
# scratch root with dpkg -x, and the pipeline is run with the unpacked programs.
# Usage: package.sh BIN_DIR TESTS_DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
src=$(cd "$tests/.." && pwd)
build=$(cd "$bin/.." && pwd)
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

bad() { echo "FAIL $*"; fail=1; }

for tool in cpack dpkg-deb; do
    command -v $tool > /dev/null 2>&1 || { echo "FAIL $tool is not installed (make prereqs installs it)"; exit 1; }
done
[ -f "$build/CPackConfig.cmake" ] || { echo "FAIL $build/CPackConfig.cmake is missing: cmake/packaging.cmake was not included"; exit 1; }

# Every program of the build's list (SPINE_PROGRAMS and SPINE_SCRIPTS), each
# with its page.
[ -s "$build/programs.tsv" ] || { echo "FAIL $build/programs.tsv is missing: configure the build"; exit 1; }
mapfile -t progs < <(cut -f1 "$build/programs.tsv")
mapfile -t scripts < <(awk -F '\t' '$2 == "script" { print $1 }' "$build/programs.tsv")
pages=("${progs[@]}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# cpack as `make package` runs it, but writing into the scratch folder.
if ! (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") > "$tmp/cpack.log" 2>&1; then
    echo "FAIL cpack -G DEB:"; sed 's/^/    /' "$tmp/cpack.log"; exit 1
fi
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL cpack made ${#debs[@]} .deb files: ${debs[*]}"; exit 1; }
deb=${debs[0]}

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = spine-backbone ] || bad "Package: $(field Package)"
[ -n "$version" ] && [ "$(field Version)" = "$version" ] || bad "Version: $(field Version), project version $version"
[ "$(field Section)" = science ] || bad "Section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || bad "Maintainer: $(field Maintainer)"
if command -v dpkg > /dev/null 2>&1; then
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || bad "Architecture: $(field Architecture)"
fi
desc=$(field Description)
[ -n "${desc%%$'\n'*}" ] || bad "Description has no summary line"
for p in "${progs[@]}"; do
    [[ $desc == *"$p"* ]] || bad "Description does not name $p"
done
# With dpkg-shlibdeps the library dependencies are filled in.
if command -v dpkg-shlibdeps > /dev/null 2>&1; then
    [[ $(field Depends) == *libc6* ]] || bad "Depends: \"$(field Depends)\", expected libc6 from dpkg-shlibdeps"
fi
[ "$(basename "$deb")" = "spine-backbone_${version}_$(field Architecture).deb" ] || bad "file name $(basename "$deb")"

# The contents: everything under /usr; the programs in /usr/bin, nothing else
# there; their pages in /usr/share/man/man1.
dpkg-deb -c "$deb" | awk '{ print $6 }' > "$tmp/contents"
outside=$(grep -v '^\./usr/' "$tmp/contents" | grep -vx '\./')
[ -z "$outside" ] || bad "files outside /usr: $(echo $outside)"
got=$(sed -n 's|^\./usr/bin/\(..*\)$|\1|p' "$tmp/contents" | sort)
[ "$got" = "$(printf '%s\n' "${progs[@]}" | sort)" ] || bad "/usr/bin holds: $(echo $got)"
got=$(sed -n 's|^\./usr/share/man/man1/\(..*\)$|\1|p' "$tmp/contents" | sort)
[ "$got" = "$(printf '%s.1\n' "${pages[@]}" | sort)" ] || bad "/usr/share/man/man1 holds: $(echo $got)"

# Unpacked into a scratch root; the checksums of the control part hold.
dpkg-deb -x "$deb" "$tmp/root" || { echo "FAIL dpkg -x"; exit 1; }
dpkg-deb -e "$deb" "$tmp/control"
if [ -f "$tmp/control/md5sums" ]; then
    (cd "$tmp/root" && md5sum --quiet -c "$tmp/control/md5sums") > "$tmp/md5.log" 2>&1 ||
        { bad "md5sums of the package:"; sed 's/^/    /' "$tmp/md5.log"; }
else
    bad "the package has no md5sums"
fi
for p in "${pages[@]}"; do
    cmp -s "$tmp/root/usr/share/man/man1/$p.1" "$src/man/$p.1" || bad "usr/share/man/man1/$p.1 differs from man/$p.1"
done
if command -v file > /dev/null 2>&1; then
    for p in "${progs[@]}"; do
        # A script (spinePair) is a shell script that runs the others.
        want="ELF*executable*"
        [[ " ${scripts[*]} " == *" $p "* ]] && want="POSIX shell script*executable*"
        [[ $(file -b "$tmp/root/usr/bin/$p") == $want ]] || bad "usr/bin/$p: $(file -b "$tmp/root/usr/bin/$p")"
    done
fi

# The pipeline with the unpacked programs gives what the build's programs give.
bash "$tests/shell/install_pipeline.sh" "$bin" "$tests" "$tmp/root/usr/bin" > "$tmp/pipeline.log" 2>&1 ||
    { bad "pipeline with the packaged programs:"; sed 's/^/    /' "$tmp/pipeline.log"; }

[ $fail = 0 ] && echo "package: $(basename "$deb"): all passed"
exit $fail
