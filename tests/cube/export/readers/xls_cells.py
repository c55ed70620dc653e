#!/usr/bin/env python3
"""Reads XLS files (BIFF8 or BIFF4) with xlrd and prints what it finds as JSON.

Usage: xls_cells.py FILE... Prints one JSON object per file and line: "sheet" (its name),
"biff", "encoding", "merged" (first row, last row + 1, first column, last column + 1),
"widths" (column widths), and "cells": per row and column [type, value, font name, font
weight, italic, fill pattern, fill colour index, border line styles (left, top, right,
bottom), border colour indexes, number format, fill colour as [red, green, blue] or null]."""
import json
import sys

import xlrd


def describe(path):
    book = xlrd.open_workbook(path, formatting_info=True, logfile=sys.stderr, verbosity=0)
    sheet = book.sheet_by_index(0)
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            b = xf.border
            row.append([cell.ctype, cell.value, font.name, font.weight, font.italic,
                        xf.background.fill_pattern, xf.background.pattern_colour_index,
                        [b.left_line_style, b.top_line_style, b.right_line_style, b.bottom_line_style],
                        [b.left_colour_index, b.top_colour_index, b.right_colour_index, b.bottom_colour_index],
                        book.format_map[xf.format_key].format_str,
                        book.colour_map.get(xf.background.pattern_colour_index)])
        rows.append(row)
    return {"sheet": sheet.name, "biff": book.biff_version, "encoding": book.encoding,
            "merged": sorted(list(m) for m in sheet.merged_cells),
            "widths": {str(k): v.width for k, v in sheet.colinfo_map.items()}, "cells": rows}


for p in sys.argv[1:]:
    print(json.dumps(describe(p), ensure_ascii=False))
