#!/usr/bin/env python3
"""Reads XML exports with python's own parser and prints what they hold as JSON.

Usage: xml_cells.py FILE... Prints one JSON object per file and line. An Excel XML
workbook gives "sheet" (the worksheet's name) and "grid": per row the cells at their
columns (ss:Index and ss:MergeAcross applied; covered and skipped positions null), each
[type, text, style id], and "formats": the number format of each style that has one. An XML for Analysis response gives "cube" and "cells": per cell
[ordinal, value or null, formatted value, back colour]."""
import json
import sys
import xml.etree.ElementTree as ET

SS = "{urn:schemas-microsoft-com:office:spreadsheet}"
XA = "{urn:schemas-microsoft-com:xml-analysis}"


def spreadsheet(root):
    sheet = root.find(SS + "Worksheet")
    rows = []
    for row in sheet.find(SS + "Table").findall(SS + "Row"):
        cells = []
        for cell in row.findall(SS + "Cell"):
            index = cell.get(SS + "Index")
            if index is not None:
                cells.extend([None] * (int(index) - 1 - len(cells)))
            data = cell.find(SS + "Data")
            cells.append([data.get(SS + "Type") if data is not None else None,
                          data.text if data is not None else None, cell.get(SS + "StyleID")])
            cells.extend([None] * int(cell.get(SS + "MergeAcross", "0")))
        rows.append(cells)
    formats = {style.get(SS + "ID"): style.find(SS + "NumberFormat").get(SS + "Format")
               for style in root.find(SS + "Styles").findall(SS + "Style") if style.find(SS + "NumberFormat") is not None}
    return {"sheet": sheet.get(SS + "Name"), "grid": rows, "formats": formats}


def analysis(root):
    result = root.find(".//" + XA + "root")
    cube = result.find(XA + "OlapInfo/" + XA + "CubeInfo/" + XA + "Cube/" + XA + "CubeName")
    cells = []
    for cell in result.find(XA + "CellData").findall(XA + "Cell"):
        value = cell.find(XA + "Value")
        cells.append([int(cell.get("CellOrdinal")), value.text if value is not None else None,
                      cell.find(XA + "FmtValue").text or "", cell.find(XA + "BackColor").text])
    return {"cube": cube.text if cube is not None else None, "cells": cells}


for path in sys.argv[1:]:
    root = ET.parse(path).getroot()
    print(json.dumps(spreadsheet(root) if root.tag == SS + "Workbook" else analysis(root), ensure_ascii=False))
