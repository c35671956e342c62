#!/usr/bin/env python3
"""make origin: spineOrigin against genomes whose origin and terminus are known.

    origin.py BUILD_DIR [--count N] [--seed S] [--only simulated|skewless|real|speed]

Simulated genomes (tests/sim/genomes.py): an ancestor of 1 to 5 Mb, GC
content 30-65%, whose leading strands carry G over C by 4-12% ((G - C) /
(G + C); E. coli shows about 3%, S. aureus 12%) varying from stretch to
stretch with some stretches against it (patchy, as in real chromosomes: the walk spineOrigin sees then rises by
2-6% per base along an arm, E. coli 3%, H. pylori 5%, S. aureus 12%), then
5-15 rearrangements (inversions of up to 2% of the genome, moves and inverted
moves of up to 1%, deletions and insertions of up to 0.5%; drawn again until the 6% on either side of the
origin and of the terminus stayed in place), point mutations at 2%, opened at a random place
and, every other genome, written on the other strand. The truth is where the
ancestor's origin (base 0) and terminus went. spineOrigin must place both
within 1% of the genome length in at least 95% of the genomes. The same
genomes without the skew must come out "unknown", never as a position.

Real genomes: the complete S. aureus chromosomes that Debian packages ship
(fetched with examples/genomes/fetch.sh into BUILD_DIR/genomes; the four of
one file are split into one file each); their deposited sequences start at
dnaA, beside oriC, so the origin must lie within 1% of position 1. The E. coli
and H. pylori chromosomes of the examples are listed too (no truth: the
README's table).

Speed: E. coli 536 (4.9 Mb) and a simulated 5 Mb genome, CPU time of the best
of three runs; the target is under 0.2 s.

The table is printed and written to BUILD_DIR/origin/origin.tsv; the exit
status is 1 when a target is missed.
"""
import argparse
import os
import random
import resource
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "sim"))
import genomes as G  # noqa: E402

S_AUREUS = ["S_aureus_RF122.fasta", "S_aureus_COL.fasta", "S_aureus_JKD6008.fasta", "S_aureus_N315.fasta",
            "S_aureus_USA300_FPR3757.fasta", "S_aureus_NCTC8325.fasta", "S_aureus_four.fasta"]
OTHERS = ["ecoli_536.fna", "ecoli_DH1.fasta", "H_pylori_G27.fasta", "H_pylori_ELS37.fasta",
          "H_pylori_Puno120.fasta", "H_pylori_SJM180.fasta", "H_pylori_Gambia94_24.fasta"]


def run_origin(prog, paths):
    """spineOrigin's rows, as dicts by column name."""
    out = subprocess.run([prog] + paths, check=True, capture_output=True, text=True).stdout.splitlines()
    head = out[0].split("\t")
    return [dict(zip(head, line.split("\t"))) for line in out[1:]]


def circular(a, b, n):
    d = abs(a - b) % n
    return min(d, n - d)


