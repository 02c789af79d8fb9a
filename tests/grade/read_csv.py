#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a CSV file the way a spreadsheet's importer does, with Python's csv
module, and prints each row as one JSON list per line (UTF-8), so that a
test can compare what a program reading the file gets. Exits 1 when the file
does not start with the UTF-8 byte order mark or is no valid UTF-8."""
import csv
import io
import json
import sys

with open(sys.argv[1], "rb") as f:
    data = f.read()
if not data.startswith(b"\xef\xbb\xbf"):
    print("no byte order mark", file=sys.stderr)
    sys.exit(1)
text = data[3:].decode("utf-8")
rows = csv.reader(io.StringIO(text, newline=""), strict=True)
out = sys.stdout.buffer
for row in rows:
    out.write(json.dumps(row, ensure_ascii=False).encode("utf-8") + b"\n")
