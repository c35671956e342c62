#!/usr/bin/env python3
"""A pair of related bacterial-like genomes with known rearrangements.

    simulate_pair.py [options] OUTPREFIX

writes OUTPREFIX.1.fa (genome 1), OUTPREFIX.2.fa (genome 2) and
OUTPREFIX.truth.tsv (where every piece of genome 2 came from).

Genome 1 is random sequence with families of repeated elements (like the
insertion sequences and rRNA operons of real chromosomes). Genome 2 is genome 1
after inversions, transpositions (some turned), deletions, insertions of new
sequence, point mutations and small indels, and optionally a rotated origin
(a circular chromosome opened elsewhere) and the other strand (deposited
reverse-complemented). Events never overlap one another.

The truth table has one row per piece of genome 2, in genome-2 order, plus one
row per deletion:

    kind  g1_start  g1_end  g2_start  g2_end  strand

kind is collinear, inversion, transposition, insertion (g1 0 0) or deletion
(g2 0 0); positions are 1-based and inclusive along each genome; strand is +
or - (genome 2 against genome 1). Piece ends are exact; inside a piece small
indels shift positions by a few bases.

Only the standard library is used; the same seed gives the same files.
"""
import argparse
import random
import sys

COMPLEMENT = str.maketrans("ACGTacgtNn", "TGCAtgcaNn")


def revcomp(s):
    return s.translate(COMPLEMENT)[::-1]


def random_seq(rng, n):
    return "".join(rng.choices("ACGT", k=n))


