#!/usr/bin/env python3
"""Snakemake's own HTML report of the workflow, written without network access.

    make_report.py [SNAKEMAKE ARGUMENTS...] --report results/report.html

Run it with the Python that runs Snakemake (the interpreter named on the first
line of the snakemake script) and with the arguments the workflow was run with.

Snakemake 7 writes the JavaScript libraries that its report page is made of
into the page, downloading them from the web while it writes the report
(React, Vega, Tailwind CSS) together with their licences. Where no network can
be reached that fails, and a report of genome pairs is often written on a
cluster node without one. This runs Snakemake unchanged, but hands its report
writer the libraries from Debian's packages instead of the web:
  React and ReactDOM 18.2   node-react, node-react-dom (the versions the report asks for)
  Tailwind CSS              left out: workflow/report/offline.css lays the page out
  Vega, Vega-Lite, Embed    left out: the rule graph and the run-time charts
                            show a short note instead (the rules are listed
                            under "Rules" in the menu)
  licence texts             the packages' copyright files, else the licence's address
Everything else, the results and their pages, is Snakemake's own report.
Exits with Snakemake's status; 1 with a message when a library is missing.
"""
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

# Takes the place of vega, vega-lite and vega-embed: the two pages that draw
# Vega charts get a note, and the promise they wait on resolves.
VEGA_NOTE = r"""
var vegaEmbed = function (target, chart) {
    var el = typeof target === "string" ? document.querySelector(target) : target;
    if (el) {
        var p = document.createElement("p");
        p.className = "offline-note";
        p.textContent = "This chart needs the Vega libraries, which this report was written without " +
            "(no network). The rules are listed under Rules in the menu.";
        el.appendChild(p);
    }
    return Promise.resolve({ view: { addEventListener: function () {} } });
};
"""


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
        if "/vega-embed/" in text:
            return VEGA_NOTE
        if re.search(r"/vega(-lite)?/[0-9.]+/", text):
            return "/* Vega left out */"
        if "LICENSE" in text or "LICENCE" in text:
            for name, path in COPYRIGHT.items():
                if f"/{name}/" in text and os.path.isfile(path):
                    with open(path, encoding="utf-8", errors="replace") as f:
                        return f.read()
            return f"The licence is at {text}"
        return original(path_or_uri)

    return get


def main():
    try:
        import snakemake
        import snakemake.report as report
        import snakemake.report.data.common as common
        import snakemake.report.data.packages as packages
    except ImportError as e:
        print(f"make_report: this Python cannot import Snakemake's report writer ({e}); "
              "run the script with the Python of the snakemake command", file=sys.stderr)
        return 1
    get = offline_resource(common.get_resource_as_string)
    for module in (report, common, packages):
        module.get_resource_as_string = get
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
