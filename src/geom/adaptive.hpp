#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "igs/vector.hpp"

namespace tavrin {

// How an adaptive flattening ended.
enum class FlattenStatus {
  kDone,
  kTooManyVertices,  // the curve needs more than kMaxCurveVertices vertices
  kTooManyHalvings,  // a piece still deviates after kMaxPieceHalvings halvings
  kNotFinite,        // the curve gave a point that is not finite
};

inline constexpr size_t kMaxCurveVertices = 65536;
inline constexpr int kMaxPieceHalvings = 40;

// Cuts a curve into chords that keep within tolerance of it. point(t) is the
// curve point in output coordinates (the placement already applied), so the
// tolerance is a distance there. breaks are increasing parameters; each piece
// between two of them is flattened on its own, so a kink at a break is always
// a vertex. A piece passes when its midpoint and `samples` points spread
// evenly over its inside (the midpoint one of them when samples is odd) all
// lie within 0.9 tol of its chord (distance to the segment, so a piece that
// comes back to its start does not pass); otherwise it is halved. Pick
// samples so that a piece cannot hide its bend between them (for a
// polynomial or rational piece of degree M, at least M - 1). The vertices,
// both ends included, go to out, which is cleared first; on any status but
// kDone out holds what was made so far. A tolerance that is not positive
// cannot be met. point is called for each break in turn, then for the inside
// of the piece that ends there, so an evaluator that caches one polynomial
// piece makes each once.
template <class PointFn>
FlattenStatus flatten_adaptive(PointFn&& point, const std::vector<double>& breaks, double tol,
                               int samples, std::vector<XYZ>& out);

// The distance of p from the segment a..b.
double segment_distance(XYZ p, XYZ a, XYZ b);

namespace adaptive_detail {

inline bool finite(XYZ p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct Piece {
  double a, b;
  XYZ pa, pb;
  int depth;
};

// Whether p lies within sqrt(limit2) of the segment pa..pa + ab; inv_len2 is
// 1 / |ab|^2, or 0 for a segment of no length.
inline bool near_chord(XYZ p, XYZ pa, XYZ ab, double inv_len2, double limit2) {
  const XYZ ap = subxyz(p, pa);
  double f = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) * inv_len2;
  f = f < 0 ? 0 : f > 1 ? 1 : f;
  const XYZ off = subxyz(ap, mulxyz(f, ab));
  return off.x * off.x + off.y * off.y + off.z * off.z < limit2;
}

}  // namespace adaptive_detail

template <class PointFn>
FlattenStatus flatten_adaptive(PointFn&& point, const std::vector<double>& breaks, double tol,
                               int samples, std::vector<XYZ>& out) {
  using adaptive_detail::finite;
  using adaptive_detail::Piece;
  out.clear();
  if (breaks.empty()) return FlattenStatus::kDone;
  if (!(tol > 0)) return FlattenStatus::kTooManyHalvings;
  if (samples < 1) samples = 1;
  // The samples must keep within a tenth less than the tolerance: the curve
  // between two samples of a passing piece can stray a little further.
  const double limit = 0.9 * tol;
  const double limit2 = limit * limit;
  XYZ prev = point(breaks.front());
  if (!finite(prev)) return FlattenStatus::kNotFinite;
  out.push_back(prev);
  // Every piece taken off the stack puts at most two back, one level deeper,
  // so it never holds more than one piece per level.
  Piece stack[kMaxPieceHalvings + 2];
  for (size_t i = 1; i < breaks.size(); ++i) {
    if (!(breaks[i - 1] < breaks[i])) continue;
    const XYZ end = point(breaks[i]);
    if (!finite(end)) return FlattenStatus::kNotFinite;
    size_t top = 0;
    stack[top++] = {breaks[i - 1], breaks[i], prev, end, 0};
    prev = end;
    while (top > 0) {
      const Piece q = stack[--top];
      const XYZ ab = subxyz(q.pb, q.pa);
      const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
      const double inv_len2 = len2 > 0 ? 1.0 / len2 : 0.0;
      // The midpoint first: it is where a piece that bends one way strays
      // most, and a piece that fails is halved there.
      const double m = q.a + (q.b - q.a) / 2;
      const XYZ pm = point(m);
      if (!finite(pm)) return FlattenStatus::kNotFinite;
      bool near = adaptive_detail::near_chord(pm, q.pa, ab, inv_len2, limit2);
      for (int j = 1; j <= samples && near; ++j) {
        if (2 * j == samples + 1) continue;
        const XYZ s = point(q.a + (q.b - q.a) * j / (samples + 1));
        if (!finite(s)) return FlattenStatus::kNotFinite;
        near = adaptive_detail::near_chord(s, q.pa, ab, inv_len2, limit2);
      }
      if (near) {
        if (out.size() >= kMaxCurveVertices) return FlattenStatus::kTooManyVertices;
        out.push_back(q.pb);
        continue;
      }
      if (q.depth >= kMaxPieceHalvings || !(q.a < m && m < q.b)) {
        return FlattenStatus::kTooManyHalvings;
      }
      stack[top++] = {m, q.b, pm, q.pb, q.depth + 1};
      stack[top++] = {q.a, m, q.pa, pm, q.depth + 1};
    }
  }
  return FlattenStatus::kDone;
}

}  // namespace tavrin
