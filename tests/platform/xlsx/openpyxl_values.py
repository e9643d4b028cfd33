#!/usr/bin/python3
# Prints every cell value openpyxl reads (cached values for formulas) from the files named in
# the argument (one path per line of that file), for comparison with this loader's values:
#   v <TAB> file <TAB> sheet <TAB> row <TAB> column <TAB> kind <TAB> payload
# kinds: text (UTF-8 as hex), number, serial (days since 1899-12-30), time (day fraction),
# duration (days, whatever the workbook's date system), bool.
# A file openpyxl cannot read gives "skip <TAB> file <TAB> reason".
import datetime
import re
import sys
import warnings

import openpyxl

EPOCH = datetime.datetime(1899, 12, 30)


def payload(value):
    if isinstance(value, bool):
        return "bool", "1" if value else "0"
    if isinstance(value, (int, float)):
        return "number", repr(float(value))
    if isinstance(value, datetime.datetime):
        return "serial", repr((value - EPOCH).total_seconds() / 86400)
    if isinstance(value, datetime.date):
        return "serial", repr(float((value - EPOCH.date()).days))
    if isinstance(value, datetime.time):
        return "time", repr((value.hour * 3600 + value.minute * 60 + value.second + value.microsecond / 1e6) / 86400)
    if isinstance(value, datetime.timedelta):
        return "duration", repr(value.total_seconds() / 86400)
    # openpyxl leaves some _xHHHH_ escapes of characters XML cannot carry undecoded.
    text = re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), str(value))
    return "text", text.encode("utf-8").hex()


def main(list_path):
    warnings.simplefilter("ignore")
    with open(list_path, encoding="utf-8") as f:
        files = [line.rstrip("\n") for line in f if line.strip()]
    for path in files:
        try:
            wb = openpyxl.load_workbook(path, data_only=True)
            lines = []
            for ws in wb.worksheets:
                for row in ws.iter_rows():
                    for c in row:
                        if c.value is None:
                            continue
                        kind, text = payload(c.value)
                        lines.append("\t".join(["v", path, ws.title, str(c.row), str(c.column), kind, text]))
            if lines:
                print("\n".join(lines))
        except Exception as e:  # openpyxl's own limits: the file is skipped, not failed
            print("skip\t" + path + "\t" + type(e).__name__ + ": " + str(e).replace("\n", " "))


if __name__ == "__main__":
    main(sys.argv[1])
