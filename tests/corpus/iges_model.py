"""A small reading of an IGES file and a model of what the converter writes.

This is written apart from the converter, from the conversion rules alone:
it reads the directory entries and parameter data by their fixed columns and
counts the DXF records each entity must give (POINT, LINE, ARC, CIRCLE, TEXT,
POLYLINE, VERTEX, SEQEND) under a set of options. It places nothing in the
drawing except where the kind or the number of records depends on it: the
matrices decide whether an arc stays an ARC or becomes a polyline, and a
polyline's vertex count decides how many LINE records it gives with -P.
Spline curves (112) are flattened by a tolerance search that this model does
not repeat, so their vertex counts are left open (see Model.open_vertices).
"""

import math
from collections import Counter

IDENTITY = (1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0)

# The view presets of -V0 .. -V3 (r11 r12 r13 t1 r21 ... t3).
VIEWS = {
    0: IDENTITY,
    1: (1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, -1.0, 0.0, 0.0),
    2: (0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0),
    3: (0.766, 0.643, 0.0, 0.0, -0.32, 0.38, 0.87, 0.0, 0.56, -0.66, 0.0, 0.0),
}


class Entry:
    """One directory entry: the fields the conversion rules look at."""

    def __init__(self, ptr, first, second):
        def field(record, i, blank=0):
            text = record[8 * i:8 * i + 8].strip()
            try:
                return int(text)
            except ValueError:
                return blank

        def status(i):
            text = first[64 + 2 * i:66 + 2 * i].strip()
            return int(text) if text.isdigit() else 0

        self.ptr = ptr
        self.TYP = field(first, 0)
        self.PDP = field(first, 1)
        self.LFP = field(first, 3)
        self.LVL = field(first, 4, -1)
        self.TFM = field(first, 6)
        self.ST1 = status(0)
        self.ST2 = status(1)
        self.COL = field(second, 2)
        self.PLC = field(second, 3)
        self.FRM = field(second, 4)


class Params(list):
    """Parameter values in file order; values past the end read 0.0."""

    def num(self, i):
        if i < len(self):
            v = self[i]
            return v if isinstance(v, float) else 0.0
        return 0.0

    def int(self, i):
        return int(self.num(i))

    def text(self, i):
        if i < len(self) and isinstance(self[i], bytes):
            return self[i]
        return b""


def parse_parameters(data):
    """Splits parameter data (columns 1-64 run together) into numbers and
    Hollerith strings, up to the record delimiter ';'."""
    out = Params()
    i, n = 0, len(data)
    while i < n:
        while i < n and data[i:i + 1] == b" ":
            i += 1
        j = i
        while j < n and data[j:j + 1].isdigit():
            j += 1
        if j > i and j < n and data[j:j + 1] == b"H":
            count = int(data[i:j])
            out.append(data[j + 1:j + 1 + count])
            i = j + 1 + count
            while i < n and data[i:i + 1] not in (b",", b";"):
                i += 1
        else:
            j = i
            while j < n and data[j:j + 1] not in (b",", b";"):
                j += 1
            token = data[i:j].strip().replace(b"D", b"E")
            out.append(float(token) if token else 0.0)
            i = j
        if i >= n or data[i:i + 1] == b";":
            break
        i += 1
    return out


class Iges:
    """The directory and parameter data of one IGES file, by line."""

    def __init__(self, path):
        with open(path, "rb") as f:
            lines = f.read().replace(b"\r\n", b"\n").split(b"\n")
        d = [r for r in lines if r[72:73] == b"D"]
        self._p = [r[:64] for r in lines if r[72:73] == b"P"]
        self.entries = {}
        for k in range(0, len(d) - 1, 2):
            self.entries[k + 1] = Entry(k + 1, d[k], d[k + 1])
        self._params = {}

    def params(self, ptr):
        if ptr not in self._params:
            e = self.entries[ptr]
            data = b"".join(self._p[e.PDP - 1:e.PDP - 1 + e.PLC])
            self._params[ptr] = parse_parameters(data)
        return self._params[ptr]

    def levels(self):
        """The layer names of the DXF: distinct non-negative levels in
        directory order, then the program's own layer."""
        seen = []
        for e in self.entries.values():
            if e.LVL >= 0 and e.LVL not in seen:
                seen.append(e.LVL)
        return [str(v) for v in seen] + ["TAVRIN"]


class Options:
    def __init__(self, args=""):
        self.view = 0
        self.foutply = True
        self.foutdep = False
        self.foutblk = False
        self.fsubfig = True
        self.fptrans = True
        self.ftextbx = True
        self.fjiscod = 0
        self.dvscale = 0.1
        for a in args.split():
            if a.startswith("-V"):
                self.view = int(a[2:])
            elif a == "-P":
                self.foutply = False
            elif a == "+D":
                self.foutdep = True
            elif a == "+A":
                self.foutblk = True
            elif a == "-S":
                self.fsubfig = False
            elif a == "-U":
                self.fptrans = False
            elif a == "-M":
                self.ftextbx = False
            elif a.startswith("-J"):
                self.fjiscod = int(a[2:])
            elif a.startswith("-C"):
                self.dvscale = float(a[2:])
            else:
                raise ValueError("option not modelled: " + a)


