#include "geom/flatten.hpp"

#include <cmath>
#include <cstdint>

#include "igs/diagnostics.hpp"

namespace tavrin {

namespace {
constexpr double kPi = 3.141592653589793;
// Halvings of one piece in a row, and vertices of one segment, past which the
// tolerance counts as not met: floating point can halve a piece down to
// nothing without it ever passing.
constexpr int kMaxHalvings = 60;
constexpr int32_t kMaxVertices = 65536;

double dot(XYZ a, XYZ b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
}  // namespace

double chkdist(const ABCXYZ& p0, double s1, double s2, const Trans& tt) {
  const XYZ a0 = abcxyz(p0, s1, tt);
  const XYZ a1 = abcxyz(p0, s2, tt);
  double d5 = 0.0;
  for (int i = 1; i <= 4; ++i) {
    const double t = i * s1 / 5 + (5 - i) * s2 / 5;
    const XYZ a2 = abcxyz(p0, t, tt);
    const XYZ a3 = subxyz(a0, a2);
    const XYZ a4 = subxyz(a1, a2);
    const double d0 = dot(a3, a3);
    const double d1 = dot(a3, a4);
    const double d2 = dot(a4, a4);
    const double d3 = d0 - 2 * d1 + d2;
    double d4 = 0.0;
    if (!(d3 < 1e-10)) {
      const double lambda = (d2 - d1) / d3;
      const XYZ a5 = addxyz(mulxyz(lambda, a3), mulxyz(1 - lambda, a4));
      d4 = absxyz(a5);
    }
    if (d5 < d4) d5 = d4;
  }
  return d5;
}

double anglexy(XYZ v) {
  if (v.x * v.x + v.y * v.y < 1e-20) return 0.0;
  return std::atan2(v.y, v.x) * 180 / kPi;
}

double subdivide_segment(const ABCXYZ& p0, double L, const Trans& tt, double dvscale,
                         const std::function<void(XYZ)>& vertex) {
  constexpr const char* kFail = "cannot dividion Type112";
  if (!(dvscale > 0)) Diagnostics::errabort(kFail);
  int32_t m1 = 1;
  while (chkdist(p0, 0, L / m1, tt) >= dvscale) {
    if (m1 == INT16_MAX) Diagnostics::errabort(kFail);
    ++m1;
  }
  const int32_t parts = m1 + 1;
  int32_t written = 0;
  double s4 = 0.0;
  for (int32_t j = 1; j <= parts; ++j) {
    double s2 = (j - 1) * L / parts;
    s4 = j * L / parts;
    double s3 = s4;
    while (s2 < s3) {
      int halvings = 0;
      while (chkdist(p0, s2, s3, tt) >= dvscale) {
        if (++halvings > kMaxHalvings) Diagnostics::errabort(kFail);
        s3 = (s3 - s2) / 2 + s2;
      }
      if (++written > kMaxVertices) Diagnostics::errabort(kFail);
      vertex(abcxyz(p0, s2, tt));
      s2 = s3;
      s3 = s4;
    }
  }
  return s4;
}

}  // namespace tavrin
