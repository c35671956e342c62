#!/usr/bin/env python3
"""Snakemake's own HTML report of the workflow, written without network access.

    make_report.py [SNAKEMAKE ARGUMENTS...] --report results/report.html

Run it with the Python that runs Snakemake (the interpreter named on the first
line of the snakemake script) and with the arguments the workflow was run with.

Snakemake 7 writes the JavaScript libraries that its report page is made of
into the page, downloading them from the web while it writes the report
(React, Vega, Vega-Lite, vega-embed, Tailwind CSS) together with their
licences. Where no network can be reached that fails, and a report of genome
pairs is often written on a cluster node without one. This runs Snakemake
unchanged, but hands its report writer the libraries from Debian's packages
instead of the web:
  React and ReactDOM 18.2   node-react, node-react-dom (the versions the report asks for)
  Vega 5.22                 libjs-vega: its modules (Debian ships them one file
                            each, not the single vega.js) put together into the
                            one `vega` object the page expects
  Vega-Lite, vega-embed     not packaged: workflow/report/vega-embed.js takes
                            their place; it draws the rule graph (a Vega
                            chart description) as it is and turns the two
                            run-time charts (Vega-Lite point charts) into Vega
                            chart descriptions, all drawn as SVG
  Tailwind CSS              left out: workflow/report/offline.css lays the page out
  licence texts             the packages' copyright files, else the licence's address
Everything else, the results and their pages, is Snakemake's own report.
Exits with Snakemake's status; 1 with a message when a library is missing.
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STYLE = os.path.join(HERE, "..", "report", "offline.css")

LIBRARIES = {
    r"/react/[0-9.]+/umd/react\.production\.min\.js$": ("/usr/share/nodejs/react/umd/react.production.min.js", "node-react"),
    r"/react-dom/[0-9.]+/umd/react-dom\.production\.min\.js$":
        ("/usr/share/nodejs/react-dom/umd/react-dom.production.min.js", "node-react-dom"),
}
COPYRIGHT = {
    "react": "/usr/share/doc/node-react/copyright",
    "vega": "/usr/share/doc/libjs-vega/copyright",
}

VEGA_DIR = "/usr/share/javascript/vega"
EMBED = os.path.join(HERE, "..", "report", "vega-embed.js")

# Debian's libjs-vega holds Vega's modules as one UMD file each, whose browser
# branch would make each module a fresh global `vega` without its
# dependencies. Each file is therefore run through its CommonJS branch, with
# `require` answering from the modules loaded before it (this order), and the
# `vega` object is put together as Vega's own bundle exports it. Left out: the
# geographic modules (vega-geo, vega-projection, vega-voronoi), which need d3
# packages that libjs-vega does not bring and that no chart of the report uses.
VEGA_MODULES = ("util", "time", "format", "loader", "dataflow", "scale", "canvas", "scenegraph", "statistics",
                "expression", "selection", "event-selector", "functions", "runtime", "view", "parser",
                "transforms", "view-transforms", "encode", "force", "hierarchy", "label", "regression",
                "wordcloud", "crossfilter")
# What the bundle exports besides everything of vega-statistics, vega-time,
# vega-util, vega-loader and vega-scenegraph.
VEGA_EXPORTS = {
    "dataflow": ("Dataflow", "EventStream", "Parameters", "Pulse", "MultiPulse", "Operator", "Transform",
                 "changeset", "ingest", "isTuple", "definition", "transform", "transforms", "tupleid"),
    "scale": ("scale", "scheme", "interpolate", "interpolateColors", "interpolateRange", "quantizeInterpolator"),
    "view": ("View",),
    "format": ("format", "formatLocale", "locale", "resetDefaultLocale", "defaultLocale", "numberFormatDefaultLocale",
               "timeFormatDefaultLocale", "timeFormatLocale"),
    "functions": ("expressionFunction",),
    "parser": ("parse",),
    "expression": ("codegenExpression", "parseExpression"),
    "event-selector": ("parseSelector",),
}
VEGA_TRANSFORMS = ("transforms", "view-transforms", "encode", "force", "label", "hierarchy", "regression",
                   "wordcloud", "crossfilter")


def vega_version():
    """The version of Debian's libjs-vega, from its changelog (for the
    report's list of packages)."""
    import gzip
    try:
        with gzip.open("/usr/share/doc/libjs-vega/changelog.Debian.gz", "rt", encoding="utf-8") as f:
            found = re.match(r"\S+ \(([0-9.]+)", f.readline())
        return found.group(1) if found else "5"
    except OSError:
        return "5"