def multrans(b, a):
    """a first, then b."""
    c = [0.0] * 12
    for i in range(3):
        for j in range(3):
            c[4 * i + j] = b[4 * i] * a[j] + b[4 * i + 1] * a[4 + j] + b[4 * i + 2] * a[8 + j]
        c[4 * i + 3] = (b[4 * i] * a[3] + b[4 * i + 1] * a[7] + b[4 * i + 2] * a[11]) + b[4 * i + 3]
    return tuple(c)


def xyztrans(p, t):
    return tuple(t[4 * i] * p[0] + t[4 * i + 1] * p[1] + t[4 * i + 2] * p[2] + t[4 * i + 3]
                 for i in range(3))


def keeps_xy_plane(t):
    return all(abs(t[k]) < 1e-10 for k in (2, 6, 8, 9, 3, 7))


def jis_to_sjis(code):
    j1, j2 = code >> 8, code & 0xFF
    if not (0x21 <= j1 <= 0x7E and 0x21 <= j2 <= 0x7E):
        return b""
    s1 = (j1 + 1) // 2 + 0x70
    if s1 >= 0xA0:
        s1 += 0x40
    if j1 % 2 == 0:
        s2 = j2 + 0x7E
    else:
        s2 = j2 + 0x1F
        if s2 >= 0x7F:
            s2 += 1
    return bytes((s1, s2))


def jiscod(text, mode):
    """The note text after the kanji conversion of -J mode."""
    if mode == 0:
        return text
    digits = b"0123456789ABCDEFabcdef" if mode == 1 else b"0123456789"
    out, i = b"", 0
    codes = []
    while i < len(text):
        group = text[i:i + 4]
        if len(group) < 4 or any(c not in digits for c in group):
            return text
        i += 4
        if text[i:i + 1] == b",":
            i += 1
        if mode == 1:
            codes.append(int(group, 16))
        else:
            codes.append(int(group[:2]) * 256 + int(group[2:]) + 0x2020)
    for code in codes:
        pair = jis_to_sjis(code)
        if not pair:
            break
        out += pair
    return out


