"""The truth file of a simulated pair, and how a backbone is measured against it.

Reads what genomes.write_truth writes (see its format), turns the partner
blocks into collinear chains (the blocks the two genomes share in their true
order), writes the truth's own backbone, reads backbone files (raw, or turned
and ordered by spineOrient, taken back through its map) and scores them.

Only the standard library is used.
"""
import bisect
import math

# Two neighbouring rows (or truth blocks) belong to one collinear chain when
# they follow each other in both genomes on one strand and the diagonal moves
# by at most this many bases between them (small indels, not a deletion or
# insertion of 1 kb).
CHAIN_SHIFT = 100
# Bases of genome 1 between two truth blocks of one chain that lie in a small
# indel are given the partner their left block's diagonal points at.
BRIDGE = 50
# A row that runs over the end of a record of genome 2 (an aligner that reads
# the records concatenated) is cut there; a part shorter than this in genome 2
# is the aligner running on by a few bases, no evidence of homology, and is
# dropped.
MIN_OVERHANG = 20


class Truth:
    def __init__(self, path):
        self.info = {}
        self.events = []
        self.genomes = {}
        self.records = {1: [], 2: []}
        self.complete2 = None
        # Repeat families (#family), their copies in each genome (#copy:
        # (start, end, strand, family, origin), 1-based inclusive) and the
        # rearrangements made by recombination between copies (#mediated:
        # (kind, family, start1, end1, start2, end2)).
        self.families = {}
        self.copies = {1: [], 2: []}
        self.mediated = []
        self._single = None
        blocks = []
        with open(path) as f:
            first = f.readline()
            if not first.startswith("#spine-truth"):
                raise ValueError(f"{path}: not a truth file")
            for lineno, line in enumerate(f, 2):
                p = line.rstrip("\n").split("\t") if line.startswith("block") else line.split()
                if p[0] == "block":
                    s1, e1, s2, e2 = (int(x) for x in p[1:5])
                    blocks.append((s1, e1, s2, e2, 1 if p[5] == "+" else -1))
                elif p[0] == "#info":
                    self.info[p[1]] = " ".join(p[2:])
                elif p[0] == "#event":
                    self.events.append(" ".join(p[1:]))
                elif p[0] == "#genome":
                    self.genomes[int(p[1])] = (int(p[2]), int(p[3]), p[4], int(p[5]), p[6])
                elif p[0] == "#record":
                    self.records[int(p[1])].append((p[2], int(p[3]), int(p[4]), int(p[5]), 1 if p[6] == "+" else -1))
                elif p[0] == "#complete":
                    self.complete2 = (int(p[2]), int(p[3]), p[4], int(p[5]), p[6])
                elif p[0] == "#family":
                    self.families[int(p[1])] = (p[2], p[3], int(p[4]))
                elif p[0] == "#copy":
                    self.copies[int(p[1])].append((int(p[2]), int(p[3]), 1 if p[4] == "+" else -1, int(p[5]), p[6]))
                elif p[0] == "#mediated":
                    self.mediated.append((p[1], int(p[2])) + tuple(int(x) for x in p[3:7]))
                else:
                    raise ValueError(f"{path}: line {lineno}: not a truth line")
        self.blocks = blocks
        self.len1 = self.genomes[1][0]
        self.len2 = self.genomes[2][0]
        self.origin1 = self.genomes[1][1]
        self.rec_starts2 = [r[1] for r in self.records[2]]

    def is_draft(self):
        return len(self.records[2]) > 1

    def record2(self, x):
        """Index of genome 2's record holding concatenation position x."""
        return bisect.bisect_right(self.rec_starts2, x) - 1

    def completed(self):
        """The truth of the complete genome 2 (a draft's contigs back in their
        places): the same object for a complete genome."""
        if not self.is_draft():
            return self
        c = object.__new__(Truth)
        c.__dict__.update(self.__dict__)
        c.blocks = sorted(to_complete_rows(self, self.blocks))
        c.len2 = self.complete2[0]
        c.genomes = dict(self.genomes)
        c.genomes[2] = self.complete2
        c.records = {1: self.records[1], 2: [("genome2", 1, c.len2, 1, 1)]}
        c.rec_starts2 = [1]
        c.complete2 = None
        c._single = None
        cps = []
        for s, e, st, fam, origin in self.copies[2]:
            (a, sa), (b, _) = self.to_complete(s), self.to_complete(e)
            cps.append((min(a, b), max(a, b), st * sa, fam, origin))
        c.copies = {1: self.copies[1], 2: sorted(cps)}
        c.mediated = []
        for kind, fam, s1, e1, s2, e2 in self.mediated:
            if s2 and e2:
                (a, sa), (b, _) = self.to_complete(s2), self.to_complete(e2)
                s2, e2 = (a, b) if sa > 0 else (b, a)
            c.mediated.append((kind, fam, s1, e1, s2, e2))
        return c

    def has_repeats(self):
        return bool(self.copies[1] or self.copies[2])

    def single(self):
        """The truth of the single-copy sequence: the partner blocks without
        the bases that lie in a repeat copy of either genome (a copy's
        partner is a matter of which copy recombined with which, not of
        where the genome's sequence went). Its chains are the rearrangements
        of the unique sequence: a transposed copy is an insertion, and an
        inversion between two copies ends at the copies' unique flanks. The
        same object when the truth records no copies."""
        if not self.has_repeats():
            return self
        if self._single is None:
            c = object.__new__(Truth)
            c.__dict__.update(self.__dict__)
            c.blocks = unique_blocks(self.blocks, self.copies[1], self.copies[2])
            c._single = c
            self._single = c
        return self._single

    def to_complete(self, x):
        """(position in the complete genome 2, strand) of draft position x."""
        name, s, n, cs, strand = self.records[2][self.record2(x)]
        k = x - s
        return (cs + k, 1) if strand > 0 else (cs + n - 1 - k, -1)


