#!/usr/bin/env python3
"""make cohort-bench: spineCohort against the truth of simulated cohorts.

    cohort.py BUILD_DIR [--sizes 20,100] [--length BP] [--divergence D] [--seed S]
                        [--big 1000] [--big-length BP] [--end-to-end 100] [--e2e-length BP]
                        [--cores 2] [--dry-run 1000] [--verbose]

Every cohort comes from tests/simulate_cohort.py: genomes grown from one
ancestor along a random tree, every branch carrying at least one
rearrangement of 1 kb or more (inversions, moves, inverted moves; later events
also deletions and insertions), point mutations at the given pairwise rate
(10% of them short indels), some genomes written on the other strand, opened
at another place, or cut into drafts. The first genome is the reference;
spineAlign and spineOrient align every other genome against it (the pair
files spinePair writes, the repeat table too), then spineCohort --repeats
reads them all. Scores:
  ARI      the adjusted Rand index of spineCohort's arrangement types against
           the truth's (the signed circular order of the blocks every genome
           holds, up to rotation and reading direction)
  dcj=     the share of genome pairs whose DCJ distance equals the truth's (on
           the ancestral blocks both hold, blocks under 1 kb left out; a
           draft's contigs joined as well as they can be)
  RF       the Robinson-Foulds distance of spineCohort's tree to the true tree
           on the true splits whose edge left a trace in the block orders:
           those missing, and spineCohort's splits that contradict one (every
           true branch carries a rearrangement, but one that falls in blocks
           too short to keep, or that later events undo, leaves none; a
           split that resolves such an edge either way is no error). Printed
           as distance / twice the splits counted
and the wall time and peak memory of each step (the simulation, all the
alignments together with the largest peak among them, spineCohort). With
--big N, spineCohort alone on N genomes of --big-length bp whose pair files
are written straight from a block-level simulation (no sequences, no
alignment): its time and memory at scale. With --end-to-end N, the workflow's
cohort mode (cohort: true) from N simulated genomes' FASTA files (--e2e-length
bp each) to the units, types, distances, tree, picture, interactive page and
HTML report on --cores cores: wall time, the peak of all its processes'
memory together, each job's time and memory (the workflow's benchmark files)
and the same scores. With --dry-run N, the jobs and the resources each asks of
SLURM for a cohort of N genomes (a dry run through workflow/profiles/slurm).
Files go to BUILD_DIR/cohort-bench.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "sim"))
import genomes as G  # noqa: E402


def timed(cmd, stdout=None):
    """Runs cmd under GNU time: (wall seconds, peak MB)."""
    t = time.time()
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=stdout, stderr=subprocess.PIPE, text=True)
    wall = time.time() - t
    if r.returncode != 0:
        sys.exit(f"cohort-bench: {' '.join(cmd)} failed:\n{r.stderr}")
    peak = int(r.stderr.strip().splitlines()[-1]) / 1024
    return wall, peak


def ari(a, b):
    """Adjusted Rand index of two labelings (dicts over the same keys)."""
    keys = sorted(a)
    n = len(keys)
    from collections import Counter
    pairs = Counter((a[k], b[k]) for k in keys)
    ca, cb = Counter(a[k] for k in keys), Counter(b[k] for k in keys)
    c2 = lambda x: x * (x - 1) / 2  # noqa: E731
    index = sum(c2(v) for v in pairs.values())
    sa, sb = sum(c2(v) for v in ca.values()), sum(c2(v) for v in cb.values())
    expected = sa * sb / c2(n) if n > 1 else 0
    top = (sa + sb) / 2
    if top == expected:
        return 1.0
    return (index - expected) / (top - expected)


def parse_newick(text):
    """Leaf sets of every internal node of a Newick tree (names only)."""
    text = text.strip().rstrip(";")
    pos = 0
    splits = []

    def node():
        nonlocal pos
        if text[pos] == "(":
            pos += 1
            leaves = set()
            while True:
                leaves |= node()
                if text[pos] == ",":
                    pos += 1
                    continue
                assert text[pos] == ")"
                pos += 1
                break
            skip()
            splits.append(frozenset(leaves))
            return leaves
        start = pos
        if text[pos] == "'":
            pos += 1
            while not (text[pos] == "'" and (pos + 1 >= len(text) or text[pos + 1] != "'")):
                pos += 2 if text[pos] == "'" else 1
            pos += 1
            name = text[start + 1:pos - 1].replace("''", "'")
        else:
            while pos < len(text) and text[pos] not in ",():;":
                pos += 1
            name = text[start:pos]
        skip()
        return {name}

    def skip():
        nonlocal pos
        if pos < len(text) and text[pos] == ":":
            pos += 1
            while pos < len(text) and text[pos] not in ",();":
                pos += 1

    root = node()
    return root, splits


def bipartitions(text):
    leaves, splits = parse_newick(text)
    anchor = min(leaves)
    out = set()
    for s in splits:
        side = s if anchor not in s else frozenset(leaves - s)
        if 1 < len(side) < len(leaves) - 1:
            out.add(side)
    return out


def compatible(a, b, everyone):
    """Whether two splits (each given by one side) can lie in one tree."""
    a2, b2 = everyone - a, everyone - b
    return not (a & b) or not (a & b2) or not (a2 & b) or not (a2 & b2)


def tree_distance(d):
    """The Robinson-Foulds distance of spineCohort's tree to the true tree on
    the true splits whose edge changed the block orders (truth_splits.tsv):
    those missing from spineCohort's tree, and spineCohort's splits that
    contradict one of them. A split that only resolves a node the truth leaves
    open (its edges left no trace) is no error. Returns (distance, the number
    of true splits counted)."""
    true_splits = set()
    with open(os.path.join(d, "truth_splits.tsv")) as f:
        next(f)
        for line in f:
            side, dcj = line.rstrip("\n").split("\t")
            if int(dcj) > 0:
                true_splits.add(frozenset(side.split(",")))
    with open(os.path.join(d, "cohort.tree.nwk")) as f:
        text = f.read()
    everyone = frozenset(parse_newick(text)[0])
    got = bipartitions(text)
    missing = sum(1 for s in true_splits if s not in got)
    wrong = sum(1 for s in got if any(not compatible(s, t, everyone) for t in true_splits))
    return missing + wrong, len(true_splits)


def read_matrix(path):
    with open(path) as f:
        head = f.readline().rstrip("\n").split("\t")[1:]
        m = {}
        for line in f:
            c = line.rstrip("\n").split("\t")
            for name, v in zip(head, c[1:]):
                m[(c[0], name)] = int(v)
    return m


def one_cohort(build, root, n, length, divergence, seed, verbose):
    bin_ = os.path.join(build, "bin")
    d = os.path.join(root, f"n{n}_s{seed}")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    steps = []
    sim = os.path.join(HERE, "..", "tests", "simulate_cohort.py")
    w, p = timed([sys.executable, sim, "--genomes", str(n), "--length", str(length), "--divergence", str(divergence),
                  "--seed", str(seed), d])
    steps.append(("simulate", w, p))
    names = sorted(f[:-6] for f in os.listdir(d) if f.endswith(".fasta"))
    ref = names[0]
    pairs = os.path.join(d, "pairs")
    os.makedirs(pairs)
    wall = peak = 0.0
    for g in names[1:]:
        pre = os.path.join(pairs, f"{ref}_vs_{g}")
        with open(pre + ".backbone", "w") as out:
            w, p = timed([os.path.join(bin_, "spineAlign"), "--repeats", pre + ".repeats.tsv",
                          os.path.join(d, ref + ".fasta"), os.path.join(d, g + ".fasta")], out)
        wall, peak = wall + w, max(peak, p)
        with open(pre + ".oriented.backbone", "w") as out:
            w, p = timed([os.path.join(bin_, "spineOrient"), "--map", pre + ".map.tsv", pre + ".backbone",
                          os.path.join(d, g + ".fasta")], out)
        wall, peak = wall + w, max(peak, p)
    steps.append((f"align {n - 1} pairs", wall, peak))
    with open(os.path.join(d, "pairs.txt"), "w") as f:
        for g in names[1:]:
            f.write(os.path.join(pairs, f"{ref}_vs_{g}") + "\n")
    w, p = timed([os.path.join(bin_, "spineCohort"), "-o", os.path.join(d, "cohort"), "--repeats", "--pairs",
                  os.path.join(d, "pairs.txt"), os.path.join(d, ref + ".fasta")], subprocess.DEVNULL)
    steps.append(("spineCohort", w, p))

    truth_type, truth_order = {}, {}
    with open(os.path.join(d, "truth.tsv")) as f:
        next(f)
        for line in f:
            c = line.rstrip("\n").split("\t")
            truth_type[c[0]] = c[1]
    got_type = {}
    with open(os.path.join(d, "cohort.types.tsv")) as f:
        next(f)
        for line in f:
            c = line.rstrip("\n").split("\t")
            got_type[c[0]] = c[1]
    score_ari = ari(truth_type, got_type)
    dcj = read_matrix(os.path.join(d, "cohort.dcj.tsv"))
    same = total = 0
    wrong = []
    with open(os.path.join(d, "truth_dcj.tsv")) as f:
        next(f)
        for line in f:
            x, y, bp, t = line.rstrip("\n").split("\t")
            total += 1
            if dcj[(x, y)] == int(t):
                same += 1
            else:
                wrong.append((x, y, int(t), dcj[(x, y)]))
    rf, splits = tree_distance(d)
    if verbose:
        for x, y, t, g in wrong[:15]:
            print(f"  dcj {x} {y}: truth {t}, spineCohort {g}", file=sys.stderr)
        for k in sorted(truth_type):
            if verbose > 1:
                print(f"  {k} truth {truth_type[k]} got {got_type[k]}", file=sys.stderr)
    return {"n": n, "ari": score_ari, "dcj": same / total if total else 1.0, "rf": rf,
            "splits": splits, "steps": steps}


def big_cohort(build, root, n, length, seed):
    """spineCohort alone on n genomes: pair files written from a block-level
    simulation (each genome a signed order of ancestral stretches, rows of
    about 5 kb with small gaps, one record)."""
    rng = random.Random(seed)
    d = os.path.join(root, f"big{n}")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    with open(os.path.join(d, "ref.fai"), "w") as f:
        f.write(f"ref\t{length}\t5\t80\t81\n")
    # Lineages: each genome copies a random earlier one and adds one event
    # (inversion or move of 1-50 kb): a random tree, inherited events.
    orders = [[(1, length, 1)]]

    def cut(order, p):
        out = []
        pos = 0
        for a, b, s in order:
            n_ = b - a + 1
            if pos < p < pos + n_ + 1 and p != pos + 1:
                k = p - pos - 1
                if s > 0:
                    out += [(a, a + k - 1, s), (a + k, b, s)]
                else:
                    out += [(b - k + 1, b, s), (a, b - k, s)]
            else:
                out.append((a, b, s))
            pos += n_
        return out

    for i in range(1, n):
        o = list(orders[rng.randrange(len(orders))])
        size = rng.randint(1000, 50000)
        s = rng.randrange(1, length - size)
        o = cut(cut(o, s), s + size)
        pos, lo, hi = 0, None, None
        for k, (a, b, st) in enumerate(o):
            if pos + 1 == s:
                lo = k
            if pos + 1 == s + size:
                hi = k
            pos += b - a + 1
        hi = len(o) if hi is None else hi
        mid = o[lo:hi]
        rest = o[:lo] + o[hi:]
        if rng.random() < 0.6:
            o = o[:lo] + [(a, b, -st) for a, b, st in reversed(mid)] + o[hi:]
        else:
            at = rng.randrange(len(rest) + 1)
            o = rest[:at] + mid + rest[at:]
        orders.append(o)
    pairs = os.path.join(d, "pairs")
    os.makedirs(pairs)
    t0 = time.time()
    with open(os.path.join(d, "pairs.txt"), "w") as lst:
        for i in range(1, n):
            name = f"g{i:04d}"
            pre = os.path.join(pairs, f"ref_vs_{name}")
            lst.write(pre + "\n")
            rows = ["seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend"]
            pos = 0
            for a, b, st in orders[i]:
                # Rows of about 5 kb with gaps of a few bases in both genomes.
                x = a
                while x <= b:
                    y = min(b, x + rng.randint(3000, 7000))
                    n_ = y - x + 1
                    g0 = pos + (x - a) + 1 if st > 0 else pos + (b - y) + 1
                    if st > 0:
                        rows.append(f"{x}\t{y}\t{g0}\t{g0 + n_ - 1}")
                    else:
                        rows.append(f"{x}\t{y}\t-{g0}\t-{g0 + n_ - 1}")
                    x = y + 1 + rng.randint(0, 20)
                pos += b - a + 1
            with open(pre + ".oriented.backbone", "w") as f:
                f.write("\n".join(rows) + "\n")
            with open(pre + ".map.tsv", "w") as f:
                f.write(f"{name}\t{length}\t1\t1\t+\t{length}\t0\t1\n")
    gen = time.time() - t0
    w, p = timed([os.path.join(build, "bin", "spineCohort"), "-o", os.path.join(d, "cohort"), "--pairs",
                  os.path.join(d, "pairs.txt"), os.path.join(d, "ref.fai")], subprocess.DEVNULL)
    return gen, w, p


class TreeMemory:
    """The summed resident memory of a process and all its descendants,
    sampled every 0.2 s while it runs: the machine's peak for the run, jobs
    running side by side counted together."""

    def __init__(self, pid):
        import threading
        self.pid, self.peak, self.done = pid, 0, False
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        page = os.sysconf("SC_PAGE_SIZE")
        while not self.done:
            children, rss = {}, {}
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                    with open(f"/proc/{entry}/statm") as f:
                        rss[int(entry)] = int(f.read().split()[1]) * page
                except (OSError, IndexError, ValueError):
                    continue
                children.setdefault(int(fields[1]), []).append(int(entry))
            total, todo = 0, [self.pid]
            while todo:
                p = todo.pop()
                total += rss.get(p, 0)
                todo += children.get(p, [])
            self.peak = max(self.peak, total)
            time.sleep(0.2)

    def stop(self):
        self.done = True
        self.thread.join()
        return self.peak / 1e6


def end_to_end(build, root, n, length, divergence, seed, cores):
    """The workflow's cohort mode from the genomes' FASTA files to the units,
    types, distances, tree, picture, page and HTML report, on `cores` cores.
    The simulation is kept between runs (it is not part of the time)."""
    here = os.path.join(HERE, "..", "workflow")
    d = os.path.join(root, f"e2e_n{n}_l{length}_s{seed}")
    sim = os.path.join(d, "genomes")
    stamp = os.path.join(sim, "done")
    if not os.path.exists(stamp):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        subprocess.run([sys.executable, os.path.join(HERE, "..", "tests", "simulate_cohort.py"), "--genomes", str(n),
                        "--length", str(length), "--divergence", str(divergence), "--seed", str(seed), sim],
                       check=True, stdout=subprocess.DEVNULL)
        open(stamp, "w").close()
    names = sorted(f[:-6] for f in os.listdir(sim) if f.endswith(".fasta"))
    work = os.path.join(d, "run")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    config = os.path.join(work, "config.yaml")
    with open(config, "w") as f:
        f.write("genomes:\n" + "".join(f"  - {os.path.join(sim, g)}.fasta\n" for g in names))
        f.write(f"mode: reference\nreference: {names[0]}\ncohort: true\n")
    smk = ["snakemake", "-s", os.path.join(here, "Snakefile"), "--profile", os.path.join(here, "profiles", "local"),
           "--directory", work, "--cores", str(cores), "--configfile", config, "--config",
           f"bin_dir={os.path.abspath(os.path.join(build, 'bin'))}"]
    python = subprocess.run(["sed", "-n", "1s/^#! *//p", shutil.which("snakemake")], capture_output=True,
                            text=True).stdout.split()[0]
    report = [python, os.path.join(here, "scripts", "make_report.py")] + smk[1:] + [
        "--report", os.path.join(work, "results", "report.html")]
    t0 = time.time()
    peak = 0.0
    for cmd, log in ((smk, "run.log"), (report, "report.log")):
        with open(os.path.join(work, log), "w") as out:
            p = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, cwd=work)
            mem = TreeMemory(p.pid)
            status = p.wait()
            peak = max(peak, mem.stop())
        if status != 0:
            sys.exit(f"cohort-bench: {' '.join(cmd)} failed: see {os.path.join(work, log)}")
    wall = time.time() - t0
    # Each job's own time and peak from the workflow's benchmark files.
    logs = os.path.join(work, "results", "cohort", "logs")
    steps = []
    for f in sorted(os.listdir(logs)):
        if f.endswith(".benchmark.tsv"):
            with open(os.path.join(logs, f)) as b:
                head, row = [line.rstrip("\n").split("\t") for line in b][:2]
            v = dict(zip(head, row))
            steps.append((f[:-len(".benchmark.tsv")], float(v["s"]), float(v["max_rss"]), float(v.get("cpu_time", 0))))
    # Score the result against the truth, as the smaller cohorts are.
    for f in ("truth.tsv", "truth_dcj.tsv", "truth_splits.tsv"):
        shutil.copy(os.path.join(sim, f), os.path.join(d, f))
    for e in ("types.tsv", "dcj.tsv", "tree.nwk"):
        shutil.copy(os.path.join(work, "results", "cohort", "cohort." + e), os.path.join(d, "cohort." + e))
    truth_type = dict(line.rstrip("\n").split("\t")[:2] for line in list(open(os.path.join(d, "truth.tsv")))[1:])
    got_type = dict(line.rstrip("\n").split("\t")[:2] for line in list(open(os.path.join(d, "cohort.types.tsv")))[1:])
    dcj = read_matrix(os.path.join(d, "cohort.dcj.tsv"))
    same = total = 0
    for line in list(open(os.path.join(d, "truth_dcj.tsv")))[1:]:
        x, y, bp, t = line.rstrip("\n").split("\t")
        total += 1
        same += dcj[(x, y)] == int(t)
    rf, splits = tree_distance(d)
    return {"wall": wall, "peak": peak, "steps": steps, "ari": ari(truth_type, got_type),
            "dcj": same / total if total else 1.0, "rf": rf, "splits": splits,
            "report": os.path.getsize(os.path.join(work, "results", "report.html")) / 1e6,
            "page": os.path.getsize(os.path.join(work, "results", "cohort", "cohort.html")) / 1e6}


def slurm_dry_run(root, n):
    """The jobs and resources of n genomes on SLURM: a dry run of the cohort
    through the SLURM profile on n empty genome files."""
    here = os.path.join(HERE, "..", "workflow")
    d = os.path.join(root, f"dry{n}")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(os.path.join(d, "g"))
    names = [f"g{i:04d}" for i in range(1, n + 1)]
    for g in names:
        open(os.path.join(d, "g", g + ".fasta"), "w").close()
    config = os.path.join(d, "config.yaml")
    with open(config, "w") as f:
        f.write("genomes:\n" + "".join(f"  - {os.path.join(d, 'g', g)}.fasta\n" for g in names))
        f.write(f"mode: reference\nreference: {names[0]}\ncohort: true\n")
    r = subprocess.run(["snakemake", "-s", os.path.join(here, "Snakefile"), "--profile",
                        os.path.join(here, "profiles", "slurm"), "-n", "--directory", d, "--configfile", config,
                        "--config", "bin_dir=" + os.path.abspath(os.path.join(root, "..", "bin"))],
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"cohort-bench: the dry run failed:\n{r.stdout[-3000:]}{r.stderr[-3000:]}")
    import yaml
    with open(os.path.join(here, "profiles", "slurm", "config.yaml")) as f:
        profile = yaml.safe_load(f)
    local = set()
    import re
    jobs = {}
    rule = None
    for line in r.stdout.splitlines():
        m = re.match(r"(local)?rule (\w+):$", line)
        if m:
            rule = m.group(2)
            if m.group(1):
                local.add(rule)
            jobs[rule] = jobs.get(rule, 0) + 1
    asked = {}
    for item in profile.get("set-resources", []):
        k, v = item.split("=")
        r_, key = k.split(":")
        asked.setdefault(r_, {})[key] = v
    threads = dict(item.split("=") for item in profile.get("set-threads", []))
    default = dict(item.split("=") for item in profile.get("default-resources", []) if "=" in item)
    rows = []
    for rule_, count in sorted(jobs.items()):
        if rule_ in local:
            rows.append((rule_, count, "local (the submitting host)", "", "", ""))
        else:
            a = asked.get(rule_, {})
            rows.append((rule_, count, "sbatch", threads.get(rule_, "1"), a.get("mem_mb", default.get("mem_mb", "?")),
                         a.get("runtime", default.get("runtime", "?"))))
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("--sizes", default="20,100")
    ap.add_argument("--length", type=int, default=1000000)
    ap.add_argument("--divergence", type=float, default=0.03)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--big", type=int, default=1000)
    ap.add_argument("--big-length", type=int, default=5000000)
    ap.add_argument("--end-to-end", type=int, default=100, help="genomes in the workflow's end-to-end run (0: none)")
    ap.add_argument("--e2e-length", type=int, default=5000000)
    ap.add_argument("--cores", type=int, default=2)
    ap.add_argument("--dry-run", type=int, default=1000, help="genomes in the SLURM dry run (0: none)")
    ap.add_argument("--verbose", "-v", action="count", default=0)
    a = ap.parse_args()
    root = os.path.abspath(os.path.join(a.build, "cohort-bench"))
    os.makedirs(root, exist_ok=True)
    print(f"cohorts of {a.length} bp genomes, pairwise divergence {a.divergence} across the root, events >= 1 kb, "
          f"seed {a.seed}")
    print(f"{'genomes':>7}  {'ARI':>6}  {'dcj=':>7}  {'RF':>8}  step: wall s, peak MB")
    for n in [int(x) for x in a.sizes.split(",") if x]:
        r = one_cohort(a.build, root, n, a.length, a.divergence, a.seed, a.verbose)
        steps = "; ".join(f"{name} {w:.1f} s {p:.0f} MB" for name, w, p in r["steps"])
        print(f"{n:>7}  {r['ari']:6.3f}  {100 * r['dcj']:6.1f}%  {r['rf']:>3}/{2 * r['splits']:<4}  {steps}", flush=True)
    if a.big:
        gen, w, p = big_cohort(a.build, root, a.big, a.big_length, a.seed)
        print(f"{a.big:>7}  spineCohort alone, {a.big_length} bp genomes (pair files written in {gen:.0f} s): "
              f"{w:.2f} s, {p:.0f} MB")
    if a.end_to_end:
        r = end_to_end(a.build, root, a.end_to_end, a.e2e_length, a.divergence, a.seed, a.cores)
        n = a.end_to_end
        print(f"\nthe workflow, cohort: true, {n} genomes of {a.e2e_length} bp from FASTA to units, types, distances, "
              f"tree, picture, page and report on {a.cores} cores: {r['wall']:.0f} s, peak {r['peak']:.0f} MB "
              f"(all processes together); ARI {r['ari']:.3f}, dcj= {100 * r['dcj']:.1f}%, RF {r['rf']}/"
              f"{2 * r['splits']}; report {r['report']:.1f} MB, page {r['page']:.1f} MB")
        print(f"  {'job':<14} {'wall s':>7} {'CPU s':>7} {'peak MB':>8}")
        for name, w, rss, cpu in r["steps"]:
            print(f"  {name:<14} {w:7.1f} {cpu:7.1f} {rss:8.0f}")
        aligned = [s for s in r["steps"] if s[0].startswith("batch")]
        if aligned:
            print(f"  per genome in the batches: {sum(s[1] for s in aligned) / (n - 1):.2f} s of wall time "
                  f"(each batch job on {a.cores} threads), {sum(s[3] for s in aligned) / (n - 1):.2f} CPU-s")
    if a.dry_run:
        rows = slurm_dry_run(root, a.dry_run)
        print(f"\nSLURM dry run, cohort of {a.dry_run} genomes (workflow/profiles/slurm): jobs and what each asks")
        print(f"  {'rule':<18} {'jobs':>5}  {'where':<28} {'CPUs':>4} {'mem MB':>7} {'minutes':>7}")
        for rule_, count, where, cpus, mem, minutes in rows:
            print(f"  {rule_:<18} {count:>5}  {where:<28} {cpus:>4} {mem:>7} {minutes:>7}")


if __name__ == "__main__":
    main()