class Model:
    """Counts the records of one conversion."""

    def __init__(self, iges, opt):
        self.g = iges
        self.opt = opt
        self.view = VIEWS[opt.view]
        self.count = Counter()
        # Set when a spline curve was reached: its vertices are not counted.
        self.open_vertices = False
        # The text of every TEXT record, in the order written.
        self.texts = []
        self._chain = []

    def run(self):
        o = self.opt
        for ptr, e in self.g.entries.items():
            if (o.foutblk or e.ST1 == 0) and (o.foutdep or e.ST2 in (0, 2)):
                self._chain = [ptr]
                self.entity(e, IDENTITY, None)
        return self

    # Records ---------------------------------------------------------------

    def polyline(self, vertices):
        if self.opt.foutply:
            self.count["POLYLINE"] += 1
            self.count["VERTEX"] += vertices
            self.count["SEQEND"] += 1
        elif vertices > 1:
            self.count["LINE"] += vertices - 1

    def circle(self, v0, v1, v2, tr):
        if keeps_xy_plane(tr):
            c, a, b = xyztrans(v0, tr), xyztrans(v1, tr), xyztrans(v2, tr)
            if (a[0], a[1]) == (c[0], c[1]) or (b[0], b[1]) == (c[0], c[1]):
                return
            s1 = math.atan2(a[1] - c[1], a[0] - c[0]) / math.pi * 180
            s2 = math.atan2(b[1] - c[1], b[0] - c[0]) / math.pi * 180
            s1 += 360 if s1 < 0 else 0
            s2 += 360 if s2 < 0 else 0
            self.count["ARC" if abs(s1 - s2) > 1e-10 else "CIRCLE"] += 1
            return
        s1 = math.atan2(v1[1] - v0[1], v1[0] - v0[0]) if v1[:2] != v0[:2] else 0.0
        s2 = math.atan2(v2[1] - v0[1], v2[0] - v0[0]) if v2[:2] != v0[:2] else 0.0
        s1 += 2 * math.pi if s1 < 0 else 0
        s2 += 2 * math.pi if s2 < 0 else 0
        r = math.hypot(v1[0] - v0[0], v1[1] - v0[1])
        if s1 >= s2:
            s1 -= 2 * math.pi
        if r <= 1e-10:
            self.count["POINT"] += 1
            return
        n = max(2, min(32767, int(math.sqrt(r) * (s2 - s1) / math.sqrt(self.opt.dvscale * 8))))
        self.polyline(n + 1)

    # Entities --------------------------------------------------------------

    def matrix(self, tr0, tfm):
        if tfm == 0:
            return tr0
        m = self.g.entries.get(tfm)
        if m is None:
            return IDENTITY
        p = self.g.params(tfm)
        return multrans(tr0, tuple(p.num(k) for k in range(1, 13)))

    def child(self, ptr, tr0, axyz=None):
        if ptr == 0 or ptr in self._chain or ptr not in self.g.entries:
            return
        self._chain.append(ptr)
        if self.opt.fptrans:
            self.entity(self.g.entries[ptr], tr0, axyz)
        else:
            self.entity(self.g.entries[ptr], IDENTITY, None)
        self._chain.pop()

    def subfigure(self, ptr, tr, v0, scale):
        if ptr == 0 or ptr in self._chain or ptr not in self.g.entries:
            return
        built = list(tr)
        for k in (0, 1, 2, 4, 5, 6, 8, 9, 10):
            built[k] = tr[k] * scale
        built[3], built[7], built[11] = tr[3] + v0[0], tr[7] + v0[1], tr[11] + v0[2]
        p = self.g.params(ptr)
        self._chain.append(ptr)
        for k in range(p.int(3)):
            self.child(int(p.num(4 + k)), tuple(built))
        self._chain.pop()

    def entity(self, e, tr0, axyz):
        tr = self.matrix(tr0, e.TFM)
        p = self.g.params(e.ptr)
        t, structures = e.TYP, not self.opt.foutdep
        if t == 116:
            v0 = (p.num(1), p.num(2), p.num(3))
            if self.opt.fsubfig and p.int(4) != 0:
                self.subfigure(p.int(4), tr, v0, 1.0)
            else:
                self.count["POINT"] += 1
            return
        children = {102: None, 206: 3, 220: 3, 216: 5, 218: 2, 222: 2, 230: 1}
        if t in children:
            if structures:
                n = p.int(1) if t == 102 else children[t]
                first = 2 if t == 102 else 1
                for k in range(n):
                    self.child(int(p.num(first + k)), tr)
            return
        if t == 202:
            if structures:
                for k in (1, 2, 3):
                    self.child(int(p.num(k)), tr)
                vertex = (p.num(4), p.num(5), 0.0)
                self.child(int(p.num(7)), tr, (0, vertex))
                self.child(int(p.num(8)), tr, (1, vertex))
            return
        if t == 210:
            if structures:
                self.child(int(p.num(1)), tr)
                for k in range(max(0, p.int(2))):
                    self.child(int(p.num(3 + k)), tr)
            return
        if t == 408:
            if structures and self.opt.fsubfig:
                self.subfigure(p.int(1), tr, (p.num(2), p.num(3), p.num(4)), p.num(5))
            return
        tr = multrans(self.view, tr)
        if t == 100:
            zt = p.num(1)
            self.circle((p.num(2), p.num(3), zt), (p.num(4), p.num(5), zt), (p.num(6), p.num(7), zt), tr)
        elif t == 106:
            ip, n = p.int(1), p.int(2)
            if n >= 2 and ip in (1, 2, 3):
                self.polyline(n)
        elif t == 110:
            self.count["LINE"] += 1
        elif t == 112:
            if p.int(4) >= 1:
                self.open_vertices = True
                self.polyline(0)
        elif t == 212:
            self.note(p)
        elif t == 214:
            self.leader(e, p, tr, axyz)

    def note(self, p):
        for k in range(p.int(1)):
            text = jiscod(p.text(2 + 12 * k + 11), self.opt.fjiscod)
            if text:
                self.texts.append(text)
                self.count["TEXT"] += 1
                if self.opt.ftextbx:
                    self.count["LINE"] += 4

    def leader(self, e, p, tr, axyz):
        # The arrowhead width matters to no record count.
        n, a, zt = p.int(1), p.num(2), p.num(4)
        if n < 0:
            return
        tip = (p.num(5), p.num(6), zt)
        tail1 = (p.num(7), p.num(8), zt)
        if axyz is None:
            d = (tail1[0] - tip[0], tail1[1] - tip[1])
        else:
            side = -1 if axyz[0] else 1
            d = (-side * (tip[1] - axyz[1][1]), side * (tip[0] - axyz[1][0]))
        length = math.hypot(*d)
        axis = (d[0] / length, d[1] / length) if length >= 1e-10 else (0.0, 0.0)
        normal = (-axis[1], axis[0])

        def figure(h, w):
            return (tip[0] + h * axis[0] + w * normal[0], tip[1] + h * axis[1] + w * normal[1], zt)

        lines = {2: 3, 3: 3, 11: 3, 4: 0, 7: 4, 8: 4, 9: 1, 10: 1}
        if e.FRM in (5, 6, 12):
            self.circle(tip, figure(a / 2, 0), figure(a / 2, 0), tr)
        else:
            self.count["LINE"] += lines.get(e.FRM, 2)
        if n == 0:
            return
        start = figure(a / 2, 0) if e.FRM in (5, 7) else figure(a, 0) if e.FRM == 11 else tip
        if axyz is None:
            self.count["LINE"] += n
        else:
            if axyz[0] == 0:
                self.circle(axyz[1], start, tail1, tr)
            else:
                self.circle(axyz[1], tail1, start, tr)
            self.count["LINE"] += n - 1
