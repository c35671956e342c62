#!/usr/bin/env python3
"""make truth: both aligners against the exact truth of simulated pairs.

    truth.py BUILD_DIR [--full] [--fresh] [--only TEXT|repeats|plain]

Every pair comes from tests/simulate_pair.py (both genomes descend from one
ancestor, so every base's partner is known): genome 2 rearranged by 5 or 30
events (inversions across the origin and symmetric about the terminus,
inversions elsewhere, moves, inverted moves, deletions, insertions), opened at
another place and written on the other strand, both genomes diverged at a
pairwise rate of point mutations (10% of them short indels), with short
hypervariable windows; some pairs with genome 2 cut into a draft (contigs of a
given N50, shuffled and turned).

spineAlign and progressiveMauve align every pair, one after the other, each
timed (wall clock) with its peak memory (maximum resident set size); both
backbones are scored against the truth (tests/sim/score.py: placed within
100 bp and at 1 kb, shared bases found, inversions of 1 kb or more found and
those across the origin, breakpoint F1 within 200 bp, rows that place fewer
than half their bases right at 1 kb) and go through
spineOrient and the pipeline to spineStats, beside the truth's own backbone
(backbone share, inversions, DCJ distance); for drafts also the DCJ distance
spineStats gives with spineOrient's map (no adjacency across a contig join)
and the distance of the same rows in the true order of the complete genome 2.

Pairs with repeat families (rep_*; --only repeats runs them alone, --only
plain the others): 3 IS families of 8 copies in the ancestor, 8 new copies
transposed to random sites and 2 lost along each lineage, 5 rRNA operons near
the origin on the leading strand, half of the inversions and deletions made by
recombination between two copies of a family (breakpoints inside the copies),
genome 2 opened elsewhere and turned; 10 or 20 events, 0.1 to 5% divergence,
genomes of 500 kb (quick: 2 seeds a divergence) or 1 to 5 Mb (full: 10
seeds). spineAlign
also writes its repeat table (--repeats). Their table gives, against the truth
of the single-copy sequence (tests/sim/truth.py, Truth.single: a transposed
copy is an insertion, an inversion between two copies ends at their unique
flanks), the inversions found, breakpoint F1, spineStats' inversions and DCJ
distance beside the truth's, and on the truth's repeat copies: rows with fewer
than 200 bp outside the copies in either genome (rep.rows) and those of them
on the minority strand (rep.rev), breakpoints of collinear chains made of such
rows alone (rep.bp), repeat-mediated inversions found from their unique
sequence (med.inv) and, for spineAlign, named by a copy of its repeat table
within 300 bp of each end (named). Written to repeats.tsv.

The quick grid (the default: 5 divergences, 2 draft seeds, 300 kb genomes,
about 5 minutes) and the full one (--full: 9 divergences and 2 seeds for the
complete pairs, 10 seeds for the drafts, 5 and 30 events by turns, 1 Mb
genomes, about an hour on two cores, progressiveMauve taking nearly all of
it). Files go to BUILD_DIR/truth/quick or full; the aligners' backbones and
their time and memory are kept (PAIR/ALIGNER.align.json) and reused unless
--fresh (the scores are worked out again every time). The table is also
written to truth.tsv there.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "sim"))
import truth as T  # noqa: E402
import score as S  # noqa: E402

ALIGNERS = ("spineAlign", "progressiveMauve")


def grid(full):
    """(name, simulate_pair options) of every pair."""
    length = 1_000_000 if full else 300_000
    divs = [0.001, 0.01, 0.04, 0.08, 0.12, 0.15, 0.20, 0.25, 0.30] if full else [0.001, 0.04, 0.12, 0.20, 0.30]
    seeds = [1, 2] if full else [1]
    draft_seeds = list(range(1, 11)) if full else [1, 2]
    n50s = [200_000, 50_000, 20_000]
    events = [5, 30]
    hv = max(1, length // 100_000)
    pairs = []
    base = ["--length", str(length), "--rotate", "--flip", "--hypervariable", str(hv), "--quiet"]
    for d in divs:
        for ev in events:
            for seed in seeds:
                pairs.append((f"d{d * 100:g}_e{ev}_s{seed}", d, ev, None, seed,
                              base + ["--divergence", str(d), "--events", str(ev), "--seed", str(seed)]))
    for n50 in n50s:
        for seed in draft_seeds:
            ev = events[seed % 2]  # 5 and 30 events by turns
            if True:
                pairs.append((f"d2_e{ev}_n{n50 // 1000}k_s{seed}", 0.02, ev, n50, seed,
                              base + ["--divergence", "0.02", "--events", str(ev), "--seed", str(seed),
                                      "--draft", str(n50)]))
    return pairs


REPEAT_OPTIONS = ["--repeats", "0", "--is-families", "3", "--is-copies", "8", "--transposed", "8", "--rrna", "5",
                  "--mediated", "0.5", "--rotate", "--flip", "--quiet"]


def repeat_grid(full):
    """(name, divergence, events, length, seed, simulate_pair options) of the
    pairs with repeat families: 3 IS families of 8 copies, 8 transpositions
    (and 2 copies lost) along each lineage, 5 rRNA operons, half the
    inversions and deletions between two copies of a family."""
    divs = [0.001, 0.01, 0.02, 0.05] if full else [0.001, 0.01, 0.05]
    pairs = []
    for k, d in enumerate(divs):
        # The full grid repeats its 10 seeds at every divergence; the quick
        # one takes 2 seeds of its own at each.
        for seed in (range(1, 11) if full else (2 * k + 1, 2 * k + 2)):
            length = [1_000_000, 2_000_000, 3_000_000, 5_000_000][seed % 4] if full else 500_000
            ev = 10 if seed % 2 else 20
            pairs.append((f"rep_{length // 1000}k_d{d * 100:g}_e{ev}_s{seed}", d, ev, length, seed,
                          REPEAT_OPTIONS + ["--length", str(length), "--divergence", str(d), "--events", str(ev),
                                            "--seed", str(seed), "--hypervariable", str(max(1, length // 100_000))]))
    return pairs


def run_measured(cmd, stdout_path, log_path):
    """Runs cmd; returns (exit status, wall seconds, peak RSS in MB)."""
    with open(stdout_path, "wb") as out, open(log_path, "wb") as log:
        start = time.monotonic()
        p = subprocess.Popen(cmd, stdout=out, stderr=log)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.monotonic() - start
    return os.waitstatus_to_exitcode(status), wall, usage.ru_maxrss / 1024.0


def align(tool, bin_dir, g1, g2, work, table=None):
    bb = os.path.join(work, f"{tool}.backbone")
    log = os.path.join(work, f"{tool}.log")
    if tool == "spineAlign":
        extra = ["--repeats", table] if table else []
        st, s, mb = run_measured([os.path.join(bin_dir, "spineAlign")] + extra + [g1, g2], bb, log)
    else:
        # progressiveMauve writes .sslist files beside its inputs: it reads links.
        links = []
        for i, g in enumerate((g1, g2), 1):
            link = os.path.join(work, f"genome{i}.fa")
            if os.path.lexists(link):
                os.remove(link)
            os.symlink(os.path.abspath(g), link)
            links.append(link)
        st, s, mb = run_measured([shutil.which("progressiveMauve"), f"--output={work}/progressiveMauve.xmfa",
                                  f"--backbone-output={bb}"] + links, os.devnull, log)
        for link in links:
            for junk in (link + ".sslist", os.path.join(work, "progressiveMauve.xmfa")):
                if os.path.exists(junk):
                    os.remove(junk)
    if st != 0:
        raise RuntimeError(f"{tool} failed (see {log})")
    return bb, s, mb


def stats_has_map(bin_dir):
    r = subprocess.run([os.path.join(bin_dir, "spineStats"), "--help"], capture_output=True, text=True)
    return "--map" in r.stdout


def fnum(v, form):
    if v is None or v == "":
        return "-"
    try:
        return format(float(v), form)
    except ValueError:
        return str(v)


COLUMNS = [
    # header, key, format
    ("div%", "div", "s"), ("ev", "events", "s"), ("N50", "n50", "s"), ("seed", "seed", "s"),
    ("aligner", "aligner", "s"), ("s", "seconds", ".1f"), ("MB", "mb", ".0f"),
    ("plc100", "placed_100", ".4f"), ("plc1k", "placed_1k", ".4f"), ("found", "found", ".4f"),
    ("inv", "inv", "s"), ("inv@ori", "inv_origin", "s"), ("bpF1", "bp_f1", ".3f"), ("misp", "misplaced", "s"),
    ("share", "backbone_share", ".4f"), ("T.share", "truth_backbone_share", ".4f"),
    ("invs", "inversions", "s"), ("T.invs", "truth_inversions", "s"),
    ("DCJ", "dcj_distance", "s"), ("DCJmap", "map_dcj_distance", "s"), ("T.DCJ", "truth_dcj_distance", "s"),
    ("DCJtrue", "true_order_dcj_distance", "s"), ("T.true", "truth_true_order_dcj_distance", "s"),
    ("joins", "map_contig_joins", "s"),
]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build")
    ap.add_argument("--full", action="store_true", help="1 Mb genomes, more divergences and seeds")
    ap.add_argument("--fresh", action="store_true", help="align and score again what was kept")
    ap.add_argument("--only", help="only pairs whose name holds this text; 'repeats': the pairs with repeat "
                    "families, 'plain': the others")
    a = ap.parse_args(argv[1:])
    bin_dir = os.path.join(os.path.abspath(a.build), "bin")
    for prog in ("spineAlign", "spineOrient", "spineClean", "pairCoords", "spineTrace", "spineStats"):
        if not os.access(os.path.join(bin_dir, prog), os.X_OK):
            print(f"truth: {bin_dir}/{prog} is missing: make build first", file=sys.stderr)
            return 1
    if not shutil.which("progressiveMauve"):
        print("truth: progressiveMauve is not installed (apt-get install progressivemauve)", file=sys.stderr)
        return 1
    with_map = stats_has_map(bin_dir)
    top = os.path.join(os.path.abspath(a.build), "truth", "full" if a.full else "quick")
    os.makedirs(top, exist_ok=True)
    rows = []
    reps = []
    pairs = grid(a.full) + repeat_grid(a.full)
    if a.only == "repeats":
        pairs = [p for p in pairs if p[0].startswith("rep_")]
    elif a.only == "plain":
        pairs = [p for p in pairs if not p[0].startswith("rep_")]
    elif a.only:
        pairs = [p for p in pairs if a.only in p[0]]
    t_start = time.monotonic()
    for k, (name, d, ev, n50, seed, opts) in enumerate(pairs, 1):
        work = os.path.join(top, name)
        os.makedirs(work, exist_ok=True)
        prefix = os.path.join(work, "pair")
        stamp = prefix + ".options"
        made = open(stamp).read() if os.path.exists(stamp) else None
        fresh = a.fresh or made != " ".join(opts) or not os.path.exists(prefix + ".truth")
        if fresh:
            subprocess.run([sys.executable, os.path.join(ROOT, "tests", "simulate_pair.py")] + opts + [prefix],
                           check=True)
            with open(stamp, "w") as f:
                f.write(" ".join(opts))
        t = T.Truth(prefix + ".truth")
        print(f"== [{k}/{len(pairs)}] {name} ({time.monotonic() - t_start:.0f} s)", file=sys.stderr, flush=True)
        for f in os.listdir(work):
            if f.startswith("truth"):
                os.remove(os.path.join(work, f))
        repeat = name.startswith("rep_")
        for tool in ALIGNERS:
            jpath = os.path.join(work, f"{tool}.align.json")
            bb = os.path.join(work, f"{tool}.backbone")
            table = os.path.join(work, f"{tool}.repeats") if repeat and tool == "spineAlign" else None
            if os.path.exists(jpath) and os.path.exists(bb) and (not table or os.path.exists(table)) and not fresh:
                with open(jpath) as f:
                    secs, mb = json.load(f)
            else:
                bb, secs, mb = align(tool, bin_dir, prefix + ".1.fa", prefix + ".2.fa", work, table)
                with open(jpath, "w") as f:
                    json.dump([secs, mb], f)
            brows = T.read_backbone(bb)
            sc = T.score(t, brows)
            if repeat:
                reps.append(repeat_row(t, brows, sc, bin_dir, prefix, work, tool, table, name, d, ev, n50, seed,
                                       secs, mb))
                continue
            lf = S.listing_figures(t.single(), brows, bin_dir, prefix + ".2.fa", work, tool, stats_map=with_map)
            r = {"pair": name, "div": f"{d * 100:g}", "events": ev, "n50": f"{n50 // 1000}k" if n50 else "-",
                 "seed": seed, "aligner": tool, "seconds": secs, "mb": mb,
                 "inv": f"{sc['inversions_found']}/{sc['inversions']}",
                 "inv_origin": f"{sc['across_origin_found']}/{sc['across_origin']}",
                 "misplaced": len(sc["misplaced"])}
            for key in ("placed_100", "placed_1k", "found", "bp_f1", "bp_precision", "bp_recall",
                        "inversions_found", "inversions", "across_origin_found", "across_origin"):
                r["s_" + key if key.startswith("inversions") or key.startswith("across") else key] = sc[key]
            for key in ("backbone_share", "inversions", "dcj_distance", "map_dcj_distance", "map_contig_joins",
                        "truth_backbone_share", "truth_inversions", "truth_dcj_distance",
                        "true_order_dcj_distance", "truth_true_order_dcj_distance"):
                r[key] = lf.get(key)
            rows.append(r)

    if rows:
        table = [[c[0] for c in COLUMNS]] + [[fnum(r.get(c[1]), c[2]) for c in COLUMNS] for r in rows]
        widths = [max(len(t[i]) for t in table) for i in range(len(COLUMNS))]
        print()
        print(f"make truth ({'full' if a.full else 'quick'}): {len(rows) // len(ALIGNERS)} pairs, "
              f"{'1 Mb' if a.full else '300 kb'} genomes; T. = the truth's own backbone through the same pipeline")
        for t_ in table:
            print("  ".join(v.rjust(w) if i not in (4,) else v.ljust(w) for i, (v, w) in enumerate(zip(t_, widths))))
        with open(os.path.join(top, "truth.tsv"), "w") as f:
            for t_ in table:
                f.write("\t".join(t_) + "\n")
        summarize(rows)
    if reps:
        table = [[c[0] for c in REPEAT_COLUMNS]] + [[fnum(r.get(c[1]), c[2]) for c in REPEAT_COLUMNS] for r in reps]
        widths = [max(len(t[i]) for t in table) for i in range(len(REPEAT_COLUMNS))]
        print()
        print(f"make truth, repeat families ({'full' if a.full else 'quick'}): {len(reps) // len(ALIGNERS)} pairs; "
              "inversions, breakpoints and DCJ against the truth of the single-copy sequence (T.)")
        for t_ in table:
            print("  ".join(v.rjust(w) if i not in (4,) else v.ljust(w) for i, (v, w) in enumerate(zip(t_, widths))))
        with open(os.path.join(top, "repeats.tsv"), "w") as f:
            for t_ in table:
                f.write("\t".join(t_) + "\n")
        summarize_repeats(reps)
    print(f"\nfiles: {top}/")
    return 0


REPEAT_COLUMNS = [
    ("len", "length", "s"), ("div%", "div", "s"), ("ev", "events", "s"), ("seed", "seed", "s"),
    ("aligner", "aligner", "s"), ("s", "seconds", ".1f"), ("MB", "mb", ".0f"),
    ("plc1k", "placed_1k", ".4f"), ("found", "found", ".4f"), ("misp", "misplaced", "s"),
    ("inv", "inv", "s"), ("bpF1", "bp_f1", ".3f"),
    ("invs", "inversions", "s"), ("T.invs", "truth_inversions", "s"),
    ("DCJ", "dcj_distance", "s"), ("T.DCJ", "truth_dcj_distance", "s"),
    ("rep.rows", "rows_rep", "s"), ("rep.rev", "rev_rep", "s"), ("rep.bp", "bp_rep", "s"),
    ("med.inv", "med_found", "s"), ("named", "med_named", "s"),
]


def repeat_row(t, brows, sc, bin_dir, prefix, work, tool, table, name, d, ev, length, seed, secs, mb):
    """The figures of one aligner on a pair with repeat families: the base-level
    ones against the whole truth, inversions, breakpoints and the pipeline's
    DCJ against the single-copy truth, and how the rows fare on the copies."""
    lf = S.listing_figures(t.single(), brows, bin_dir, prefix + ".2.fa", work, tool)
    rf = T.repeat_figures(t, brows, T.read_repeat_table(table) if table else None)
    med = rf["mediated"]
    r = {"pair": name, "length": f"{length // 1000}k", "div": f"{d * 100:g}", "events": ev, "seed": seed,
         "aligner": tool, "seconds": secs, "mb": mb, "placed_1k": sc["placed_1k"], "found": sc["found"],
         "misplaced": len(sc["misplaced"]), "inv": f"{sc['inversions_found']}/{sc['inversions']}",
         "bp_f1": sc["bp_f1"], "rows_rep": rf["rows_rep"], "rev_rep": rf["rev_rep"], "bp_rep": rf["bp_rep"],
         "med_found": f"{sum(m[5] for m in med)}/{len(med)}",
         "med_named": f"{sum(bool(m[6]) for m in med)}/{len(med)}" if table else "-", "mediated": med}
    for key in ("inversions", "dcj_distance", "truth_inversions", "truth_dcj_distance"):
        r[key] = lf.get(key)
    return r


def num(v):
    """A figure of the table as a number, or None for NA and the like."""
    try:
        return float(v)
    except (TypeError, ValueError):
        return None


def summarize_repeats(reps):
    """The targets on the pairs with repeat families, per aligner."""
    print()
    for tool in ALIGNERS:
        mine = [r for r in reps if r["aligner"] == tool]
        if not mine:
            continue
        parts = [f"{tool}:"]
        for key, truth_key, what in (("inversions", "truth_inversions", "inversions"),
                                     ("dcj_distance", "truth_dcj_distance", "DCJ")):
            vals = [(num(r[key]), num(r[truth_key])) for r in mine]
            vals = [(x, y) for x, y in vals if x is not None and y is not None]
            eq = sum(x == y for x, y in vals)
            worst = max((x - y for x, y in vals), default=0)
            parts.append(f"{what} equal to the single-copy truth's in {eq}/{len(vals)} (at most {worst:+g});")
        med = [m for r in mine for m in r["mediated"]]
        parts.append(f"reverse rows on repeats {sum(r['rev_rep'] for r in mine)} "
                     f"(rows {sum(r['rows_rep'] for r in mine)}), breakpoints on repeats "
                     f"{sum(r['bp_rep'] for r in mine)}; repeat-mediated inversions found "
                     f"{sum(m[5] for m in med)}/{len(med)}"
                     + (f", named {sum(bool(m[6]) for m in med)}/{len(med)}" if tool == "spineAlign" else ""))
        print(" ".join(parts))


def summarize(rows):
    """The figures the targets speak of, counted over the grid."""
    print()
    for tool in ALIGNERS:
        mine = [r for r in rows if r["aligner"] == tool]
        drafts = [r for r in mine if r["n50"] != "-"]
        complete = [r for r in mine if r["n50"] == "-"]
        line = [f"{tool}:"]
        if complete:
            eq = sum(num(r["dcj_distance"]) == num(r["truth_dcj_distance"]) for r in complete)
            allinv = sum(r["s_inversions_found"] == r["s_inversions"] for r in complete)
            line.append(f"complete pairs: DCJ equal to the truth's in {eq}/{len(complete)}, "
                        f"every inversion found in {allinv}/{len(complete)};")
        if drafts:
            def count(key):
                vals = [(num(r[key]), num(r["truth_true_order_dcj_distance"])) for r in drafts]
                vals = [(a, b) for a, b in vals if a is not None and b is not None]
                eq = sum(a == b for a, b in vals)
                worst = max((a - b for a, b in vals), default=0)
                return f"{eq}/{len(vals)} equal, at most {worst:+g}"
            share = sum(abs(num(r["backbone_share"]) - num(r["truth_backbone_share"])) <= 0.02 for r in drafts
                        if num(r["backbone_share"]) is not None and num(r["truth_backbone_share"]) is not None)
            line.append(f"drafts against the true order: DCJ as oriented {count('dcj_distance')}"
                        + (f"; with --map {count('map_dcj_distance')}" if any(r.get('map_dcj_distance') for r in drafts)
                           else "")
                        + f"; backbone share within 0.02 of the truth's in {share}/{len(drafts)}")
        print(" ".join(line))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
