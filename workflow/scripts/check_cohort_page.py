#!/usr/bin/env python3
"""Opens a cohort page (cohort_page.py) in headless Chromium and checks it
against the spineCohort tables it was made from.

    check_cohort_page.py PAGE.html PREFIX [SCREENSHOT.png] [CHROMIUM]

Checks, with real mouse events where a reader would use the mouse:
  - every genome has its track with the units PREFIX.units.tsv places in
    it, each painted on the page's canvas where the page puts it, and the
    tracks are first in the leaf order of PREFIX.tree.nwk;
  - hovering a unit shows, for every genome, its record, start, end and
    strand as PREFIX.units.tsv gives them ("absent" where the genome lacks it);
  - clicking a unit marks it in every track that holds it and nothing else;
    clicking it again clears the mark;
  - ordering by name and back by the tree moves the tracks (each drawn the
    same in its new row) and the distance table's rows, and the mouse finds a
    unit in its track's new place;
  - no JavaScript error.
Prints one line a check and "N passed, N failed"; exits 1 when any failed.
"""
import json
import os
import sys

import cohort_page
import devtools


def main(argv):
    if len(argv) not in (3, 4, 5):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    page_path, prefix = argv[1:3]
    shot = argv[3] if len(argv) > 3 else None
    chromium = argv[4] if len(argv) > 4 else None
    data = cohort_page.load(prefix)
    genomes = data["genomes"]
    with open(prefix + ".units.tsv", encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f][1:]
    # table[unit][genome] = (record, start, end, strand) or None
    table = {}
    for f in lines:
        table.setdefault(f[0], {})[cohort_page.unescape(f[6])] = None if f[10] == "." else (f[7], f[8], f[9], f[10])

    passed = failed = 0

    def check(ok, what):
        nonlocal passed, failed
        passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)
        print(("ok: " if ok else "FAILED: ") + what)
        return ok

    with devtools.chromium(chromium) as browser:
        try:
            page = devtools.Page(browser, page_path)
            check(page.until("document.body.dataset.drawn") == "yes", "the page draws its tracks")
            # The units each track holds, and that each was drawn: the canvas
            # is painted at the middle of the unit's place (it is blank where
            # nothing was drawn).
            drawn = page.js("""(() => {
                const c = document.getElementById('units'), ctx = c.getContext('2d'), box = c.getBoundingClientRect();
                const kx = c.width / box.width, ky = c.height / box.height;
                return [...document.querySelectorAll('#tracks div.row')].map(r => {
                    const g = +r.dataset.g, units = cohortPage.units(g);
                    const blank = units.filter(u => {
                        const b = cohortPage.box(g, u);
                        const x = Math.floor((b.x + b.width / 2 - box.left) * kx);
                        const y = Math.floor((b.y + b.height / 2 - box.top) * ky);
                        return ctx.getImageData(x, y, 1, 1).data[3] === 0;
                    });
                    return [g, units.sort((a, b) => a - b), blank.length];
                });
            })()""")
            names = {u["name"]: i for i, u in enumerate(data["units"])}
            want = [[gi, sorted(names[u] for u in table if table[u].get(g)), 0] for gi, g in enumerate(genomes)]
            check(drawn == want, f"one track a genome ({len(genomes)}) with its units "
                                 f"({sum(len(w[1]) for w in want)} drawn)")
            rows = "[...document.querySelectorAll('#tracks div.row')].map(r => [+r.dataset.g, " \
                   "r.getBoundingClientRect().top]).sort((a, b) => a[1] - b[1]).map(r => r[0])"
            check(page.js(rows) == data["treeOrder"], "the tracks start in the tree's leaf order")

            # Hover and click the unit that lies in the most places on both strands.
            def score(u):
                places = [p for p in table[u].values() if p]
                return (len({p[3] for p in places}), len(places))
            unit = max(table, key=score)
            ui = names[unit]
            g = max(genomes, key=lambda x: (table[unit].get(x) or ("", "", "", ""))[3] == "-")
            gi = genomes.index(g)
            # Scrolled to as a reader would: its track into the middle of the
            # tracks' pane, then the pane sideways until the unit is in it.
            to_unit = f"""(() => {{
                document.querySelector('#tracks div.row[data-g="{gi}"]').scrollIntoView({{block: 'center'}});
                const pane = document.querySelector('.tracks'), r = pane.getBoundingClientRect();
                let b = cohortPage.box({gi}, {ui});
                if (b.x < r.left || b.x + b.width > r.right) {{
                    pane.scrollLeft += b.x - (r.left + r.right) / 2;
                    b = cohortPage.box({gi}, {ui});
                }}
                return [b.x + b.width / 2, b.y + b.height / 2];
            }})()"""
            box = page.js(to_unit)
            devtools.mouse(page, "mouseMoved", box[0], box[1])
            shown = page.until(f"""(() => {{
                const h = document.querySelector('#info h3');
                if (!h || h.textContent != {json.dumps(unit)}) return null;
                return [...document.querySelectorAll('#info tbody tr')].map(r => [...r.children].map(c => c.textContent));
            }})()""", timeout=5)
            expect = []
            for k in data["treeOrder"]:
                p = table[unit].get(genomes[k])
                expect.append([genomes[k]] + ([p[0], p[1], p[2], p[3]] if p else ["absent"]))
            got = [[r[0]] + ([r[1], r[2].replace(",", ""), r[3].replace(",", ""), r[4].replace("\u2212", "-")]
                             if len(r) > 2 else r[1:]) for r in shown] if shown else None
            check(got == expect, f"hovering {unit} in {g} shows its record, start, end and strand in all "
                                 f"{len(genomes)} genomes")

            devtools.click(page, box[0], box[1])
            marked = page.js("[...document.querySelectorAll('#tracks path.sel')].map(e => "
                             "[+e.dataset.g, +e.dataset.u])")
            holders = sorted(genomes.index(x) for x, p in table[unit].items() if p)
            check(sorted(m[0] for m in marked) == holders and all(m[1] == ui for m in marked)
                  and page.js("document.getElementById('tracks').classList.contains('has-sel')"),
                  f"clicking {unit} marks it in the {len(holders)} tracks that hold it, and nothing else")
            if shot:
                page.screenshot(shot)
            devtools.click(page, box[0], box[1])
            check(page.js("document.querySelectorAll('#tracks path.sel').length") == 0,
                  "clicking it again clears the mark")

            def choose(value):
                page.js(f"(() => {{ const s = document.getElementById('order'); s.value = '{value}'; "
                        f"s.dispatchEvent(new Event('change')); }})()")

            # Each track's pixels, from the top of its label's row: a
            # reordered track must be drawn the same where its label went.
            pixels = """(() => {
                const c = document.getElementById('units'), ctx = c.getContext('2d'), box = c.getBoundingClientRect();
                const k = c.height / box.height;
                return [...document.querySelectorAll('#tracks div.row')].map(r => {
                    const top = Math.round((r.getBoundingClientRect().top - box.top) * k);
                    const d = ctx.getImageData(0, top, c.width, Math.round(24 * k)).data;
                    let h = 0;
                    for (let i = 0; i < d.length; ++i) h = (Math.imul(h, 31) + d[i] * (i % 9 + 1)) | 0;
                    return h;
                });
            })()"""
            before = page.js(pixels)
            by_name = sorted(range(len(genomes)), key=lambda k: genomes[k])
            dcj_rows = "[...document.querySelectorAll('#dcj tbody th')].map(t => t.textContent)"
            choose("name")
            check(page.js(rows) == by_name and page.js(pixels) == before and len(set(before)) == len(genomes)
                  and page.js(dcj_rows) == [genomes[k] for k in by_name],
                  "ordering by name moves the tracks (as drawn) and the distance table's rows")
            # The mouse finds the unit in its genome's new place.
            box = page.js(to_unit)
            devtools.mouse(page, "mouseMoved", box[0], box[1])
            here = page.until(f"""(() => {{
                const h = document.querySelector('#info h3'), r = document.querySelector('#info tr.here');
                return h && h.textContent == {json.dumps(unit)} && r ? r.firstChild.textContent : null;
            }})()""", timeout=5)
            check(here == g, f"after the reordering, hovering {unit} in {g} still finds it there")
            choose("tree")
            check(page.js(rows) == data["treeOrder"] and page.js(pixels) == before
                  and page.js("document.querySelectorAll('#tree line').length") > 0,
                  "ordering by the tree puts them back and draws the tree")
            errors = page.errors()
            check(not errors, "no JavaScript error" if not errors else "JavaScript errors: " + " | ".join(errors)[:500])
        except RuntimeError as e:
            check(False, f"the browser: {e}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
