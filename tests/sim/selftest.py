#!/usr/bin/env python3
"""The simulator and the scorer checked on themselves.

    selftest.py BIN_DIR

  * the truth is exact: without point mutations every partner block holds the
    same bases in both genomes (reverse-complemented on -), with them the
    measured divergence is the one asked for;
  * the events keep what they promise: the origin and terminus recorded where
    the ancestor's are, the GC skew positive on the leading strand of each
    replichore and gone with --gc-skew 0, a draft's records tile genome 2;
  * a backbone of the exact truth scores 1 everywhere (gapless blocks, joined
    rows, and the same turned and ordered by spineOrient, read back through its
    map) with no row misplaced; genome 2 shifted by 5 kb scores 0, every row
    misplaced.
Prints one line per check; exit status 1 when one fails.
"""
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import genomes as G  # noqa: E402
import truth as T  # noqa: E402

failed = []


def check(what, ok, detail=""):
    print(f"{'ok' if ok else 'FAIL'} {what}{': ' + detail if detail else ''}")
    if not ok:
        failed.append(what)


def skew(seq):
    g, c = seq.count("G"), seq.count("C")
    return (g - c) / (g + c)


def simulate(work, name, *opts):
    prefix = os.path.join(work, name)
    subprocess.run([sys.executable, os.path.join(os.path.dirname(HERE), "simulate_pair.py"), "--quiet", *opts,
                    prefix], check=True)
    return prefix


def score_file(t, path, mp=None):
    rows = T.read_backbone(path)
    if mp:
        rows = T.unorient(rows, T.read_map(mp))
    return T.score(t, rows)


def perfect(r):
    return (not r["misplaced"] and r["placed_100"] == 1 and r["placed_1k"] == 1 and r["found"] == 1 and r["bp_f1"] == 1
            and r["inversions_found"] == r["inversions"] and r["across_origin_found"] == r["across_origin"])


def main(argv):
    bin_dir = argv[1] if len(argv) > 1 else None
    rng = random.Random(7)

    # The library: blocks are exact, whatever the events.
    anc = G.ancestor(120_000, rng, repeats=0)
    g2, events = G.random_events(anc, 12, rng)
    g2 = G.flip(G.rotate(g2, 33_333))
    same = all(anc.seq[s1:s1 + n] == (g2.seq[s2:s2 + n] if st > 0 else G.revcomp(g2.seq[s2:s2 + n]))
               for s1, s2, n, st in G.blocks(anc, g2))
    check("partner blocks hold the same bases without point mutations", same, f"{len(events)} events")
    check("the kept ancestral bases are all partnered",
          sum(b[2] for b in G.blocks(anc, g2)) == sum(n for a, n, _ in g2.segs if a >= 0))
    o = g2.origin()
    check("the origin is found where the ancestor's base 0 went", g2.ancestral(o[0])[0] == 0)
    d = 0.08
    a1, a2 = G.diverge(anc, G.branch_rate(d), rng), G.diverge(anc, G.branch_rate(d), rng)
    sub, ind = G.pairwise_divergence(a1, a2)
    check("the pairwise divergence is the one asked for", abs(sub + ind - d) < 0.01, f"{sub + ind:.4f} for {d}")
    check("a tenth of the point mutations are indels", 0.06 < ind / (sub + ind) < 0.14, f"{ind / (sub + ind):.3f}")
    half = len(anc) // 2
    check("the leading strand carries G over C", skew(anc.seq[:half]) > 0.02 and skew(anc.seq[half:]) < -0.02,
          f"{skew(anc.seq[:half]):+.3f} / {skew(anc.seq[half:]):+.3f}")
    flat = G.ancestor(120_000, rng, skew=0.0, repeats=0)
    check("--gc-skew 0 removes it", abs(skew(flat.seq[:half])) < 0.02)

    with tempfile.TemporaryDirectory() as work:
        for name, opts in (
            ("complete", ("--length", "200000", "--seed", "3", "--divergence", "0.02", "--events", "12",
                          "--hypervariable", "2", "--rotate", "--flip")),
            ("draft", ("--length", "200000", "--seed", "4", "--divergence", "0.02", "--events", "8",
                       "--rotate", "--flip", "--draft", "30000")),
        ):
            prefix = simulate(work, name, *opts)
            t = T.Truth(prefix + ".truth")
            if t.is_draft():
                recs = t.records[2]
                tiles = all(recs[i][1] + recs[i][2] == recs[i + 1][1] for i in range(len(recs) - 1))
                check(f"{name}: the records tile genome 2", tiles and recs[-1][1] + recs[-1][2] - 1 == t.len2)
                n50 = G.n50([r[2] for r in recs])
                check(f"{name}: contig N50 near the one asked for", 15000 <= n50 <= 60000, f"{n50} for 30000")
            for kind in ("gapless", "joined"):
                path = os.path.join(work, f"{name}.{kind}.backbone")
                T.write_backbone(path, T.truth_rows(t, gapless=kind == "gapless"))
                r = score_file(t, path)
                check(f"{name}: the exact truth ({kind}) scores 1", perfect(r),
                      f"{r['placed_100']:.4f} {r['found']:.4f} {r['bp_f1']:.4f} "
                      f"{r['inversions_found']}/{r['inversions']} {r['across_origin_found']}/{r['across_origin']}")
                if kind == "joined" and bin_dir:
                    oriented = path + ".oriented"
                    mp = path + ".map"
                    with open(oriented, "wb") as f:
                        subprocess.run([os.path.join(bin_dir, "spineOrient"), "--map", mp, path, prefix + ".2.fa"],
                                       stdout=f, check=True)
                    r = score_file(t, oriented, mp)
                    check(f"{name}: the truth through spineOrient and back through its map scores 1", perfect(r))
            shifted = os.path.join(work, f"{name}.shifted.backbone")
            rows = T.truth_rows(t, gapless=True)
            T.write_backbone(shifted, [(a, b, c + 5000, e + 5000, s) for a, b, c, e, s in rows])
            r = score_file(t, shifted)
            every_row_misplaced = T.total(T.merge([(m[0][0], m[0][1]) for m in r["misplaced"]])) == r["aligned_bp"]
            check(f"{name}: genome 2 shifted by 5 kb scores 0, every row misplaced",
                  r["placed_1k"] == 0 and r["found"] == 0 and r["inversions_found"] == 0 and r["bp_f1"] < 0.05
                  and every_row_misplaced,
                  f"{r['placed_1k']:.4f} {r['found']:.4f} {r['inversions_found']} {r['bp_f1']:.4f}")
            check(f"{name}: there are inversions to find, one across the origin",
                  r["inversions"] >= 3 and r["across_origin"] >= 1, f"{r['inversions']}, {r['across_origin']}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
