"""Writes a copy of a session file with its ${QM_...} placeholders filled in.

Usage: fill_session.py TEMPLATE OUTPUT
Every ${QM_NAME} is replaced by the environment variable QM_NAME; a missing
variable is an error. Nothing else is touched: "$in" in a query stays, and
so do the line ends.
"""
import os
import re
import sys

template, output = sys.argv[1], sys.argv[2]
with open(template, encoding="utf-8", newline="") as f:
    text = f.read()


def value(match):
    name = match.group(1)
    if name not in os.environ:
        sys.exit(f"fill_session: {template} needs {name}, which is not set")
    return os.environ[name]


with open(output, "w", encoding="utf-8", newline="") as f:
    f.write(re.sub(r"\$\{(QM_[A-Z0-9_]+)\}", value, text))
