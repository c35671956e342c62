#!/usr/bin/env python3
"""Scores a backbone of a simulated pair against the pair's exact truth.

    score.py [--map MAP] [--repeats TABLE] [--bin DIR --genome2 FASTA] TRUTH BACKBONE

TRUTH is what tests/simulate_pair.py wrote (PREFIX.truth); BACKBONE a
two-genome backbone file of the pair (spineAlign's or progressiveMauve's), as
the aligner wrote it, or as spineOrient turned and ordered it: then give
spineOrient's map with --map and every row is taken back to the aligner's
coordinates first.

Base-level figures (genome 1's bases):
  placed_100, placed_1k   share of the aligned bases whose true partner lies
                          within 100 bp (1 kb) of where the row puts them: a row
                          puts base x at the point of its genome-2 interval in
                          proportion to x's place in its genome-1 interval, on
                          the row's strand
  found                   share of the bases that have a partner that are placed
                          right at 1 kb
  inversions              truth chains of 1 kb or more on the strand that holds
                          fewer bases (inversions and inverted moves): found
                          when rows place 90% of their bases right at 1 kb;
                          those that hold genome 1's origin apart
  bp_f1                   breakpoints: the ends of the collinear chains of the
                          truth and of the rows (neighbours in both genomes on
                          one strand, the diagonal moving by at most 100 bp,
                          genome 2's records apart), matched within 200 bp in
                          both genomes
  misplaced               each row that places fewer than half its bases right
                          at 1 kb (for a draft in the complete genome 2): the
                          aligner called homology where there is none, or with
                          the wrong copy of a repeat

With repeat families in the truth (simulate_pair.py --is-families, --rrna),
inversions and breakpoints are those of the single-copy sequence (a transposed
copy is an insertion; an inversion between two copies ends at their unique
flanks), and:
  rows_on_repeats         rows with fewer than 200 bp outside the truth's
                          copies in either genome (and more inside them), and
                          those on the minority strand (reverse, read as
                          inversions)
  breakpoints_on_repeats  ends of collinear chains made of such rows alone
  mediated                each inversion made by recombination between two
                          copies: found when rows place 90% of the single-copy
                          bases between the copies right at 1 kb; with
                          --repeats (spineAlign's repeat table) named when the
                          table has a copy within 300 bp of each end in both
                          genomes

With --bin (the folder of the suite's programs) and --genome2 (the genome-2
FASTA the aligner read), the listing-level figures too: the backbone and the
truth's own backbone through spineOrient, spineClean, pairCoords, spineTrace
and spineStats (backbone share, inversions, DCJ distance); for a draft, the
rows moved to the complete genome 2 give the DCJ distance in the true order.

Only the standard library is used.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import truth as T  # noqa: E402


def stats_of(bin_dir, backbone, genome2, work, tag, len1, len2, extra_stats=()):
    """backbone -> spineOrient -> pipeline -> spineStats: dict of columns (with
    the map's path under "map")."""
    mp = os.path.join(work, f"{tag}.map")
    cur = os.path.join(work, f"{tag}.oriented")
    with open(cur, "wb") as f:
        subprocess.run([os.path.join(bin_dir, "spineOrient"), "--map", mp, backbone, genome2], stdout=f, check=True)
    for step, prog in (("mauve", "spineClean"), ("homblk", "pairCoords"), ("listing", "spineTrace")):
        out = os.path.join(work, f"{tag}.{step}")
        with open(out, "wb") as f:
            subprocess.run([os.path.join(bin_dir, prog), cur], stdout=f, check=True)
        cur = out
    res = {"map": mp, "listing": cur}
    stats = [os.path.join(bin_dir, "spineStats"), cur, "--length1", str(len1), "--length2", str(len2)]
    for prefix, args in (("", lambda _: []),) + tuple(extra_stats):
        r = subprocess.run(stats + args(mp), capture_output=True, text=True, check=True)
        head, row = r.stdout.splitlines()[:2]
        for k, v in zip(head.split("\t"), row.split("\t")):
            res[prefix + k] = v
    return res


def write_fai(path, records):
    with open(path, "w") as f:
        for name, length in records:
            f.write(f"{name}\t{length}\t0\t80\t81\n")


def listing_figures(t, rows, bin_dir, genome2, work, tag="backbone", stats_map=False):
    """Listing-level figures of rows and of the truth's own backbone."""
    out = {}
    extra = ((("map_", lambda mp: ["--map", mp]),) if stats_map else ())
    bb = os.path.join(work, f"{tag}.raw")
    T.write_backbone(bb, rows)
    s = stats_of(bin_dir, bb, genome2, work, tag, t.len1, t.len2, extra)
    out.update({k: s[k] for k in s})
    truth_bb = os.path.join(work, "truth.raw")
    if not os.path.exists(os.path.join(work, "truth.listing")):
        T.write_backbone(truth_bb, T.truth_rows(t))
        st = stats_of(bin_dir, truth_bb, genome2, work, "truth", t.len1, t.len2, extra)
        with open(os.path.join(work, "truth.stats"), "w") as f:
            for k, v in st.items():
                f.write(f"{k}\t{v}\n")
    with open(os.path.join(work, "truth.stats")) as f:
        for line in f:
            k, v = line.rstrip("\n").split("\t")
            out["truth_" + k] = v
    if t.is_draft():
        # The same rows in the true order of the complete genome 2.
        fai = os.path.join(work, "complete2.fai")
        write_fai(fai, [("genome2", t.complete2[0])])
        cb = os.path.join(work, f"{tag}.complete")
        T.write_backbone(cb, T.to_complete_rows(t, rows))
        s = stats_of(bin_dir, cb, fai, work, tag + "_complete", t.len1, t.complete2[0])
        out["true_order_dcj_distance"] = s["dcj_distance"]
        if not os.path.exists(os.path.join(work, "truth_complete.listing")):
            tb = os.path.join(work, "truth.completeraw")
            T.write_backbone(tb, T.to_complete_rows(t, T.truth_rows(t)))
            s = stats_of(bin_dir, tb, fai, work, "truth_complete", t.len1, t.complete2[0])
            with open(os.path.join(work, "truth_complete.dcj"), "w") as f:
                f.write(s["dcj_distance"])
        with open(os.path.join(work, "truth_complete.dcj")) as f:
            out["truth_true_order_dcj_distance"] = f.read().strip()
    return out


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("truth")
    p.add_argument("backbone")
    p.add_argument("--map", help="spineOrient's map, when the backbone is oriented")
    p.add_argument("--repeats", help="spineAlign's repeat table of the pair (--repeats)")
    p.add_argument("--bin", help="folder of the suite's programs: listing-level figures too")
    p.add_argument("--genome2", help="genome 2 as the aligner read it (FASTA or .fai), with --bin")
    p.add_argument("--min-inversion", type=int, default=1000)
    p.add_argument("--min-cover", type=float, default=0.9)
    a = p.parse_args(argv[1:])
    t = T.Truth(a.truth)
    rows = T.read_backbone(a.backbone)
    if a.map:
        rows = T.unorient(rows, T.read_map(a.map))
    r = T.score(t, rows, a.min_inversion, a.min_cover)
    print(f"aligned_bp\t{r['aligned_bp']}")
    print(f"shared_bp\t{r['shared_bp']}")
    for k in ("placed_100", "placed_1k", "found", "bp_precision", "bp_recall", "bp_f1"):
        print(f"{k}\t{r[k]:.4f}")
    print(f"inversions\t{r['inversions_found']}/{r['inversions']}")
    print(f"across_origin\t{r['across_origin_found']}/{r['across_origin']}")
    print(f"breakpoints\t{r['bp_found']} found, {r['bp_truth']} true")
    for s, e, length, cover, across in r["missed"]:
        print(f"missed\tinversion of {length} bp at genome-1 {s}-{e}{' (across the origin)' if across else ''}: "
              f"{cover:.3f} placed")
    for (s1, e1, s2, e2, st), right in r["misplaced"]:
        print(f"misplaced\trow {s1}-{e1} {'=' if st > 0 else '~'} {s2}-{e2} ({e1 - s1 + 1} bp): {right:.3f} placed")
    if t.has_repeats():
        rf = T.repeat_figures(t, rows, T.read_repeat_table(a.repeats) if a.repeats else None)
        print(f"rows_on_repeats\t{rf['rows_rep']} ({rf['rev_rep']} reverse)")
        print(f"breakpoints_on_repeats\t{rf['bp_rep']}")
        for kind, fam, s1, e1, cover, found, named in rf["mediated"]:
            print(f"mediated\tinversion between copies of {t.families[fam][0]} at genome-1 {s1}-{e1}: "
                  f"{cover:.3f} placed, {'found' if found else 'missed'}"
                  + ("" if named is None else f", {'named' if named else 'not named'}"))
    if a.bin:
        if not a.genome2:
            sys.exit("score.py: --bin needs --genome2")
        with tempfile.TemporaryDirectory() as work:
            f = listing_figures(t.single(), rows, a.bin, a.genome2, work)
            for k in ("backbone_share", "inversions", "dcj_distance", "truth_backbone_share", "truth_inversions",
                      "truth_dcj_distance", "true_order_dcj_distance", "truth_true_order_dcj_distance"):
                if k in f:
                    print(f"{k}\t{f[k]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
