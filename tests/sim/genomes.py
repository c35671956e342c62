"""Simulated bacterial genomes with exact base-level truth.

Every simulated genome is a list of pieces of one ancestor, so the partner of
every base in any other genome of the same ancestor is known exactly, small
indels included. Only the standard library is used; a 5 Mb genome is made,
rearranged and diverged in a few seconds.

The API (import it with sys.path pointing at this folder):

    Genome                 a sequence and its pieces of the ancestor
      .seq                 the bases (str, upper case ACGT)
      .segs                pieces along the genome, in order: (anc, n, strand)
                           anc   first ancestral position of the piece (0-based),
                                 -1 for new sequence that has no ancestor
                           n     length
                           strand +1: base k of the piece is ancestral base anc+k;
                                 -1: it is ancestral base anc+n-1-k, complemented
      .anc_len             length of the ancestor
      len(g)               number of bases
      g.ancestral(pos)     (ancestral position, strand) of base pos, or None
      g.find(anc)          genome position of ancestral base anc (or of the next
                           ancestral base that survives, going round), and strand
      g.origin(), g.terminus()
                           where the ancestral origin (ancestral base 0) and the
                           terminus (ancestral base anc_len // 2) lie: (pos, strand)

    ancestor(length, rng, gc=0.5, skew=0.04, repeats=4, patchy=0.0)
                           a circular ancestor: random sequence whose leading
                           strand carries G over C (GC skew +skew from the origin
                           at 0 to the terminus at length//2, -skew on the other
                           replichore, as in real chromosomes; skew=0 removes
                           it; patchy > 0 lets it vary from stretch to stretch,
                           some stretches against it), with families of
                           repeated elements (insertion sequences, rRNA operons)

    Events: functions genome -> new genome (the input is not changed).
    Positions are 0-based; an interval [s, e) may wrap round the end of the
    circle (s > e), which is how an inversion across the origin is made.
      invert(g, s, e)                   reverse-complement [s, e)
      move(g, s, e, to, inverted=False) cut [s, e) out, put it back before
                                        position `to` of the genome (to outside
                                        [s, e)), turned when inverted
      delete(g, s, e)                   drop [s, e)
      insert(g, at, seq)                put new sequence (no ancestor) before `at`
      rotate(g, at)                     open the circle at `at` (another origin)
      flip(g)                           the other strand (reverse complement)
      diverge(g, rate, rng, indel_share=0.1, windows=())
                                        point mutations at `rate` per base, of
                                        which indel_share are short indels (1-20
                                        bp, mostly 1-3); windows: (s, e, rate)
                                        stretches mutated at their own rate
                                        (hypervariable regions)
      branch_rate(d)                    the per-branch rate that makes two sister
                                        genomes differ at pairwise rate d
      random_events(g, count, rng, ...) count events of every kind: inversions
                                        (across the origin, symmetric about it
                                        or not, symmetric about the terminus,
                                        anywhere), moves, inverted moves,
                                        deletions, insertions, kept apart from
                                        earlier breakpoints (disjoint=True);
                                        returns (genome, descriptions)
      breakpoints(g)                    positions where g's ancestral pieces do
                                        not continue one another
      take(parts)                       the general form: a genome made of
                                        (genome, s, e, strand) parts and new
                                        sequences (str)

    Repeat families (see the section below):
      add_families(anc, rng, is_families=3, is_copies=None, rrna=5)
                           the ancestor with IS families and rRNA operons
                           written over it; every descendant's .rep knows them
      copies(g)            g's repeat copies: Copy (start, end, strand, family,
                           origin: ancestral, transposed or hybrid), by start
      transpose(g, rng), lose_copy(g, rng), is_activity(g, rng, t, l)
                           a new IS copy at a random site (an insertion with
                           ancestry of its own), a copy lost, both along a
                           lineage
      recombine(g, kind, rng, lo, hi, bps, margin)
                           an inversion between two inverted copies of a family
                           or a deletion between two direct ones, the crossover
                           inside the copies (random_events(mediated=share)
                           makes a share of its inversions and deletions so)
      copy_windows(g, rate) diverge windows that keep copies near-identical

    Drafts:
      draft(g, n50, rng, turn=True, shuffle=True, min_len=500)
                           cut g into contigs whose N50 is about n50, turned and
                           shuffled: returns (concatenation as a Genome, records)
                           with records [(name, start in the concatenation,
                           length, start in g, strand)]

    Truth:
      blocks(g1, g2)       the gapless partner blocks of two genomes:
                           (start1, start2, n, strand), 0-based; strand +1: base
                           start1+k pairs with start2+k; -1: with start2+n-1-k
      write_truth(path, g1, g2, records2=None, complete2=None, events=(), info=())
                           the truth file (see the format in its header)
      write_fasta(path, records)   records [(name, seq)]

A genome's bases are ancestral bases or new ones; no event duplicates
ancestral sequence, so an ancestral base lies at most once in a genome. (A
transposed repeat copy is given ancestry of its own, past anc_len, which only
its lineage holds.)
"""
import bisect
import itertools
import math
import operator
import random

COMPLEMENT = str.maketrans("ACGTacgtNn", "TGCAtgcaNn")
BASES = "ACGT"


def revcomp(s):
    return s.translate(COMPLEMENT)[::-1]