# ---------------------------------------------------------------- chains

def chains(items, len1, len2, record_of=None, circular=True, shift=CHAIN_SHIFT, closed=None):
    """Collinear chains of items (s1, e1, s2, e2, strand), 1-based inclusive,
    none sharing a genome-1 base. Neighbours in genome 1 join when they are
    neighbours in genome 2 too (in the order the strand asks), on one strand,
    in one record of genome 2 (record_of maps a genome-2 position to its
    record), and the diagonal moves by at most `shift`. Both genomes are
    circles when circular (genome 2 only when it is one record).
    Returns lists of item indices, each in genome-1 order; when the list
    `closed` is given, appends whether one chain closes the whole circle."""
    n = len(items)
    if n == 0:
        return []
    order1 = sorted(range(n), key=lambda i: items[i][0])
    order2 = sorted(range(n), key=lambda i: items[i][2])
    rank2 = [0] * n
    for r, i in enumerate(order2):
        rank2[i] = r
    one_record = record_of is None or record_of(1) == record_of(len2)

    def joins(a, b, wrap1):
        s1a, e1a, s2a, e2a, sta = items[a]
        s1b, e1b, s2b, e2b, stb = items[b]
        if sta != stb:
            return False
        if record_of is not None and record_of(s2a) != record_of(s2b):
            return False
        step = 1 if sta > 0 else -1
        ra, rb = rank2[a], rank2[b]
        wrap2 = False
        if rb != ra + step:
            if not (circular and one_record and (ra + step) % n == rb):
                return False
            wrap2 = True
        gap1 = s1b - e1a - 1 + (len1 if wrap1 else 0)
        if sta > 0:
            gap2 = s2b - e2a - 1 + (len2 if wrap2 else 0)
        else:
            gap2 = s2a - e2b - 1 + (len2 if wrap2 else 0)
        return gap1 >= -shift and gap2 >= -shift and abs(gap1 - gap2) <= shift

    out = [[order1[0]]]
    for k in range(1, n):
        i = order1[k]
        if joins(out[-1][-1], i, False):
            out[-1].append(i)
        else:
            out.append([i])
    if circular and joins(out[-1][-1], out[0][0], True):
        if len(out) > 1:
            out[0] = out.pop() + out[0]
        elif closed is not None:
            closed.append(True)
    return out


def chain_span1(items, ch, len1):
    """Genome-1 (start, end) of a chain, 1-based; start > end when it wraps."""
    return items[ch[0]][0], items[ch[-1]][1]


