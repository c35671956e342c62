#!/usr/bin/env python3
"""A pair of related bacterial-like genomes with exact base-level truth.

    simulate_pair.py [options] OUTPREFIX

writes OUTPREFIX.1.fa (genome 1), OUTPREFIX.2.fa (genome 2: one record, or a
draft's contigs), OUTPREFIX.truth (every base's partner: see tests/sim/genomes.py,
write_truth) and OUTPREFIX.truth.tsv (the pieces of genome 2, for sim_check.py).

Both genomes descend from one circular ancestor (random sequence with families
of repeated elements and, unless --gc-skew 0, the G over C skew of the leading
strand that switches sign at the origin and the terminus). Genome 1 is the
ancestor after point mutations; genome 2 the ancestor after point mutations,
rearrangements, optionally opened at another place (--rotate), written on the
other strand (--flip) and cut into a draft (--draft N50: contigs shuffled and
turned).

Two ways to ask for rearrangements:
  --events N      N events one after the other: an inversion symmetric about the
                  origin, one across the origin, one symmetric about the
                  terminus, then inversions, moves, inverted moves, deletions and
                  insertions (tests/sim/genomes.py, random_events)
  --inversions SIZES --transpositions N --deletions N --insertions N
                  events at separate places of the ancestor (the default when
                  --events is not given: 1, 4, 20 and 100 kb inversions, 3 moves,
                  3 deletions, 3 insertions)
Repeat families (tests/sim/genomes.py, add_families), recorded in the truth:
  --is-families N --is-copies N --rrna N
                  N insertion-sequence families of 0.8-2.5 kb in the ancestor,
                  --is-copies copies each (4-15 when not given) on either
                  strand, and --rrna rRNA operons of about 5 kb near the origin
                  on the leading strand
  --transposed N --lost N
                  along each lineage N new IS copies at random sites (half of
                  genome 2's before its rearrangements, half after) and --lost
                  copies lost (default a quarter of --transposed): a new copy
                  is an insertion, not a rearrangement
  --mediated F    a share F of the inversions and deletions of --events made by
                  recombination between two copies of one family (inverted
                  copies for an inversion, direct ones for a deletion), the
                  breakpoints inside the copies
  --repeat-rate R the per-branch point-mutation rate in repeat copies at most
                  (default 0.001: copies of a family stay near-identical
                  within a genome however far the genomes have diverged)
  The plain --repeats families are written over the ancestor without a record:
  give --repeats 0 with these.
Point mutations:
  --divergence D  pairwise rate D of point mutations between the two genomes,
                  split over both branches (each at the rate that alone would
                  make the genomes differ at D), --indel-share of them short
                  indels; the summary on standard error gives the differences
                  measured (0.0102 per aligned base at 0.01, 0.288 at 0.30,
                  where a base hit twice counts once)
  --snp R --indel R
                  only genome 2's branch: substitutions and short indels per
                  base (the default when --divergence is not given)
  --hypervariable N
                  N windows of 100-1000 bp mutated at pairwise rate --hv-rate

The truth.tsv table has one row per piece of genome 2 (collinear chains of the
truth, cut at the ends of both genomes and of genome 2's records), in
genome-2 order, then one row per stretch of genome 1 of 100 bp or more that
genome 2 lacks:

    kind  g1_start  g1_end  g2_start  g2_end  strand

kind is collinear or inversion (the strand that holds fewer bases), insertion
(g1 0 0) or deletion (g2 0 0); positions 1-based, inclusive.

Only the standard library is used; the same seed gives the same files.
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "sim"))
import genomes as G  # noqa: E402
import truth as T  # noqa: E402


def place(rng, length, sizes, taken, margin):
    """Random starts for intervals of the given sizes that keep margin bp from
    each other and from those in taken (a list of [start, end) pairs)."""
    starts = []
    for size in sizes:
        for _ in range(10000):
            s = rng.randrange(margin, length - size - margin)
            if all(s + size + margin <= a or s >= b + margin for a, b in taken):
                taken.append((s, s + size))
                starts.append(s)
                break
        else:
            sys.exit(f"simulate_pair: no room for an event of {size} bp; make the genome longer")
    return starts


def separate_events(rng, g, a):
    """Rearrangements at separate places of g (coordinates of g), all at once."""
    L = len(g)
    inv_sizes = sorted((int(x) for x in a.inversions.split(",") if x), reverse=True)
    taken = []
    margin = 3000
    events = []  # (start, end, kind)
    for s, size in zip(place(rng, L, inv_sizes, taken, margin), inv_sizes):
        events.append((s, s + size, "inversion"))
    tr_sizes = [rng.randint(2000, 30000) for _ in range(a.transpositions)]
    tr_starts = place(rng, L, tr_sizes, taken, margin)
    del_sizes = [rng.randint(1000, 20000) for _ in range(a.deletions)]
    for s, size in zip(place(rng, L, del_sizes, taken, margin), del_sizes):
        events.append((s, s + size, "deletion"))
    points = place(rng, L, [1] * (a.transpositions + a.insertions), taken, margin)
    moved = {}
    for (s, size), at in zip(zip(tr_starts, tr_sizes), points[:a.transpositions]):
        events.append((s, s + size, "cut"))
        moved.setdefault(at, []).append((s, s + size, -1 if rng.random() < 0.5 else 1))
    for at in points[a.transpositions:]:
        moved.setdefault(at, []).append((0, rng.randint(1000, 20000), 0))
    events.sort()
    described = [f"{k} {e - s} at {s}" for s, e, k in events] + \
        [f"{'insertion' if st == 0 else 'move' if st > 0 else 'inverted_move'} {e - s} to {at}"
         for at, lst in sorted(moved.items()) for s, e, st in lst]
    by_start = {e[0]: e for e in events}
    parts = []
    cursor = 0
    for stop in sorted({e[0] for e in events} | set(moved)):
        if stop < cursor:
            continue
        parts.append((g, cursor, stop, 1))
        cursor = stop
        for s, e, st in moved.get(stop, []):
            parts.append("".join(rng.choices(G.BASES, k=e)) if st == 0 else (g, s, e, st))
        if stop in by_start:
            s, e, kind = by_start[stop]
            if kind == "inversion":
                parts.append((g, s, e, -1))
            cursor = e
    parts.append((g, cursor, L, 1))
    return G.take(parts, g.anc_len), described


def old_mutate(rng, g, snp, indel):
    """Substitutions at rate snp and indels at rate indel on one branch."""
    rate = snp + indel
    if rate <= 0:
        return g
    return G.diverge(g, rate, rng, indel_share=indel / rate)


def pieces_table(t):
    """The rows of truth.tsv."""
    rows = T.truth_rows(t)
    fwd = sum(r[1] - r[0] + 1 for r in rows if r[4] > 0)
    rev = sum(r[1] - r[0] + 1 for r in rows if r[4] < 0)
    minority = -1 if fwd >= rev else 1
    out = []
    for s1, e1, s2, e2, st in sorted(rows, key=lambda r: r[2]):
        out.append(("inversion" if st == minority else "collinear", s1, e1, s2, e2, "+" if st > 0 else "-"))
    # stretches without partner, 100 bp or more
    for length, ivs, fmt in ((t.len1, [(r[0], r[1]) for r in t.blocks], "deletion"),
                             (t.len2, [(r[2], r[3]) for r in t.blocks], "insertion")):
        cur = 1
        gaps = []
        for s, e in T.merge(ivs):
            if s - cur >= 100:
                gaps.append((cur, s - 1))
            cur = e + 1
        if length + 1 - cur >= 100:
            gaps.append((cur, length))
        for s, e in gaps:
            out.append((fmt, s, e, 0, 0, "+") if fmt == "deletion" else (fmt, 0, 0, s, e, "+"))
    ins = [r for r in out if r[0] == "insertion"]
    dels = [r for r in out if r[0] == "deletion"]
    hom = [r for r in out if r[0] not in ("insertion", "deletion")]
    merged = sorted(hom + ins, key=lambda r: r[3])
    return merged + dels


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("out", help="output prefix")
    p.add_argument("--length", type=int, default=2_000_000, help="ancestor length (default 2000000)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--divergence", type=float, help="pairwise rate of point mutations, both branches")
    p.add_argument("--indel-share", type=float, default=0.1, help="share of point mutations that are indels (0.1)")
    p.add_argument("--snp", type=float, default=0.01, help="genome 2's substitutions per bp (default 0.01)")
    p.add_argument("--indel", type=float, default=0.001, help="genome 2's small indels per bp (default 0.001)")
    p.add_argument("--events", type=int, help="rearrangements one after the other, every kind")
    p.add_argument("--max-inversion", type=int, help="largest inversion of --events (default 1/8 of the genome)")
    p.add_argument("--inversions", help="comma-separated inversion lengths (default 1000,4000,20000,100000)")
    p.add_argument("--transpositions", type=int, help="moved segments of 2-30 kb (default 3)")
    p.add_argument("--deletions", type=int, help="segments of 1-20 kb missing from genome 2 (default 3)")
    p.add_argument("--insertions", type=int, help="new segments of 1-20 kb in genome 2 (default 3)")
    p.add_argument("--repeats", type=int, default=4, help="repeat families of 1-3 kb, 2-6 copies each")
    p.add_argument("--is-families", type=int, default=0, help="insertion-sequence families in the ancestor")
    p.add_argument("--is-copies", type=int, help="copies of each IS family (default 4-15)")
    p.add_argument("--rrna", type=int, default=0, help="rRNA operons in the ancestor")
    p.add_argument("--transposed", type=int, default=0, help="new IS copies along each lineage")
    p.add_argument("--lost", type=int, help="IS copies lost along each lineage (default a quarter of --transposed)")
    p.add_argument("--mediated", type=float, default=0.0,
                   help="share of the inversions and deletions of --events made between two repeat copies")
    p.add_argument("--repeat-rate", type=float, default=0.001,
                   help="per-branch point-mutation rate in repeat copies at most (default 0.001)")
    p.add_argument("--hypervariable", type=int, default=0, help="hypervariable windows of 100-1000 bp")
    p.add_argument("--hv-rate", type=float, default=0.5, help="their pairwise divergence (default 0.5)")
    p.add_argument("--gc", type=float, default=0.5, help="GC content (default 0.5)")
    p.add_argument("--gc-skew", type=float, default=0.04,
                   help="(G-C)/(G+C) of the leading strand (default 0.04; 0 for none)")
    p.add_argument("--rotate", action="store_true", help="open genome 2 at another place")
    p.add_argument("--flip", action="store_true", help="write genome 2 reverse-complemented")
    p.add_argument("--draft", type=int, help="cut genome 2 into contigs of this N50, shuffled and turned")
    p.add_argument("--quiet", action="store_true", help="no summary on standard error")
    a = p.parse_args(argv[1:])
    if a.events is None:
        a.inversions = "1000,4000,20000,100000" if a.inversions is None else a.inversions
        a.transpositions = 3 if a.transpositions is None else a.transpositions
        a.deletions = 3 if a.deletions is None else a.deletions
        a.insertions = 3 if a.insertions is None else a.insertions
    rng = random.Random(a.seed)

    anc = G.ancestor(a.length, rng, gc=a.gc, skew=a.gc_skew, repeats=a.repeats)
    families = a.is_families > 0 or a.rrna > 0
    if families:
        anc = G.add_families(anc, rng, a.is_families, a.is_copies, a.rrna, gc=a.gc)
    elif a.transposed or a.lost or a.mediated:
        sys.exit("simulate_pair: --transposed, --lost and --mediated need --is-families or --rrna")
    lost = a.transposed // 4 if a.lost is None else a.lost
    windows = []
    for _ in range(a.hypervariable):
        n = rng.randint(100, 1000)
        s = rng.randrange(0, a.length - n)
        windows.append((s, s + n, G.branch_rate(a.hv_rate)))
    info = [("length", a.length), ("seed", a.seed)]
    # Rearrangements first (the ancestor is still few pieces, so they are
    # quick), then the point mutations of both branches.
    events = []
    g1 = g2 = anc
    early = a.transposed // 2  # genome 2's transpositions before its rearrangements
    if families and (a.transposed or lost):
        # Each lineage's own IS activity: genome 1's all at once, genome 2's
        # around its rearrangements (its early copies may recombine).
        g1, events = G.is_activity(g1, rng, a.transposed, lost, "1")
        g2, more = G.is_activity(g2, rng, early, 0, "2")
        events += more
    if a.events is not None:
        g2, more = G.random_events(g2, a.events, rng, max_inversion=a.max_inversion, mediated=a.mediated)
        events += more
        if a.inversions or a.transpositions or a.deletions or a.insertions:
            g2, more = separate_events(rng, g2, a)
            events += more
    else:
        g2, more = separate_events(rng, g2, a)
        events += more
    if families and (a.transposed - early or lost):
        g2, more = G.is_activity(g2, rng, a.transposed - early, lost, "2")
        events += more
    if g1 is not anc:
        windows1 = []
        for s, e, r in windows:
            p1 = g1.find(s)
            lo = p1[0] if p1[1] > 0 else max(0, p1[0] - (e - s) + 1)
            windows1.append((lo, min(len(g1), lo + e - s), r))
    else:
        windows1 = windows
    windows2 = []  # the windows where they went in genome 2
    for s, e, r in windows:
        p2 = g2.find(s)
        if p2:
            lo = p2[0] if p2[1] > 0 else max(0, p2[0] - (e - s) + 1)
            windows2.append((lo, min(len(g2), lo + e - s), r))
    if a.divergence is not None:
        q = G.branch_rate(a.divergence)
        if families:
            r = min(q, a.repeat_rate)
            windows1 = windows1 + G.copy_windows(g1, r)
            windows2 = windows2 + G.copy_windows(g2, r)
        g1 = G.diverge(g1, q, rng, a.indel_share, windows1)
        g2 = G.diverge(g2, q, rng, a.indel_share, windows2)
        info.append(("divergence", a.divergence))
    else:
        g1 = G.diverge(g1, 0.0, rng, windows=windows1)
        g2 = old_mutate(rng, g2, a.snp, a.indel)
        if windows2:
            g2 = G.diverge(g2, 0.0, rng, windows=windows2)
        info += [("snp", a.snp), ("indel", a.indel)]
    if a.rotate:
        at = rng.randrange(len(g2) // 10, len(g2) - len(g2) // 10)
        g2 = G.rotate(g2, at)
        events.append(f"rotate at {at}")
    if a.flip:
        g2 = G.flip(g2)
        events.append("flip")
    complete = None
    records = None
    if a.draft:
        complete = g2
        g2, records = G.draft(g2, a.draft, rng)
        info.append(("draft_n50", a.draft))
        info.append(("contigs", len(records)))
        info.append(("contig_n50", G.n50([r[2] for r in records])))
    info.append(("windows", " ".join(f"{s}-{e}" for s, e, _ in windows) or "-"))
    if families:
        info += [("is_families", a.is_families), ("is_copies", a.is_copies if a.is_copies is not None else "4-15"),
                 ("rrna", a.rrna), ("transposed", a.transposed), ("lost", lost), ("mediated", a.mediated)]

    G.write_fasta(a.out + ".1.fa", [("genome1", g1.seq)])
    if records:
        G.write_fasta(a.out + ".2.fa", [(name, g2.seq[s:s + n]) for name, s, n, _, _ in records])
    else:
        G.write_fasta(a.out + ".2.fa", [("genome2", g2.seq)])
    G.write_truth(a.out + ".truth", g1, g2, records, complete, events, info)
    t = T.Truth(a.out + ".truth")
    with open(a.out + ".truth.tsv", "w") as f:
        f.write("kind\tg1_start\tg1_end\tg2_start\tg2_end\tstrand\n")
        for r in pieces_table(t):
            f.write("\t".join(str(x) for x in r) + "\n")
    if not a.quiet:
        sub, ind = G.pairwise_divergence(g1, g2)
        print(f"simulate_pair: genome 1 {len(g1)} bp, genome 2 {len(g2)} bp"
              + (f" in {len(records)} contigs" if records else "")
              + f"; {len(events)} events; measured divergence {sub:.4f} substitutions"
              f" + {ind:.4f} indels per aligned base", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
