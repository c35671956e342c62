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
    misplaced;
  * repeat families: the copies are recorded where they lie, reading their
    element; a recombination between two inverted copies leaves both copies
    whole and is one inversion of the single-copy sequence, from flank to
    flank; a transposed copy is an insertion that only its genome holds; the
    scorer counts a row that pairs two copies as a reverse row and two
    breakpoints on repeat sequence, and a repeat table names the inversion's
    repeat only when it lists copies at its ends.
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
        repeat_checks(work)
    return 1 if failed else 0


def identity(a, b):
    return sum(map(str.__eq__, a, b)) / max(len(a), len(b))


def oriented(g, c):
    x = g.seq[c.start:c.end]
    return x if c.strand > 0 else G.revcomp(x)


def write_table(path, t, genomes=(1, 2)):
    """A repeat table in spineAlign's format listing the truth's copies."""
    with open(path, "w") as f:
        f.write(f"#record\t1\tgenome1\t{t.len1}\n#record\t2\tgenome2\t{t.len2}\n")
        f.write("genome\trecord\tstart\tend\tstrand\tfamily\tcopies\tidentity\n")
        for g in genomes:
            for s, e, st, fam, _ in t.copies[g]:
                f.write(f"{g}\tgenome{g}\t{s}\t{e}\t{'+' if st > 0 else '-'}\t{fam}\t2\t0.999\n")


def repeat_checks(work):
    rng = random.Random(11)
    anc = G.add_families(G.ancestor(200_000, rng, repeats=0), rng, is_families=2, is_copies=5, rrna=4)
    cps = G.copies(anc)
    elements = [f[2] for f in anc.rep.families]
    check("every copy is recorded, reading its family's element",
          len(cps) == 14 and all(identity(oriented(anc, c), elements[c.family]) >= 0.99 for c in cps),
          f"{len(cps)} copies")
    half = len(anc) // 2
    rrna = [c for c in cps if anc.rep.families[c.family][1] == "rRNA"]
    leading = sum((c.start < half) == (c.strand > 0) for c in rrna)
    check("rRNA operons near the origin, on the leading strand", len(rrna) == 4 and leading >= 3
          and all(min(c.start, len(anc) - c.end) < 0.4 * half for c in rrna), f"{leading} of {len(rrna)} leading")

    # Two inverted copies recombine: one inversion of the single-copy sequence.
    g2, what = G.recombine(anc, "inversion", rng, 1000, 100_000, G.breakpoints(anc), 1000)
    path = os.path.join(work, "mediated.truth")
    G.write_truth(path, anc, g2, events=[what])
    t = T.Truth(path)
    exact = all(anc.seq[s1:s1 + n] == (g2.seq[s2:s2 + n] if st > 0 else G.revcomp(g2.seq[s2:s2 + n]))
                for s1, s2, n, st in G.blocks(anc, g2))
    after = G.copies(g2)
    hybrids = [c for c in after if c.origin == "hybrid"]
    check("a recombination between inverted copies keeps the blocks exact and both copies whole",
          exact and len(after) == len(cps) and len(hybrids) == 2
          and all(identity(oriented(g2, c), elements[c.family]) >= 0.99 for c in hybrids), what)
    (kind, fam, s1, e1, s2, e2), = t.mediated
    single = t.single()
    rows = T.truth_rows(single)
    rev = [r for r in rows if r[4] < 0]
    r = T.score(t, rows)
    rf = T.repeat_figures(t, rows)
    check("the single-copy truth inverts the stretch between the copies, flank to flank",
          kind == "inversion" and len(rev) == 1 and (rev[0][0], rev[0][1]) == (s1, e1)
          and r["inversions"] == r["inversions_found"] == 1 and r["bp_f1"] == 1
          and rf["mediated"][0][5] and rf["rows_rep"] == rf["bp_rep"] == 0,
          f"{[(a, b) for a, b, *_ in rev]} for {s1}-{e1}")
    r = T.score(t, T.truth_rows(t, gapless=True))
    check("the whole truth's rows (copies paired to the crossover) match the same breakpoints",
          r["bp_f1"] == 1 and r["inversions_found"] == r["inversions"] == 1)
    tab = os.path.join(work, "mediated.repeats")
    write_table(tab, t)
    named = T.repeat_figures(t, rows, T.read_repeat_table(tab))["mediated"][0][6]
    write_table(tab, t, genomes=(1,))
    half_named = T.repeat_figures(t, rows, T.read_repeat_table(tab))["mediated"][0][6]
    check("a repeat table names the inversion's repeat only with copies at its ends in both genomes",
          named is True and half_named is False)

    # A transposed copy: an insertion, not a rearrangement.
    g3, what = G.transpose(anc, rng, "2")
    path = os.path.join(work, "transposed.truth")
    G.write_truth(path, anc, g3, events=[what])
    t = T.Truth(path)
    new = [c for c in t.copies[2] if c[4] == "transposed"]
    paired2 = T.merge([(b[2], b[3]) for b in t.blocks])
    r = T.score(t, T.truth_rows(t.single()))
    check("a transposed copy is recorded in its genome alone, unpaired, and inverts nothing",
          len(new) == 1 and not any(c[4] == "transposed" for c in t.copies[1])
          and T.overlap_len(paired2, [[new[0][0], new[0][1]]]) == 0 and len(t.copies[2]) == len(cps) + 1
          and r["inversions"] == 0 and r["bp_f1"] == 1, what)
    # A row pairing the new copy with a copy of its family elsewhere in
    # genome 1, on the other strand: a reverse row on repeat sequence alone.
    s2, e2, st2, fam, _ = new[0]
    s1, e1, st1, _, _ = next(c for c in t.copies[1] if c[3] == fam)
    rows = T.truth_rows(t.single(), gapless=True) + [(s1, e1, s2, e2, -1)]
    rf = T.repeat_figures(t, rows)
    check("a row pairing two copies is a reverse row and two breakpoints on repeat sequence",
          rf["rows_rep"] == 1 and rf["rev_rep"] == 1 and rf["bp_rep"] == 2,
          f"{rf['rows_rep']} {rf['rev_rep']} {rf['bp_rep']}")

    # The command line: copies of both genomes and the recombinations recorded.
    prefix = simulate(work, "repeats", "--length", "300000", "--seed", "5", "--divergence", "0.02", "--events", "6",
                      "--repeats", "0", "--is-families", "2", "--is-copies", "6", "--rrna", "4", "--transposed", "3",
                      "--mediated", "1", "--rotate", "--flip")
    t = T.Truth(prefix + ".truth")
    rows = T.truth_rows(t.single())
    r = T.score(t, rows)
    rf = T.repeat_figures(t, rows)
    med = [m for m in t.mediated if m[0] == "inversion"]
    check("simulate_pair: copies of both genomes and the repeat-mediated inversions recorded; the truth finds them",
          t.copies[1] and t.copies[2] and med and len(rf["mediated"]) == len(med)
          and all(m[5] for m in rf["mediated"]) and r["inversions_found"] == r["inversions"]
          and rf["rev_rep"] == rf["bp_rep"] == 0,
          f"{len(t.copies[1])}/{len(t.copies[2])} copies, {len(med)} mediated inversions")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