def arc_len(s, e, length):
    return e - s + 1 if s <= e else length - s + 1 + e


def in_arc(x, s, e):
    return s <= x <= e if s <= e else (x >= s or x <= e)


# ---------------------------------------------------------------- backbones

def read_backbone(path):
    """Rows of a two-genome backbone file present in both genomes:
    (s1, e1, s2, e2, strand), 1-based inclusive, strand -1 when the two
    segments are reverse complements of one another."""
    rows = []
    with open(path) as f:
        f.readline()
        for lineno, line in enumerate(f, 2):
            p = line.split()
            if not p:
                continue
            if len(p) < 4:
                raise ValueError(f"{path}: line {lineno}: not a backbone row")
            a, b, c, d = (int(x) for x in p[:4])
            if a == 0 or c == 0:
                continue
            strand = 1 if (a < 0) == (c < 0) else -1
            s1, e1 = sorted((abs(a), abs(b)))
            s2, e2 = sorted((abs(c), abs(d)))
            rows.append((s1, e1, s2, e2, strand))
    return rows


def read_map(path):
    """spineOrient's map: (original start, length, new start, turned) per record."""
    recs = []
    with open(path) as f:
        for line in f:
            p = line.rstrip("\n").split("\t")
            if len(p) >= 5:
                recs.append((int(p[2]), int(p[1]), int(p[3]), p[4] == "-"))
    return recs


def unorient(rows, recs):
    """Rows of an oriented backbone taken back to the aligner's coordinates of
    genome 2 through spineOrient's map; a row reaching over a record's end is
    cut there (its genome-1 side in proportion, parts under MIN_OVERHANG bp in
    genome 2 dropped)."""
    by_new = sorted(recs, key=lambda r: r[2])
    news = [r[2] for r in by_new]
    out = []
    for s1, e1, s2, e2, strand in rows:
        x = s2
        while x <= e2:
            i = bisect.bisect_right(news, x) - 1
            if i < 0:
                i = 0
            orig, length, new, turned = by_new[i]
            y = min(e2, new + length - 1)
            # genome-1 part in proportion
            span = e2 - s2 + 1
            f0, f1 = (x - s2) / span, (y - s2 + 1) / span
            l1 = e1 - s1 + 1
            if strand > 0:
                a1, b1 = s1 + round(f0 * l1), s1 + round(f1 * l1) - 1
            else:
                a1, b1 = e1 - round(f1 * l1) + 1, e1 - round(f0 * l1)
            if turned:
                p, q = orig + (new + length - 1 - y), orig + (new + length - 1 - x)
                st = -strand
            else:
                p, q = orig + (x - new), orig + (y - new)
                st = strand
            if a1 <= b1 and (y - x + 1 >= MIN_OVERHANG or (x == s2 and y == e2)):
                out.append((a1, b1, p, q, st))
            x = y + 1
    return out


def write_backbone(path, rows):
    """Rows (s1, e1, s2, e2, strand) as a backbone file: genome-1 ends negative
    on reversed rows, rows ascending in genome 2."""
    with open(path, "w") as f:
        f.write("seq0_leftend\tseq0_rightend\tseq1_leftend\tseq1_rightend\n")
        for s1, e1, s2, e2, st in sorted(rows, key=lambda r: r[2]):
            if st > 0:
                f.write(f"{s1}\t{e1}\t{s2}\t{e2}\n")
            else:
                f.write(f"-{s1}\t-{e1}\t{s2}\t{e2}\n")


def truth_rows(t, gapless=False):
    """The truth's own backbone: its gapless blocks, or (default) the blocks
    joined across small indels into rows that stop at the ends of both
    genomes and of genome 2's records."""
    items = t.blocks
    if gapless:
        return list(items)
    rows = []
    for ch in chains(items, t.len1, t.len2, t.record2 if t.is_draft() else None, circular=False, shift=BRIDGE):
        s1 = items[ch[0]][0]
        e1 = items[ch[-1]][1]
        st = items[ch[0]][4]
        s2 = min(items[i][2] for i in ch)
        e2 = max(items[i][3] for i in ch)
        rows.append((s1, e1, s2, e2, st))
    return rows