def vega_bundle():
    """One script that defines the global `vega` from libjs-vega's modules."""
    parts = ["(function () {",
             "var loaded = {};",
             "function need(name) {",
             "    if (!(name in loaded)) throw new Error('Vega module ' + name + ' is not in this report');",
             "    return loaded[name];",
             "}",
             "function load(name, body) {",
             "    var module = { exports: {} };",
             "    body.call(window, module.exports, module, need);",
             "    loaded[name] = module.exports;",
             "}"]
    for name in VEGA_MODULES:
        if name == "functions":
            # vega-functions asks for the selection module by its package's old name.
            parts.append("loaded['vega-selections'] = loaded['vega-selection'];")
        path = os.path.join(VEGA_DIR, f"vega-{name}.min.js")
        if not os.path.isfile(path):
            raise MissingLibrary(f"{path} is missing: install the Debian package libjs-vega")
        with open(path, encoding="utf-8") as f:
            source = re.sub(r"//# sourceMappingURL=\S*\s*$", "", f.read())
        parts.append(f"load('vega-{name}', function (exports, module, require) {{\n{source}\n}});")
    parts.append("var vega = {};")
    for name in ("statistics", "time", "util", "loader", "scenegraph"):
        parts.append(f"Object.assign(vega, loaded['vega-{name}']);")
    for name, names in VEGA_EXPORTS.items():
        for n in names:
            parts.append(f"if ('{n}' in loaded['vega-{name}']) vega.{n} = loaded['vega-{name}'].{n};")
    parts.append("vega.runtimeContext = loaded['vega-runtime'].context;")
    parts.append("vega.extend(vega.transforms, " + ", ".join(f"loaded['vega-{n}']" for n in VEGA_TRANSFORMS) + ");")
    parts.append(f"vega.version = {json.dumps(vega_version())};")
    parts.append("window.vega = vega;")
    parts.append("})();")
    return "\n".join(parts)


class MissingLibrary(Exception):
    pass


def offline_resource(original):
    def get(path_or_uri):
        text = str(path_or_uri)
        if not text.startswith(("http://", "https://")):
            return original(path_or_uri)
        for pattern, (path, package) in LIBRARIES.items():
            if re.search(pattern, text):
                if not os.path.isfile(path):
                    raise MissingLibrary(f"{path} is missing: install the Debian package {package}")
                with open(path, encoding="utf-8") as f:
                    return f.read()
        if "cdn.tailwindcss.com" in text:
            return "/* Tailwind CSS left out: see offline.css */"
        if re.search(r"/vega/[0-9.]+/", text):
            return vega_bundle()
        if "/vega-embed/" in text:
            with open(EMBED, encoding="utf-8") as f:
                return f.read()
        if re.search(r"/vega-lite/[0-9.]+/", text):
            return "/* Vega-Lite: its chart descriptions are turned into Vega by vegaEmbed (vega-embed.js) */"
        if "LICENSE" in text or "LICENCE" in text:
            for name, path in COPYRIGHT.items():
                if f"/{name}/" in text and os.path.isfile(path):
                    with open(path, encoding="utf-8", errors="replace") as f:
                        return f.read()
            return f"The licence is at {text}"
        return original(path_or_uri)

    return get


def missing_library():
    """The first library file the page needs that is not installed, as the
    message that names its package; None when all are there. Checked before
    Snakemake starts: the report writer would otherwise fail half-way with a
    traceback."""
    needed = list(LIBRARIES.values())
    needed += [(os.path.join(VEGA_DIR, f"vega-{name}.min.js"), "libjs-vega") for name in VEGA_MODULES]
    for path, package in needed:
        if not os.path.isfile(path):
            return f"{path} is missing: install the Debian package {package}"
    return None


def offline_packages(original):
    """The report's list of the packages it is made of: Vega at the version
    drawn with, and without Vega-Lite and vega-embed, which it does without
    (their script tags are still filled, by offline_resource)."""
    def get():
        found = original()
        found["vega"].version = vega_version()
        shown = {name: p for name, p in found.packages.items() if name not in ("vega-lite", "vega-embed")}
        found.get_json = lambda: json.dumps({name: p.get_record() for name, p in shown.items()})
        return found

    return get


def main():
    try:
        import snakemake
        import snakemake.report as report
        import snakemake.report.data as data
        import snakemake.report.data.common as common
        import snakemake.report.data.packages as packages
    except ImportError as e:
        print(f"make_report: this Python cannot import Snakemake's report writer ({e}); "
              "run the script with the Python of the snakemake command", file=sys.stderr)
        return 1
    missing = missing_library()
    if missing:
        print(f"make_report: {missing}", file=sys.stderr)
        return 1
    get = offline_resource(common.get_resource_as_string)
    for module in (report, common, packages):
        module.get_resource_as_string = get
    data.get_packages = offline_packages(data.get_packages)
    args = sys.argv[1:]
    if "--report-stylesheet" not in args:
        args += ["--report-stylesheet", os.path.normpath(STYLE)]
    sys.argv = ["snakemake"] + args
    try:
        return snakemake.main()
    except MissingLibrary as e:
        print(f"make_report: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
