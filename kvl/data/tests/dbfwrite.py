#!/usr/bin/python3
# Writes dBASE tables with an independent dBASE library (python3-dbf) into
# the folder given, reads them back with the same library and writes what
# it read to expected.txt, one line per table and per record not marked
# deleted:
#   table FILE
#   record TOKEN ...
# Tokens: C:<hex of UTF-8> for text and memos, D:YYYY-MM-DD or D:- for
# dates, N:<decimals>:<value> for numbers, L:T, L:F or L:? for logicals.
import sys
import warnings

warnings.simplefilter("ignore")
import dbf  # noqa: E402

FIELDS = "name C(12); born D; amount N(10,2); count N(6,0); member L; notes M"

ROWS = [
    ("Deleted 1st", dbf.Date(1999, 1, 1), 1.0, 1, True, "gone", True),
    ("Smith", dbf.Date(1970, 1, 2), -1234.5, 42, True, "line1\r\nline2 \u00e9", False),
    ("J\u00f6n \u20ac", None, 0.0, 0, False, "", False),
    ("Deleted 2nd", dbf.Date(2000, 2, 29), 2.0, 2, None, "x", True),
    ("Long memo", dbf.Date(2001, 12, 31), 999999.99, 123456, None, "m" * 1500 + "\r\nend", False),
    ("Last", dbf.Date(1900, 3, 1), 0.01, -5, True, "short", False),
]


def token_of(field_type, decimals, value):
    if field_type == "D":
        return "D:-" if value is None else "D:%04d-%02d-%02d" % (value.year, value.month, value.day)
    if field_type == "N":
        return "N:%d:%r" % (decimals, float(value or 0))
    if field_type == "L":
        return "L:?" if value is None else ("L:T" if value else "L:F")
    return "C:" + (value or "").rstrip(" ").encode("utf-8").hex()


def main():
    folder = sys.argv[1]
    kinds = [("db3", "db3.dbf"), ("fp", "fp.dbf"), ("vfp", "vfp.dbf")]
    with open(folder + "/expected.txt", "w") as out:
        for kind, name in kinds:
            path = folder + "/" + name
            table = dbf.Table(path, FIELDS, dbf_type=kind, codepage="cp1252")
            table.open(dbf.READ_WRITE)
            for row in ROWS:
                table.append(row[:6])
            for i, row in enumerate(ROWS):
                if row[6]:
                    dbf.delete(table[i])
            table.close()
            table = dbf.Table(path)
            table.open(dbf.READ_ONLY)
            types = [(table.field_info(f)[0], table.field_info(f)[2]) for f in table.field_names]
            out.write("table %s\n" % name)
            for record in table:
                if dbf.is_deleted(record):
                    continue
                tokens = []
                for (ftype, decimals), value in zip(types, record):
                    tokens.append(token_of(chr(ftype) if isinstance(ftype, int) else str(ftype)[0], decimals, value))
                out.write("record " + " ".join(tokens) + "\n")
            table.close()


main()
