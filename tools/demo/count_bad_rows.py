"""Prints the number of rows in bad-row files (CSV, UTF-8 with byte-order mark).

Usage: count_bad_rows.py [FILE...]   (no files: 0)
A value may hold line breaks inside its quotes, so rows are counted as CSV
records, not as lines.
"""
import csv
import sys

rows = 0
for path in sys.argv[1:]:
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows += sum(1 for record in csv.reader(f) if record)
print(rows)
