#!/usr/bin/env python3
"""How spineAlign's --min-gap and --min-len change its agreement with
progressiveMauve on the real pairs of the examples.

    tune_defaults.py BUILD_DIR [--gaps 10,15,20,30,50] [--lens 15,30,50,100]

For every pair of settings, spineAlign runs on six real pairs and its rows are
compared with progressiveMauve's backbone file of the same pair
(examples/real/, made with progressiveMauve 1.2.0), on genome 1:

  rows   spineAlign's aligned rows / progressiveMauve's
  F1     row ends that lie within 10 bp of a row end of the other aligner, as
         the F1 score of both directions
  J      Jaccard index of the aligned genome-1 bases

The genomes are fetched by examples/genomes/fetch.sh into BUILD_DIR/genomes.
Only the standard library is used.
"""
import argparse
import bisect
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import agree_metrics as am  # noqa: E402

PAIRS = [
    ("ecoli536_vs_ecoliDH1", "ecoli_536.fna", "ecoli_DH1.fasta"),
    ("ecoliDH1_vs_MG1655contigs", "ecoli_DH1.fasta", "ecoli_MG1655_contigs.fasta"),
    ("hpylori26695_vs_J99_Eslice", "H_pylori26695_Eslice.fasta", "H_pyloriJ99_Eslice.fasta"),
    ("hpylori26695_vs_J99_Bslice", "H_pylori26695_Bslice.fasta", "H_pyloriJ99_Bslice.fasta"),
    ("banthracis_Mslice_vs_contigs", "B_anthracis_Mslice.fasta", "B_anthracis_contigs.fasta"),
    ("mers_EMC2012_vs_FRA-UAE", "EMC_2012.fna", "FRA-UAE.fna"),
]


def rows(text):
    """Genome-1 ranges of the rows aligned in both genomes."""
    out = []
    for line in text.splitlines()[1:]:
        f = [int(x) for x in line.split("\t")]
        if f[0] and f[2]:
            out.append((abs(f[0]), abs(f[1])))
    return out


def matched(ends, other, tol=10):
    n = 0
    for x in ends:
        i = bisect.bisect_left(other, x - tol)
        n += i < len(other) and other[i] <= x + tol
    return n / len(ends) if ends else 0.0


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("build")
    p.add_argument("--gaps", default="10,15,20,30,50")
    p.add_argument("--lens", default="15,30,50,100")
    a = p.parse_args(argv[1:])
    prog = os.path.join(a.build, "bin", "spineAlign")
    genomes = os.path.join(a.build, "genomes")
    files = sorted({f for _, g1, g2 in PAIRS for f in (g1, g2)})
    subprocess.run(["sh", os.path.join(ROOT, "examples", "genomes", "fetch.sh"), genomes] + files, check=True)
    pm = {}
    for name, _, _ in PAIRS:
        with open(os.path.join(ROOT, "examples", "real", name + ".backbone")) as f:
            pm[name] = rows(f.read())
    print("min-gap\tmin-len\tmean F1\t" + "\t".join(f"{n} rows/F1/J" for n, _, _ in PAIRS))
    for gap in (int(x) for x in a.gaps.split(",")):
        for length in (int(x) for x in a.lens.split(",")):
            cells, f1s = [], []
            for name, g1, g2 in PAIRS:
                r = subprocess.run([prog, "--min-gap", str(gap), "--min-len", str(length),
                                    os.path.join(genomes, g1), os.path.join(genomes, g2)],
                                   capture_output=True, text=True, check=True)
                sa = rows(r.stdout)
                e_pm = sorted(x for row in pm[name] for x in row)
                e_sa = sorted(x for row in sa for x in row)
                r1, r2 = matched(e_pm, e_sa), matched(e_sa, e_pm)
                f1 = 2 * r1 * r2 / (r1 + r2) if r1 + r2 else 0.0
                j = am.jaccard(am.merge(pm[name]), am.merge(sa))
                f1s.append(f1)
                cells.append(f"{len(sa) / len(pm[name]):.2f}/{f1:.3f}/{j:.4f}")
            print(f"{gap}\t{length}\t{sum(f1s) / len(f1s):.3f}\t" + "\t".join(cells), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
