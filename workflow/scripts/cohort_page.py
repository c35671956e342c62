#!/usr/bin/env python3
"""The interactive page of a cohort: one self-contained HTML file made from
what spineCohort wrote under PREFIX.

    cohort_page.py PREFIX OUT.html

Reads PREFIX.units.tsv, PREFIX.types.tsv, PREFIX.type_orders.tsv,
PREFIX.inversions.tsv, PREFIX.dcj.tsv and PREFIX.tree.nwk. The page shows
every genome as a track of its synteny units, in that genome's own order
(a draft's contigs one after the other, each from the contig holding the
earliest reference unit) with their strand, each unit in its colour (its
place along the reference); hovering a unit shows where it lies in every
genome, clicking it marks it in every track; the genomes are ordered by the
neighbour-joining tree (drawn beside the tracks), by name or by arrangement
type. Below: the arrangement types with their orders of core units, the
inversions, and the DCJ distances as a shaded table in the tracks' order.

The data go into the page as JSON beside its own small script and style: no
network, no other file. A missing or garbled input gives a message naming the
file and line and exit status 1, and no page is written (it is written under
a temporary name and renamed only when whole). Stdlib only.
"""
import html
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "report")

UNITS_HEADER = ["unit", "ref_start", "ref_end", "length", "core", "genomes", "genome", "record", "start", "end",
                "strand", "aligned_bp"]
TYPES_HEADER = ["genome", "type", "records", "core_units"]
ORDERS_HEADER = ["type", "genomes", "core_units", "order"]
INVERSIONS_HEADER = ["inversion", "start", "end", "length", "units", "origin_offset", "terminus_offset", "carriers",
                     "genomes"]


class InputError(Exception):
    pass


def unescape(name):
    """A genome name as spineCohort's tables write it (tab, line ends and
    backslash escaped) back to its own bytes."""
    if "\\" not in name:
        return name
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), name)


