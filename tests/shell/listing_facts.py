#!/usr/bin/env python3
"""What a backbone listing tells, worked out from the listing alone, to check
spineStats against (an implementation of its own: dictionaries and sets, the
DCJ distance from the adjacency graph built as a union of adjacency sets).

    listing_facts.py LISTING [LENGTH1 LENGTH2]

Prints spineStats' columns after `listing`, tab-separated, one header line
and one row.
"""
import sys
from fractions import Fraction

COLUMNS = ["rows", "collinear_blocks", "backbone_blocks", "backbone_rows", "hom_rows", "rc_rows",
           "backbone_bp1", "hom_bp1", "rc_bp1", "backbone_bp2", "hom_bp2", "rc_bp2", "aligned_bp1",
           "aligned_bp2", "backbone_share", "backbone_share_of_genome1", "backbone_share_of_genome2",
           "inversions", "inversion_bp1", "breakpoints", "dcj_distance"]


def share(part, whole):
    if not whole:
        return "NA"
    q = Fraction(part, whole) * 10000
    r = int(q) + (1 if q - int(q) >= Fraction(1, 2) else 0)
    return f"{r // 10000}.{r % 10000:04d}"


def main():
    path = sys.argv[1]
    lengths = [int(x) for x in sys.argv[2:4]] if len(sys.argv) >= 4 else [None, None]
    rows = []
    with open(path, newline="") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line:
                continue
            x = line.split("\t")
            rows.append({
                "s1": int(x[0]), "e1": int(x[1]), "s2": int(x[3]), "e2": int(x[4]),
                "ord": int(x[5].replace("2_HomBlock_", "")), "c2": int(x[-2]), "label": x[-1],
                "rev": x[3].startswith("-"),
            })
    n = len(rows)
    out = dict.fromkeys(COLUMNS, 0)
    out["rows"] = n
    labels = set()
    prev = None
    for r in rows:
        bp1 = abs(r["e1"] - r["s1"]) + 1
        bp2 = abs(r["e2"] - r["s2"]) + 1
        kind = {"HOM": "hom", "RC": "rc"}.get(r["label"], "backbone")
        if kind == "backbone":
            labels.add(r["label"])
        out[kind + "_rows"] += 1
        out[kind + "_bp1"] += bp1
        out[kind + "_bp2"] += bp2
        out["aligned_bp1"] += bp1
        out["aligned_bp2"] += bp2
        if not r["rev"] and (prev is None or prev["rev"] or r["ord"] != prev["ord"] + 1):
            out["collinear_blocks"] += 1
        prev = r
    out["backbone_blocks"] = len(labels)
    out["backbone_share"] = share(out["backbone_bp1"], out["aligned_bp1"])
    for g in (0, 1):
        out[f"backbone_share_of_genome{g + 1}"] = share(out[f"backbone_bp{g + 1}"], lengths[g])

    perm = sorted(r["c2"] for r in rows) == list(range(1, n + 1))

    # Inversions: groups of reverse rows linked to their listing neighbour (the
    # last row's neighbour is the first) when the genome-2 number falls by one.
    def linked(i):
        a, b = rows[i], rows[(i + 1) % n]
        fall = a["c2"] - b["c2"] == 1 or (perm and a["c2"] == 1 and b["c2"] == n)
        return n > 1 and a["rev"] and b["rev"] and fall

    links = [linked(i) for i in range(n)]
    starts = [i for i in range(n) if rows[i]["rev"] and not links[(i - 1) % n]]
    if not starts and n and all(links):
        starts = [0]
    last_pos1 = max([max(abs(r["s1"]), abs(r["e1"])) for r in rows] or [0])
    length1 = lengths[0] or last_pos1
    for s in starts:
        e = s
        while links[e] and (e + 1) % n != s:
            e = (e + 1) % n
        lo, hi = min(rows[s]["s1"], rows[s]["e1"]), max(rows[e]["s1"], rows[e]["e1"])
        out["inversion_bp1"] += hi - lo + 1 if hi >= lo else length1 - lo + 1 + hi
    out["inversions"] = len(starts)

    if not perm:
        out["breakpoints"] = out["dcj_distance"] = "NA"
    else:
        order2 = [None] * n
        for i, r in enumerate(rows):
            order2[r["c2"] - 1] = -(i + 1) if r["rev"] else i + 1
        adj2 = {(order2[k], order2[(k + 1) % n]) for k in range(n)}
        out["breakpoints"] = 0 if n < 2 else sum(
            1 for a in range(1, n + 1)
            if (a, a % n + 1) not in adj2 and (-(a % n + 1), -a) not in adj2)

        # Adjacencies as sets of block ends ("3h" head of block 3, "3t" tail).
        def ends(x, y):
            right = f"{abs(x)}{'h' if x > 0 else 't'}"
            left = f"{abs(y)}{'t' if y > 0 else 'h'}"
            return frozenset((right, left)) if right != left else frozenset((right + "*", left))

        adjacencies = [("A", ends(i, i % n + 1)) for i in range(1, n + 1)] + \
                      [("B", ends(order2[k], order2[(k + 1) % n])) for k in range(n)]
        parent = list(range(len(adjacencies)))

        def find(i):
            while parent[i] != i:
                parent[i] = parent[parent[i]]
                i = parent[i]
            return i

        by_end = {}
        for idx, (_, adj) in enumerate(adjacencies):
            for end in adj:
                by_end.setdefault(end.rstrip("*"), []).append(idx)
        for idxs in by_end.values():
            for j in idxs[1:]:
                parent[find(j)] = find(idxs[0])
        cycles = len({find(i) for i in range(len(adjacencies))})
        out["dcj_distance"] = n - cycles if n else 0

    print("\t".join(COLUMNS))
    print("\t".join(str(out[c]) for c in COLUMNS))


if __name__ == "__main__":
    main()