def split_at_records(t, rows):
    """Rows cut where they reach over a record end of genome 2 (their genome-1
    side in proportion); parts under MIN_OVERHANG bp in genome 2 dropped."""
    out = []
    for s1, e1, s2, e2, st in rows:
        i, j = t.record2(s2), t.record2(e2)
        if i == j:
            out.append((s1, e1, s2, e2, st))
            continue
        span = e2 - s2 + 1
        l1 = e1 - s1 + 1
        x = s2
        while x <= e2:
            k = t.record2(x)
            y = min(e2, t.records[2][k][1] + t.records[2][k][2] - 1)
            f0, f1 = (x - s2) / span, (y - s2 + 1) / span
            if st > 0:
                a1, b1 = s1 + round(f0 * l1), s1 + round(f1 * l1) - 1
            else:
                a1, b1 = e1 - round(f1 * l1) + 1, e1 - round(f0 * l1)
            if a1 <= b1 and y - x + 1 >= MIN_OVERHANG:
                out.append((a1, b1, x, y, st))
            x = y + 1
    return out


def to_complete_rows(t, rows):
    """Rows in draft coordinates moved to the complete genome 2 (cut first
    where they reach over a contig's end)."""
    out = []
    for s1, e1, s2, e2, st in split_at_records(t, rows):
        a, sa = t.to_complete(s2)
        b, _ = t.to_complete(e2)
        out.append((s1, e1, min(a, b), max(a, b), st * sa))
    return out


# ---------------------------------------------------------------- scoring

def _bridged(t):
    """Truth blocks with genome-1 bases of small indels between two blocks of
    one chain given to the left block: (s1, e1, y0, strand) where base x of
    genome 1 pairs with y0 + (x - s1) (strand +1) or y0 - (x - s1)."""
    items = t.blocks
    out = []
    rec = t.record2 if t.is_draft() else None
    for ch in chains(items, t.len1, t.len2, rec, circular=False, shift=BRIDGE):
        for k, i in enumerate(ch):
            s1, e1, s2, e2, st = items[i]
            end = e1
            if k + 1 < len(ch):
                nxt = items[ch[k + 1]][0]
                if nxt - e1 - 1 <= BRIDGE:
                    end = nxt - 1
            out.append((s1, end, s2 if st > 0 else e2, st))
    out.sort()
    return out


def merge(iv):
    out = []
    for s, e in sorted(iv):
        if out and s <= out[-1][1] + 1:
            out[-1][1] = max(out[-1][1], e)
        else:
            out.append([s, e])
    return out


def total(iv):
    return sum(e - s + 1 for s, e in iv)


def overlap_len(a, b):
    i = j = n = 0
    while i < len(a) and j < len(b):
        s, e = max(a[i][0], b[j][0]), min(a[i][1], b[j][1])
        if s <= e:
            n += e - s + 1
        if a[i][1] < b[j][1]:
            i += 1
        else:
            j += 1
    return n


def placed(rows, bridged, tol):
    """Genome-1 intervals of the bases that rows place within tol of their
    true partner. A row (s1, e1, s2, e2) puts base x at the point of its
    genome-2 interval in proportion (the diagonal from corner to corner)."""
    starts = [b[0] for b in bridged]
    out = []
    for s1, e1, s2, e2, st in rows:
        k = (e2 - s2) / (e1 - s1) if e1 > s1 else 0.0
        i = max(0, bisect.bisect_right(starts, s1) - 1)
        while i < len(bridged) and bridged[i][0] <= e1:
            b1, c1, y0, bst = bridged[i]
            i += 1
            a, b = max(s1, b1), min(e1, c1)
            if a > b or bst != st:
                continue
            # diff(x) = truth(x) - row(x), linear in x
            if st > 0:
                d0 = (y0 + (a - b1)) - (s2 + (a - s1) * k)
                beta = 1.0 - k
            else:
                d0 = (y0 - (a - b1)) - (e2 - (a - s1) * k)
                beta = -1.0 + k
            if abs(beta) < 1e-12:
                if abs(d0) <= tol:
                    out.append((a, b))
                continue
            lo, hi = (-tol - d0) / beta, (tol - d0) / beta
            if lo > hi:
                lo, hi = hi, lo
            x0 = max(0, math.ceil(lo - 1e-9))
            x1 = min(b - a, math.floor(hi + 1e-9))
            if x0 <= x1:
                out.append((a + x0, a + x1))
    return merge(out)