def read_table(path, header):
    """The rows of a tab-separated table (lists of fields, with their line
    numbers) after checking its header; header None: any header, returned
    first."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise InputError(f"cannot open {path}: {e.strerror}")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data[:e.start].count(b"\n") + 1
        raise InputError(f"{path}: line {line}: not UTF-8 text")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        raise InputError(f"{path}: line 1: empty file, expected the header line")
    first = lines[0].rstrip("\r").split("\t")
    if header is not None and first != header:
        raise InputError(f"{path}: line 1: expected the header {' '.join(header)}")
    width = len(first)
    rows = []
    for n, line in enumerate(lines[1:], start=2):
        fields = line.rstrip("\r").split("\t")
        if len(fields) != width:
            raise InputError(f"{path}: line {n}: expected {width} tab-separated fields, found {len(fields)}")
        rows.append((n, fields))
    return (first, rows) if header is None else rows


def number(path, line, text, what, kind=int):
    try:
        value = kind(text)
    except ValueError:
        value = None
    if value is None or (kind is int and value < 0) or (kind is float and value != value):
        raise InputError(f"{path}: line {line}: {what} {text!r} is not a {'whole ' if kind is int else ''}number")
    return value


def parse_newick(path, text):
    """The leaf names of a Newick tree and the tree as nested lists
    [name or None, length, children]."""
    pos = 0
    n = len(text)

    def fail(what):
        # Trailing line ends belong to the last line.
        line = text.count("\n", 0, min(pos, len(text.rstrip()))) + 1
        raise InputError(f"{path}: line {line}: {what}")

    def skip():
        nonlocal pos
        while pos < n and text[pos] in " \t\r\n":
            pos += 1

    def label():
        nonlocal pos
        skip()
        if pos < n and text[pos] == "'":
            out = []
            pos += 1
            while True:
                if pos >= n:
                    fail("a quoted name is not closed")
                if text[pos] == "'":
                    if pos + 1 < n and text[pos + 1] == "'":
                        out.append("'")
                        pos += 2
                        continue
                    pos += 1
                    return "".join(out)
                out.append(text[pos])
                pos += 1
        start = pos
        while pos < n and text[pos] not in "():,;[] \t\r\n'":
            pos += 1
        return text[start:pos]

    def node():
        nonlocal pos
        skip()
        children = []
        name = None
        if pos < n and text[pos] == "(":
            pos += 1
            while True:
                children.append(node())
                skip()
                if pos < n and text[pos] == ",":
                    pos += 1
                    continue
                if pos < n and text[pos] == ")":
                    pos += 1
                    break
                fail("expected ',' or ')' in the tree")
            skip()
            if pos < n and text[pos] not in ":,);":
                label()
        else:
            name = label()
            if not name:
                fail("a leaf without a name")
        skip()
        length = 0.0
        if pos < n and text[pos] == ":":
            pos += 1
            skip()
            start = pos
            while pos < n and text[pos] not in ",);":
                pos += 1
            try:
                length = float(text[start:pos])
            except ValueError:
                fail(f"branch length {text[start:pos].strip()!r} is not a number")
        return [name, length, children]

    skip()
    if text[pos:].strip() == ";":
        return [], None
    tree = node()
    skip()
    if pos >= n or text[pos] != ";":
        fail("the tree does not end in ';'")
    pos += 1
    skip()
    if pos != n:
        fail("text after the tree's ';'")
    leaves = []

    def walk(t):
        if t[0] is not None and not t[2]:
            leaves.append(t[0])
        for c in t[2]:
            walk(c)

    walk(tree)
    return leaves, tree


def load(prefix):
    """Everything the page shows, checked, as one JSON-able dict."""
    units_path = prefix + ".units.tsv"
    types_path = prefix + ".types.tsv"
    orders_path = prefix + ".type_orders.tsv"
    inv_path = prefix + ".inversions.tsv"
    dcj_path = prefix + ".dcj.tsv"
    tree_path = prefix + ".tree.nwk"

    genomes, gtype, grecords, index = [], [], [], {}
    for line, (g, t, records, core) in read_table(types_path, TYPES_HEADER):
        g = unescape(g)
        if g in index:
            raise InputError(f"{types_path}: line {line}: genome {g!r} listed twice")
        if not re.fullmatch(r"T[0-9]+", t):
            raise InputError(f"{types_path}: line {line}: type {t!r} is not T followed by a number")
        index[g] = len(genomes)
        genomes.append(g)
        gtype.append(t)
        grecords.append(number(types_path, line, records, "records"))
        number(types_path, line, core, "core_units")
    if not genomes:
        raise InputError(f"{types_path}: line 2: no genome")

    units, unit_index = [], {}
    # place[g]: the units genome g holds, [unit, record, start, end, strand, aligned_bp]
    place = [[] for _ in genomes]
    records = [[] for _ in genomes]
    record_index = [{} for _ in genomes]
    seen = set()
    for line, f in read_table(units_path, UNITS_HEADER):
        name, rs, re_, length, core, count, g, record, start, end, strand, aligned = f
        g = unescape(g)
        if g not in index:
            raise InputError(f"{units_path}: line {line}: genome {g!r} is not in {types_path}")
        gi = index[g]
        desc = (rs, re_, length, core, count)
        if name not in unit_index:
            if core not in ("yes", "no"):
                raise InputError(f"{units_path}: line {line}: core must be yes or no, not {core!r}")
            unit_index[name] = len(units)
            units.append({"name": name, "start": number(units_path, line, rs, "ref_start"),
                          "end": number(units_path, line, re_, "ref_end"),
                          "length": number(units_path, line, length, "length"), "core": core == "yes",
                          "genomes": number(units_path, line, count, "genomes"), "desc": desc})
        ui = unit_index[name]
        if units[ui]["desc"] != desc:
            raise InputError(f"{units_path}: line {line}: unit {name} has other reference positions or counts "
                             "than on its first line")
        if (ui, gi) in seen:
            raise InputError(f"{units_path}: line {line}: unit {name} in genome {g!r} a second time")
        seen.add((ui, gi))
        aligned = number(units_path, line, aligned, "aligned_bp")
        if strand == ".":
            if (record, start, end) != (".", ".", "."):
                raise InputError(f"{units_path}: line {line}: strand '.' (unit absent) with a place in the genome")
            continue
        if strand not in ("+", "-"):
            raise InputError(f"{units_path}: line {line}: strand must be +, - or ., not {strand!r}")
        if record not in record_index[gi]:
            record_index[gi][record] = len(records[gi])
            records[gi].append(record)
        place[gi].append([ui, record_index[gi][record], number(units_path, line, start, "start"),
                          number(units_path, line, end, "end"), 1 if strand == "+" else -1, aligned])
    for u in units:
        del u["desc"]
    listed = {gi for _, gi in seen}
    for gi, g in enumerate(genomes):
        if gi not in listed:
            raise InputError(f"{units_path}: genome {g!r} of {types_path} has no line")

    orders = []
    for line, (t, count, core, order) in read_table(orders_path, ORDERS_HEADER):
        signed = order.split()
        for s in signed:
            if s[:1] not in "+-" or len(s) < 2 or s[1:] not in unit_index:
                raise InputError(f"{orders_path}: line {line}: {s!r} is not a signed unit of {units_path}")
        orders.append({"type": t, "genomes": number(orders_path, line, count, "genomes"),
                       "core": number(orders_path, line, core, "core_units"), "order": signed})

    inversions = []
    for line, f in read_table(inv_path, INVERSIONS_HEADER):
        inversions.append({"name": f[0], "start": number(inv_path, line, f[1], "start"),
                           "end": number(inv_path, line, f[2], "end"),
                           "length": number(inv_path, line, f[3], "length"),
                           "units": number(inv_path, line, f[4], "units"),
                           "origin": number(inv_path, line, f[5], "origin_offset", float),
                           "terminus": number(inv_path, line, f[6], "terminus_offset", float),
                           "carriers": number(inv_path, line, f[7], "carriers"),
                           "genomes": [unescape(x) for x in f[8].split(",")] if f[8] else []})

    header, rows = read_table(dcj_path, None)
    if header[0] != "genome" or sorted(unescape(x) for x in header[1:]) != sorted(genomes):
        raise InputError(f"{dcj_path}: line 1: expected genome and the names of {types_path}")
    cols = [index[unescape(x)] for x in header[1:]]
    dcj = [[None] * len(genomes) for _ in genomes]
    done = set()
    for line, f in rows:
        g = unescape(f[0])
        if g not in index or g in done:
            raise InputError(f"{dcj_path}: line {line}: genome {g!r} is not one of the header's or comes twice")
        done.add(g)
        for ci, v in zip(cols, f[1:]):
            dcj[index[g]][ci] = None if v == "NA" else number(dcj_path, line, v, "distance")
    if len(done) != len(genomes):
        raise InputError(f"{dcj_path}: line {len(rows) + 1}: {len(genomes) - len(done)} genome(s) have no row")

    try:
        with open(tree_path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise InputError(f"cannot open {tree_path}: {e.strerror}")
    except UnicodeDecodeError:
        raise InputError(f"{tree_path}: line 1: not UTF-8 text")
    leaves, tree = parse_newick(tree_path, text)
    if sorted(leaves) != sorted(genomes):
        raise InputError(f"{tree_path}: line 1: the tree's leaves are not the genomes of {types_path}")

    def compact(t):
        return [index[t[0]] if t[0] is not None and not t[2] else -1, t[1], [compact(c) for c in t[2]]]

    return {"genomes": genomes, "types": gtype, "records": grecords, "recordNames": records, "units": units,
            "place": place, "orders": orders, "inversions": inversions, "dcj": dcj,
            "tree": compact(tree) if tree else None, "treeOrder": [index[x] for x in leaves],
            "title": os.path.basename(prefix)}


def script_json(data):
    """JSON that can stand inside a <script> element."""
    text = json.dumps(data, separators=(",", ":"), ensure_ascii=False)
    return text.replace("<", "\\u003c").replace("\u2028", "\\u2028").replace("\u2029", "\\u2029")


def page(data):
    with open(os.path.join(ASSETS, "cohort.css"), encoding="utf-8") as f:
        css = f.read()
    with open(os.path.join(ASSETS, "cohort.js"), encoding="utf-8") as f:
        js = f.read()
    title = f"Cohort {data['title']}: {len(data['genomes'])} genomes, {len(data['units'])} units"
    return (f'<!doctype html>\n<html lang="en"><head><meta charset="utf-8">\n<title>{html.escape(title)}</title>\n'
            f"<style>\n{css}</style>\n</head><body>\n<h1>{html.escape(title)}</h1>\n"
            '<div id="app"><p>This page needs JavaScript.</p></div>\n'
            f'<script id="cohort-data" type="application/json">{script_json(data)}</script>\n'
            f"<script>\n{js}</script>\n</body></html>\n")


def main(argv):
    if len(argv) != 3:
        print("usage: cohort_page.py PREFIX OUT.html", file=sys.stderr)
        return 1
    prefix, out = argv[1:]
    try:
        text = page(load(prefix))
    except InputError as e:
        print(f"cohort_page: {e}", file=sys.stderr)
        return 1
    part = out + ".part"
    try:
        with open(part, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(part, out)
    except OSError as e:
        print(f"cohort_page: cannot write {out}: {e.strerror}", file=sys.stderr)
        try:
            os.remove(part)
        except OSError:
            pass
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
