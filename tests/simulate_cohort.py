#!/usr/bin/env python3
"""A cohort of related bacterial-like genomes grown along a random tree, with
its truth.

    simulate_cohort.py [options] OUTDIR

writes OUTDIR/NAME.fasta for every genome (g01, g02, ...; a draft's contigs as
records), OUTDIR/truth.tsv (one row per genome: name, arrangement type, whether
it was written as a draft, its signed circular order of the ancestral blocks),
OUTDIR/truth_blocks.tsv (the blocks on the ancestor), OUTDIR/truth_dcj.tsv (the
breakpoint and DCJ distance of every two genomes on the blocks both hold) and
OUTDIR/truth.nwk (the tree) and OUTDIR/truth_splits.tsv (every split of the
tree into two groups of two genomes or more, with the DCJ distance of the block
orders at the two ends of its edge: 0 when the edge's events left no trace at
this resolution). The genomes grow from one ancestor along a random
coalescent tree; every branch carries at least one rearrangement (inversion,
move or inverted move; later events may also be deletions and insertions) and
point mutations (tests/sim/genomes.py, grow_cohort). Genomes other than the
first may be written on the other strand (--flip), opened at another place
(--rotate) and cut into drafts (--drafts, contigs shuffled and turned).

The ancestral blocks are the ancestor cut at every end of an ancestral stretch
of any genome (ends within 100 bp are one), blocks shorter than --min-block
left out, as a comparison of the genomes at that resolution sees them. Types:
genomes with the same signed circular order (up to rotation and reading
direction) of the blocks every genome holds. The DCJ distance of a draft is
that of its contigs joined as well as they can be: which blocks meet across two
contigs nobody can tell from the draft. Only the standard library is
used; the same seed gives the same files.
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "sim"))
import genomes as G  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("outdir")
    ap.add_argument("--genomes", type=int, default=20)
    ap.add_argument("--length", type=int, default=1000000)
    ap.add_argument("--divergence", type=float, default=0.01, help="pairwise rate across the root")
    ap.add_argument("--events", type=float, default=1.0, help="extra events per unit of branch length and side")
    ap.add_argument("--min-event", type=int, default=1000)
    ap.add_argument("--min-block", type=int, default=1000)
    ap.add_argument("--drafts", type=float, default=0.2, help="share of genomes written as drafts")
    ap.add_argument("--n50", type=int, default=200000)
    ap.add_argument("--flip", type=float, default=0.3)
    ap.add_argument("--rotate", type=float, default=0.5)
    ap.add_argument("--no-indels", action="store_true", help="rearrangements only")
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    nodes = {}
    anc, leaves, tree, history = G.grow_cohort(a.genomes, a.length, rng, divergence=a.divergence, events=a.events,
                                               min_len=a.min_event, max_inversion=max(a.min_event + 1, a.length // 16),
                                               indels=not a.no_indels, nodes=nodes)
    os.makedirs(a.outdir, exist_ok=True)
    names = sorted(leaves)
    blks = G.ancestral_blocks([leaves[n] for n in names], anc.anc_len, min_len=a.min_block)
    orders = {n: G.block_order(leaves[n], blks) for n in names}
    core = set.intersection(*({abs(b) for b in orders[n]} for n in names))
    types, type_of = {}, {}
    for n in names:
        key = G.canonical([b for b in orders[n] if abs(b) in core])
        type_of[n] = types.setdefault(key, len(types) + 1)
    drafted = {}
    contigs = {}  # a draft's order and the contig of each block
    for i, n in enumerate(names):
        g = leaves[n]
        first = i == 0
        if not first and rng.random() < a.rotate:
            g = G.rotate(g, rng.randrange(len(g)))
        if not first and rng.random() < a.flip:
            g = G.flip(g)
        if not first and rng.random() < a.drafts:
            cat, recs = G.draft(g, a.n50, rng)
            G.write_fasta(os.path.join(a.outdir, n + ".fasta"),
                          [(name, cat.seq[s:s + ln]) for name, s, ln, _, _ in recs])
            drafted[n] = len(recs)
            contigs[n] = G.block_records(g, blks, recs)
        else:
            G.write_fasta(os.path.join(a.outdir, n + ".fasta"), [(n, g.seq)])
    with open(os.path.join(a.outdir, "truth.tsv"), "w") as f:
        f.write("genome\ttype\tdraft_contigs\tevents\torder\n")
        for n in names:
            f.write(f"{n}\tT{type_of[n]}\t{drafted.get(n, 0)}\t{len(history[n])}\t"
                    + " ".join(f"{b:+d}" for b in orders[n]) + "\n")
    with open(os.path.join(a.outdir, "truth_blocks.tsv"), "w") as f:
        f.write("block\tstart\tend\tcore\n")
        for i, (s, e) in enumerate(blks):
            f.write(f"{i + 1}\t{s}\t{e}\t{'yes' if i + 1 in core else 'no'}\n")
    with open(os.path.join(a.outdir, "truth_dcj.tsv"), "w") as f:
        f.write("genome1\tgenome2\tbreakpoints\tdcj\n")
        for i, x in enumerate(names):
            for y in names[i + 1:]:
                ox, rx = contigs.get(x, (orders[x], None))
                oy, ry = contigs.get(y, (orders[y], None))
                bp, d = G.dcj(*G.restrict_pair(ox, oy, rx, ry))
                f.write(f"{x}\t{y}\t{bp}\t{d}\n")
    with open(os.path.join(a.outdir, "truth.nwk"), "w") as f:
        f.write(G.newick(tree) + "\n")
    # Every edge of the unrooted tree and whether the block orders at its two
    # ends differ: an edge whose events all fall in blocks too short to keep
    # (or undo each other) leaves no trace any comparison of these genomes at
    # this resolution could find.
    node_order = {k: G.block_order(g, blks) for k, g in nodes.items()}
    everyone = frozenset(names)
    with open(os.path.join(a.outdir, "truth_splits.tsv"), "w") as f:
        f.write("genomes\tdcj\n")

        def edges(node, parent):
            if len(node) == 2:
                return
            below = G._leaf_set(node)
            for child in node[:2]:
                yield G._leaf_set(child), below
                yield from edges(child, node)
        root0, root1 = G._leaf_set(tree[0]), G._leaf_set(tree[1])
        found = [(root0, root1)]
        for top in tree[:2]:
            found += list(edges(top, None))
        for child, parent in found:
            if len(child) < 2 or len(everyone - child) < 2:
                continue
            side = child if names[0] not in child else everyone - child
            d = G.dcj(*G.restrict_pair(node_order[child], node_order[parent]))[1]
            f.write(",".join(sorted(side)) + f"\t{d}\n")
    print(f"{len(names)} genomes, {len(blks)} blocks ({len(core)} core), {len(types)} types, "
          f"{len(drafted)} drafts", file=sys.stderr)


if __name__ == "__main__":
    main()
