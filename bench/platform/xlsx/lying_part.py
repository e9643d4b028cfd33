#!/usr/bin/python3
"""Time and peak memory of refusing a hostile package: a worksheet part of 1.5 MB that
declares 4 KiB and inflates to 700 MB of cells. Lumora (`lumora tables`) beside openpyxl,
each in a child process. Usage: lying_part.py <path to lumora>"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

PARTS = {
    "[Content_Types].xml":
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
    "_rels/.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
}


def deflate(pieces):
    """Raw deflate of the pieces (an iterable of bytes): compressed data, CRC, size."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    out, crc, size = [], 0, 0
    for piece in pieces:
        out.append(compressor.compress(piece))
        crc = zlib.crc32(piece, crc)
        size += len(piece)
    out.append(compressor.flush())
    return b"".join(out), crc, size


def lying_package(path, rows=78000, declared=4096):
    row = b"<row>" + b"<c><v>1</v></c>" * 600 + b"</row>"
    block = row * 100
    sheet = [b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    sheet += [block] * (rows // 100) + [b"</sheetData></worksheet>"]
    entries, body = [], b""
    for name, text in list(PARTS.items()) + [("xl/worksheets/sheet1.xml", None)]:
        data, crc, size = deflate([text.encode()] if text is not None else sheet)
        if text is None:
            size = declared  # the lie
        header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0, crc, len(data), size,
                             len(name.encode()), 0)
        entries.append((name.encode(), crc, len(data), size, len(body)))
        body += header + name.encode() + data
    directory = b""
    for name, crc, compressed, size, offset in entries:
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0, crc,
                                 compressed, size, len(name), 0, 0, 0, 0, 0, offset) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory),
                      len(body), 0)
    with open(path, "wb") as f:
        f.write(body + directory + end)
    return entries[-1][2]


def measure(command):
    """Seconds and peak resident MiB of a child process, and its last line of output."""
    start = time.monotonic()
    with tempfile.TemporaryFile(mode="w+") as output:
        child = subprocess.Popen(command, stdout=output, stderr=output)
        _, _, usage = os.wait4(child.pid, 0)
        child.returncode = 0  # reaped above
        seconds = time.monotonic() - start
        output.seek(0)
        lines = output.read().strip().splitlines()
    return seconds, usage.ru_maxrss / 1024, lines[-1] if lines else ""


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "lying.xlsx")
        compressed = lying_package(path)
        print("-- refusing a part of %d bytes that declares 4 KiB and inflates to 703 MB" % compressed)
        ours = measure([sys.argv[1], "tables", path])
        peer = measure(["/usr/bin/python3", "-c", "import openpyxl, sys; openpyxl.load_workbook(sys.argv[1])", path])
        print("lumora:   %.2f s, peak %.0f MiB: %s" % ours)
        print("openpyxl: %.2f s, peak %.0f MiB: %s" % peer)