def breakpoints(items, len1, len2, record_of, circular=True):
    """Where collinear chains end: (genome-1 position, genome-2 position) of
    both ends of each chain, sorted."""
    pts = []
    closed = []
    chs = chains(items, len1, len2, record_of, circular=circular, closed=closed)
    if closed:
        return []
    for ch in chs:
        first, last = items[ch[0]], items[ch[-1]]
        pts.append((first[0], first[2] if first[4] > 0 else first[3]))
        pts.append((last[1], last[3] if last[4] > 0 else last[2]))
    return sorted(pts)


def near_count(a, b, tol):
    """How many points of a lie within tol of a point of b in both genomes."""
    n = 0
    xs = [p[0] for p in b]
    for x, y in a:
        i = bisect.bisect_left(xs, x - tol)
        while i < len(b) and xs[i] <= x + tol:
            if abs(b[i][1] - y) <= tol:
                n += 1
                break
            i += 1
    return n


def score(t, rows, min_inversion=1000, min_cover=0.9, tol_near=100, tol_far=1000, bp_tol=200):
    """Measures rows (in the aligner's coordinates of genome 2) against the
    truth. A draft's rows are measured in the complete genome 2 (the contigs
    in their true places and strands), so that the inversions are the
    genome's and a contig's end is no breakpoint. Returns a dict of figures."""
    if t.is_draft():
        rows = to_complete_rows(t, rows)
        t = t.completed()
    bridged = _bridged(t)
    shared = merge([(b[0], b[1]) for b in t.blocks])
    shared_bp = total(shared)
    aligned = merge([(r[0], r[1]) for r in rows])
    aligned_bp = total(aligned)
    near = placed(rows, bridged, tol_near)
    far = placed(rows, bridged, tol_far)
    # Rows that place fewer than half their bases right at 1 kb: homology
    # called where there is none, or with the wrong copy of a repeat.
    misplaced = []
    for r in rows:
        right = total(placed([r], bridged, tol_far))
        if right < 0.5 * (r[1] - r[0] + 1):
            misplaced.append((r, right / (r[1] - r[0] + 1)))
    res = {
        "misplaced": misplaced,
        "aligned_bp": aligned_bp,
        "shared_bp": shared_bp,
        "placed_100": total(near) / aligned_bp if aligned_bp else float("nan"),
        "placed_1k": total(far) / aligned_bp if aligned_bp else float("nan"),
        "found": overlap_len(far, shared) / shared_bp if shared_bp else float("nan"),
    }
    # Inversions: truth chains on the strand that holds the fewer bases, of
    # the single-copy sequence when the truth records repeat copies.
    single = t.single()
    items = single.blocks
    rec = t.record2 if t.is_draft() else None
    chs = chains(items, t.len1, t.len2, rec)
    fwd = sum(items[i][1] - items[i][0] + 1 for ch in chs for i in ch if items[i][4] > 0)
    rev = sum(items[i][1] - items[i][0] + 1 for ch in chs for i in ch if items[i][4] < 0)
    minority = -1 if fwd >= rev else 1
    inv = inv_found = orig = orig_found = 0
    missed = []
    for ch in chs:
        if items[ch[0]][4] != minority:
            continue
        s, e = chain_span1(items, ch, t.len1)
        length = arc_len(s, e, t.len1)
        if length < min_inversion:
            continue
        if single is t:
            arcs = [(s, e)] if s <= e else [(s, t.len1), (1, e)]
            cover = overlap_len(far, merge(arcs)) / length
        else:  # the chain's own bases: copies inside it have no place
            own = merge([(items[i][0], items[i][1]) for i in ch])
            cover = overlap_len(far, own) / total(own)
        ok = cover >= min_cover
        across = in_arc(t.origin1, s, e)
        inv += 1
        inv_found += ok
        orig += across
        orig_found += ok and across
        if not ok:
            missed.append((s, e, length, cover, across))
    res.update(inversions=inv, inversions_found=inv_found, across_origin=orig, across_origin_found=orig_found,
               missed=missed)
    # Breakpoints within bp_tol in both genomes.
    tb = breakpoints(items, t.len1, t.len2, rec)
    pb = breakpoints(rows, t.len1, t.len2, rec)
    if single is not t:
        # Measured along the single-copy sequence: a chain that ends anywhere
        # in a copy ends where the single-copy truth's does, at its flank.
        u1, u2 = unique_coord(t.copies[1]), unique_coord(t.copies[2])
        tb = sorted((u1(x), u2(y)) for x, y in tb)
        pb = sorted((u1(x), u2(y)) for x, y in pb)
    rec_hits = near_count(tb, pb, bp_tol)
    prec_hits = near_count(pb, tb, bp_tol)
    recall = rec_hits / len(tb) if tb else 1.0
    precision = prec_hits / len(pb) if pb else (1.0 if not tb else 0.0)
    res["bp_truth"] = len(tb)
    res["bp_found"] = len(pb)
    res["bp_recall"] = recall
    res["bp_precision"] = precision
    res["bp_f1"] = 2 * recall * precision / (recall + precision) if recall + precision else 0.0
    return res


