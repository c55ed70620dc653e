#!/usr/bin/env python3
"""Reads .xls workbooks with xlrd and prints what a reader sees of their first sheet.

Usage: xls_cells.py FILE... Prints one JSON object a file, keyed by the file name:
"cells" maps "row,col" (from 0) to {"type", "value", "bold", "fill" (red, green, blue of
the cell's background, or null), "format"}; "merged" lists [first row, last row, first
column, last column] blocks (inclusive)."""
import json
import sys

import xlrd


def sheet_cells(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    cells = {}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            fill = None
            if xf.background.fill_pattern:
                fill = book.colour_map.get(xf.background.pattern_colour_index)
            cells["%d,%d" % (r, c)] = {
                "type": xlrd.sheet.ctype_text.get(cell.ctype, "?"),
                "value": cell.value,
                "bold": font.weight >= 700,
                "fill": list(fill) if fill else None,
                "format": book.format_map[xf.format_key].format_str,
            }
    merged = [[rlo, rhi - 1, clo, chi - 1] for rlo, rhi, clo, chi in sheet.merged_cells]
    return {"cells": cells, "merged": sorted(merged)}


def main():
    print(json.dumps({path: sheet_cells(path) for path in sys.argv[1:]}))


if __name__ == "__main__":
    main()
