#!/usr/bin/env python3
"""A tab-separated table as a small standalone HTML page (for the report).

    table_html.py TITLE TABLE.tsv OUT.html

Every cell is escaped; the page is written under a temporary name and renamed,
so a failure leaves no half-written page.
"""
import html
import os
import sys


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    title, table, out = argv[1:]
    with open(table, encoding="utf-8", errors="replace") as f:
        rows = [line.rstrip("\r\n").split("\t") for line in f if line.strip()]
    parts = ['<!doctype html>\n<html lang="en"><head><meta charset="utf-8">',
             f"<title>{html.escape(title)}</title>",
             "<style>body{font-family:sans-serif;margin:1em}table{border-collapse:collapse}"
             "th,td{border:1px solid #ccc;padding:2px 6px;text-align:right}th{background:#eee}</style>",
             f"</head><body><h1>{html.escape(title)}</h1>"]
    if len(rows) <= 1:
        parts.append("<p>None.</p>")
    else:
        parts.append("<table><thead><tr>")
        parts += [f"<th>{html.escape(c)}</th>" for c in rows[0]]
        parts.append("</tr></thead><tbody>")
        for row in rows[1:]:
            parts.append("<tr>" + "".join(f"<td>{html.escape(c)}</td>" for c in row) + "</tr>")
        parts.append("</tbody></table>")
    parts.append("</body></html>\n")
    part = out + ".part"
    try:
        with open(part, "w", encoding="utf-8") as f:
            f.write("\n".join(parts))
        os.replace(part, out)
    except OSError as e:
        print(f"table_html: {e}", file=sys.stderr)
        try:
            os.remove(part)
        except OSError:
            pass
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
