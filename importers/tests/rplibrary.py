# Writes dBASE tables as a RealPlayer library holds them, for the RealPlayer
# importer's tests: tables are written by python3-dbf and read back by
# python3-dbfread, two readers that are not ours.
import os

import dbf
import dbfread

TRACKS = 'ID C(6); ARTIST C(30); ALBUMTITLE C(30); TITLE C(40); GENRE C(12); LENGTH N(9,0); FILENAME C(80)'
PLAYLIST = 'NAME C(30); ID C(6); GROUP C(6)'
PLAYGRPS = 'NAME C(30); ID C(6); PARENT C(6)'
PLAYTRAX = 'PLAYID C(6); TRACKID C(6); ORDER N(6,0)'


def make(folder, name, spec, rows, deleted=(), dbf_type='db3'):
    """A table of the rows (tuples in the order of the field list); rows whose index is
    in deleted are marked deleted."""
    os.makedirs(folder, exist_ok=True)
    t = dbf.Table(os.path.join(folder, name), spec, dbf_type=dbf_type, codepage='cp1252')
    t.open(mode=dbf.READ_WRITE)
    for r in rows:
        t.append(tuple(r))
    for i in deleted:
        with t[i] as record:
            dbf.delete(record)
    t.close()


def rows(path):
    """The rows not marked deleted in record order, as dbfread reads them
    (texts with their trailing blanks removed)."""
    return [dict(r) for r in dbfread.DBF(path, load=True, encoding='latin-1').records]


def raw(path):
    """Every row in record order as (deleted, {column: stored bytes})."""
    table = dbfread.DBF(path, load=True, raw=True)
    out = []
    # dbfread keeps deleted rows apart: their places come from the file.
    with open(path, 'rb') as f:
        data = f.read()
    header = int.from_bytes(data[8:10], 'little')
    length = int.from_bytes(data[10:12], 'little')
    count = min(int.from_bytes(data[4:8], 'little'), (len(data) - header) // length)
    live, dead = iter(table.records), iter(table.deleted)
    for n in range(count):
        mark = data[header + n * length]
        out.append((mark == 0x2A, dict(next(dead) if mark == 0x2A else next(live))))
    return out


def patch(path, old, new):
    """Replaces the stored bytes old by new (of the same length): values
    python3-dbf would not store as they stand, such as leading blanks."""
    with open(path, 'rb') as f:
        data = f.read()
    assert len(old) == len(new) and old in data
    with open(path, 'wb') as f:
        f.write(data.replace(old, new, 1))
