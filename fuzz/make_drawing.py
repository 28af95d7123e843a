#!/usr/bin/env python3
"""Writes a large valid IGES drawing for measuring the converter's memory.

    fuzz/make_drawing.py OUT.IGS MEGABYTES

The drawing repeats one block of entities until the file has the given size:
a transformation matrix (a new one in every block, so the matrix cache
fills), a line under it, an arc, copious data of 20 points, a note, and a
composite curve over two subordinate lines. Records are 80 columns with LF.
"""

import sys


def record(text, letter, seq):
    return "%-72.72s%c%7d\n" % (text, letter, seq)


def field(v):
    return "%8d" % v


def block(k):
    """The entities of block k: (type, parameter text, matrix index or 0, status)."""
    x = float(k % 1000)
    pts = ",".join("%g,%g" % (x + i, i * 0.5) for i in range(20))
    return [
        (124, "124,1.,0.,0.,%g,0.,1.,0.,%g,0.,0.,1.,0.;" % (k * 0.001, x), 0, "00000000"),
        (110, "110,%g,0.,0.,%g,10.,0.;" % (x, x + 5), -1, "00000000"),
        (100, "100,0.,%g,0.,%g,0.,%g,5.;" % (x, x + 5, x), 0, "00000000"),
        (106, "106,1,20,0.,%s;" % pts, 0, "00000000"),
        (212, "212,1,11,10.,2.,1,0.,0.,0,0,%g,0.,0.,11HBLOCK %05d;" % (x, k % 100000), 0,
         "00000000"),
        (102, "102,2,@1,@2;", 0, "00000000"),
        (110, "110,%g,20.,0.,%g,25.,0.;" % (x, x + 1), 0, "00010000"),
        (110, "110,%g,25.,0.,%g,30.,0.;" % (x + 1, x + 2), 0, "00010000"),
    ]


def main():
    out, megabytes = sys.argv[1], float(sys.argv[2])
    target = int(megabytes * 1e6)
    d_recs, p_recs = [], []
    size = 0
    k = 0
    while size < target:
        first_de = len(d_recs) + 1
        entities = block(k)
        for i, (typ, params, tfm, status) in enumerate(entities):
            de = len(d_recs) + 1
            params = params.replace("@1", str(first_de + 12)).replace("@2", str(first_de + 14))
            matrix = first_de if tfm == -1 else 0
            pd = len(p_recs) + 1
            chunks = [params[i:i + 64] for i in range(0, len(params), 64)]
            for c in chunks:
                p_recs.append(record("%-64s%s" % (c, field(de)), "P", len(p_recs) + 1))
            level = k % 50
            d_recs.append(record(field(typ) + field(pd) + field(0) + field(1) + field(level) +
                                 field(0) + field(matrix) + field(0) + status, "D", de))
            d_recs.append(record(field(typ) + field(0) + field(k % 8) + field(len(chunks)) +
                                 field(0), "D", de + 1))
            size += 162 + 81 * len(chunks)
        k += 1
    with open(out, "w") as f:
        f.write(record("generated drawing of %d blocks" % k, "S", 1))
        f.write(record("1H,,1H;,4HGEN,7HGEN.IGS,3HGEN,3H1.0,32,38,6,308,15,,1.0,1,;", "G", 1))
        f.writelines(d_recs)
        f.writelines(p_recs)
        f.write(record("S      1G      1D%7dP%7d" % (len(d_recs), len(p_recs)), "T", 1))


if __name__ == "__main__":
    main()
