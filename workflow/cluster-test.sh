#!/bin/sh
# The workflow on a real SLURM cluster (make cluster-test).
#   sh workflow/cluster-test.sh BUILD_DIR
# Starts a throwaway one-node SLURM cluster on this machine (slurmctld, slurmd
# and munged with their own configuration, ports, munge key, spool and state
# under BUILD_DIR/cluster-test/; nothing of a system-wide SLURM or munge is
# read or changed), runs the workflow test's genomes through the SLURM
# profile, and stops every daemon it started, by pid, and removes their state,
# also when a step fails. Needs root (slurmd starts jobs as the user who
# submitted them); the packages of the group cluster of tools/prereqs.sh are
# installed when missing.
#
# 0. Without USER, a user with no password entry is asked to set it when the
#    SLURM profile is used; a local run does not need it.
# 1. The example on the cluster, with USER unset (as in CI jobs and
#    containers): every job of the heavy rules (HEAVY_RULES below) is
#    submitted with sbatch, none runs on the submitting host, and the job
#    record shows every cluster job COMPLETED with the CPUs, memory and time
#    limit the profile asks for its rule. The results equal a local run's
#    byte for byte.
# 2. A pair whose genome is broken (a truncated download): its job fails as a
#    FAILED cluster job and leaves no output; the other pairs finish and equal
#    the local run; no summary is written; the run exits non-zero.
# 3. A heavy job cancelled with scancel while it runs, after it has begun
#    writing its outputs: no half-written output is left, the other pairs
#    finish, and the next run with --rerun-incomplete redoes that job alone;
#    the results are then complete and equal the local run's.
# 4. A cohort (cohort: true, five simulated genomes in batches of two): its
#    batch jobs and spineCohort's job are submitted and COMPLETED with what the
#    profile asks, and its results equal a local run's byte for byte.
# Prints the table of all cluster jobs at the end (also in
# BUILD_DIR/cluster-test/jobs.tsv).
set -u

# The heavy step of each pair: these rules must run as cluster jobs. Name every
# aligner rule the workflow has.
HEAVY_RULES="progressive_mauve spine_align"

