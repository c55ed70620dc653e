#!/usr/bin/env python3
"""Reads an HTML table with python's own parser and lays its cells out on a grid.

Usage: html_grid.py FILE ENCODING. Prints JSON: "grid", one list per table row holding at
each position the text of the cell covering it (COLSPAN and ROWSPAN applied), "title",
and "errors" for cells that overlap and positions no cell covers."""
import html.parser
import json
import sys


class TableParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.title = None
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = {"text": "", "colspan": int(a.get("colspan", "1")), "rowspan": int(a.get("rowspan", "1"))}
        elif tag == "title":
            self.in_title = True
            self.title = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None
        elif tag == "title":
            self.in_title = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell["text"] += data
        elif self.in_title:
            self.title += data


def main():
    with open(sys.argv[1], "rb") as f:
        text = f.read().decode(sys.argv[2])
    parser = TableParser()
    parser.feed(text)
    parser.close()
    occupied, errors = {}, []
    width = 0
    for r, row in enumerate(parser.rows):
        c = 0
        for cell in row:
            while (r, c) in occupied:
                c += 1
            for dr in range(cell["rowspan"]):
                for dc in range(cell["colspan"]):
                    if (r + dr, c + dc) in occupied:
                        errors.append("overlap at row %d column %d" % (r + dr, c + dc))
                    occupied[(r + dr, c + dc)] = cell["text"]
            c += cell["colspan"]
        width = max([width] + [k[1] + 1 for k in occupied])
    grid = []
    for r in range(len(parser.rows)):
        line = []
        for c in range(width):
            if (r, c) not in occupied:
                errors.append("no cell at row %d column %d" % (r, c))
            line.append(occupied.get((r, c)))
        grid.append(line)
    print(json.dumps({"grid": grid, "title": parser.title, "errors": errors}))


if __name__ == "__main__":
    main()
