"""How far two backbone listings of the same genome pair agree.

Both listings are spineTrace output for the same two genomes (made from two
aligners' backbone files). Everything is measured on genome 1, whose
coordinates both listings share:

  share      backbone bp / aligned bp of a listing (rows with a backbone
             block name / all rows, genome-1 lengths)
  jaccard    |A & B| / |A | B| of the genome-1 bases that each listing puts in
             backbone rows (bb), in RC rows (rc) and in any row (aligned)
  strand     of the genome-1 bases that both listings align, the fraction on
             which they agree about the strand of genome 2

Only the standard library is used.
"""


def merge(intervals):
    """Sorted, merged, inclusive [start, end] intervals."""
    out = []
    for s, e in sorted(intervals):
        if out and s <= out[-1][1] + 1:
            if e > out[-1][1]:
                out[-1][1] = e
        else:
            out.append([s, e])
    return out


def total(intervals):
    return sum(e - s + 1 for s, e in intervals)


def overlap(a, b):
    """Bases in both of two merged interval lists."""
    i = j = n = 0
    while i < len(a) and j < len(b):
        s = max(a[i][0], b[j][0])
        e = min(a[i][1], b[j][1])
        if s <= e:
            n += e - s + 1
        if a[i][1] < b[j][1]:
            i += 1
        else:
            j += 1
    return n


def jaccard(a, b):
    union = total(a) + total(b) - overlap(a, b)
    return overlap(a, b) / union if union else 1.0


class Listing:
    """The genome-1 intervals of a listing: all rows, backbone rows, RC rows,
    and forward and reverse rows apart (for the strand comparison)."""

    def __init__(self, path):
        rows = {"all": [], "bb": [], "rc": [], "fwd": [], "rev": []}
        with open(path) as f:
            for lineno, line in enumerate(f, 1):
                fields = line.rstrip("\n").split("\t")
                if len(fields) == 1 and not fields[0]:
                    continue
                if len(fields) != 9:
                    raise ValueError(f"{path}: line {lineno}: not a listing row")
                s, e = int(fields[0]), int(fields[1])
                s, e = min(s, e), max(s, e)
                label = fields[8]
                reverse = fields[3].startswith("-")
                rows["all"].append((s, e))
                rows["rev" if reverse else "fwd"].append((s, e))
                if label == "RC":
                    rows["rc"].append((s, e))
                elif label != "HOM":
                    rows["bb"].append((s, e))
        for k in rows:
            setattr(self, k, merge(rows[k]))

    def share(self):
        aligned = total(self.all)
        return total(self.bb) / aligned if aligned else float("nan")


def compare(a, b):
    both = overlap(a.all, b.all)
    same = overlap(a.fwd, b.fwd) + overlap(a.rev, b.rev)
    return {
        "share_a": a.share(),
        "share_b": b.share(),
        "bb_jaccard": jaccard(a.bb, b.bb),
        "rc_jaccard": jaccard(a.rc, b.rc),
        "aligned_jaccard": jaccard(a.all, b.all),
        "strand": same / both if both else float("nan"),
        "aligned_a": total(a.all),
        "aligned_b": total(b.all),
    }


if __name__ == "__main__":
    import sys
    m = compare(Listing(sys.argv[1]), Listing(sys.argv[2]))
    print("\t".join(f"{k}={v:.4f}" if isinstance(v, float) else f"{k}={v}" for k, v in m.items()))
