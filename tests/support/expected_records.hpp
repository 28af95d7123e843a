#pragma once

#include <string>
#include <vector>

#include "igs/vector.hpp"
#include "support/dxf_text.hpp"
#include "support/printf_text.hpp"

namespace tavrin::test {

// Expected DXF records, written out group by group so that a test states
// what the converter must write without calling the writer itself.

// The lines of one or more records, before crlf() ends them.
using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A real as C's "%f" writes it, for any double.
inline std::string f(double v) {
  return printf_text("%f", v);
}

// The three groups of a point: code, code + 10 and code + 20, each code
// right-aligned in three characters, with x, y and z.
inline Lines point(int code, XYZ p) {
  return {printf_text("%3d", code),      f(p.x), printf_text("%3d", code + 10), f(p.y),
          printf_text("%3d", code + 20), f(p.z)};
}

// The records of an entity with the given attribute groups (line type 6,
// colour 62, layer 8, as many as it writes). The default is an entity on
// level 0 with no line font and no colour: the layer "0" alone.
inline std::string point_rec(XYZ a, const Lines& attributes = {"  8", "0"}) {
  return crlf(Lines{"  0", "POINT"} + attributes + point(10, a));
}
inline std::string line_rec(XYZ a, XYZ b, const Lines& attributes = {"  8", "0"}) {
  return crlf(Lines{"  0", "LINE"} + attributes + point(10, a) + point(11, b));
}
inline std::string circle_rec(XYZ c, double r, const Lines& attributes = {"  8", "0"}) {
  return crlf(Lines{"  0", "CIRCLE"} + attributes + point(10, c) + Lines{" 40", f(r)});
}
inline std::string arc_rec(XYZ c, double r, double a1, double a2,
                           const Lines& attributes = {"  8", "0"}) {
  return crlf(Lines{"  0", "ARC"} + attributes + point(10, c) +
              Lines{" 40", f(r), " 50", f(a1), " 51", f(a2)});
}
// A POLYLINE header at the origin, one VERTEX per point and the SEQEND.
inline std::string polyline_rec(const std::vector<XYZ>& vertices,
                                const Lines& attributes = {"  8", "0"}) {
  Lines l = Lines{"  0", "POLYLINE", " 66", "1"} + attributes + point(10, {0, 0, 0});
  for (const XYZ& v : vertices) l = l + Lines{"  0", "VERTEX"} + point(10, v);
  return crlf(l + Lines{"  0", "SEQEND"});
}

}  // namespace tavrin::test
