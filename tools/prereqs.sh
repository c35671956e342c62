#!/bin/sh
# The Debian 12 packages the project needs, in named groups, and the one place
# that installs them. Every make target and test script that needs a package
# calls this script with its group instead of checking or installing on its own.
#
#   sh tools/prereqs.sh [GROUP...]        (no GROUP: core)
#   sh tools/prereqs.sh --list GROUP...   the groups' packages, one a line
#
#   core      build the suite and run its tests (make build, make test-release,
#             make test-sanitize): compiler, CMake, GoogleTest, minimap2's
#             library, zlib; python3 for the reference models and the
#             simulator; xmllint and rsvg-convert for the plot, groff for the
#             manual pages, dpkg-deb and file for the package; bedtools and
#             genometools check the BED and GFF3 tracks
#   workflow  the Snakemake workflow and its test (make workflow-test):
#             Snakemake, progressiveMauve, and for the HTML report Pygments
#             (Snakemake's --report formats the rules' code with it), React
#             (the page is built on it), Vega (its charts) and Chromium (the
#             test opens the page)
#   cluster   make cluster-test: Snakemake, progressiveMauve and a one-node
#             SLURM cluster (slurmctld, slurmd, munge, the SLURM client)
#   mauve     progressiveMauve alone: make agree, make truth, examples/real/make_real.sh
#   bench     make bench: GNU time, for the peak memory of every run
#   fuzz      make fuzz: clang with its libFuzzer runtime
#
# What is missing is installed with apt-get (--no-install-recommends) when run
# as root; otherwise the exact apt-get command is printed and the status is 1.
# No service of an installed package (munge, SLURM) is started: a policy-rc.d
# that refuses is put in place while apt-get runs, when there is none.
set -u

# One requirement a line: GROUP, how it is checked (cmd: a command on the PATH,
# file: a file, glob: a file matching a pattern), what is checked, the Debian package that brings it.
requirements() {
    cat <<'EOF'
core cmd g++ g++
core cmd cmake cmake
core cmd make make
core file /usr/include/gtest/gtest.h libgtest-dev
core file /usr/include/zlib.h zlib1g-dev
core file /usr/include/minimap.h libminimap2-dev
core file /usr/lib/libminimap2.a libminimap2-dev
core cmd python3 python3
core cmd xmllint libxml2-utils
core cmd rsvg-convert librsvg2-bin
core cmd groff groff-base
core cmd dpkg-deb dpkg
core cmd file file
core cmd bedtools bedtools
core cmd gt genometools
workflow cmd snakemake snakemake
workflow cmd progressiveMauve progressivemauve
workflow file /usr/lib/python3/dist-packages/pygments/__init__.py python3-pygments
workflow file /usr/share/nodejs/react/umd/react.production.min.js node-react
workflow file /usr/share/nodejs/react-dom/umd/react-dom.production.min.js node-react-dom
workflow file /usr/share/javascript/vega/vega-view.min.js libjs-vega
workflow cmd chromium chromium
cluster cmd snakemake snakemake
cluster cmd progressiveMauve progressivemauve
cluster cmd slurmctld slurmctld
cluster cmd slurmd slurmd
cluster cmd munged munge
cluster cmd sbatch slurm-client
mauve cmd progressiveMauve progressivemauve
bench file /usr/bin/time time
fuzz cmd clang++ clang
fuzz glob /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a libclang-rt-dev
EOF
}

groups="core workflow cluster mauve bench fuzz"
list=0
[ "${1:-}" = --list ] && { list=1; shift; }
[ $# -gt 0 ] || set -- core
for g; do
    case " $groups " in
        *" $g "*) ;;
        *) echo "prereqs.sh: no group '$g' (groups: $groups)" >&2; exit 1 ;;
    esac
done

if [ $list = 1 ]; then
    requirements | while read -r group how what pkg; do
        for g; do [ "$g" = "$group" ] && echo "$pkg"; done
    done | awk '!seen[$0]++'
    exit 0
fi

# Daemons live in /usr/sbin, which is not on every user's PATH.
PATH=$PATH:/usr/sbin:/sbin
missing=$(requirements | while read -r group how what pkg; do
    wanted=0
    for g; do [ "$g" = "$group" ] && wanted=1; done
    [ $wanted = 1 ] || continue
    case $how in
        cmd) command -v "$what" > /dev/null 2>&1 || echo "$pkg" ;;
        file) [ -f "$what" ] || echo "$pkg" ;;
        glob) ls $what > /dev/null 2>&1 || echo "$pkg" ;;
    esac
done | awk '!seen[$0]++' | tr '\n' ' ')
missing=${missing% }
[ -n "$missing" ] || exit 0

if [ "$(id -u)" != 0 ] || ! command -v apt-get > /dev/null 2>&1; then
    echo "missing prerequisites ($*): $missing" >&2
    echo "run: sudo apt-get install -y --no-install-recommends $missing" >&2
    exit 1
fi

echo "installing the prerequisites ($*): $missing (the first time takes a few minutes)"
policy=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\n# no service starts while tools/prereqs.sh installs packages\nexit 101\n' > "$policy"
    chmod 755 "$policy"
    trap 'rm -f "$policy"' EXIT
    trap 'exit 130' INT TERM HUP
fi
# Another apt-get (another shell installing, unattended upgrades) holds the
# dpkg lock for a while at most: wait for it rather than fail.
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }
# shellcheck disable=SC2086 # one word a package
apt_get update -qq && apt_get install -y -qq --no-install-recommends $missing > /dev/null
status=$?
[ -n "$policy" ] && rm -f "$policy"
trap - EXIT INT TERM HUP
if [ $status != 0 ]; then
    echo "apt-get failed; install these packages and retry: $missing" >&2
    exit 1
fi
exit 0
