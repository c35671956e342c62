#!/bin/sh
# Checks the build prerequisites; installs the missing ones with apt-get when run
# as root, otherwise names the exact command to run.
missing=""
# Tools a make target asks for by package name (make truth: progressivemauve).
for extra in "$@"; do
    case $extra in
        progressivemauve) command -v progressiveMauve >/dev/null 2>&1 || missing="$missing progressivemauve" ;;
        *) echo "prereqs.sh: unknown package $extra" >&2; exit 1 ;;
    esac
done
command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v make >/dev/null 2>&1 || missing="$missing make"
[ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
# spineOrient and spineAlign read FASTA (plain or gzip) with htslib's kseq and
# zlib; spineAlign links minimap2's library; its tests and the simulator of
# genome pairs run under python3.
[ -f /usr/include/htslib/kseq.h ] || missing="$missing libhts-dev"
[ -f /usr/include/zlib.h ] || missing="$missing zlib1g-dev"
[ -f /usr/include/minimap.h ] && [ -f /usr/lib/libminimap2.a ] || missing="$missing libminimap2-dev"
command -v python3 >/dev/null 2>&1 || missing="$missing python3"
# The plot tests check well-formed XML and render the SVG; the manual pages are
# rendered with groff; the package test unpacks a .deb.
command -v xmllint >/dev/null 2>&1 || missing="$missing libxml2-utils"
command -v rsvg-convert >/dev/null 2>&1 || missing="$missing librsvg2-bin"
command -v groff >/dev/null 2>&1 || missing="$missing groff-base"
command -v dpkg-deb >/dev/null 2>&1 || missing="$missing dpkg"
command -v file >/dev/null 2>&1 || missing="$missing file"
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing missing prerequisites:$missing"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends$missing >/dev/null && exit 0
    echo "apt-get failed; install these packages and retry:$missing" >&2
    exit 1
fi
echo "missing prerequisites:$missing" >&2
echo "run: sudo apt-get install -y$missing" >&2
exit 1
