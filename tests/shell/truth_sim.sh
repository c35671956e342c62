#!/bin/bash
# The simulator of genome pairs with exact truth (tests/sim/genomes.py,
# tests/simulate_pair.py) and the scorer of backbones (tests/sim/truth.py)
# checked on themselves: exact partner blocks, divergence and GC skew as asked,
# drafts that tile genome 2, the exact truth scoring 1 everywhere (also turned
# and ordered by spineOrient and read back through its map), genome 2
# shifted by 5 kb scoring 0, and repeat families: copies recorded, an
# inversion between two copies one inversion of the single-copy sequence, a
# transposed copy an insertion, rows pairing copies caught (tests/sim/selftest.py).
# Usage: truth_sim.sh BIN_DIR TESTS_DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
tests=$(cd "$2" && pwd) || exit 1
command -v python3 > /dev/null || { echo "FAIL python3 is missing (make prereqs installs it)"; exit 1; }
[ -x "$bin/spineOrient" ] || { echo "FAIL $bin/spineOrient is not built"; exit 1; }
PYTHONDONTWRITEBYTECODE=1 python3 "$tests/sim/selftest.py" "$bin"
