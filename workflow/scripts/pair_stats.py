#!/usr/bin/env python3
"""One summary row for a genome pair, from its backbone listing.

    pair_stats.py PAIR GENOME1_INFO GENOME2_INFO LISTING > PAIR.stats.tsv

GENOME*_INFO are the tables prepare_genome.py writes (genome name and length);
LISTING is spineTrace's output. Writes a header line and one row:

  pair, genome1, genome2, length1, length2  the pair and its genomes (bp)
  rows             rows of the listing (aligned segments)
  collinear_blocks maximal runs of consecutive forward rows whose genome-2
                   ordinals (2_HomBlock_N) rise by exactly one; a reverse row
                   ends a run and is in none
  backbone_blocks  distinct labels other than HOM and RC
  reverse_rows     rows labelled RC
  aligned_bp       sum of genome-1 end - start + 1 over all rows
  backbone_bp      the same over rows labelled with a backbone block name
  backbone_share   backbone_bp / aligned_bp, 4 decimals (NA when nothing aligned)

Every listing row is checked (9 tab-separated fields, numbers where numbers
belong, 1_HomBlock_/2_HomBlock_ names, RC exactly on the rows whose genome-2
ends are negative); a faulty row stops the program with exit status 1 and a
message naming the line.
"""
import re
import sys

HEADER = ("pair", "genome1", "genome2", "length1", "length2", "rows",
          "collinear_blocks", "backbone_blocks", "reverse_rows",
          "aligned_bp", "backbone_bp", "backbone_share")

INT = re.compile(r"-?[0-9]+\Z")


class ListingError(Exception):
    pass


def read_info(path):
    with open(path) as f:
        lines = [l.rstrip("\n").split("\t") for l in f if l.strip()]
    if len(lines) != 2 or lines[0][:4] != ["genome", "format", "records", "length"] \
            or len(lines[1]) != 4 or not lines[1][3].isdigit():
        raise ListingError(f"{path}: not a genome table from prepare_genome.py")
    return lines[1][0], int(lines[1][3])


def listing_stats(path):
    rows = collinear = reverse = aligned = backbone_bp = 0
    labels = set()
    prev_fwd_ordinal = None          # genome-2 ordinal of the previous row if forward
    with open(path, newline="") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n").rstrip("\r")
            if not line:
                continue
            fields = line.split("\t")
            if len(fields) != 9:
                raise ListingError(f"{path}: line {lineno}: expected 9 tab-separated fields, found {len(fields)}")
            s1, e1, n1, s2, e2, n2, c1, c2, label = fields
            for v in (s1, e1, s2, e2, c1, c2):
                if not INT.match(v):
                    raise ListingError(f"{path}: line {lineno}: '{v}' is not a number")
            if not n1.startswith("1_HomBlock_") or not n1[11:].isdigit():
                raise ListingError(f"{path}: line {lineno}: '{n1}' is not a 1_HomBlock_ name")
            if not n2.startswith("2_HomBlock_") or not n2[11:].isdigit():
                raise ListingError(f"{path}: line {lineno}: '{n2}' is not a 2_HomBlock_ name")
            start, end = int(s1), int(e1)
            if start < 0 or end < start:
                raise ListingError(f"{path}: line {lineno}: genome-1 range {s1}..{e1} is not ascending and positive")
            is_reverse = s2.startswith("-")
            if is_reverse != (label == "RC") or is_reverse != e2.startswith("-"):
                raise ListingError(f"{path}: line {lineno}: label '{label}' does not match the genome-2 orientation")
            if label != "HOM" and label != "RC" and not re.match(r"2_HomBlock_[0-9]+\Z", label):
                raise ListingError(f"{path}: line {lineno}: unknown label '{label}'")

            rows += 1
            length = end - start + 1
            aligned += length
            ordinal = int(n2[11:])
            if is_reverse:
                reverse += 1
                prev_fwd_ordinal = None
            else:
                if prev_fwd_ordinal is None or ordinal != prev_fwd_ordinal + 1:
                    collinear += 1
                prev_fwd_ordinal = ordinal
            if label not in ("HOM", "RC"):
                labels.add(label)
                backbone_bp += length
    share = f"{backbone_bp / aligned:.4f}" if aligned else "NA"
    return [rows, collinear, len(labels), reverse, aligned, backbone_bp, share]


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    pair, info1, info2, listing = argv[1:]
    try:
        g1, len1 = read_info(info1)
        g2, len2 = read_info(info2)
        stats = listing_stats(listing)
    except (ListingError, OSError) as e:
        print(f"pair_stats: {e}", file=sys.stderr)
        return 1
    print("\t".join(HEADER))
    print("\t".join(str(v) for v in [pair, g1, g2, len1, len2] + stats))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
