#!/usr/bin/env python3
"""make agree: spineAlign against progressiveMauve on real and simulated pairs.

    agree.py BUILD_DIR [PAIR...]

For every genome pair (all below, or those named) both aligners run on the
same two genomes, one after the other, each timed (wall clock) with its peak
memory (maximum resident set size, from the kernel's accounting of the
process). Each backbone file then goes through the pipeline
(spineOrient when it is built, spineClean, pairCoords, spineTrace), and the
two listings are compared on genome 1 (see agree_metrics.py):

  share      backbone bp / aligned bp of each listing
  J bb       Jaccard index of the genome-1 bp in backbone rows
  J rc       the same for RC rows ("-" when neither has any)
  J al       the same for all rows (aligned bp)
  strand     agreement on the strand of genome 2 over the bp both align

Simulated pairs (tests/simulate_pair.py: many rearrangements, a rotated
origin, genome 2 on the other strand) are also checked against their truth:
every inversion of 1 kb or more must show as RC rows at its place.

The real genomes come from Debian packages (examples/genomes/fetch.sh);
everything is written under BUILD_DIR/agree/, the table also to
BUILD_DIR/agree/agree.tsv. The targets are checked at the end; the exit status
is 1 when one is missed.
"""
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import agree_metrics as am  # noqa: E402

# name, genome 1, genome 2 (file names of examples/genomes), kind
REAL = [
    ("ecoli536_vs_ecoliDH1", "ecoli_536.fna", "ecoli_DH1.fasta", "complete"),
    ("ecoliDH1_vs_ecoli536", "ecoli_DH1.fasta", "ecoli_536.fna", "complete"),
    ("ecoliDH1_vs_MG1655contigs", "ecoli_DH1.fasta", "ecoli_MG1655_contigs.fasta", "draft"),
    ("hpylori26695_vs_J99_Eslice", "H_pylori26695_Eslice.fasta", "H_pyloriJ99_Eslice.fasta", "slice"),
    ("hpylori26695_vs_J99_Bslice", "H_pylori26695_Bslice.fasta", "H_pyloriJ99_Bslice.fasta", "slice"),
    ("banthracis_Mslice_vs_contigs", "B_anthracis_Mslice.fasta", "B_anthracis_contigs.fasta", "draft"),
    ("mers_EMC2012_vs_FRA-UAE", "EMC_2012.fna", "FRA-UAE.fna", "virus"),
    ("MT-human_vs_MT-orang", "MT-human.fa", "MT-orang.fa", "mito"),
    ("MT-orang_vs_MT-human", "MT-orang.fa", "MT-human.fa", "mito"),
    ("t-inv_vs_q-inv", "t-inv.fa", "q-inv.fa", "test"),
    ("q-inv_vs_t-inv", "q-inv.fa", "t-inv.fa", "test"),
    ("genome_1_vs_genome_2", "genome_1.gbk", "genome_2.gbk", "virus"),
    ("genome_1_vs_genome_3", "genome_1.gbk", "genome_3.gbk", "virus"),
    ("genome_2_vs_genome_3", "genome_2.gbk", "genome_3.gbk", "virus"),
    # complete chromosomes rich in IS elements and rRNA operons, both ways round
    ("saureusMSSA476_vs_JH1", "S_aureus_MSSA476.fasta", "S_aureus_JH1.fasta", "complete"),
    ("saureusJH1_vs_MSSA476", "S_aureus_JH1.fasta", "S_aureus_MSSA476.fasta", "complete"),
    ("saureusN315_vs_JH1", "S_aureus_N315.fasta", "S_aureus_JH1.fasta", "complete"),
    ("saureusJH1_vs_N315", "S_aureus_JH1.fasta", "S_aureus_N315.fasta", "complete"),
    ("saureusCOL_vs_NCTC8325", "S_aureus_COL.fasta", "S_aureus_NCTC8325.fasta", "complete"),
    ("saureusNCTC8325_vs_COL", "S_aureus_NCTC8325.fasta", "S_aureus_COL.fasta", "complete"),
]
# Pairs that are the same genomes in the other order: their figures must agree.
SWAPPED = [("ecoli536_vs_ecoliDH1", "ecoliDH1_vs_ecoli536"), ("saureusMSSA476_vs_JH1", "saureusJH1_vs_MSSA476"),
           ("saureusN315_vs_JH1", "saureusJH1_vs_N315"), ("saureusCOL_vs_NCTC8325", "saureusNCTC8325_vs_COL")]
