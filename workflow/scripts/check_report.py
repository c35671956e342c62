#!/usr/bin/env python3
"""Opens the workflow's HTML report in headless Chromium, as a reader would,
and checks that it shows what it should.

    check_report.py REPORT.html SUMMARY.tsv SCREENSHOT_DIR [CHROMIUM]

Chromium is driven over its DevTools protocol on a pipe (--remote-debugging-pipe:
no port, no network). Checks:
  - the page's own scripts run: the report application draws its menu;
  - the first page holds the summary table: the header of SUMMARY.tsv and one
    row a pair, cell for cell (a cohort run writes no summary: SUMMARY.tsv
    then names the results folder's summary that is not there, and only the
    charts and the cohort are checked);
  - every pair has a plot among the results, and each plot, shown the way the
    report's view button shows it, loads and decodes in the browser (a
    complete image with a size); a screenshot of each goes to SCREENSHOT_DIR;
  - every pair has its inversion table, a page with one row an inversion;
  - the rule graph draws a node and a label for each rule (clicking a node
    opens its rule) and the run-time charts a point for each job, drawn by
    Vega as SVG, with no note in their place;
  - when the workflow made a cohort (results/cohort/ beside SUMMARY.tsv), its
    tables and its interactive page are in the report;
  - the page raises no JavaScript error.
Prints one line a check ("ok: ..." or "FAILED: ...") and "N passed, N failed";
exits 1 when any check failed.
"""
import base64
import json
import os
import re
import sys

