#!/usr/bin/env python3
"""The cohort page (workflow/scripts/cohort_page.py) of a large cohort: its size
and how soon Chromium shows it.

    cohort_page.py BUILD_DIR [--genomes 100] [--length BP] [--seed S] [--loads 3] [--cohort PREFIX]

The cohort is bench/cohort.py's block-level one (spineCohort on pair files
written straight from a simulation: N genomes of --length bp, each one
rearrangement of 1-50 kb away from an earlier one; no alignment). Then
cohort_page.py makes the page, and headless Chromium (over its DevTools pipe)
opens it --loads times, each in a fresh tab. Printed: the cohort (genomes,
units, drawn units), the page's size, the time to write it, and per load the
time from navigation to the tracks drawn (the page's own mark, taken after the
first frame with every track in it), then the time to order the tracks by name
and to show a hovered unit in every genome. Targets: under 10 MB, drawn within
2 s. Files go to BUILD_DIR/cohort-page-bench. With --cohort PREFIX, the page
of a cohort spineCohort already wrote (e.g. the end-to-end run of make
cohort-bench) is measured instead, written beside it as PREFIX.bench.html.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "workflow", "scripts"))
import cohort  # noqa: E402
import devtools  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("--genomes", type=int, default=100)
    ap.add_argument("--length", type=int, default=5000000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--loads", type=int, default=3)
    ap.add_argument("--chromium")
    ap.add_argument("--cohort")
    a = ap.parse_args()
    if a.cohort:
        prefix = os.path.abspath(a.cohort)
        page = prefix + ".bench.html"
        with open(prefix + ".types.tsv") as f:
            a.genomes = sum(1 for _ in f) - 1
    else:
        root = os.path.join(os.path.abspath(a.build), "cohort-page-bench")
        os.makedirs(root, exist_ok=True)
        cohort.big_cohort(a.build, root, a.genomes, a.length, a.seed)
        prefix = os.path.join(root, f"big{a.genomes}", "cohort")
        page = prefix + ".html"
    t = time.time()
    subprocess.run([sys.executable, os.path.join(HERE, "..", "workflow", "scripts", "cohort_page.py"), prefix, page],
                   check=True)
    written = time.time() - t
    with open(prefix + ".units.tsv") as f:
        rows = [line.split("\t") for line in f][1:]
    units = len({r[0] for r in rows})
    drawn = sum(1 for r in rows if r[10] != ".")
    size = os.path.getsize(page)
    print(f"{a.genomes} genomes{'' if a.cohort else f' of {a.length} bp'}, {units} units ({drawn} drawn), page {size / 1e6:.2f} MB "
          f"written in {written:.2f} s")
    times = []
    with devtools.chromium(a.chromium) as browser:
        for i in range(a.loads):
            p = devtools.Page(browser, page)
            if p.until("window.cohortDrawn", timeout=60) is None:
                sys.exit("cohort-page-bench: the page did not draw its tracks in 60 s")
            shown = p.js("window.cohortDrawn")
            paths = p.js("[...document.querySelectorAll('#tracks div.row')]"
                         ".reduce((n, r) => n + cohortPage.units(+r.dataset.g).length, 0)")
            reorder = p.js("(() => { const t = performance.now(); cohortPage.arrange('name'); "
                           "return performance.now() - t; })()")
            hover = p.js("""(() => {
                const c = document.getElementById('units'), g = cohortPage.order()[0];
                const b = cohortPage.box(g, cohortPage.units(g)[0]);
                const t = performance.now();
                c.dispatchEvent(new MouseEvent('mousemove', {bubbles: true, clientX: b.x + b.width / 2,
                                                             clientY: b.y + b.height / 2}));
                document.getElementById('info').getBoundingClientRect();
                return performance.now() - t; })()""")
            errors = p.errors()
            if paths != drawn or errors:
                sys.exit(f"cohort-page-bench: {paths} units drawn of {drawn}; errors: {errors}")
            marks = p.js("performance.getEntriesByType('mark').map(m => m.name.replace('cohort-', '') + ' ' + "
                         "Math.round(m.startTime))").copy()
            nav = p.js("(() => { const n = performance.getEntriesByType('navigation')[0]; "
                       "return 'html ' + Math.round(n.responseEnd) + ' dom ' + Math.round(n.domInteractive); })()")
            print(f"  load {i + 1}: ms after navigation: {nav}, {', '.join(marks)}")
            times.append(shown)
            print(f"  load {i + 1}: tracks drawn {shown / 1000:.2f} s after navigation; order by name "
                  f"{reorder:.0f} ms; hover {hover:.0f} ms")
    print(f"median time to the tracks drawn: {statistics.median(times) / 1000:.2f} s (target 2 s); "
          f"size {size / 1e6:.2f} MB (target 10 MB)")


if __name__ == "__main__":
    main()