def in_place(g, anc):
    """Whether the 6% of the genome on either side of ancestral base anc are
    free of breakpoints: no event carried the origin (or terminus) off or
    turned a stretch beside it (an inversion beside the origin moves the
    skew's turn to its far end). Selection keeps them so in real chromosomes;
    a genome where a move took the origin's base elsewhere has no true origin
    to find."""
    n = len(g)
    p, _ = g.find(anc)
    return all(circular(b, p, n) > 6 * n // 100 for b in G.breakpoints(g))


def simulate(rng, skew, path):
    """One genome (see the module's text); returns (length, origin, terminus),
    1-based positions of the ancestor's origin and terminus in it."""
    length = rng.choice([1_000_000, 2_000_000, 3_000_000, 4_000_000, 5_000_000])
    gc = rng.uniform(0.30, 0.65)
    s = rng.uniform(0.04, 0.16) if skew else 0.0
    anc = G.ancestor(length, rng, gc=gc, skew=s, patchy=0.3 if skew else 0.0)
    while True:
        g, _ = G.random_events(anc, rng.randint(5, 15), rng, max_inversion=length // 50, max_move=length // 100,
                              max_indel=length // 200, special=False)
        if in_place(g, 0) and in_place(g, length // 2):
            break
    g = G.diverge(g, 0.02, rng)
    g = G.rotate(g, rng.randrange(len(g)))
    if rng.random() < 0.5:
        g = G.flip(g)
    G.write_fasta(path, [("chromosome", g.seq)])
    o, t = g.origin(), g.terminus()
    return len(g), o[0] + 1, t[0] + 1


def cpu_time(prog, path, runs=3):
    best = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run([prog, path], check=True, stdout=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = t if best is None else min(best, t)
    return best


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("build")
    p.add_argument("--count", type=int, default=40, help="simulated genomes of each kind (default 40)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--only", choices=["simulated", "skewless", "real", "speed"])
    a = p.parse_args()
    build = os.path.abspath(a.build)
    prog = os.path.join(build, "bin", "spineOrigin")
    work = os.path.join(build, "origin")
    os.makedirs(work, exist_ok=True)
    table = ["what\tgenome\tlength\ttrue_origin\ttrue_terminus\torigin\tterminus\tconfidence\t"
             "origin_error\tterminus_error\tok"]
    ok = True

    def pct(d, n):
        return f"{100 * d / n:.3f}%"

    for kind in ("simulated", "skewless"):
        if a.only and a.only != kind:
            continue
        rng = random.Random(a.seed if kind == "simulated" else a.seed + 1000)
        good = 0
        for i in range(a.count):
            path = os.path.join(work, f"{kind}_{i + 1}.fa")
            n, to, tt = simulate(rng, kind == "simulated", path)
            r = run_origin(prog, [path])[0]
            if kind == "simulated":
                hit = r["confidence"] != "unknown" and \
                    circular(int(r["origin"]), to, n) <= n / 100 and circular(int(r["terminus"]), tt, n) <= n / 100
                eo = pct(circular(int(r["origin"]), to, n), n) if r["origin"] != "NA" else "NA"
                et = pct(circular(int(r["terminus"]), tt, n), n) if r["terminus"] != "NA" else "NA"
            else:
                hit = r["confidence"] == "unknown"
                eo = et = "NA"
            good += hit
            table.append(f"{kind}\t{kind}_{i + 1}\t{n}\t{to}\t{tt}\t{r['origin']}\t{r['terminus']}\t"
                         f"{r['confidence']}\t{eo}\t{et}\t{'yes' if hit else 'no'}")
            os.remove(path)
        need = 0.95 * a.count if kind == "simulated" else a.count
        met = good >= need
        ok &= met
        what = "origin and terminus within 1%" if kind == "simulated" else "unknown"
        print(f"{kind}: {good}/{a.count} {what} (target {'95%' if kind == 'simulated' else 'all'}): "
              f"{'met' if met else 'MISSED'}")

    if not a.only or a.only in ("real", "speed"):
        dest = os.path.join(build, "genomes")
        subprocess.run(["sh", os.path.join(ROOT, "examples", "genomes", "fetch.sh"), dest] + S_AUREUS + OTHERS,
                       check=True)
    if not a.only or a.only == "real":
        # The file of four S. aureus chromosomes, one file each.
        paths = [os.path.join(dest, f) for f in S_AUREUS if f != "S_aureus_four.fasta"]
        with open(os.path.join(dest, "S_aureus_four.fasta")) as f:
            records = f.read().split(">")[1:]
        for rec in records:
            head, _, seq = rec.partition("\n")
            strain = head.split("aureus ")[-1].split()[0] if "aureus " in head else head.split()[0]
            strain = strain.rstrip(",")
            if any(strain in q for q in paths):
                continue  # the same chromosome as another file's (N315)
            q = os.path.join(work, f"S_aureus_{strain}.fasta")
            with open(q, "w") as out:
                out.write(">" + rec)
            paths.append(q)
        good = 0
        for path, r in zip(paths, run_origin(prog, paths)):
            n = int(r["length"])
            known = r["confidence"] != "unknown"
            d = circular(int(r["origin"]), 1, n) if known else None
            hit = known and d <= n / 100
            good += hit
            table.append(f"S. aureus\t{r['genome']}\t{n}\t1\tNA\t{r['origin']}\t{r['terminus']}\t{r['confidence']}\t"
                         f"{pct(d, n) if known else 'NA'}\tNA\t{'yes' if hit else 'no'}")
        met = good == len(paths)
        ok &= met
        print(f"S. aureus: {good}/{len(paths)} origins within 1% of position 1: {'met' if met else 'MISSED'}")
        for r in run_origin(prog, [os.path.join(dest, f) for f in OTHERS]):
            table.append(f"example\t{r['genome']}\t{r['length']}\tNA\tNA\t{r['origin']}\t{r['terminus']}\t"
                         f"{r['confidence']}\tNA\tNA\t-")
            print(f"  {r['genome']}: origin {r['origin']}, terminus {r['terminus']} of {r['length']}, "
                  f"{r['confidence']} ({r['skew']} skew {r['amplitude']}, fit {r['fit']}, arms {r['arms']}, "
                  f"{r['dnaa_boxes']} DnaA boxes)")
    if not a.only or a.only == "speed":
        big = os.path.join(work, "speed_5Mb.fa")
        rng = random.Random(a.seed + 2000)
        g = G.ancestor(5_000_000, rng, gc=0.5, skew=0.03, patchy=0.3)
        G.write_fasta(big, [("chromosome", g.seq)])
        for path in (os.path.join(dest, "ecoli_536.fna"), big):
            t = cpu_time(prog, path)
            met = t < 0.2
            ok &= met
            print(f"speed: {os.path.basename(path)}: {t:.3f} s CPU (target under 0.2 s): {'met' if met else 'MISSED'}")
        os.remove(big)

    with open(os.path.join(work, "origin.tsv"), "w") as f:
        f.write("\n".join(table) + "\n")
    print(f"table: {os.path.join(work, 'origin.tsv')}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