def mutate(rng, seq, snp, indel):
    """Point mutations at rate snp and indels of 1-10 bp at rate indel."""
    if snp <= 0 and indel <= 0:
        return seq
    out = []
    i = 0
    n = len(seq)
    rate = snp + indel
    while i < n:
        # distance to the next event, geometric
        step = int(rng.expovariate(rate)) if rate > 0 else n
        out.append(seq[i:i + step])
        i += step
        if i >= n:
            break
        if rng.random() < snp / rate:
            out.append(rng.choice([b for b in "ACGT" if b != seq[i]]))
            i += 1
        elif rng.random() < 0.5:
            out.append(random_seq(rng, rng.randint(1, 10)))  # insertion
        else:
            i += rng.randint(1, 10)  # deletion
    return "".join(out)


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


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("out", help="output prefix")
    p.add_argument("--length", type=int, default=2_000_000, help="genome 1 length (default 2000000)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--snp", type=float, default=0.01, help="point mutations per bp (default 0.01)")
    p.add_argument("--indel", type=float, default=0.001, help="small indels per bp (default 0.001)")
    p.add_argument("--inversions", default="1000,4000,20000,100000",
                   help="comma-separated inversion lengths (default 1000,4000,20000,100000)")
    p.add_argument("--transpositions", type=int, default=3, help="moved segments of 2-30 kb (default 3)")
    p.add_argument("--deletions", type=int, default=3, help="segments of 1-20 kb missing from genome 2")
    p.add_argument("--insertions", type=int, default=3, help="new segments of 1-20 kb in genome 2")
    p.add_argument("--repeats", type=int, default=4, help="repeat families of 1-3 kb, 2-6 copies each")
    p.add_argument("--rotate", action="store_true", help="open genome 2 at another place")
    p.add_argument("--flip", action="store_true", help="write genome 2 reverse-complemented")
    a = p.parse_args(argv[1:])
    rng = random.Random(a.seed)

    g1 = list(random_seq(rng, a.length))
    for _ in range(a.repeats):
        element = random_seq(rng, rng.randint(1000, 3000))
        for _ in range(rng.randint(2, 6)):
            copy = mutate(rng, element, 0.005, 0)[:len(element)]
            if rng.random() < 0.5:
                copy = revcomp(copy)
            at = rng.randrange(0, a.length - len(copy))
            g1[at:at + len(copy)] = copy
    g1 = "".join(g1)

    inv_sizes = sorted((int(x) for x in a.inversions.split(",") if x), reverse=True)
    taken = []
    margin = 3000
    events = []  # (g1 start, g1 end, kind, extra)
    for s, size in zip(place(rng, a.length, inv_sizes, taken, margin), inv_sizes):
        events.append((s, s + size, "inversion", None))
    tr_sizes = [rng.randint(2000, 30000) for _ in range(a.transpositions)]
    tr_starts = place(rng, a.length, tr_sizes, taken, margin)
    del_sizes = [rng.randint(1000, 20000) for _ in range(a.deletions)]
    for s, size in zip(place(rng, a.length, del_sizes, taken, margin), del_sizes):
        events.append((s, s + size, "deletion", None))
    # Transposed segments go to points outside every event; insertions too.
    points = place(rng, a.length, [1] * (a.transpositions + a.insertions), taken, margin)
    moved = {}  # target point -> list of (start, end, strand)
    for (s, size), at in zip(zip(tr_starts, tr_sizes), points[:a.transpositions]):
        events.append((s, s + size, "cut", None))
        moved.setdefault(at, []).append((s, s + size, "-" if rng.random() < 0.5 else "+"))
    for at in points[a.transpositions:]:
        moved.setdefault(at, []).append((0, rng.randint(1000, 20000), "new"))
    events.sort()

    # Genome 2 as pieces of genome 1 in their new order.
    pieces = []  # (kind, g1 start, g1 end, strand)
    cursor = 0
    stops = sorted({e[0] for e in events} | set(moved))

    def emit_moved(at):
        for s, e, strand in moved.get(at, []):
            if strand == "new":
                pieces.append(("insertion", 0, e, "+"))
            else:
                pieces.append(("transposition", s, e, strand))

    ev_by_start = {e[0]: e for e in events}
    for stop in stops:
        if stop < cursor:
            continue
        if stop > cursor:
            pieces.append(("collinear", cursor, stop, "+"))
            cursor = stop
        if stop in moved:
            emit_moved(stop)
        if stop in ev_by_start:
            s, e, kind, _ = ev_by_start[stop]
            if kind == "inversion":
                pieces.append(("inversion", s, e, "-"))
            cursor = e
    if cursor < a.length:
        pieces.append(("collinear", cursor, a.length, "+"))

    seqs = []
    for kind, s, e, strand in pieces:
        if kind == "insertion":
            seq = random_seq(rng, e)
        else:
            seq = mutate(rng, g1[s:e], a.snp, a.indel)
            if strand == "-":
                seq = revcomp(seq)
        seqs.append(seq)

    # The origin moves to the middle of a collinear piece.
    if a.rotate:
        cands = [i for i, pc in enumerate(pieces) if pc[0] == "collinear" and pc[2] - pc[1] > 2 * margin]
        i = rng.choice(cands)
        kind, s, e, strand = pieces[i]
        cut = rng.randrange(s + margin, e - margin)
        head = mutate(rng, g1[s:cut], a.snp, a.indel)
        tail = mutate(rng, g1[cut:e], a.snp, a.indel)
        pieces = [("collinear", cut, e, "+")] + pieces[i + 1:] + pieces[:i] + [("collinear", s, cut, "+")]
        seqs = [tail] + seqs[i + 1:] + seqs[:i] + [head]

    g2 = "".join(seqs)
    rows = []
    pos = 0
    for (kind, s, e, strand), seq in zip(pieces, seqs):
        l2, r2 = pos + 1, pos + len(seq)
        pos += len(seq)
        if a.flip:
            l2, r2 = len(g2) + 1 - r2, len(g2) + 1 - l2
            strand = "+" if strand == "-" else "-"
        if kind == "insertion":
            rows.append((kind, 0, 0, l2, r2, strand))
        else:
            rows.append((kind, s + 1, e, l2, r2, strand))
    for s, e, kind, _ in events:
        if kind == "deletion":
            rows.append(("deletion", s + 1, e, 0, 0, "+"))
    if a.flip:
        g2 = revcomp(g2)
        rows.sort(key=lambda r: (r[3] == 0, r[3], r[1]))

    def write_fasta(path, name, seq):
        with open(path, "w") as f:
            f.write(f">{name}\n")
            for i in range(0, len(seq), 80):
                f.write(seq[i:i + 80] + "\n")

    write_fasta(a.out + ".1.fa", "genome1", g1)
    write_fasta(a.out + ".2.fa", "genome2", g2)
    with open(a.out + ".truth.tsv", "w") as f:
        f.write("kind\tg1_start\tg1_end\tg2_start\tg2_end\tstrand\n")
        for r in rows:
            f.write("\t".join(str(x) for x in r) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
