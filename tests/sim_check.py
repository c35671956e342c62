#!/usr/bin/env python3
"""Checks a backbone listing of a simulated pair against the simulation's truth.

    sim_check.py TRUTH_TSV LISTING [--map MAP_TSV] [--min-inversion 1000] [--min-cover 0.9]

TRUTH_TSV is what simulate_pair.py wrote; LISTING is spineTrace's output for
the pair, with genome 2 on the strand of genome 1 (as simulated, or turned by
spineOrient when it was simulated on the other strand: give its --map output
as MAP_TSV and the truth is read in the oriented coordinates). It checks that

  * every reversed piece (inversion or turned transposition) of at least
    --min-inversion bp shows as RC rows at its place: RC rows whose genome-1
    and genome-2 ranges lie in the piece cover at least --min-cover of its
    genome-1 length;
  * at least 99% of the aligned genome-1 bases of the listing are placed
    right: in a row that meets the same piece in both genomes, on the piece's
    strand;
  * at least 90% of the genome-1 bases that the two genomes share are aligned.

Prints one line per reversed piece and the totals; exit status 1 on failure.
"""
import argparse
import sys


def read_truth(path):
    pieces = []
    with open(path) as f:
        header = f.readline().rstrip("\n").split("\t")
        if header[:6] != ["kind", "g1_start", "g1_end", "g2_start", "g2_end", "strand"]:
            sys.exit(f"sim_check: {path}: not a truth table")
        for line in f:
            kind, s1, e1, s2, e2, strand = line.rstrip("\n").split("\t")
            pieces.append((kind, int(s1), int(e1), int(s2), int(e2), strand))
    return pieces


def read_map(path):
    """spineOrient's map: name, length, original start, new start, strand, ..."""
    units = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 5:
                units.append((int(fields[2]), int(fields[1]), int(fields[3]), fields[4] == "-"))
    return units


def orient(pieces, units):
    """The truth with genome-2 positions and strands as spineOrient turned and
    ordered the records (a piece lies within one record)."""
    out = []
    for kind, s1, e1, s2, e2, strand in pieces:
        if s2:
            for start, length, new, turned in units:
                if start <= s2 <= start + length - 1:
                    p, q = s2 - start + 1, e2 - start + 1
                    if turned:
                        s2, e2 = new + length - q, new + length - p
                        strand = "+" if strand == "-" else "-"
                    else:
                        s2, e2 = new + p - 1, new + q - 1
                    break
        out.append((kind, s1, e1, s2, e2, strand))
    return out


def read_listing(path):
    rows = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 9:
                continue
            s1, e1, s2, e2 = int(fields[0]), int(fields[1]), int(fields[3]), int(fields[4])
            rows.append((s1, e1, min(abs(s2), abs(e2)), max(abs(s2), abs(e2)), s2 < 0, fields[8]))
    return rows


def overlap(a, b, c, d):
    return max(0, min(b, d) - max(a, c) + 1)


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("truth")
    p.add_argument("listing")
    p.add_argument("--map", help="spineOrient's map of genome 2's records")
    p.add_argument("--min-inversion", type=int, default=1000)
    p.add_argument("--min-cover", type=float, default=0.9)
    a = p.parse_args(argv[1:])
    pieces = read_truth(a.truth)
    if a.map:
        pieces = orient(pieces, read_map(a.map))
    rows = read_listing(a.listing)
    homologous = [pc for pc in pieces if pc[0] not in ("insertion", "deletion")]
    aligned = sum(r[1] - r[0] + 1 for r in rows)
    # The strand that most of the listing says genome 2 is on against the truth.
    agree = flipped = 0
    for s1, e1, s2, e2, rev, _ in rows:
        for kind, t1, u1, t2, u2, strand in homologous:
            ov = overlap(s1, e1, t1, u1)
            if ov:
                if (strand == "-") == rev:
                    agree += ov
                else:
                    flipped += ov
    if flipped > agree:
        print("FAIL: most of the listing reads genome 2 on the other strand (orient it first)")
        return 1
    ok = True

    # Rows placed right, by genome-1 bases.
    # A row may reach a few bases past a piece end (they match by chance) or
    # run on into the next piece when the two touch in both genomes: its bases
    # count piece by piece.
    right = 0
    for s1, e1, s2, e2, rev, _ in rows:
        for kind, t1, u1, t2, u2, strand in homologous:
            if overlap(s2, e2, t2, u2) and (strand == "-") == rev:
                right += overlap(s1, e1, t1, u1)
    shared = sum(pc[2] - pc[1] + 1 for pc in homologous)
    print(f"aligned {aligned} bp of genome 1, {right} placed right ({right / max(aligned, 1):.4f}); "
          f"{shared} bp shared, {aligned / max(shared, 1):.4f} of it aligned")
    if right < 0.99 * aligned:
        print("FAIL: fewer than 99% of the aligned bases are placed right")
        ok = False
    if aligned < 0.9 * shared:
        print("FAIL: fewer than 90% of the shared bases are aligned")
        ok = False

    for kind, t1, u1, t2, u2, strand in homologous:
        if strand == "+" or u1 - t1 + 1 < a.min_inversion:
            continue
        cover = sum(overlap(s1, e1, t1, u1) for s1, e1, s2, e2, rev, label in rows
                    if label == "RC" and overlap(s2, e2, t2, u2) and overlap(s1, e1, t1, u1))
        frac = cover / (u1 - t1 + 1)
        verdict = "ok" if frac >= a.min_cover else "MISSED"
        print(f"{verdict}: {kind} of {u1 - t1 + 1} bp at genome-1 {t1}-{u1}, genome-2 {t2}-{u2}: "
              f"RC rows cover {frac:.3f}")
        if frac < a.min_cover:
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