class Genome:
    __slots__ = ("seq", "segs", "anc_len", "_starts", "rep")

    def __init__(self, seq, segs, anc_len, rep=None):
        self.seq = seq
        self.segs = segs
        self.anc_len = anc_len
        self._starts = None
        # The repeat families of the simulation (a Repeats), shared by every
        # genome that descends from one ancestor; None without families.
        self.rep = rep

    def __len__(self):
        return len(self.seq)

    def starts(self):
        """Genome position of the first base of every piece."""
        if self._starts is None:
            self._starts = [0] + list(itertools.accumulate(map(operator.itemgetter(1), self.segs)))[:-1]
        return self._starts

    def ancestral(self, pos):
        starts = self.starts()
        i = bisect.bisect_right(starts, pos) - 1
        anc, n, strand = self.segs[i]
        if anc < 0:
            return None
        k = pos - starts[i]
        return (anc + k, 1) if strand > 0 else (anc + n - 1 - k, -1)

    def find(self, anc):
        """Genome position of ancestral base anc, or of the first ancestral base
        after it (round the ancestor) that this genome kept; with its strand."""
        best = None
        starts = self.starts()
        for (a, n, strand), s in zip(self.segs, starts):
            if a < 0 or a >= self.anc_len:  # new sequence, or a copy born on a lineage
                continue
            d = (a - anc) % self.anc_len if not (a <= anc < a + n) else 0
            if best is None or d < best[0]:
                t = max(anc, a) if d == 0 else a
                pos = s + (t - a) if strand > 0 else s + (a + n - 1 - t)
                best = (d, pos, strand)
                if d == 0:
                    break
        return (best[1], best[2]) if best else None

    def origin(self):
        return self.find(0)

    def terminus(self):
        return self.find(self.anc_len // 2)


def _append(segs, seg):
    """Adds a piece, joining it to the last one when they continue each other."""
    if segs:
        a, n, st = segs[-1]
        b, m, su = seg
        if st == su:
            if a < 0 and b < 0:
                segs[-1] = (-1, n + m, 1)
                return
            if a >= 0 and b >= 0 and ((st > 0 and a + n == b) or (st < 0 and b + m == a)):
                segs[-1] = (min(a, b), n + m, st)
                return
    segs.append(seg)


def _trim(seg, lo, hi):
    """Bases [lo, hi) of a piece."""
    a, n, st = seg
    if a < 0:
        return (-1, hi - lo, 1)
    if st > 0:
        return (a + lo, hi - lo, 1)
    return (a + n - hi, hi - lo, -1)


def _pieces(g, s, e):
    """The pieces of g[s:e], forward."""
    if s >= e:
        return []
    starts = g.starts()
    i = bisect.bisect_right(starts, s) - 1
    j = bisect.bisect_right(starts, e - 1) - 1
    segs = g.segs
    if i == j:
        return [_trim(segs[i], s - starts[i], e - starts[i])]
    out = [_trim(segs[i], s - starts[i], segs[i][1])]
    out.extend(segs[i + 1:j])
    out.append(_trim(segs[j], 0, e - starts[j]))
    return out


def _extend(segs, pcs):
    """Adds pieces that already follow one another properly."""
    if not pcs:
        return
    _append(segs, pcs[0])
    segs.extend(pcs[1:])


def take(parts, anc_len=None):
    """A genome made of parts in order: (genome, s, e, strand) for g[s:e]
    (reverse-complemented when strand is -1) or a str of new sequence."""
    seqs = []
    segs = []
    rep = None
    for p in parts:
        if isinstance(p, str):
            if p:
                seqs.append(p)
                _append(segs, (-1, len(p), 1))
            continue
        g, s, e, strand = p
        rep = rep or g.rep
        if s >= e:
            continue
        anc_len = g.anc_len
        pcs = _pieces(g, s, e)
        if strand > 0:
            seqs.append(g.seq[s:e])
            _extend(segs, pcs)
        else:
            seqs.append(revcomp(g.seq[s:e]))
            pcs.reverse()
            _extend(segs, [(a, n, -st) if a >= 0 else (a, n, 1) for a, n, st in pcs])
    return Genome("".join(seqs), segs, anc_len, rep)


def _arc(g, s, e):
    """The parts of the circular interval [s, e) (s > e wraps round the end)."""
    return [(g, s, e, 1)] if s <= e else [(g, s, len(g), 1), (g, 0, e, 1)]


def invert(g, s, e):
    L = len(g)
    if s <= e:
        return take([(g, 0, s, 1), (g, s, e, -1), (g, e, L, 1)])
    arc = take(_arc(g, s, e))
    r = take([(arc, 0, len(arc), -1)])
    head = L - s  # the first L - s bases of the turned arc go back to [s, L)
    return take([(r, head, len(r), 1), (g, e, s, 1), (r, 0, head, 1)])


def delete(g, s, e):
    if s <= e:
        return take([(g, 0, s, 1), (g, e, len(g), 1)])
    return take([(g, e, s, 1)])


def insert(g, at, seq):
    return take([(g, 0, at, 1), seq, (g, at, len(g), 1)])


def rotate(g, at):
    return take([(g, at, len(g), 1), (g, 0, at, 1)])


def flip(g):
    return take([(g, 0, len(g), -1)])


def move(g, s, e, to, inverted=False):
    """Cuts [s, e) out and puts it back before position `to` (a position of g
    outside [s, e)), turned when inverted."""
    L = len(g)
    piece = take(_arc(g, s, e))
    strand = -1 if inverted else 1
    if s <= e:
        if to <= s:
            return take([(g, 0, to, 1), (piece, 0, len(piece), strand), (g, to, s, 1), (g, e, L, 1)])
        return take([(g, 0, s, 1), (g, e, to, 1), (piece, 0, len(piece), strand), (g, to, L, 1)])
    # [s, L) + [0, e) leaves [e, s); the rest is read from e.
    return take([(g, e, to, 1), (piece, 0, len(piece), strand), (g, to, s, 1)])


def branch_rate(d):
    """Per-branch point-mutation rate q that makes two sister genomes differ at
    pairwise rate d: a base differs when one branch changed it, or both did to
    different bases: 2q(1-q) + q^2 * 2/3 = d."""
    if d <= 0:
        return 0.0
    if d >= 0.75:
        raise ValueError("pairwise divergence must be below 0.75")
    return 0.75 * (1.0 - math.sqrt(1.0 - 4.0 * d / 3.0))


def _indel_length(rng):
    # Mostly 1-3 bp, as in bacterial genomes; at most 20.
    return min(20, 1 + int(rng.expovariate(0.6)))


def diverge(g, rate, rng, indel_share=0.1, windows=()):
    """Point mutations at `rate` per base (a share indel_share of them short
    insertions and deletions, half each), and at its own rate in every window
    (s, e, rate) of genome positions. Returns a new genome."""
    L = len(g)
    zones = []  # (start, end, rate), covering [0, L)
    cur = 0
    for s, e, r in sorted(windows):
        s, e = max(s, cur), min(e, L)
        if s >= e:
            continue
        zones.append((cur, s, rate))
        zones.append((s, e, r))
        cur = e
    zones.append((cur, L, rate))
    seq = bytearray(g.seq, "ascii")
    others = {ord(b): [ord(c) for c in BASES if c != b] for b in BASES}
    parts = []
    copied = 0  # g[:copied] is in parts
    rnd = rng.random
    expo = rng.expovariate
    for zs, ze, r in zones:
        if r <= 0 or zs >= ze:
            continue
        pos = zs + int(expo(r))
        while pos < ze:
            if rnd() >= indel_share:
                c = seq[pos]
                seq[pos] = others[c][int(rnd() * 3)]
                pos += 1 + int(expo(r))
                continue
            n = _indel_length(rng)
            if rnd() < 0.5:  # insertion before pos
                parts.append((copied, pos))
                parts.append(_skewed(rng, n, 0.5, 0.0))
                copied = pos
                pos += 1 + int(expo(r))
            else:  # deletion of [pos, pos + n)
                end = min(pos + n, ze)
                parts.append((copied, pos))
                copied = end
                pos = end + int(expo(r))
    parts.append((copied, L))
    mutated = Genome(seq.decode("ascii"), g.segs, g.anc_len, g.rep)
    mutated._starts = g._starts
    return take([p if isinstance(p, str) else (mutated, p[0], p[1], 1) for p in parts], g.anc_len)


def _skewed(rng, n, gc, skew):
    """n random bases with GC content gc and GC skew (G - C) / (G + C). Fast:
    one random byte a base, read through a table of 256 entries; the share of
    each base that the table cannot hold exactly (under 1/256) is drawn again
    for the few bytes that fall on the table's spare entries."""
    want = {"A": (1 - gc) / 2, "C": gc / 2 * (1 - skew), "G": gc / 2 * (1 + skew), "T": (1 - gc) / 2}
    counts = {b: int(want[b] * 256) for b in BASES}
    table = "".join(b * counts[b] for b in BASES)
    spare = 256 - len(table)
    text = rng.randbytes(n).translate(bytes.maketrans(bytes(range(256)), (table + "N" * spare).encode())).decode()
    if not spare:
        return text
    parts = text.split("N")
    rest = rng.choices(BASES, weights=[want[b] * 256 - counts[b] for b in BASES], k=len(parts) - 1)
    out = [parts[0]]
    for b, p in zip(rest, parts[1:]):
        out.append(b)
        out.append(p)
    return "".join(out)


def _patchy(rng, n, gc, skew, patchy):
    """n bases of one replichore whose skew varies as a real chromosome's does:
    stretches of 1-5 kb (genes and operons), each with the replichore's skew
    times a factor from 1 - patchy to 1 + patchy, and a share patchy / 2 of
    them against it (genes on the lagging strand, islands taken up from
    elsewhere)."""
    parts = []
    done = 0
    while done < n:
        m = min(n - done, rng.randint(1000, 5000))
        s = skew * rng.uniform(1 - patchy, 1 + patchy)
        if rng.random() < patchy / 2:
            s = -s
        parts.append(_skewed(rng, m, gc, max(-1.0, min(1.0, s))))
        done += m
    return "".join(parts)


def ancestor(length, rng, gc=0.5, skew=0.04, repeats=4, patchy=0.0):
    """A circular ancestor with its origin at 0 and terminus at length // 2: the
    first replichore reads G over C on the forward strand (its leading strand),
    the second C over G (its leading strand is the other one). With patchy > 0
    the skew varies along each replichore (see _patchy) instead of being the
    same everywhere."""
    half = length // 2
    if patchy > 0:
        seq = list(_patchy(rng, half, gc, skew, patchy) + _patchy(rng, length - half, gc, -skew, patchy))
    else:
        seq = list(_skewed(rng, half, gc, skew) + _skewed(rng, length - half, gc, -skew))
    for _ in range(repeats):
        element = _skewed(rng, rng.randint(1000, 3000), gc, 0.0)
        for _ in range(rng.randint(2, 6)):
            copy = list(element)
            for i in range(len(copy)):
                if rng.random() < 0.005:
                    copy[i] = rng.choice(BASES)
            copy = "".join(copy)
            if rng.random() < 0.5:
                copy = revcomp(copy)
            at = rng.randrange(0, length - len(copy))
            seq[at:at + len(copy)] = copy
    return Genome("".join(seq), [(0, length, 1)], length)


def _log_uniform(rng, lo, hi):
    return int(math.exp(rng.uniform(math.log(lo), math.log(hi))))


def breakpoints(g, indel=50):
    """Genome positions where g's ancestral pieces do not continue one another
    (small indels, up to `indel` bp, bridged); 0 only when the two ends of the
    genome do not continue each other round the circle."""
    out = []
    prev = None  # (end-facing ancestral position, strand) of the last ancestral piece
    first = None
    for (a, n, st), s in zip(g.segs, g.starts()):
        if a < 0:
            if n > indel:
                if prev is not None:
                    out.append(s)
                prev = None
            continue
        head = a if st > 0 else a + n - 1  # ancestral base at the piece's genome start
        if first is None:
            first = (head, st, s)
        if prev is not None:
            pa, pst = prev
            if pst != st or not (0 <= (head - pa) * st <= indel + 1):
                out.append(s)
        elif out or s > 0:
            out.append(s)
        prev = (a + n - 1 if st > 0 else a, st)
    if prev is not None and first is not None:
        head, st, s0 = first
        pa, pst = prev
        cont = pst == st and 0 <= ((head - pa) * st) % g.anc_len <= indel + 1
        if not cont and 0 not in out:
            out.insert(0, 0)
    return out


def _clear(bps, L, s, e, margin):
    """No breakpoint in the circular interval [s - margin, e + margin] (s == e:
    a point)."""
    lo = (s - margin) % L
    span = (e - s) % L + 2 * margin
    return all((b - lo) % L > span for b in bps)


def random_events(g, count, rng, min_len=1000, max_inversion=None, max_move=50000, max_indel=20000,
                  special=True, disjoint=True, margin=1000, mediated=0.0):
    """count rearrangements of g, one after the other. With special, the first
    is an inversion across the origin (symmetric about it or, with chance 1/2,
    off its centre) and the second one symmetric about the terminus; the rest
    are inversions (40%), moves (20%), inverted moves (15%), deletions and
    insertions (12.5% each). Sizes: inversions log-uniform from min_len to
    max_inversion (default 1/8 of the genome), moves to max_move, deletions and
    insertions to max_indel. With disjoint, an event keeps `margin` bp away
    from the breakpoints of the earlier ones (and of g), so every event stays
    whole in the result; an event that finds no room in 200 tries is halved
    in size. With repeat families (g.rep), no event but a recombination ends
    within `margin` bp of a copy, and a share `mediated` of the inversions
    (the two special ones too) and deletions are recombinations between two
    copies of one family (see recombine; deletions up to 2.5 max_indel), a
    plain event where no pair of copies fits. Returns (genome,
    [description])."""
    done = []
    max_inversion = max_inversion or max(min_len + 1, len(g) // 8)
    i = 0
    while i < count:
        L = len(g)
        cps = copies(g) if g.rep is not None else []
        bps = (_event_breakpoints(g, cps) if cps else breakpoints(g)) if disjoint else []
        spans = [((c.start - margin) % L, c.end - c.start + 2 * margin) for c in cps]

        def clear(s, e):
            return _clear(bps, L, s, e, margin) and all((s - a) % L > n and (e - a) % L > n for a, n in spans)
        if special and i < 2:
            kind = ("inv_origin", "inv_terminus")[i]
        else:
            x = rng.random()
            kind = ("inversion" if x < 0.4 else "move" if x < 0.6 else "inverted_move" if x < 0.75
                    else "deletion" if x < 0.875 else "insertion")
        hi = {"inv_origin": max_inversion, "inv_terminus": max_inversion, "inversion": max_inversion,
              "move": max_move, "inverted_move": max_move}.get(kind, max_indel)
        size = _log_uniform(rng, min_len, hi) if kind not in ("deletion", "insertion") \
            else rng.randint(min_len, max_indel)
        if cps and mediated > 0 and kind in ("inv_origin", "inv_terminus", "inversion", "deletion") \
                and rng.random() < mediated:
            top = hi if kind != "deletion" else int(2.5 * max_indel)
            m = recombine(g, kind, rng, min_len, top, bps, margin)
            if m:
                g = m[0]
                done.append(m[1])
                i += 1
                continue
        placed = None
        for attempt in range(2000):
            if attempt and attempt % 200 == 0:
                size = max(min_len, size // 2)
            if kind in ("inv_origin", "inv_terminus"):
                centre, _ = g.origin() if kind == "inv_origin" else g.terminus()
                if kind == "inv_origin" and rng.random() < 0.5:
                    centre = (centre + rng.randint(-size // 2 + 1, size // 2 - 1)) % L
                s = (centre - size // 2) % L
                e = (s + size) % L
                if clear(s, e):
                    placed = (s, e, None)
            elif kind == "insertion":
                s = rng.randrange(L)
                if clear(s, s):
                    placed = (s, s, None)
            else:
                s = rng.randrange(L - size)
                e = s + size
                if not clear(s, e):
                    continue
                if kind in ("move", "inverted_move"):
                    to = rng.randrange(L)
                    if (to - s) % L <= size + margin or (s - to) % L <= margin or not clear(to, to):
                        continue
                    placed = (s, e, to)
                else:
                    placed = (s, e, None)
            if placed:
                break
        if placed is None:
            raise ValueError(f"no room for a {kind} of {size} bp; make the genome longer or ask for fewer events")
        s, e, to = placed
        if kind in ("inv_origin", "inv_terminus", "inversion"):
            g = invert(g, s, e)
            where = "symmetric about the origin" if kind == "inv_origin" and (s + size // 2) % L == g.origin()[0] \
                else ""
            done.append(f"{kind} {size} at {s}-{e}" + (f" {where}" if where else ""))
        elif kind in ("move", "inverted_move"):
            g = move(g, s, e, to, kind == "inverted_move")
            done.append(f"{kind} {size} from {s} to {to}")
        elif kind == "deletion":
            g = delete(g, s, e)
            done.append(f"deletion {size} at {s}")
        else:
            g = insert(g, s, _skewed(rng, size, 0.5, 0.0))
            done.append(f"insertion {size} at {s}")
        i += 1
    return g, done


# ---------------------------------------------------------------- repeat families
#
# Bacterial chromosomes carry a few families of long near-identical repeats:
# insertion sequences (IS: 0.8-2.5 kb elements ending in short inverted
# repeats, a handful to a few dozen copies on either strand, which copy
# themselves to new sites and are lost again, so that two strains share only
# part of their copies) and the rRNA operons (4-10 copies of about 5 kb, in the
# origin's half of the chromosome, nearly all on the leading strand, kept
# alike by gene conversion). Homologous recombination between two copies of a
# family inverts the stretch between them when the copies lie inverted, and
# deletes it (keeping one copy) when they lie direct: such rearrangements end
# inside repeat copies, where no alignment can place them to the base.
#
# Every copy is a stretch of ancestry that the Repeats registry knows: copies
# of the ancestor are ancestral bases like any other, and a copy that a
# transposition makes on one lineage gets ancestry of its own, past the end of
# the ancestor (positions anc_len and up), which no other lineage holds. So the
# partner blocks of two genomes pair the copies both inherited and leave a
# transposed copy unpaired: an insertion, not a rearrangement. copies(g) finds
# a genome's copies through its pieces, whatever happened to them since.


class Repeats:
    """The repeat families of one simulation and the ancestry of their copies,
    shared by every genome that descends from the ancestor.

      families  [(name, kind, element)]: kind "IS" or "rRNA", element the
                family's sequence as its first copy reads it
      units     [(anc, n, family, orient, origin)]: the ancestral stretch
                [anc, anc + n) is a copy of the family, reading the element
                forward on the ancestor's forward strand when orient is +1;
                origin "ancestral" or "transposed"
      mediated  [(kind, family, first, last, strand)]: recombinations
                between two copies ("inversion" or "deletion"), first and last
                the ancestral positions of the ends of the single-copy stretch
                between the copies that was inverted or deleted, as the genome
                read it on the ancestor's strand `strand`
      next      the first free position for the ancestry of a new copy
    """

    def __init__(self, anc_len):
        self.families = []
        self.units = []
        self.mediated = []
        self.next = anc_len
        self.tsd = []  # target-site duplication length of each family (IS)


class Copy(tuple):
    """A repeat copy in a genome: (start, end, strand, family, origin),
    0-based [start, end); strand +1 when the genome's forward strand reads
    the family's element forward; origin "ancestral", "transposed" or
    "hybrid" (parts of two copies joined by a recombination)."""
    __slots__ = ()
    start = property(operator.itemgetter(0))
    end = property(operator.itemgetter(1))
    strand = property(operator.itemgetter(2))
    family = property(operator.itemgetter(3))
    origin = property(operator.itemgetter(4))


def copies(g, join=50):
    """The repeat copies g holds, by start: pieces of the copies' ancestry that
    follow one another on one strand within `join` bp (small indels, a
    target-site duplication) are one copy."""
    rep = g.rep
    if rep is None or not rep.units:
        return []
    runs = sorted((a, n, st, s) for (a, n, st), s in zip(g.segs, g.starts()) if a >= 0)
    keys = [r[0] for r in runs]
    pieces = []
    for u, (ua, un, fam, orient, origin) in enumerate(rep.units):
        i = max(0, bisect.bisect_right(keys, ua) - 1)
        while i < len(runs) and runs[i][0] < ua + un:
            a, n, st, s = runs[i]
            lo, hi = max(a, ua), min(a + n, ua + un)
            if lo < hi:
                gs = s + (lo - a) if st > 0 else s + (a + n - hi)
                pieces.append((gs, gs + hi - lo, st * orient, fam, u))
            i += 1
    pieces.sort()
    out = []
    units = []
    for s, e, st, fam, u in pieces:
        if out and out[-1][3] == fam and out[-1][2] == st and 0 <= s - out[-1][1] <= join:
            out[-1][1] = e
            units[-1].add(u)
            continue
        out.append([s, e, st, fam, None])
        units.append({u})
    for c, us in zip(out, units):
        c[4] = rep.units[next(iter(us))][4] if len(us) == 1 else "hybrid"
    return [Copy(c) for c in out]


def _mutated(rng, seq, rate):
    if rate <= 0:
        return seq
    b = list(seq)
    for i in range(len(b)):
        if rng.random() < rate:
            b[i] = rng.choice([x for x in BASES if x != b[i]])
    return "".join(b)


def add_families(g, rng, is_families=3, is_copies=None, rrna=5, gc=0.5, copy_rate=0.001):
    """The ancestor g (one piece, origin at 0) with repeat families written
    over its sequence: is_families IS families of is_copies copies each (4-15
    when None), elements of 0.8-2.5 kb ending in inverted repeats of 15-40 bp,
    copies anywhere on either strand; rrna rRNA operons of 4.8-5.4 kb within
    40% of a replichore from the origin, on the leading strand but for one in
    ten. Each copy differs from its element at copy_rate per base (copies of
    an active IS, operons homogenised by gene conversion). Returns the new
    ancestor, whose .rep holds the families."""
    if len(g.segs) != 1 or g.segs[0] != (0, len(g), 1):
        raise ValueError("add_families needs an ancestor of one piece")
    L = len(g)
    rep = Repeats(L)
    seq = list(g.seq)
    taken = []  # [start, end) of the copies written

    def free(s, n, gap=500):
        return 0 <= s and s + n <= L and all(s + n + gap <= a or s >= b + gap for a, b in taken)

    def write(s, element, strand, fam):
        copy = _mutated(rng, element, copy_rate)
        seq[s:s + len(copy)] = revcomp(copy) if strand < 0 else copy
        taken.append((s, s + len(copy)))
        rep.units.append((s, len(copy), fam, strand, "ancestral"))

    half = L // 2
    for k in range(rrna):
        if k == 0:
            rep.families.append(("rRNA", "rRNA", _skewed(rng, rng.randint(4800, 5400), 0.53, 0.0)))
            rep.tsd.append(0)
        element = rep.families[-1][2]
        fam = len(rep.families) - 1
        for _ in range(10000):
            d = int(rng.uniform(0.005, 0.4) * half)
            first = rng.random() < 0.5  # replichore 1 runs from the origin forward
            s = d if first else L - d - len(element)
            if free(s, len(element)):
                break
        else:
            raise ValueError("no room for the rRNA operons; make the genome longer")
        leading = 1 if first else -1
        write(s, element, leading if rng.random() < 0.9 else -leading, fam)
    for f in range(is_families):
        ir = _skewed(rng, rng.randint(15, 40), gc, 0.0)
        body = _skewed(rng, rng.randint(800, 2500) - 2 * len(ir), gc, 0.0)
        element = ir + body + revcomp(ir)
        rep.families.append((f"IS{f + 1}", "IS", element))
        rep.tsd.append(rng.randint(3, 9))
        fam = len(rep.families) - 1
        for _ in range(is_copies if is_copies is not None else rng.randint(4, 15)):
            for _ in range(10000):
                s = rng.randrange(0, L - len(element))
                if free(s, len(element)):
                    break
            else:
                raise ValueError("no room for the IS copies; make the genome longer")
            write(s, element, 1 if rng.random() < 0.5 else -1, fam)
    rep.units.sort()
    return Genome("".join(seq), [(0, L, 1)], L, rep)


def _copy_ends(g, cps=None):
    cps = copies(g) if cps is None else cps
    return sorted({x for c in cps for x in (c.start, c.end % len(g))})


def _event_breakpoints(g, cps):
    """breakpoints(g) but the ends of whole copies (a transposed copy and its
    target-site duplication are an insertion, which later events may span);
    the points where recombination joined two copies stay."""
    ends = _copy_ends(g, cps)
    out = []
    for b in breakpoints(g):
        i = bisect.bisect_left(ends, b - 25)
        if i < len(ends) and ends[i] <= b + 25:
            continue
        out.append(b)
    return out


def transpose(g, rng, lineage=""):
    """A new copy of an IS family at a random site, on a random strand: a copy
    of one of the family's copies in g (its element if none is left),
    followed by a duplicate of the target site (the family's 3-9 bp) as
    transposition leaves it. The copy gets ancestry of its own, so that the
    truth sees an insertion. Sites inside a copy or within 100 bp of one are
    avoided. Returns (genome, description)."""
    rep = g.rep
    fams = [f for f, (_, kind, _) in enumerate(rep.families) if kind == "IS"]
    if not fams:
        raise ValueError("no IS family to transpose")
    fam = rng.choice(fams)
    cps = copies(g)
    donors = [c for c in cps if c.family == fam and c.origin != "hybrid"]
    if donors:
        c = rng.choice(donors)
        element = g.seq[c.start:c.end] if c.strand > 0 else revcomp(g.seq[c.start:c.end])
    else:
        element = rep.families[fam][2]
    L = len(g)
    tsd = rep.tsd[fam]
    starts = [c.start for c in cps]
    for _ in range(10000):
        at = rng.randrange(tsd, L)
        i = bisect.bisect_right(starts, at + 100)
        if i == 0 or cps[i - 1].end + 100 <= at - tsd:
            if i >= len(cps) or cps[i].start > at + 100:
                break
    else:
        raise ValueError("no room for a transposition")
    strand = 1 if rng.random() < 0.5 else -1
    text = element if strand > 0 else revcomp(element)
    unit = Genome(text, [(rep.next, len(text), 1)], g.anc_len, rep)
    rep.units.append((rep.next, len(text), fam, strand, "transposed"))
    rep.next += len(text)
    h = take([(g, 0, at, 1), (unit, 0, len(unit), 1), g.seq[at - tsd:at], (g, at, L, 1)])
    name = rep.families[fam][0]
    return h, f"transposition{' ' + lineage if lineage else ''} {name} {len(text)} at {at} {'+' if strand > 0 else '-'}"


def lose_copy(g, rng, lineage=""):
    """An IS copy lost (cut out, the flanks joined). Returns (genome,
    description), or (g, None) when no whole IS copy is left."""
    rep = g.rep
    cps = [c for c in copies(g) if rep.families[c.family][1] == "IS" and c.origin != "hybrid"]
    if not cps:
        return g, None
    c = rng.choice(cps)
    name = rep.families[c.family][0]
    where = f" {lineage}" if lineage else ""
    return delete(g, c.start, c.end), f"copy lost{where} {name} {c.end - c.start} at {c.start}"


def is_activity(g, rng, transpositions, losses, lineage=""):
    """transpositions new IS copies and losses copies lost along one lineage,
    in random order. Returns (genome, descriptions)."""
    steps = ["t"] * transpositions + ["l"] * losses
    rng.shuffle(steps)
    done = []
    for s in steps:
        g, d = transpose(g, rng, lineage) if s == "t" else lose_copy(g, rng, lineage)
        if d:
            done.append(d)
    return g, done


def copy_windows(g, rate):
    """Diverge windows that mutate every repeat copy of g at `rate` per base
    at most: copies of a family stay near-identical within a genome (gene
    conversion, and active IS copies are young), whatever the divergence of
    the rest."""
    return [(c.start, c.end, rate) for c in copies(g)]


def _unique_anchor(g, cps, pos, step, limit):
    """The ancestral position (within the ancestor) of the first base from pos
    on, stepping by step, that lies in no copy and has an ancestor."""
    L = len(g)
    starts = [c.start for c in cps]
    for k in range(limit):
        p = (pos + k * step) % L
        i = bisect.bisect_right(starts, p) - 1
        if i >= 0 and cps[i].start <= p < cps[i].end:
            continue
        a = g.ancestral(p)
        if a and a[0] < g.anc_len:
            return a[0]
    return None


def recombine(g, kind, rng, lo, hi, bps, margin):
    """A recombination between two copies of one family, inverted copies for
    an inversion (kind inv_origin: the stretch holds the origin; inv_terminus:
    the terminus), direct ones for a deletion, the stretch between them of lo
    to hi bp and clear of earlier breakpoints. The crossover lies at the same
    place of the element in both copies (10-90% along it), so both copies
    stay whole: an inversion swaps their far parts, a deletion keeps one
    copy made of the first's head and the second's tail. Returns (genome,
    description) or None when no pair fits."""
    rep = g.rep
    L = len(g)
    cps = copies(g)
    inverted = kind != "deletion"
    raw = breakpoints(g)
    whole = [c for c in cps if not any(c.start < b < c.end for b in raw)]
    want = None
    if kind == "inv_origin":
        want = g.origin()[0]
    elif kind == "inv_terminus":
        want = g.terminus()[0]
    pairs = []
    for A in whole:
        for B in whole:
            if A is B or A.family != B.family or (A.strand != B.strand) != inverted:
                continue
            span = (B.end - A.start) % L  # from A's start round to B's end
            inner = (B.start - A.end) % L
            if inner + (A.end - A.start) + (B.end - B.start) != span or not lo <= inner <= hi:
                continue
            if want is not None and not in_span(want, A.end, B.start):
                continue
            if _clear(bps, L, A.start, B.end % L, margin):
                pairs.append((A, B))
    if not pairs:
        return None
    A, B = rng.choice(pairs)
    n = min(A.end - A.start, B.end - B.start)
    k = rng.randint(n // 10, n - n // 10)
    first = _unique_anchor(g, cps, A.end, 1, 200)
    last = _unique_anchor(g, cps, B.start - 1, -1, 200)
    # The strand g reads the stretch on (earlier events may have turned it).
    strand = locate(g, first)[1] if first is not None else 1
    p = (A.start + k) % L
    name = rep.families[A.family][0]
    if inverted:
        q = (B.end - k) % L
        h = invert(g, p, q)
        what = f"{kind} {(q - p) % L} at {p}-{q} repeat-mediated by {name}"
        rec = "inversion"
    else:
        q = (B.start + k) % L
        h = delete(g, p, q)
        what = f"deletion {(q - p) % L} at {p} repeat-mediated by {name}"
        rec = "deletion"
    rep.mediated.append((rec, A.family, first, last, strand))
    return h, what


def in_span(x, s, e):
    """x in the circular interval [s, e)."""
    return s <= x < e if s <= e else (x >= s or x < e)



def draft(g, n50, rng, turn=True, shuffle=True, min_len=500):
    """Cuts g into contigs with N50 about n50 (lengths drawn from an exponential
    distribution, whose N50 is 1.68 times its mean), each turned with chance
    1/2 and all shuffled. Returns (concatenated genome, records) with records
    [(name, start in the concatenation, length, start in g, strand)]."""
    L = len(g)
    mean = n50 / 1.678
    cuts = [0]
    while True:
        nxt = cuts[-1] + max(min_len, int(rng.expovariate(1.0 / mean)))
        if nxt >= L - min_len:
            break
        cuts.append(nxt)
    cuts.append(L)
    contigs = [(cuts[i], cuts[i + 1]) for i in range(len(cuts) - 1)]
    order = list(range(len(contigs)))
    if shuffle:
        rng.shuffle(order)
    parts = []
    records = []
    pos = 0
    for k, i in enumerate(order):
        s, e = contigs[i]
        strand = -1 if turn and rng.random() < 0.5 else 1
        parts.append((g, s, e, strand))
        records.append((f"contig_{k + 1}", pos, e - s, s, strand))
        pos += e - s
    return take(parts), records


def n50(lengths):
    half = sum(lengths) / 2
    acc = 0
    for n in sorted(lengths, reverse=True):
        acc += n
        if acc >= half:
            return n
    return 0


def _ancestral_runs(g):
    """(anc, n, strand, genome start) of every ancestral piece, sorted by anc."""
    runs = [(a, n, st, s) for (a, n, st), s in zip(g.segs, g.starts()) if a >= 0]
    runs.sort()
    return runs


def blocks(g1, g2):
    """Gapless partner blocks (start1, start2, n, strand), sorted by start1:
    with strand +1 base start1+k of g1 and start2+k of g2 descend from one
    ancestral base; with -1, start1+k and start2+n-1-k (on opposite strands)."""
    r2 = _ancestral_runs(g2)
    keys = [r[0] for r in r2]
    out = []
    for (a1, n1, st1), p1 in zip(g1.segs, g1.starts()):
        if a1 < 0:
            continue
        i = max(0, bisect.bisect_right(keys, a1) - 1)
        while i < len(r2) and r2[i][0] < a1 + n1:
            a2, n2, st2, p2 = r2[i]
            lo, hi = max(a1, a2), min(a1 + n1, a2 + n2)
            if lo < hi:
                n = hi - lo
                # genome positions of ancestral lo .. hi-1 in each genome
                s1 = p1 + (lo - a1) if st1 > 0 else p1 + (a1 + n1 - hi)
                s2 = p2 + (lo - a2) if st2 > 0 else p2 + (a2 + n2 - hi)
                out.append((s1, s2, n, st1 * st2))
            i += 1
    out.sort()
    return out


def write_fasta(path, records, width=80):
    with open(path, "w") as f:
        for name, seq in records:
            f.write(f">{name}\n")
            for i in range(0, len(seq), width):
                f.write(seq[i:i + width])
                f.write("\n")


def write_truth(path, g1, g2, records2=None, complete2=None, events=(), info=()):
    """The truth file: '#' lines of facts, then one line per partner block.

        #spine-truth 1
        #info KEY VALUE                       (how the pair was made)
        #event TEXT                           (genome 2's rearrangements, in order)
        #genome N LENGTH ORIGIN O_STRAND TERMINUS T_STRAND
                    positions 1-based in the file's concatenation; strand + when
                    the genome reads the ancestor's forward strand there
        #record N NAME START LENGTH COMPLETE_START STRAND
                    a record of genome N: START in the concatenation, its first
                    base at COMPLETE_START of the complete genome, turned when -
        #complete 2 LENGTH ORIGIN O_STRAND TERMINUS T_STRAND   (drafts only)
        #family NUMBER NAME KIND LENGTH       (with repeat families: one a family,
                    numbered from 1; KIND IS or rRNA, LENGTH its element's)
        #copy N START END STRAND FAMILY ORIGIN
                    a repeat copy of genome N, by START (genome 2's cut where
                    its records end); STRAND + when the genome reads the
                    family's element forward; ORIGIN ancestral (inherited from
                    the ancestor), transposed (a new copy on this lineage: an
                    insertion) or hybrid (two copies joined by recombination)
        #mediated KIND FAMILY START1 END1 START2 END2
                    a rearrangement by recombination between two copies of
                    FAMILY (KIND inversion or deletion): the single-copy stretch
                    between the copies that was inverted or deleted, from
                    START to END going forward (START > END: across the end of
                    the genome) in genome 1 and in genome 2 (0 0 where the
                    genome lacks it)
        block START1 END1 START2 END2 STRAND
                    gapless partner blocks, 1-based inclusive; with + base
                    START1+k pairs with START2+k, with - with END2-k
    """
    def place(g, anc_pos):
        p = g.find(anc_pos)
        return (p[0] + 1, "+" if p[1] > 0 else "-") if p else (0, "+")

    with open(path, "w") as f:
        f.write("#spine-truth 1\n")
        for k, v in info:
            f.write(f"#info {k} {v}\n")
        for e in events:
            f.write(f"#event {e}\n")
        for n, g in ((1, g1), (2, g2)):
            o, os_ = place(g, 0)
            t, ts = place(g, g.anc_len // 2)
            f.write(f"#genome {n} {len(g)} {o} {os_} {t} {ts}\n")
        f.write(f"#record 1 genome1 1 {len(g1)} 1 +\n")
        if records2:
            for name, s, n, cs, strand in records2:
                f.write(f"#record 2 {name} {s + 1} {n} {cs + 1} {'+' if strand > 0 else '-'}\n")
        else:
            f.write(f"#record 2 genome2 1 {len(g2)} 1 +\n")
        if complete2 is not None:
            o, os_ = place(complete2, 0)
            t, ts = place(complete2, complete2.anc_len // 2)
            f.write(f"#complete 2 {len(complete2)} {o} {os_} {t} {ts}\n")
        if g1.rep is not None:
            _write_repeats(f, g1, g2, records2)
        out = []
        for s1, s2, n, st in blocks(g1, g2):
            out.append(f"block\t{s1 + 1}\t{s1 + n}\t{s2 + 1}\t{s2 + n}\t{'+' if st > 0 else '-'}\n")
        f.writelines(out)


def locate(g, anc):
    """(genome position, strand) of ancestral base anc, or None when g lacks
    it."""
    for (a, n, strand), s in zip(g.segs, g.starts()):
        if 0 <= a <= anc < a + n:
            return (s + anc - a, strand) if strand > 0 else (s + a + n - 1 - anc, strand)
    return None


def _stretch(g, first, last, strand):
    """1-based (start, end) of the stretch from ancestral base first to last
    (read on the ancestor's strand `strand`) as g reads it forward, or (0, 0)
    when g lacks either end."""
    p = locate(g, first) if first is not None else None
    q = locate(g, last) if last is not None else None
    if not p or not q:
        return 0, 0
    return (p[0] + 1, q[0] + 1) if p[1] == strand else (q[0] + 1, p[0] + 1)


def _write_repeats(f, g1, g2, records2):
    rep = g1.rep
    for k, (name, kind, element) in enumerate(rep.families, 1):
        f.write(f"#family {k} {name} {kind} {len(element)}\n")
    cuts = sorted({r[1] for r in records2}) if records2 else []
    for n, g in ((1, g1), (2, g2)):
        for c in copies(g):
            s, e = c.start, c.end
            for x in [x for x in cuts if s < x < e] + [e]:
                f.write(f"#copy {n} {s + 1} {x} {'+' if c.strand > 0 else '-'} {c.family + 1} {c.origin}\n")
                s = x
    for kind, fam, first, last, strand in rep.mediated:
        s1, e1 = _stretch(g1, first, last, strand)
        s2, e2 = _stretch(g2, first, last, strand)
        f.write(f"#mediated {kind} {fam + 1} {s1} {e1} {s2} {e2}\n")


def pairwise_divergence(g1, g2, blks=None):
    """Measured: (mismatches per aligned base, indel events per aligned base)
    between two genomes, over their partner blocks."""
    blks = blocks(g1, g2) if blks is None else blks
    mism = 0
    aligned = 0
    for s1, s2, n, st in blks:
        a = g1.seq[s1:s1 + n]
        b = g2.seq[s2:s2 + n] if st > 0 else revcomp(g2.seq[s2:s2 + n])
        aligned += n
        mism += sum(map(str.__ne__, a, b))
    gaps = max(0, len(blks) - 1)
    return (mism / aligned if aligned else 0.0, gaps / aligned if aligned else 0.0)


if __name__ == "__main__":
    import sys
    sys.exit("genomes.py is a library: see tests/simulate_pair.py for the command line")


# ---------------------------------------------------------------- cohorts
#
# A cohort grows from one ancestor along a random tree: every branch carries
# its own rearrangements (inherited by everything below it) and point
# mutations; the leaves are the genomes. The truth of a cohort is what a
# comparison of the leaves should find: the ancestral blocks (the ancestor cut
# at every breakpoint of any leaf), each leaf's signed circular order of them,
# the arrangement types (leaves with the same order of the blocks all hold) and
# the tree.

REARRANGEMENTS = ("inversion", "move", "inverted_move")


def _coalescent(names, rng):
    """A random ultrametric tree over names (Kingman's coalescent): nested
    tuples (left, right, height) with leaves (name, 0.0); the root's height
    scaled to 1."""
    nodes = [(n, 0.0) for n in names]
    t = 0.0
    while len(nodes) > 1:
        k = len(nodes)
        t += rng.expovariate(k * (k - 1) / 2)
        i, j = sorted(rng.sample(range(k), 2))
        b = nodes.pop(j)
        a = nodes.pop(i)
        nodes.append((a, b, t))
    root = nodes[0]

    def scale(node):
        if len(node) == 2:
            return node
        return (scale(node[0]), scale(node[1]), node[2] / t)
    return scale(root)


def _height(node):
    return node[-1]


def _branch_events(g, rng, count, min_len, max_inversion, max_move, max_indel, indels):
    """count events on one branch, the first a rearrangement (an inversion, a
    move or an inverted move), so that every branch changes the order of the
    blocks; later ones may be deletions or insertions when indels is true."""
    done = []
    while len(done) < count:
        h, d = random_events(g, 1, rng, min_len=min_len, max_inversion=max_inversion, max_move=max_move,
                             max_indel=max_indel, special=False)
        kind = d[0].split()[0]
        if (not done or not indels) and kind not in REARRANGEMENTS:
            continue
        g = h
        done.append(d[0])
    return g, done


def grow_cohort(n, length, rng, divergence=0.01, events=1.0, min_len=1000, max_inversion=None, max_move=50000,
                max_indel=20000, indels=True, nodes=None):
    """n genomes grown from one ancestor of `length` bp along a random tree.
    Each branch carries 1 + Poisson(events * branch length * 2) events (the
    first a rearrangement) and point mutations at the rate that makes two
    genomes across the root differ at pairwise rate `divergence`. Returns
    (ancestor, {name: genome}, tree, {name: [events of its lineage]}); with
    nodes given (a dict), also fills it with the genome at the foot of every
    branch: {frozenset of the leaves below: genome}."""
    names = [f"g{i + 1:0{len(str(n))}d}" for i in range(n)]
    tree = _coalescent(names, rng)
    anc = ancestor(length, rng)
    q = branch_rate(divergence)
    leaves, history = {}, {}

    def poisson(lam):
        k, p, limit = 0, 1.0, math.exp(-lam)
        while True:
            p *= rng.random()
            if p <= limit:
                return k
            k += 1

    def walk(node, g, parent_height, past):
        blen = parent_height - _height(node)
        g, done = _branch_events(g, rng, 1 + poisson(events * blen * 2), min_len, max_inversion, max_move,
                                 max_indel, indels)
        if q > 0 and blen > 0:
            g = diverge(g, q * blen, rng)
        past = past + done
        if len(node) == 2:
            leaves[node[0]] = g
            history[node[0]] = past
            if nodes is not None:
                nodes[frozenset([node[0]])] = g
            return
        walk(node[0], g, _height(node), past)
        walk(node[1], g, _height(node), past)
        if nodes is not None:
            nodes[_leaf_set(node)] = g

    # The root's two branches are one edge of the unrooted tree: events on
    # either side of it are seen alike, so the ancestor starts at the root.
    walk(tree[0], anc, 1.0, [])
    walk(tree[1], anc, 1.0, [])
    return anc, leaves, tree, history


def _leaf_set(node):
    if len(node) == 2:
        return frozenset([node[0]])
    return _leaf_set(node[0]) | _leaf_set(node[1])


def newick(tree):
    """The tree as Newick (branch lengths: heights)."""
    def rec(node, parent):
        if len(node) == 2:
            return f"{node[0]}:{parent - node[1]:.6f}"
        return f"({rec(node[0], node[2])},{rec(node[1], node[2])}):{parent - node[2]:.6f}"
    return f"({rec(tree[0], tree[2])},{rec(tree[1], tree[2])});"


def _runs(g, indel=50):
    """The ancestral stretches of g, small indels (up to `indel` bp) bridged:
    [(anc start, anc end (exclusive, may exceed anc_len when the stretch runs
    over the ancestor's end), strand, genome start)]."""
    out = []
    for (a, n, st), s in zip(g.segs, g.starts()):
        if a < 0 or a >= g.anc_len:
            continue
        if out:
            a0, e0, st0, s0 = out[-1]
            if st0 == st and st > 0 and 0 <= a - e0 <= indel:
                out[-1] = (a0, a + n, st, s0)
                continue
            if st0 == st and st < 0 and 0 <= a0 - (a + n) <= indel:
                out[-1] = (a, e0, st, s0)
                continue
        out.append((a, a + n, st, s))
    return out


def ancestral_blocks(genomes, anc_len, min_len=1000, tol=100):
    """The ancestor cut at the ends of every genome's ancestral stretches (ends
    within tol bp of each other are one cut), pieces shorter than min_len
    dropped: sorted [(start, end)] (end may pass anc_len round the circle)."""
    cuts = set()
    for g in genomes:
        for a, e, st, s in _runs(g):
            cuts.add(a % anc_len)
            cuts.add(e % anc_len)
    cuts = sorted(cuts)
    merged = []
    for c in cuts:
        if merged and c - merged[-1][-1] <= tol:
            merged[-1].append(c)
        else:
            merged.append([c])
    if len(merged) > 1 and merged[0][0] + anc_len - merged[-1][-1] <= tol:
        merged[0] = [c - anc_len for c in merged.pop()] + merged[0]
    points = sorted(m[(len(m) - 1) // 2] % anc_len for m in merged)
    if not points:
        return [(0, anc_len)]
    out = []
    for i, p in enumerate(points):
        e = points[i + 1] if i + 1 < len(points) else points[0] + anc_len
        if e - p >= min_len:
            out.append((p, e))
    return out


def block_places(g, blks):
    """The blocks g holds as [(genome position of the block's middle base,
    block number (1-based, negative on the reverse strand))], by position."""
    runs = sorted(_runs(g))
    keys = [r[0] for r in runs]
    L = g.anc_len
    placed = []
    for i, (s, e) in enumerate(blks):
        mid = (s + (e - s) // 2) % L
        for m in (mid, mid + L):
            k = bisect.bisect_right(keys, m) - 1
            if k >= 0 and runs[k][0] <= m < runs[k][1]:
                a, en, st, gs = runs[k]
                # Genome position of ancestral base m in the stretch (indels
                # inside make it approximate, which the order does not mind).
                pos = gs + (m - a) if st > 0 else gs + (en - 1 - m)
                placed.append((pos, (i + 1) * st))
                break
    placed.sort()
    return placed


def block_order(g, blks):
    """g's signed circular order of the blocks it holds (1-based block numbers,
    negative on the reverse strand), by the genome position of each block's
    middle base."""
    return [b for _, b in block_places(g, blks)]


def block_records(g, blks, records):
    """The order of block_order for a draft of g (records as draft() gives
    them, starts in g), with the contig that holds each block's middle base."""
    starts = sorted((r[3], k) for k, r in enumerate(records))
    keys = [st for st, _ in starts]
    order, recs = [], []
    for pos, b in block_places(g, blks):
        order.append(b)
        recs.append(starts[bisect.bisect_right(keys, pos) - 1][1])
    return order, recs


def canonical(order):
    """A signed circular order up to rotation and reading direction: starts at
    its smallest block, which reads forward."""
    if not order:
        return ()
    k = min(range(len(order)), key=lambda i: abs(order[i]))
    if order[k] < 0:
        order = [-b for b in reversed(order)]
        k = len(order) - 1 - k
    return tuple(order[k:] + order[:k])


def dcj(a, b, ra=None, rb=None):
    """Breakpoint and double-cut-and-join distance of two signed circular
    orders of one set of blocks. With ra (rb), a (b) is a draft: ra gives the
    contig of every block, and two blocks in different contigs are no
    adjacency, since nobody can tell how the contigs join; their ends are
    loose. The DCJ distance is then that of the draft joined as well as it
    can be: in the graph of both genomes' adjacencies an end loose in both is
    a path of its own, a path between two loose ends of one genome closes into
    a cycle by one join, two paths between loose ends of both genomes into one
    cycle by two, so dcj = n - (cycles + AA + BB + AB // 2). Breakpoints: the
    adjacencies of a that b neither has nor leaves loose at both ends."""
    n = len(a)
    if n == 0:
        return 0, 0

    def adj(order, recs):
        m = {}
        for i, x in enumerate(order):
            j = (i + 1) % len(order)
            if recs is not None and (recs[i] != recs[j] or (j == 0 and len(set(recs)) > 1)):
                continue
            y = order[j]
            u = (abs(x), 1 if x > 0 else 0)  # the end of x facing y: head of a forward block
            v = (abs(y), 0 if y > 0 else 1)
            m[u] = v
            m[v] = u
        return m
    ma, mb = adj(a, ra), adj(b, rb)
    bp = sum(1 for u, v in ma.items() if u < v and mb.get(u) != v and not (u not in mb and v not in mb))
    ends = [(abs(x), h) for x in a for h in (0, 1)]
    seen = set()
    cycles = aa = bb = ab = 0
    # Paths first: walk from every end that is loose in a genome.
    for e0 in ends:
        if e0 in seen or (e0 in ma and e0 in mb):
            continue
        # Walk along the edge it has (if any), alternating genomes.
        start_loose = "a" if e0 not in ma else "b"
        e, use = e0, "a" if e0 in ma else "b"
        seen.add(e)
        end_loose = "a" if e0 not in ma else "b"  # an end loose in both is an AB path alone
        if e0 not in ma and e0 not in mb:
            ab += 1
            continue
        while True:
            m = ma if use == "a" else mb
            if e not in m:
                end_loose = use
                break
            e = m[e]
            seen.add(e)
            use = "b" if use == "a" else "a"
        if start_loose == end_loose == "a":
            aa += 1
        elif start_loose == end_loose == "b":
            bb += 1
        else:
            ab += 1
    for e0 in ends:
        if e0 in seen:
            continue
        cycles += 1
        e = e0
        while True:
            seen.add(e)
            f = ma[e]
            seen.add(f)
            e = mb[f]
            if e == e0:
                break
    return bp, n - (cycles + aa + bb + ab // 2)


def restrict_pair(a, b, ra=None, rb=None):
    """a and b on the blocks both hold (and the contigs of those, if given)."""
    keep = {abs(x) for x in a} & {abs(x) for x in b}
    if ra is None and rb is None:
        return [x for x in a if abs(x) in keep], [x for x in b if abs(x) in keep]
    ka = [i for i, x in enumerate(a) if abs(x) in keep]
    kb = [i for i, x in enumerate(b) if abs(x) in keep]
    return ([a[i] for i in ka], [b[i] for i in kb], None if ra is None else [ra[i] for i in ka],
            None if rb is None else [rb[i] for i in kb])