build=${1:?usage: workflow/cluster-test.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
profile=$here/profiles/slurm
t0=$(date +%s)

die() { echo "cluster-test: $*" >&2; exit 1; }

# --- prerequisites ---------------------------------------------------------
# Daemons live in /usr/sbin, which is not on every user's PATH.
PATH=$PATH:/usr/sbin:/sbin
sh "$here/../tools/prereqs.sh" cluster || exit 1
[ "$(id -u)" = 0 ] || die "needs root: slurmd starts each job as the user who submitted it (run it in a container or a CI job as root)"
mauve=$(command -v progressiveMauve)
# The job table is read with Snakemake's own Python, which has its YAML module.
py=$(sed -n '1s/^#! *\([^ ]*\)$/\1/p' "$(command -v snakemake)")
[ -x "${py:-}" ] || py=python3
data=/usr/share/doc/progressivemauve/test_data
for i in 1 2 3; do
    [ -f "$data/genome_$i.gbk.gz" ] || die "$data/genome_$i.gbk.gz is missing (package progressivemauve)"
done
[ -d "$build" ] || die "no build folder $build: run make build first"
build=$(cd "$build" && pwd)
bin=$build/bin
# The suite's compiled programs, as the build lists them: the workflow runs them.
programs=$(awk -F '\t' '$2 == "compiled" { print $1 }' "$build/programs.tsv" 2>/dev/null)
[ -n "$programs" ] || die "$build/programs.tsv is missing: configure and build the suite first (make build)"
for p in $programs; do
    [ -x "$bin/$p" ] || die "$bin/$p is missing: build the suite first (make build)"
done

# A SLURM allocation around this test (or a user's defaults) must not reach the
# test cluster's commands: sbatch reads SBATCH_* variables as options.
for v in $(env | sed -n 's/^\(\(SLURM\|SBATCH\|SRUN\|SALLOC\|SQUEUE\|SACCT\|SINFO\|SCONTROL\)_[A-Za-z0-9_]*\)=.*/\1/p'); do
    unset "$v"
done

# --- the cluster -------------------------------------------------------------
ct=$build/cluster-test
case $ct in
    *[[:space:]\'\"\\]*) die "the build folder's path ($ct) holds a space, quote or backslash, which slurm.conf cannot hold: use another build folder" ;;
esac
conf=$ct/etc/slurm.conf
sock=$ct/munge/munge.socket

# Processes of this cluster carry SLURM_CONF=$conf in their environment (the
# daemons, the job steps, the workflow runs); this script itself does not.
ours() { # ours PID: is PID a live process of this test cluster?
    { tr '\0' '\n' < "/proc/$1/environ"; } 2>/dev/null | grep -qxF "SLURM_CONF=$conf"
}
stop_pid() { # stop_pid PID NAME: TERM, up to 15 s, then KILL
    kill -TERM "$1" 2>/dev/null || return 0
    n=0
    while kill -0 "$1" 2>/dev/null && [ $n -lt 75 ]; do
        sleep 0.2
        n=$((n + 1))
    done
    if kill -0 "$1" 2>/dev/null; then
        echo "cluster-test: $2 (pid $1) did not stop on TERM; killing it" >&2
        kill -KILL "$1" 2>/dev/null
    fi
    wait "$1" 2>/dev/null
    return 0
}
sl() { SLURM_CONF=$conf "$@"; }
# A workflow run still going (the test was interrupted, or the run hangs):
# its cluster jobs are cancelled, then Snakemake is stopped (on TERM it waits
# for its running jobs, which have just ended).
stop_run() {
    [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null || return 0
    jobs=$(sl squeue -h -o %i 2>/dev/null)
    [ -n "$jobs" ] && sl scancel $jobs 2>/dev/null
    stop_pid "$run_pid" snakemake
}

munged_pid="" ctld_pid="" slurmd_pid="" run_pid=""
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    stop_run
    if [ -n "$ctld_pid" ] && kill -0 "$ctld_pid" 2>/dev/null; then
        # Jobs first: their processes belong to slurmstepd, not to slurmd.
        jobs=$(sl squeue -h -o %i 2>/dev/null)
        [ -n "$jobs" ] && sl scancel $jobs 2>/dev/null
        n=0
        while [ $n -lt 100 ] && { [ -n "$(sl squeue -h -o %i 2>/dev/null)" ] ||
                                  ls "$ct/state/slurmd"/clusternode_* >/dev/null 2>&1; }; do
            sleep 0.2
            n=$((n + 1))
        done
    fi
    [ -n "$slurmd_pid" ] && stop_pid "$slurmd_pid" slurmd
    [ -n "$ctld_pid" ] && stop_pid "$ctld_pid" slurmctld
    [ -n "$munged_pid" ] && stop_pid "$munged_pid" munged
    # Anything of this cluster still alive (a job step that outlived its
    # slurmd) is found by its SLURM_CONF and stopped by pid.
    for d in /proc/[0-9]*; do
        p=${d#/proc/}
        [ "$p" = $$ ] && continue
        if ours "$p"; then
            echo "cluster-test: stopping a leftover process: $p $(tr '\0' ' ' < "$d/cmdline" 2>/dev/null)" >&2
            kill -KILL "$p" 2>/dev/null
            status=1
        fi
    done
    rm -rf "$ct/munge" "$ct/state" "$ct/run" "$ct/shim"
    [ -n "${t0:-}" ] && echo "cluster-test: $(( $(date +%s) - t0 )) s; daemons stopped, cluster state removed"
    exit "$status"
}

# A previous run that was killed outright (kill -9) may have left its daemons:
# their pids are in its pid files and their environment names this cluster.
for f in "$ct/run/slurmd.pid" "$ct/run/slurmctld.pid" "$ct/run/munged.pid"; do
    [ -f "$f" ] || continue
    p=$(cat "$f")
    case $p in *[!0-9]*|"") continue ;; esac
    if ours "$p"; then
        echo "stopping ${f##*/} $p left by an earlier run"
        stop_pid "$p" "${f##*/}"
    fi
done
rm -rf "$ct"
mkdir -p "$ct/etc" "$ct/log" "$ct/run" "$ct/tmp" "$ct/state/ctld" "$ct/state/slurmd" "$ct/munge" || die "cannot create $ct"
chmod 711 "$ct/munge"; chmod 700 "$ct/state"
[ ${#sock} -lt 100 ] || die "the munge socket path $sock is too long for a socket (100 bytes at most): use a shorter build folder"

trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# munge: a fresh key of its own, a socket of its own.
(umask 077 && dd if=/dev/urandom of="$ct/munge/munge.key" bs=1024 count=1 2>/dev/null) || die "cannot write the munge key"
munged --foreground --force --socket="$sock" --key-file="$ct/munge/munge.key" \
    --pid-file="$ct/run/munged.pid" --log-file="$ct/log/munged.log" \
    --seed-file="$ct/munge/munge.seed" > "$ct/log/munged.out" 2>&1 &
munged_pid=$!
n=0
until munge -S "$sock" -n 2>/dev/null | unmunge -S "$sock" >/dev/null 2>&1; do
    n=$((n + 1))
    if [ $n -gt 50 ] || ! kill -0 "$munged_pid" 2>/dev/null; then
        cat "$ct/log/munged.out" "$ct/log/munged.log" >&2 2>/dev/null
        die "munged did not start"
    fi
    sleep 0.2
done

# Two free ports for slurmctld and slurmd, below the ephemeral range.
ports=$(python3 -c '
import random, socket
found = []
while len(found) < 2:
    p = random.randrange(20000, 30000)
    s = socket.socket()
    try:
        s.bind(("", p))
        found.append(p)
    except OSError:
        pass
    finally:
        s.close()
print(*found)') || die "no free port found"
set -- $ports
ctld_port=$1 slurmd_port=$2

# The node as slurmd sees this machine (CPUs and memory).
node=$(slurmd -C 2>/dev/null | head -n 1)
cpus=$(echo "$node" | sed -n 's/.* CPUs=\([0-9]*\).*/\1/p')
mem=$(echo "$node" | sed -n 's/.* RealMemory=\([0-9]*\).*/\1/p')
[ -n "$cpus" ] && [ -n "$mem" ] || die "slurmd -C did not describe this machine: $node"

cat > "$conf" <<EOF
# Throwaway one-node cluster of make cluster-test. Everything it reads and
# writes is under $ct.
ClusterName=clustertest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$sock
StateSaveLocation=$ct/state/ctld
SlurmdSpoolDir=$ct/state/slurmd
SlurmctldPidFile=$ct/run/slurmctld.pid
SlurmdPidFile=$ct/run/slurmd.pid
SlurmctldLogFile=$ct/log/slurmctld.log
SlurmdLogFile=$ct/log/slurmd.log
PlugStackConfig=$ct/etc/plugstack.conf
# No cgroups. A job's processes are tracked by process group: tracked
# through their parents (proctrack/linuxproc) they escape once their parent
# dies and init adopts them, and a cancelled job's Snakemake, which waits on
# SIGTERM, outlived its job that way.
ProctrackType=proctrack/pgid
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU_Memory
# Finished jobs go to a plain file; there is no accounting database.
JobCompType=jobcomp/filetxt
JobCompLoc=$ct/jobcomp.log
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
MailProg=/bin/true
ReturnToService=2
KillWait=5
InactiveLimit=0
MinJobAge=600
NodeName=clusternode NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$mem State=UNKNOWN
PartitionName=test Nodes=clusternode Default=YES MaxTime=INFINITE State=UP
EOF
: > "$ct/etc/plugstack.conf"

# Started directly (not through a function) so that $! is the daemon itself.
SLURM_CONF=$conf slurmctld -D -c -i > "$ct/log/slurmctld.out" 2>&1 &
ctld_pid=$!
SLURM_CONF=$conf slurmd -D -N clusternode > "$ct/log/slurmd.out" 2>&1 &
slurmd_pid=$!
n=0
until [ "$(sl sinfo -h -n clusternode -o %t 2>/dev/null)" = idle ]; do
    n=$((n + 1))
    if [ $n -gt 150 ] || ! kill -0 "$ctld_pid" 2>/dev/null || ! kill -0 "$slurmd_pid" 2>/dev/null; then
        tail -n 20 "$ct/log/slurmctld.log" "$ct/log/slurmd.log" "$ct/log/slurmctld.out" "$ct/log/slurmd.out" >&2 2>/dev/null
        die "the cluster did not come up"
    fi
    sleep 0.2
done
echo "== cluster up: slurmctld $ctld_pid (port $ctld_port), slurmd $slurmd_pid (port $slurmd_port), munged $munged_pid; $cpus CPUs, $mem MiB"

# --- checks ------------------------------------------------------------------
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAILED: $1"; }
check() { # check DESCRIPTION COMMAND...
    desc=$1
    shift
    if "$@"; then pass "$desc"; else fail "$desc"; fi
}

config=$here/test/config.yaml
# Snakemake keeps a cache under XDG_CACHE_HOME (~/.cache), and the jobs'
# temporary files go to TMPDIR (/tmp); the runs and their jobs keep both under
# $ct, and nothing may be left in TMPDIR. Workflow runs go to the background,
# so that an interrupted test can stop them (the traps of sh wait for a command
# in the foreground), and are given RUN_LIMIT seconds: a run that hangs (a job
# that never starts) fails the test instead of the CI job's time limit.
RUN_LIMIT=300
run_path=$PATH
start_run() { # start_run LOG PROFILE WORKDIR ARGS...: with PATH=$run_path; sets run_pid
    log=$1 prof=$2 wd=$3
    shift 3
    (cd "$wd" && exec env PATH="$run_path" SLURM_CONF="$conf" XDG_CACHE_HOME="$ct/cache" \
        TMPDIR="$ct/tmp" snakemake -s "$here/Snakefile" \
        --profile "$prof" --config bin_dir="$bin" "$@") > "$log" 2>&1 &
    run_pid=$!
    run_started=$(date +%s)
}
finish_run() { # finish_run: waits for the run; its exit status
    while kill -0 "$run_pid" 2>/dev/null; do
        if [ $(( $(date +%s) - run_started )) -gt $RUN_LIMIT ]; then
            echo "cluster-test: the run took more than $RUN_LIMIT s; stopping it" >&2
            stop_run
            break
        fi
        sleep 0.2
    done
    wait "$run_pid"
    st=$?
    run_pid=""
    return $st
}
# The workflow through the SLURM profile, run from its working directory (the
# folder that receives results/). Status is polled every second instead of the
# profile's every 30 s: this cluster is private and its jobs are short.
smk_slurm() { # smk_slurm LOG WORKDIR ARGS...
    log=$1 wd=$2
    shift 2
    start_run "$log" "$profile" "$wd" --max-status-checks-per-second 1 "$@"
    finish_run
}
jobs_of() { # jobs_of RUN=LOG...: the cluster jobs of these runs
    "$py" "$here/test/cluster_jobs.py" "$ct/jobcomp.log" "$profile" "$@"
}
# same_results DIR1 DIR2 [PAIR...]: the results (or the given pairs' folders)
# are equal byte for byte; the programs' logs are not compared.
same_results() {
    a=$1 b=$2
    shift 2
    if [ $# = 0 ]; then
        diff -r -x logs "$a/results" "$b/results"
    else
        for p; do diff -r -x logs "$a/results/$p" "$b/results/$p" || return 1; done
    fi
}
no_part_files() { test -z "$(find "$1/results" -name '*.part' -o -name '*.sslist')"; }
tmp_empty() { test -z "$(find "$ct/tmp" -mindepth 1)"; }

# --- USER for cluster runs ----------------------------------------------------
# Unset, it is taken from the password database; a user with no entry there
# (a container started with an arbitrary uid) is told to set it. Checked with a
# dry run as a user id that has no entry, where it can read the workflow.
echo "== USER"
uid=4000000
while getent passwd "$uid" >/dev/null 2>&1; do uid=$((uid + 1)); done
if setpriv --reuid="$uid" --regid="$uid" --clear-groups test -r "$here/Snakefile" 2>/dev/null; then
    w=$ct/nouser
    mkdir -p "$w"
    chmod 777 "$w"
    for prof in slurm local; do
        setpriv --reuid="$uid" --regid="$uid" --clear-groups env -u USER HOME="$w" \
            XDG_CACHE_HOME="$w/cache" snakemake -s "$here/Snakefile" --profile "$here/profiles/$prof" \
            -n --directory "$w" --configfile "$config" --config bin_dir="$bin" > "$ct/nouser.$prof.log" 2>&1
        echo $? > "$ct/nouser.$prof.status"
    done
    check "no USER, no password entry: the SLURM profile asks for USER" \
        grep -q "USER is not set and user id $uid has no entry in the password database" "$ct/nouser.slurm.log"
    check "no USER, no password entry: a local run goes on" grep -qx 0 "$ct/nouser.local.status"
else
    echo "skipped: user id $uid cannot read $here/Snakefile"
fi

# --- the reference: a local run ----------------------------------------------
echo "== the local run"
mkdir -p "$ct/local"
start_run "$ct/local.log" "$here/profiles/local" "$ct/local" --cores 2 --configfile "$config"
if finish_run; then
    pass "the local run (log: $ct/local.log)"
else
    fail "the local run (log: $ct/local.log)"
    tail -n 30 "$ct/local.log"
    die "no reference run"
fi
pairs=$(cd "$ct/local/results" && ls -d -- *_vs_*)

# --- 1. the example on the cluster ---------------------------------------------
echo "== 1. the example on the cluster (USER unset)"
w=$ct/main
mkdir -p "$w"
user=${USER-}
unset USER
smk_slurm "$ct/main.log" "$w" --configfile "$config"
main_status=$?
[ -n "$user" ] && export USER="$user"
if [ "$main_status" = 0 ]; then
    pass "the workflow runs through the SLURM profile without USER (log: $ct/main.log)"
else
    fail "the workflow runs through the SLURM profile without USER (log: $ct/main.log)"
    tail -n 30 "$ct/main.log"
fi
jobs_of main="$ct/main.log" > "$ct/main.jobs"
# An aligner the test's configuration does not use has no jobs in either run;
# at least one heavy job must have run.
heavy_jobs=0
for rule in $HEAVY_RULES; do
    own=$("$py" "$here/test/cluster_jobs.py" --own "$profile" "$rule")
    check "$rule: the profile gives it its own memory and time ($own)" sh -c "echo '$own' | grep -qx '[0-9][0-9]* [0-9][0-9]*'"
    want=$(awk -v r="$rule" '/^Job stats:/ { on = 1 } on && $1 == r { print $2; exit }' "$ct/local.log")
    want=${want:-0}
    got=$(awk -F '\t' -v r="$rule" 'NR > 1 && $3 == r' "$ct/main.jobs" | wc -l | tr -d ' ')
    check "$rule: all $want jobs of the local run submitted with sbatch (got $got)" test "$got" = "$want"
    check "$rule: no job ran on the submitting host" sh -c "! grep -q '^localrule $rule:' '$ct/main.log'"
    heavy_jobs=$((heavy_jobs + got))
done
check "$heavy_jobs heavy jobs ran on the cluster" test "$heavy_jobs" -gt 0
total=$(awk 'END { print NR - 1 }' "$ct/main.jobs")
check "$total cluster jobs in the run" test "$total" -gt 0
bad=$(awk -F '\t' 'NR > 1 && ($5 != "COMPLETED" || $6 != $10 || $7 != $11 || $8 != $12)' "$ct/main.jobs")
check "every cluster job COMPLETED with the CPUs, memory and time the profile asks" test -z "$bad"
[ -z "$bad" ] || { head -n 1 "$ct/main.jobs"; echo "$bad"; }
check "results equal the local run's byte for byte" same_results "$ct/local" "$w"
check "no half-written or .sslist file left" no_part_files "$w"
check "nothing left in TMPDIR" tmp_empty

# --- 2. a broken genome ----------------------------------------------------------
echo "== 2. a pair with a broken genome"
w=$ct/broken
mkdir -p "$w"
# A download cut short: the first 600 bytes of a gzip-compressed GenBank file.
head -c 600 "$data/genome_3.gbk.gz" > "$w/cut.gbk.gz"
# The same aligner as the local run, whose results the other pairs must equal.
aligner_line=$(grep '^aligner:' "$config" || true)
cat > "$w/config.yaml" <<EOF
$aligner_line
genomes:
  - $data/genome_1.gbk.gz
  - $data/genome_2.gbk.gz
  - $data/genome_3.gbk.gz
  - $w/cut.gbk.gz
mode: list
pairs: [[genome_1, genome_2], [genome_1, genome_3], [genome_2, genome_3], [genome_1, cut]]
EOF
if smk_slurm "$ct/broken.log" "$w" --configfile "$w/config.yaml"; then
    fail "the run with a broken genome fails (log: $ct/broken.log)"
else
    pass "the run with a broken genome fails (log: $ct/broken.log)"
fi
jobs_of broken="$ct/broken.log" > "$ct/broken.jobs"
failed_jobs=$(awk -F '\t' 'NR > 1 && $5 != "COMPLETED" { print $3 " " $4 " " $5 }' "$ct/broken.jobs")
check "one cluster job FAILED, the broken genome's ($failed_jobs)" test "$failed_jobs" = "prepare_genome genome=cut FAILED"
check "its message names the file" grep -q 'cut.gbk.gz' "$w/results/genomes/cut.log"
check "no output of the broken genome or its pair" sh -c \
    "! ls '$w/results/genomes/cut.fasta' '$w/results/genome_1_vs_cut/genome_1_vs_cut.'* 2>/dev/null | grep -q ."
check "the other pairs finish and equal the local run" same_results "$ct/local" "$w" $pairs
check "no summary after a failure" test ! -e "$w/results/summary.tsv"
check "no half-written or .sslist file left" no_part_files "$w"

# --- 3. a heavy job cancelled while it runs ---------------------------------------
echo "== 3. a job cancelled with scancel"
w=$ct/cancel
mkdir -p "$w" "$ct/shim"
victim=genome_1_vs_genome_2
# The aligner as the jobs see it: for the victim pair, while $ct/shim/hold
# exists, it writes the first part of its outputs and works on (sleeps) until
# cancelled or the hold is lifted; otherwise it is the real progressiveMauve.
# Both runs use it, so the workflow's parameters do not change between them.
cat > "$ct/shim/progressiveMauve" <<EOF
#!/bin/sh
out="" backbone=""
for a; do
    case \$a in
        --output=*) out=\${a#--output=} ;;
        --backbone-output=*) backbone=\${a#--backbone-output=} ;;
    esac
done
case \$out in
    */$victim.xmfa)
        if [ -e '$ct/shim/hold' ]; then
            echo '#FormatVersion Mauve1' > "\$out"
            printf 'seq0_leftend\tseq0_rightend\n' > "\$backbone"
            echo "\$SLURM_JOB_ID" > '$ct/shim/started.part' && mv '$ct/shim/started.part' '$ct/shim/started'
            n=0
            while [ -e '$ct/shim/hold' ] && [ \$n -lt 600 ]; do sleep 1; n=\$((n + 1)); done
            exit 1
        fi ;;
esac
exec '$mauve' "\$@"
EOF
chmod +x "$ct/shim/progressiveMauve"
: > "$ct/shim/hold"
run_path=$ct/shim:$PATH
start_run "$ct/cancel.log" "$profile" "$w" --max-status-checks-per-second 1 --configfile "$config"
n=0
while [ ! -e "$ct/shim/started" ] && [ $n -lt 600 ] && kill -0 "$run_pid" 2>/dev/null; do
    sleep 0.2
    n=$((n + 1))
done
victim_job=$(cat "$ct/shim/started" 2>/dev/null)
check "the $victim aligner job is running (SLURM job ${victim_job:-none})" test -n "$victim_job"
check "it has begun writing its outputs" test -s "$w/results/$victim/$victim.xmfa"
if [ -n "$victim_job" ]; then
    sl scancel "$victim_job"
else
    rm -f "$ct/shim/hold"
fi
finish_run
run_status=$?
rm -f "$ct/shim/hold"
check "the run reports the cancelled job as failed (log: $ct/cancel.log)" test "$run_status" != 0
jobs_of cancel="$ct/cancel.log" > "$ct/cancel.jobs"
check "the job record shows it CANCELLED" sh -c \
    "awk -F '\t' -v j='$victim_job' '\$2 == j { print \$5 }' '$ct/cancel.jobs' | grep -q '^CANCELLED'"
check "no half-written output of it is left" sh -c \
    "! ls '$w/results/$victim/$victim.xmfa' '$w/results/$victim/$victim.xmfa.bbcols' '$w/results/$victim/$victim.backbone' 2>/dev/null | grep -q ."
others=$(echo "$pairs" | tr ' ' '\n' | grep -vx "$victim" | tr '\n' ' ')
check "the other pairs finish and equal the local run" same_results "$ct/local" "$w" $others
if smk_slurm "$ct/rerun.log" "$w" --rerun-incomplete --configfile "$config"; then
    pass "the next run with --rerun-incomplete succeeds (log: $ct/rerun.log)"
else
    fail "the next run with --rerun-incomplete succeeds (log: $ct/rerun.log)"
    tail -n 30 "$ct/rerun.log"
fi
jobs_of rerun="$ct/rerun.log" > "$ct/rerun.jobs"
redone=$(awk -F '\t' -v h=" $HEAVY_RULES " 'NR > 1 && index(h, " " $3 " ") { print $3 " " $4 }' "$ct/rerun.jobs")
check "it redoes the cancelled job alone ($redone)" sh -c \
    "test \"\$(echo '$redone' | wc -l)\" = 1 && echo '$redone' | grep -q 'pair=$victim\$'"
bad=$(awk -F '\t' 'NR > 1 && ($5 != "COMPLETED" || $6 != $10 || $7 != $11 || $8 != $12)' "$ct/rerun.jobs")
check "its jobs COMPLETED with the CPUs, memory and time the profile asks" test -z "$bad"
check "the results are complete and equal the local run's" same_results "$ct/local" "$w"
check "no half-written or .sslist file left" no_part_files "$w"
check "nothing left in TMPDIR" tmp_empty

# --- 4. a cohort on the cluster -------------------------------------------------
echo "== 4. a cohort (cohort: true) on the cluster"
cw=$ct/cohort-genomes
mkdir -p "$cw" "$ct/cohort-local" "$ct/cohort"
python3 "$here/../tests/simulate_cohort.py" --genomes 5 --length 40000 --drafts 0.3 --seed 5 "$cw" > /dev/null
{
    echo "genomes:"
    for i in 1 2 3 4 5; do echo "  - $cw/g$i.fasta"; done
    echo "mode: reference"
    echo "reference: g1"
    echo "cohort: true"
    echo "cohort_batch: 2"
} > "$ct/cohort.yaml"
start_run "$ct/cohort-local.log" "$here/profiles/local" "$ct/cohort-local" --cores 2 --configfile "$ct/cohort.yaml"
finish_run || { tail -n 30 "$ct/cohort-local.log"; }
if smk_slurm "$ct/cohort.log" "$ct/cohort" --configfile "$ct/cohort.yaml"; then
    pass "the cohort runs through the SLURM profile (log: $ct/cohort.log)"
else
    fail "the cohort runs through the SLURM profile (log: $ct/cohort.log)"
    tail -n 30 "$ct/cohort.log"
fi
jobs_of cohort="$ct/cohort.log" > "$ct/cohort.jobs"
for rule in cohort_align cohort; do
    own=$("$py" "$here/test/cluster_jobs.py" --own "$profile" "$rule")
    check "$rule: the profile gives it its own memory and time ($own)" sh -c "echo '$own' | grep -qx '[0-9][0-9]* [0-9][0-9]*'"
    got=$(awk -F '\t' -v r="$rule" 'NR > 1 && $3 == r' "$ct/cohort.jobs" | wc -l | tr -d ' ')
    want=$([ "$rule" = cohort ] && echo 1 || echo 2)
    check "$rule: its $want job(s) submitted with sbatch (got $got)" test "$got" = "$want"
done
bad=$(awk -F '\t' 'NR > 1 && ($5 != "COMPLETED" || $6 != $10 || $7 != $11 || $8 != $12)' "$ct/cohort.jobs")
check "every cohort job COMPLETED with the CPUs, memory and time the profile asks" test -z "$bad"
[ -z "$bad" ] || { head -n 1 "$ct/cohort.jobs"; echo "$bad"; }
check "the cohort's results equal the local run's byte for byte" same_results "$ct/cohort-local" "$ct/cohort"
check "the cohort's tables were written" test -s "$ct/cohort/results/cohort/cohort.types.tsv"
check "no half-written file left" no_part_files "$ct/cohort"
check "nothing left in TMPDIR" tmp_empty

# --- the job table -------------------------------------------------------------
{
    head -n 1 "$ct/main.jobs"
    for r in main broken cancel rerun cohort; do tail -n +2 "$ct/$r.jobs"; done
} > "$ct/jobs.tsv"
echo
echo "cluster jobs (job record: $ct/jobcomp.log; table: $ct/jobs.tsv)"
awk -F '\t' '{
    if (NR == 1) { print "run     jobid  rule               wildcards                   state      CPUs  mem_MB  time_limit  elapsed"; next }
    t = ($8 ~ /^[0-9]+$/) ? sprintf("%d min", $8) : $8
    printf "%-7s %-6s %-18s %-27s %-10s %-5s %-7s %-11s %s\n", $1, $2, $3, $4, $5, $6, $7, t, $9
}' "$ct/jobs.tsv"
echo
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