import devtools


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    report, summary, shots = argv[1:4]
    chromium = argv[4] if len(argv) == 5 else None
    table, pairs = None, []
    if os.path.exists(summary) or not os.path.isdir(os.path.join(os.path.dirname(summary), "cohort")):
        with open(summary) as f:
            table = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        pairs = [row[0] for row in table[1:]]
    os.makedirs(shots, exist_ok=True)

    passed = failed = 0

    def check(ok, what):
        nonlocal passed, failed
        if ok:
            passed += 1
            print(f"ok: {what}")
        else:
            failed += 1
            print(f"FAILED: {what}")
        return ok

    with devtools.chromium(chromium) as browser:
        try:
            check_page(devtools.Page(browser, report), table, pairs, summary, shots, check)
        except RuntimeError as e:
            check(False, f"the browser: {e}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


def check_page(page, table, pairs, summary, shots, check):
    js, until = page.js, page.until
    check(until("!!document.querySelector('#app nav') && typeof app !== 'undefined'"),
          "the report's application runs and draws its menu")
    if table is not None:
        cells = until("""(() => {
            const t = [...document.querySelectorAll('#app table')]
                .find(t => [...t.querySelectorAll('th')].some(h => h.textContent.trim() == 'dcj_distance'));
            return t ? [...t.querySelectorAll('tr')].map(r => [...r.children].map(c => c.textContent.trim())) : null;
        })()""")
        check(cells is not None, "the first page shows the summary table")
        check(cells == table, f"the summary table shows results/summary.tsv: {len(table[0])} columns, "
                              f"{len(pairs)} pairs")
    page.screenshot(os.path.join(shots, "first-page.png"))

    check_charts(page, shots, check)

    results = js("Object.entries(results).map(([k, v]) => [k, v.mime_type, v.category, v.name])")
    plots = {name: key for key, mime, category, name in results if mime == "image/svg+xml"}
    pages = {name: key for key, mime, category, name in results if mime == "text/html"}
    for pair in pairs:
        key = plots.get(f"{pair}.svg")
        if not check(key is not None, f"{pair}: its plot is in the report"):
            continue
        # What the plot's view button does: show the image on the page.
        js(f"app.setView({{content: 'img', contentPath: results[{json.dumps(key)}].data_uri}})")
        size = until(f"""(() => {{
            const i = document.querySelector('#app img:not(nav img)');
            return i && i.complete && i.src == results[{json.dumps(key)}].data_uri && i.naturalWidth > 0
                ? [i.naturalWidth, i.naturalHeight] : null;
        }})()""")
        check(size is not None and size[0] > 100 and size[1] > 100,
              f"{pair}: the plot loads and renders ({size[0]} x {size[1]} px)" if size else
              f"{pair}: the plot loads and renders")
        page.screenshot(os.path.join(shots, f"{pair}.png"))

        key = pages.get(f"{pair}.inversions.html")
        if not check(key is not None, f"{pair}: its inversion table is in the report"):
            continue
        uri = js(f"results[{json.dumps(key)}].data_uri")
        html = base64.b64decode(uri.split("base64,", 1)[1]).decode("utf-8")
        tsv = os.path.join(os.path.dirname(summary), pair, f"{pair}.inversions.tsv")
        with open(tsv) as f:
            inversions = sum(1 for line in f if line.strip()) - 1
        rows = html.count("<tr>") - 1 if inversions else 0
        check(rows == inversions and (inversions or "None." in html),
              f"{pair}: the inversion table has its {inversions} inversion(s)")
    check_cohort(page, results, os.path.join(os.path.dirname(summary), "cohort"), check)
    errors = page.errors()
    check(not errors, "no JavaScript error" if not errors else f"JavaScript errors: {' | '.join(errors)[:500]}")


def check_cohort(page, results, folder, check):
    """When the workflow made a cohort (results/cohort/), its part of the
    report: the five tables as pages with a row a line of their TSV, and the
    interactive page with every genome of the types table."""
    if not os.path.isfile(os.path.join(folder, "cohort.types.tsv")):
        return
    items = {name: key for key, mime, category, name in results if name.startswith("cohort.")}

    def decoded(name):
        uri = page.js(f"results[{json.dumps(items[name])}].data_uri")
        return base64.b64decode(uri.split("base64,", 1)[1]).decode("utf-8")

    for table in ("units", "types", "inversions", "insertions", "dcj"):
        name = f"cohort.{table}.html"
        if not check(name in items, f"the cohort's {table} table is in the report"):
            continue
        with open(os.path.join(folder, f"cohort.{table}.tsv"), encoding="utf-8") as f:
            lines = sum(1 for line in f if line.strip()) - 1
        html = decoded(name)
        check(html.count("<tr>") - 1 == lines if lines else "None." in html,
              f"the cohort's {table} table has its {lines} row(s)")
    if check("cohort.html" in items, "the cohort's interactive page is in the report"):
        html = decoded("cohort.html")
        with open(os.path.join(folder, "cohort.types.tsv"), encoding="utf-8") as f:
            genomes = sum(1 for line in f if line.strip()) - 1
        found = re.search(r'<script id="cohort-data" type="application/json">(.*?)</script>', html, re.S)
        check(found is not None and len(json.loads(found.group(1))["genomes"]) == genomes,
              f"the cohort's page holds its {genomes} genomes")


def check_charts(page, shots, check):
    """The rule graph and the two run-time charts, drawn by Vega as SVG: one
    symbol a rule (graph) or a job (charts), and no note in their place;
    clicking a rule's node opens that rule's details, as the report's own
    click handler does."""
    js, until = page.js, page.until
    js("app.setView({content: 'rulegraph'})")
    rules = js("rulegraph_spec.data[0].values.map(n => n.rule)")
    drawn = until("""(() => {
        const s = document.querySelectorAll('#rulegraph svg g.mark-symbol path');
        return s.length ? [...document.querySelectorAll('#rulegraph svg g.mark-text text')].map(t => t.textContent) : null;
    })()""")
    check(drawn is not None and sorted(drawn) == sorted(rules)
          and js("document.querySelectorAll('#rulegraph svg g.mark-symbol path').length") == len(rules),
          f"the rule graph draws a node and a label for each of its {len(rules)} rules")
    check(js("!document.querySelector('.offline-note')"), "no note where a chart should be")
    page.screenshot(os.path.join(shots, "rule-graph.png"))
    target = js("""(() => {
        const p = document.querySelector('#rulegraph svg g.mark-symbol path');
        const r = p.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2, p.__data__ && p.__data__.datum.rule];
    })()""")
    devtools.click(page, target[0], target[1])
    shown = until("app.state.navbarMode == 'ruleinfo' ? app.state.ruleinfo : null", timeout=5)
    check(shown is not None and shown == target[2],
          f"clicking the node of rule {target[2]} shows its details" + ("" if shown == target[2] else f" (shown: {shown})"))

    js("app.setView({navbarMode: 'menu', content: 'stats'})")
    # A log scale cannot place a run time of 0 s, nor a time axis a job
    # without an end time.
    for chart, source, drawable in (("runtimes", "runtimes_spec", "d.runtime > 0"),
                                    ("timeline", "timeline_spec", "d.endtime")):
        jobs = js(f"{source}.data.values.filter(d => {drawable}).length")
        points = until(f"document.querySelectorAll('#{chart} svg g.mark-symbol path').length")
        axes = js(f"document.querySelectorAll('#{chart} svg g.role-axis').length")
        check(points == jobs and axes == 2, f"the {chart} chart draws its {jobs} jobs on two axes "
                                            f"({points} points, {axes} axes)")
    page.screenshot(os.path.join(shots, "run-times.png"))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
