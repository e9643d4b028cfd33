#!/usr/bin/python3
# Reads an .xlsx file with openpyxl (an independent reader) and prints what it finds, one fact
# per line, for the round-trip tests to compare with what was written.
import sys

import openpyxl


def color(c):
    if c is None or c.type != "rgb" or c.rgb is None:
        return "-"
    return str(c.rgb)


def main(path):
    wb = openpyxl.load_workbook(path)
    print("active", wb.active.title)
    for ws in wb.worksheets:
        print("sheet", ws.title, ws.sheet_state)
        for row in ws.iter_rows():
            for c in row:
                ref = ws.title + "!" + c.coordinate
                if c.value is not None:
                    v = c.value
                    if hasattr(v, "isoformat"):
                        v = v.isoformat()
                    print("cell", ref, type(c.value).__name__, repr(v))
                f, b = c.font, c.border
                fill = c.fill.fgColor if c.fill is not None and c.fill.fill_type == "solid" else None
                edges = ",".join(str(getattr(b, e).style) for e in ("left", "right", "top", "bottom"))
                if f.b or fill is not None or edges != "None,None,None,None" or c.number_format != "General" or color(f.color) != "-":
                    print("style", ref, "bold" if f.b else "-", color(fill) if fill is not None else "-",
                          color(f.color), edges, c.number_format)
        for m in ws.merged_cells.ranges:
            print("merged", ws.title, m.coord)
        for dv in ws.data_validations.dataValidation:
            print("validation", ws.title, dv.type, dv.sqref, dv.formula1)
        if ws.auto_filter.ref:
            print("autofilter", ws.title, ws.auto_filter.ref)
        for key, dim in sorted(ws.column_dimensions.items()):
            if dim.customWidth:
                print("width", ws.title, key, dim.width)
        scoped = getattr(ws, "defined_names", None)
        if isinstance(scoped, dict):
            for name, dn in scoped.items():
                print("name", ws.title + "!" + name, dn.attr_text, "hidden" if dn.hidden else "visible")
    names = wb.defined_names
    items = names.definedName if hasattr(names, "definedName") else list(names.values())
    for dn in items:
        scope = "" if dn.localSheetId is None else wb.worksheets[int(dn.localSheetId)].title + "!"
        print("name", scope + dn.name, dn.attr_text, "hidden" if dn.hidden else "visible")


if __name__ == "__main__":
    main(sys.argv[1])
