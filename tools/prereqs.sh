#!/bin/sh
# Checks the build prerequisites; installs the missing ones with apt-get when run
# as root, otherwise names the exact command to run.
missing=""
command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v make >/dev/null 2>&1 || missing="$missing make"
[ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing missing prerequisites:$missing"
    DEBIAN_FRONTEND=noninteractive apt-get update -q && \
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends$missing && exit 0
    echo "apt-get failed; install these packages and retry:$missing" >&2
    exit 1
fi
echo "missing prerequisites:$missing" >&2
echo "run: sudo apt-get install -y$missing" >&2
exit 1
