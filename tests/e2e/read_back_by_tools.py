#!/usr/bin/python3
# Reads a received csv with the tools its users have (Python's csv, pandas, sqlite3 .import and
# LibreOffice headless) and compares what each sees with the expected rows (a JSON list of lists
# of texts, the header first): the same rows, no more, and every value equal.
# Usage: read_back_by_tools.py FILE.csv EXPECTED.json SCRATCH-FOLDER; prints each difference.
import csv
import json
import os
import subprocess
import sys
from decimal import Decimal, InvalidOperation

import pandas


def python_csv(path, scratch):
    with open(path, newline="") as f:
        return list(csv.reader(f))


def pandas_rows(path, scratch):
    # Types as pandas infers them: an empty field would come back NaN, a stray byte an extra row.
    frame = pandas.read_csv(path)
    rows = [list(frame.columns)]
    for record in frame.itertuples(index=False):
        rows.append(["NaN" if pandas.isna(v) else str(v) for v in record])
    return rows


def sqlite_import(path, scratch):
    # .import takes the first line for the column names and every other line as a row of texts.
    out = subprocess.run(["sqlite3", ":memory:", ".import --csv " + path + " t", ".mode json",
                          "select * from t"], capture_output=True, text=True, check=True).stdout
    records = json.loads(out) if out.strip() else []
    columns = list(records[0].keys()) if records else []
    return [columns] + [[str(r[c]) for c in columns] for r in records]


def libreoffice(path, scratch):
    # A private profile: LibreOffice as root, or beside a running one, needs its own.
    profile = "file://" + os.path.join(scratch, "lo-profile")
    outdir = os.path.join(scratch, "lo-out")
    env = dict(os.environ, HOME=scratch)
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + profile, "--convert-to", "csv",
                    "--outdir", outdir, path], env=env, capture_output=True, check=True)
    return python_csv(os.path.join(outdir, os.path.basename(path)), scratch)


def number(text):
    try:
        return Decimal(text)
    except InvalidOperation:
        return None


def same_value(expected, seen):
    if expected == seen:
        return True
    a, b = number(expected), number(seen)
    return a is not None and b is not None and a == b


def main():
    path, expected_path, scratch = sys.argv[1:4]
    expected = json.load(open(expected_path))
    failures = []
    for name, read in [("csv", python_csv), ("pandas", pandas_rows), ("sqlite3", sqlite_import),
                       ("libreoffice", libreoffice)]:
        rows = read(path, scratch)
        if len(rows) != len(expected):
            failures.append(f"{name}: {len(rows)} rows, expected {len(expected)}: {rows}")
            continue
        for r, (want, got) in enumerate(zip(expected, rows)):
            # Python's csv and sqlite3 read text: it must be the very text.
            exact = name in ("csv", "sqlite3")
            if len(want) != len(got) or not all(
                    w == g if exact else same_value(w, g) for w, g in zip(want, got)):
                failures.append(f"{name}: row {r}: {got}, expected {want}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