# ---------------------------------------------------------------- repeats

def copy_intervals(cps):
    """The bases of a genome's copies, merged: [[start, end]], 1-based."""
    return merge([(c[0], c[1]) for c in cps])


def unique_blocks(blocks, copies1, copies2):
    """Blocks without the bases that lie in a copy of genome 1, or whose
    partner lies in a copy of genome 2."""
    m1, m2 = copy_intervals(copies1), copy_intervals(copies2)
    k1, k2 = [m[0] for m in m1], [m[0] for m in m2]

    def cut(iv, keys, s, e):
        """Parts of [s, e] inside the merged intervals iv."""
        out = []
        i = max(0, bisect.bisect_right(keys, s) - 1)
        while i < len(iv) and iv[i][0] <= e:
            a, b = max(s, iv[i][0]), min(e, iv[i][1])
            if a <= b:
                out.append((a, b))
            i += 1
        return out
    out = []
    for s1, e1, s2, e2, st in blocks:
        drop = [(a - s1, b - s1) for a, b in cut(m1, k1, s1, e1)]
        for a, b in cut(m2, k2, s2, e2):
            drop.append((a - s2, b - s2) if st > 0 else (e2 - b, e2 - a))
        if not drop:
            out.append((s1, e1, s2, e2, st))
            continue
        k = 0
        n = e1 - s1 + 1
        for a, b in merge(drop) + [[n, n]]:
            if a > k:
                x1, y1 = s1 + k, s1 + a - 1
                if st > 0:
                    out.append((x1, y1, s2 + k, s2 + a - 1, st))
                else:
                    out.append((x1, y1, e2 - a + 1, e2 - k, st))
            k = b + 1
    out.sort()
    return out


def read_repeat_table(path):
    """spineAlign's repeat table (common/repeattable.hpp): {genome: [(start,
    end, strand, family)]} along each genome's records laid end to end,
    1-based inclusive."""
    offsets = {1: {}, 2: {}}
    at = {1: 0, 2: 0}
    out = {1: [], 2: []}
    with open(path) as f:
        for line in f:
            p = line.rstrip("\n").split("\t")
            if p[0] == "#record":
                g = int(p[1])
                offsets[g][p[2]] = at[g]
                at[g] += int(p[3])
            elif p[0] in ("1", "2"):
                g = int(p[0])
                off = offsets[g][p[1]]
                out[g].append((off + int(p[2]), off + int(p[3]), -1 if p[4] == "-" else 1, int(p[5])))
    for g in out:
        out[g].sort()
    return out


def _near_copy(cps, x, slack):
    """The copy (start, end, ...) within slack bases of position x, nearest
    first, or None."""
    best = None
    for c in cps:
        d = 0 if c[0] <= x <= c[1] else min(abs(c[0] - x), abs(x - c[1]))
        if d <= slack and (best is None or d < best[0]):
            best = (d, c)
    return best[1] if best else None


