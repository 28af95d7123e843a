/*
 * Turns a parametric curve into a polyline by testing sample points against each chord and halving
 * the pieces that stray too far. Pending pieces wait on a stack together with their end points, so
 * the halves reuse those points. The first failure returns at once and leaves the vertices made so
 * far in out.
 */
#include "geom/adaptive.hpp"

#include <cmath>

namespace tavrin {

namespace {

bool finite(XYZ p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct Piece {
  double a, b;
  XYZ pa, pb;
  int depth;
};

}  // namespace

double segment_distance(XYZ p, XYZ a, XYZ b) {
  const XYZ ab = subxyz(b, a);
  const XYZ ap = subxyz(p, a);
  const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
  double s = 0.0;
  // A segment of no length keeps s at 0, which gives the distance to a.
  if (len2 > 0) {
    s = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len2;
    if (s < 0) s = 0;
    if (s > 1) s = 1;
  }
  return absxyz(subxyz(ap, mulxyz(s, ab)));
}

FlattenStatus flatten_adaptive(const std::function<XYZ(double)>& point,
                               const std::vector<double>& breaks, double tol, int samples,
                               std::vector<XYZ>& out) {
  out.clear();
  if (breaks.empty()) return FlattenStatus::kDone;
  // Negated so that a NaN tolerance is refused too.
  if (!(tol > 0)) return FlattenStatus::kTooManyHalvings;
  if (samples < 1) samples = 1;
  // The samples must keep within a tenth less than the tolerance: the curve
  // between two samples of a passing piece can stray a little further.
  const double limit = 0.9 * tol;
  XYZ prev = point(breaks.front());
  if (!finite(prev)) return FlattenStatus::kNotFinite;
  out.push_back(prev);
  std::vector<Piece> stack;
  for (size_t i = 1; i < breaks.size(); ++i) {
    // For breaks 0, 1, 1, 2 the empty piece is skipped, and prev still holds the point at 1.
    if (!(breaks[i - 1] < breaks[i])) continue;
    const XYZ end = point(breaks[i]);
    if (!finite(end)) return FlattenStatus::kNotFinite;
    stack.push_back({breaks[i - 1], breaks[i], prev, end, 0});
    prev = end;
    while (!stack.empty()) {
      const Piece q = stack.back();
      stack.pop_back();
      // Squared distances from the chord, its direction taken once.
      const XYZ ab = subxyz(q.pb, q.pa);
      const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
      const double limit2 = limit * limit;
      double dev2 = 0.0;
      // Stops at the first sample out of limit, so the last dev2 decides for the whole piece.
      // Three samples on 0..1 fall at 0.25, 0.5 and 0.75.
      for (int j = 1; j <= samples && dev2 < limit2; ++j) {
        const XYZ s = point(q.a + (q.b - q.a) * j / (samples + 1));
        if (!finite(s)) return FlattenStatus::kNotFinite;
        const XYZ ap = subxyz(s, q.pa);
        double f = len2 > 0 ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len2 : 0.0;
        // On a chord from x = 0 to 10, a sample at x = 12 gets f = 1.2, cut to 1, and so counts as
        // 2 away.
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        const XYZ off = subxyz(ap, mulxyz(f, ab));
        dev2 = off.x * off.x + off.y * off.y + off.z * off.z;
      }
      if (dev2 < limit2) {
        if (out.size() >= kMaxCurveVertices) return FlattenStatus::kTooManyVertices;
        out.push_back(q.pb);
        continue;
      }
      const double m = q.a + (q.b - q.a) / 2;
      // Between neighbouring doubles m rounds onto an end, and halving would make no progress.
      if (q.depth >= kMaxPieceHalvings || !(q.a < m && m < q.b)) {
        return FlattenStatus::kTooManyHalvings;
      }
      const XYZ pm = point(m);
      if (!finite(pm)) return FlattenStatus::kNotFinite;
      // The later half is pushed first, so the earlier one is popped next and vertices come out in
      // increasing parameter.
      stack.push_back({m, q.b, pm, q.pb, q.depth + 1});
      stack.push_back({q.a, m, q.pa, pm, q.depth + 1});
    }
  }
  return FlattenStatus::kDone;
}

}  // namespace tavrin