# name, simulate_pair.py options
SIMULATED = [
    # genome 2 on the other strand; the inversions are well under half of it,
    # so that the strand spineOrient chooses is the simulated one
    ("sim_rearranged_1pct", ["--length", "3000000", "--seed", "11", "--snp", "0.01", "--indel", "0.001",
                             "--inversions", "1000,1500,2000,3000,5000,10000,30000,100000,300000",
                             "--transpositions", "8", "--deletions", "6", "--insertions", "6", "--repeats", "6",
                             "--rotate", "--flip"]),
    ("sim_rearranged_4pct", ["--length", "3000000", "--seed", "12", "--snp", "0.04", "--indel", "0.003",
                             "--inversions", "1000,2000,4000,8000,20000,60000,200000,1000000",
                             "--transpositions", "6", "--deletions", "4", "--insertions", "4", "--repeats", "4",
                             "--rotate"]),
]


def run_measured(cmd, stdout_path, log_path, cwd=None):
    """Runs cmd; returns (exit status, wall seconds, peak RSS in MB)."""
    with open(stdout_path, "wb") as out, open(log_path, "wb") as log:
        start = time.monotonic()
        p = subprocess.Popen(cmd, stdout=out, stderr=log, cwd=cwd)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.monotonic() - start
        p.returncode = os.waitstatus_to_exitcode(status)
    return p.returncode, wall, usage.ru_maxrss / 1024.0


def pipeline(bin_dir, backbone, genome2, work, tag):
    """backbone -> listing; returns the listing's path."""
    cur = backbone
    orient = os.path.join(bin_dir, "spineOrient")
    steps = []
    if os.access(orient, os.X_OK):
        steps.append(("oriented", [orient, "--map", os.path.join(work, f"{tag}.map"), cur, genome2]))
    for step, prog in (("mauve", "spineClean"), ("homblk", "pairCoords"), ("listing", "spineTrace")):
        steps.append((step, [os.path.join(bin_dir, prog)]))
    for step, cmd in steps:
        out = os.path.join(work, f"{tag}.{step}")
        if step != "oriented":
            cmd = cmd + [cur]
        with open(out, "wb") as f:
            subprocess.run(cmd, stdout=f, check=True)
        cur = out
    return cur


def figures(bin_dir, listing, work, tag):
    """spineStats' inversions and DCJ distance of a listing (with spineOrient's
    map when there is one)."""
    mp = os.path.join(work, f"{tag}.map")
    cmd = [os.path.join(bin_dir, "spineStats")] + (["--map", mp] if os.path.exists(mp) else []) + [listing]
    r = subprocess.run(cmd, capture_output=True, text=True, check=True)
    head, row = r.stdout.splitlines()[:2]
    v = dict(zip(head.split("\t"), row.split("\t")))
    num = lambda x: None if x in (None, "NA") else int(x)  # noqa: E731
    return num(v.get("inversions")), num(v.get("dcj_distance"))