def unique_coord(cps):
    """A genome position's place along the single-copy sequence: the bases
    before it that lie in no copy (a base inside a copy: those before the
    copy)."""
    iv = copy_intervals(cps)
    keys = [m[0] for m in iv]
    before = [0]
    for a, b in iv:
        before.append(before[-1] + b - a + 1)

    def f(x):
        i = bisect.bisect_right(keys, x) - 1
        if i < 0:
            return x
        a, b = iv[i]
        return a - before[i] if x <= b else x - before[i + 1]
    return f


def unique_bp(iv, s, e):
    """Bases of [s, e] outside the merged intervals iv."""
    return e - s + 1 - overlap_len([[s, e]], iv)


def repeat_figures(t, rows, table=None, min_unique=200, slack=300, min_cover=0.9, tol_far=1000):
    """How rows (in the aligner's coordinates of genome 2) fare on the truth's
    repeat copies:
      rows_rep, rev_rep   rows with fewer than min_unique bases outside the
                          copies in either genome (and more inside them), and
                          those of them on the
                          strand that holds the fewer single-copy bases (they
                          read as inversions)
      bp_rep              breakpoints that rest on repeat sequence alone: the
                          ends of the rows' collinear chains (as the scorer
                          chains them) made only of such rows
      mediated            per repeat-mediated inversion (kind, family, start1,
                          end1, cover, found, named): cover the share of the
                          inverted stretch's single-copy bases that the rows
                          place right at 1 kb, found when it reaches min_cover;
                          named (with a repeat table: None without) when the
                          table has a copy within slack bases of the stretch's
                          both ends in both genomes (where the truth has one)
    """
    res = {"mediated": []}
    named = []
    for kind, fam, s1, e1, s2, e2 in t.mediated:
        if kind != "inversion" or not s1:
            continue
        if table is None:
            named.append(None)
            continue
        # Every end where the genome still holds a copy (one genome's copy
        # may have been lost since, or its stretch deleted).
        ends = [(1, s1 - 1), (1, e1 + 1)] + ([(2, s2 - 1), (2, e2 + 1)] if s2 else [])
        ends = [(g, x) for g, x in ends if _near_copy(t.copies[g], x, slack) is not None]
        named.append(all(_near_copy(table[g], x, slack) is not None for g, x in ends))
    if t.is_draft():
        rows = to_complete_rows(t, rows)
        t = t.completed()
    single = t.single()
    c1, c2 = copy_intervals(t.copies[1]), copy_intervals(t.copies[2])
    fwd = sum(b[1] - b[0] + 1 for b in single.blocks if b[4] > 0)
    rev = sum(b[1] - b[0] + 1 for b in single.blocks if b[4] < 0)
    minority = -1 if fwd >= rev else 1
    def rests_on_repeats(r):
        # In either genome: under min_unique bases outside the copies, and
        # more in them (a short row of unique sequence is no repeat row).
        for iv, s, e in ((c1, r[0], r[1]), (c2, r[2], r[3])):
            u = unique_bp(iv, s, e)
            if u < min_unique and u < e - s + 1 - u:
                return True
        return False
    on_rep = [rests_on_repeats(r) for r in rows]
    res["rows_rep"] = sum(on_rep)
    res["rev_rep"] = sum(1 for r, o in zip(rows, on_rep) if o and r[4] == minority)
    closed = []
    chs = chains(rows, t.len1, t.len2, None, closed=closed)
    res["bp_rep"] = 0 if closed else sum(2 for ch in chs if all(on_rep[i] for i in ch))
    far = placed(rows, _bridged(t), tol_far)
    shared1 = merge([(b[0], b[1]) for b in single.blocks])
    k = 0
    for kind, fam, s1, e1, s2, e2 in t.mediated:
        if kind != "inversion" or not s1:
            continue
        arcs = [[s1, e1]] if s1 <= e1 else [[s1, t.len1], [1, e1]]
        inside = []
        for a, b in arcs:
            for x, y in shared1:
                if x <= b and y >= a:
                    inside.append([max(a, x), min(b, y)])
        inside = merge(inside)
        cover = overlap_len(far, inside) / total(inside) if inside else float("nan")
        res["mediated"].append((kind, fam, s1, e1, cover, cover >= min_cover, named[k]))
        k += 1
    return res
