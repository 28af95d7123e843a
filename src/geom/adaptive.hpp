#pragma once

#include <cstddef>
#include <functional>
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
// a vertex. A piece passes when `samples` points spread evenly over its inside
// all lie within 0.9 tol of its chord (distance to the segment, so a piece that
// comes back to its start does not pass); otherwise it is halved. Pick
// samples so that a piece cannot hide its bend between them (for a
// polynomial or rational piece of degree M, at least M - 1). The vertices,
// both ends included, go to out, which is cleared first; on any status but
// kDone out holds what was made so far. A tolerance that is not positive
// cannot be met.
FlattenStatus flatten_adaptive(const std::function<XYZ(double)>& point,
                               const std::vector<double>& breaks, double tol, int samples,
                               std::vector<XYZ>& out);

// The distance of p from the segment a..b.
double segment_distance(XYZ p, XYZ a, XYZ b);

}  // namespace tavrin