def fmt(v, form=".4f"):
    if v is None:
        return "-"
    if isinstance(v, float) and v != v:
        return "nan"
    return format(v, form)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.abspath(argv[1])
    wanted = set(argv[2:])
    bin_dir = os.path.join(build, "bin")
    for prog in ("spineAlign", "spineClean", "pairCoords", "spineTrace", "spineStats"):
        if not os.access(os.path.join(bin_dir, prog), os.X_OK):
            print(f"agree: {bin_dir}/{prog} is missing: make build first", file=sys.stderr)
            return 1
    # progressiveMauve: the group mauve of the project's one installer.
    if subprocess.run(["sh", os.path.join(ROOT, "tools", "prereqs.sh"), "mauve"]).returncode != 0:
        return 1
    mauve = shutil.which("progressiveMauve")
    if not mauve:
        print("agree: progressiveMauve is not on the PATH", file=sys.stderr)
        return 1
    oriented = os.access(os.path.join(bin_dir, "spineOrient"), os.X_OK)
    top = os.path.join(build, "agree")
    genomes = os.path.join(build, "genomes")
    os.makedirs(top, exist_ok=True)

    real = [r for r in REAL if not wanted or r[0] in wanted]
    sims = [s for s in SIMULATED if not wanted or s[0] in wanted]
    files = sorted({f for r in real for f in r[1:3]})
    if files:
        subprocess.run(["sh", os.path.join(ROOT, "examples", "genomes", "fetch.sh"), genomes] + files, check=True)

    pairs = [(n, os.path.join(genomes, a), os.path.join(genomes, b), kind, None) for n, a, b, kind in real]
    for name, opts in sims:
        prefix = os.path.join(top, name)
        # Simulated again when missing or made with other options.
        stamp = prefix + ".options"
        made = open(stamp).read() if os.path.exists(stamp) else None
        if made != " ".join(opts) or not os.path.exists(prefix + ".truth.tsv"):
            subprocess.run([sys.executable, os.path.join(ROOT, "tests", "simulate_pair.py")] + opts + [prefix],
                           check=True)
            with open(stamp, "w") as f:
                f.write(" ".join(opts))
        pairs.append((name, prefix + ".1.fa", prefix + ".2.fa", "simulated", prefix + ".truth.tsv"))

    rows = []
    for name, g1, g2, kind, truth in pairs:
        work = os.path.join(top, name)
        os.makedirs(work, exist_ok=True)
        print(f"== {name}", file=sys.stderr, flush=True)
        # progressiveMauve writes .sslist files beside its inputs: it gets links
        # in the pair's folder.
        links = []
        for i, g in enumerate((g1, g2), 1):
            link = os.path.join(work, f"genome{i}{os.path.splitext(g)[1]}")
            if os.path.lexists(link):
                os.remove(link)
            os.symlink(g, link)
            links.append(link)
        pm_bb = os.path.join(work, "progressiveMauve.backbone")
        # progressiveMauve takes minutes on a pair of bacterial chromosomes: its
        # backbone and figures are kept and reused unless AGREE_FRESH is set.
        pm_json = os.path.join(work, "progressiveMauve.json")
        if os.path.exists(pm_json) and os.path.exists(pm_bb) and not os.environ.get("AGREE_FRESH"):
            with open(pm_json) as f:
                st, pm_s, pm_mb = 0, *json.load(f)
        else:
            st, pm_s, pm_mb = run_measured([mauve, f"--output={work}/progressiveMauve.xmfa",
                                            f"--backbone-output={pm_bb}"] + links,
                                           os.devnull, os.path.join(work, "progressiveMauve.log"))
            if st == 0:
                with open(pm_json, "w") as f:
                    json.dump([pm_s, pm_mb], f)
        for link in links:
            for junk in (link + ".sslist",):
                if os.path.exists(junk):
                    os.remove(junk)
        if st != 0:
            print(f"agree: progressiveMauve failed on {name} (see {work}/progressiveMauve.log)", file=sys.stderr)
            return 1
        sa_bb = os.path.join(work, "spineAlign.backbone")
        st, sa_s, sa_mb = run_measured([os.path.join(bin_dir, "spineAlign"), g1, g2], sa_bb,
                                       os.path.join(work, "spineAlign.log"))
        if st != 0:
            print(f"agree: spineAlign failed on {name} (see {work}/spineAlign.log)", file=sys.stderr)
            return 1
        pm_l = am.Listing(pipeline(bin_dir, pm_bb, g2, work, "progressiveMauve"))
        sa_l = am.Listing(pipeline(bin_dir, sa_bb, g2, work, "spineAlign"))
        m = am.compare(pm_l, sa_l)
        invs_pm, dcj_pm = figures(bin_dir, os.path.join(work, "progressiveMauve.listing"), work, "progressiveMauve")
        invs_sa, dcj_sa = figures(bin_dir, os.path.join(work, "spineAlign.listing"), work, "spineAlign")
        rc_union = am.total(pm_l.rc) + am.total(sa_l.rc)
        found = {}
        if truth:
            for tag in ("progressiveMauve", "spineAlign"):
                mp = os.path.join(work, f"{tag}.map")
                r = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "sim_check.py")] +
                                   (["--map", mp] if oriented else []) +
                                   [truth, os.path.join(work, f"{tag}.listing")], capture_output=True, text=True)
                lines = r.stdout.splitlines()
                inv = [l for l in lines if " bp at genome-1 " in l]
                found[tag] = f"{sum(l.startswith('ok') for l in inv)}/{len(inv)}"
                with open(os.path.join(work, f"{tag}.truth-check.txt"), "w") as f:
                    f.write(r.stdout)
        rows.append({
            "pair": name, "kind": kind,
            "pm_s": pm_s, "pm_mb": pm_mb, "sa_s": sa_s, "sa_mb": sa_mb,
            "speedup": pm_s / sa_s if sa_s > 0 else float("inf"),
            "share_pm": m["share_a"], "share_sa": m["share_b"],
            "j_bb": m["bb_jaccard"], "j_rc": m["rc_jaccard"] if rc_union else None,
            "j_al": m["aligned_jaccard"], "strand": m["strand"],
            "inv_pm": found.get("progressiveMauve"), "inv_sa": found.get("spineAlign"),
            "invs_pm": invs_pm, "invs_sa": invs_sa, "dcj_pm": dcj_pm, "dcj_sa": dcj_sa,
        })

    cols = [("pair", "pair", "s"), ("kind", "kind", "s"), ("pM s", "pm_s", ".1f"), ("pM MB", "pm_mb", ".0f"),
            ("sA s", "sa_s", ".2f"), ("sA MB", "sa_mb", ".0f"), ("x faster", "speedup", ".1f"),
            ("share pM", "share_pm", ".4f"), ("share sA", "share_sa", ".4f"), ("J bb", "j_bb", ".4f"),
            ("J rc", "j_rc", ".4f"), ("J al", "j_al", ".4f"), ("strand", "strand", ".4f"),
            ("inv pM", "inv_pm", "s"), ("inv sA", "inv_sa", "s"), ("invs pM", "invs_pm", "d"),
            ("invs sA", "invs_sa", "d"), ("DCJ pM", "dcj_pm", "d"), ("DCJ sA", "dcj_sa", "d")]
    table = [[c[0] for c in cols]] + [[fmt(r[c[1]], c[2]) for c in cols] for r in rows]
    widths = [max(len(t[i]) for t in table) for i in range(len(cols))]
    print()
    print("orientation: " + ("spineOrient" if oriented else "none (spineOrient is not built)"))
    for t in table:
        print("  ".join(v.ljust(w) if i < 2 else v.rjust(w) for i, (v, w) in enumerate(zip(t, widths))))
    with open(os.path.join(top, "agree.tsv"), "w") as f:
        for t in table:
            f.write("\t".join(t) + "\n")

    # The targets.
    missed = []
    for r in rows:
        n = r["pair"]
        if n == "ecoli536_vs_ecoliDH1":
            if r["speedup"] < 10:
                missed.append(f"{n}: spineAlign only {r['speedup']:.1f} times faster than progressiveMauve")
            if r["sa_mb"] >= 1024:
                missed.append(f"{n}: spineAlign peak memory {r['sa_mb']:.0f} MB")
        if r["kind"] == "complete":
            for key, lim in (("j_bb", 0.90), ("j_al", 0.90), ("strand", 0.99)):
                if not r[key] >= lim:
                    missed.append(f"{n}: {key} {r[key]:.4f} < {lim}")
            if not abs(r["share_pm"] - r["share_sa"]) <= 0.03:
                missed.append(f"{n}: backbone shares {r['share_pm']:.4f} and {r['share_sa']:.4f} differ by more than 0.03")
        if r["kind"] == "draft" and n.startswith("ecoli") and not r["share_sa"] >= r["share_pm"] - 0.03:
            missed.append(f"{n}: spineAlign's backbone share {r['share_sa']:.4f} below progressiveMauve's "
                          f"{r['share_pm']:.4f} - 0.03")
        if r["kind"] == "simulated":
            for key in ("j_rc", "j_al"):
                if not (r[key] or 0) >= 0.85:
                    missed.append(f"{n}: {key} {fmt(r[key])} < 0.85")
            a, b = r["inv_sa"].split("/")
            if a != b:
                missed.append(f"{n}: spineAlign found {r['inv_sa']} simulated inversions")
    # Repeats are not rearrangements: on complete chromosomes spineAlign finds at
    # most one inversion and two DCJ operations more than progressiveMauve, and
    # the same figures (within one) whichever genome comes first.
    by = {r["pair"]: r for r in rows}
    for r in rows:
        if r["kind"] == "complete" and None not in (r["invs_sa"], r["invs_pm"], r["dcj_sa"], r["dcj_pm"]):
            if r["invs_sa"] > r["invs_pm"] + 1:
                missed.append(f"{r['pair']}: {r['invs_sa']} inversions, progressiveMauve {r['invs_pm']}")
            if r["dcj_sa"] > r["dcj_pm"] + 2:
                missed.append(f"{r['pair']}: DCJ {r['dcj_sa']}, progressiveMauve {r['dcj_pm']}")
    for a, b in SWAPPED:
        if a in by and b in by and None not in (by[a]["dcj_sa"], by[b]["dcj_sa"]):
            if abs(by[a]["dcj_sa"] - by[b]["dcj_sa"]) > 1:
                missed.append(f"{a}: DCJ {by[a]['dcj_sa']}, the other way round {by[b]['dcj_sa']}")
    print()
    if missed:
        print("targets missed:")
        for m in missed:
            print("  " + m)
    else:
        print("all targets hold")
    print(f"files: {top}/")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
