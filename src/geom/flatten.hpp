#pragma once

#include <cstdint>

#include "geom/trans.hpp"
#include "igs/diagnostics.hpp"

namespace tavrin {

// The largest distance of four samples of the piece s1..s2 of segment p0 from
// the straight line through the piece's ends, measured after tt. 0 for a
// piece whose chord is shorter than 1e-5.
double chkdist(const ABCXYZ& p0, double s1, double s2, const Trans& tt);

// The segment p mapped by tt, laid out for chkdist's four samples: each
// coefficient is repeated for every sample, so that the samples are worked
// side by side as vector operations.
class MappedSegment {
 public:
  static constexpr int kSamples = 4;

  MappedSegment(const ABCXYZ& p, const Trans& tt);

  // abcxyz(p, s, tt).
  XYZ at(double s) const;

  // chkdist(p, s1, s2, tt), with the piece's ends given as a0 = at(s1) and
  // a1 = at(s2).
  double chkdist(double s1, double s2, XYZ a0, XYZ a1) const;

  // The distance of chkdist's sample i (1 to 4) alone, the same double that
  // chkdist takes the largest of: chkdist is >= it, or it is not a number.
  double sample_distance(double s1, double s2, XYZ a0, XYZ a1, int i) const;

 private:
  using Lanes = double[kSamples];

  ABCXYZ p_;
  Trans tt_;
  // For at(): the x and y coefficients side by side, and the matrix columns
  // of the x and y rows.
  alignas(16) double axy_[2], bxy_[2], cxy_[2], dxy_[2];
  alignas(16) double c1_[2], c2_[2], c3_[2], txy_[2];
  alignas(16) Lanes ax_, bx_, cx_, dx_, ay_, by_, cy_, dy_, az_, bz_, cz_, dz_;
  alignas(16) Lanes r11_, r12_, r13_, t1_, r21_, r22_, r23_, t2_, r31_, r32_, r33_, t3_;
};

// The direction of v projected on the XY plane, in degrees (-180 to 180);
// 0 when v.x^2 + v.y^2 < 1e-20.
double anglexy(XYZ v);

// Cuts the segment p0 of parameter length L into pieces that keep within
// dvscale of their chords, and hands the vertices, in increasing parameter
// and without the segment's end point, to vertex(XYZ). Returns the end
// parameter of the last part walked (L up to rounding). When the tolerance
// cannot be met it ends the run with "cannot dividion Type112".
template <class Vertex>
double subdivide_segment(const ABCXYZ& p0, double L, const Trans& tt, double dvscale,
                         Vertex&& vertex) {
  constexpr const char* kFail = "cannot dividion Type112";
  // Halvings of one piece in a row, and vertices of one segment, past which
  // the tolerance counts as not met: floating point can halve a piece down to
  // nothing without it ever passing.
  constexpr int kMaxHalvings = 60;
  constexpr int32_t kMaxVertices = 65536;
  if (!(dvscale > 0)) Diagnostics::errabort(kFail);
  const MappedSegment seg(p0, tt);
  const auto too_far = [&](double s1, double s2, XYZ a0, XYZ a1) {
    return seg.chkdist(s1, s2, a0, a1) >= dvscale;
  };

  // Every point is evaluated once and handed on wherever its parameter comes
  // back as the same double: abcxyz is a function of its operands alone, so
  // the point handed on is bit for bit the one a new evaluation would give.
  const XYZ start = seg.at(0);
  int32_t m1 = 1;
  for (;;) {
    const double s = L / m1;
    const XYZ end = seg.at(s);
    // A sample that is too far makes the piece too far. On the first pieces
    // that are, the sample at 0.4 of the piece mostly is, and it alone costs
    // less than half of all four.
    if (!(seg.sample_distance(0, s, start, end, 3) >= dvscale) && !too_far(0, s, start, end)) {
      break;
    }
    if (m1 == INT16_MAX) Diagnostics::errabort(kFail);
    ++m1;
  }

  const int32_t parts = m1 + 1;
  int32_t written = 0;
  double s4 = 0.0;
  XYZ e4;
  for (int32_t j = 1; j <= parts; ++j) {
    double s2 = (j - 1) * L / parts;
    // A part starts where the one before ended: (j - 1) * L / parts is the
    // same double as the end j * L / parts of part j - 1.
    XYZ e2 = j == 1 ? seg.at(s2) : e4;
    s4 = j * L / parts;
    e4 = seg.at(s4);
    double s3 = s4;
    XYZ e3 = e4;
    while (s2 < s3) {
      int halvings = 0;
      while (too_far(s2, s3, e2, e3)) {
        if (++halvings > kMaxHalvings) Diagnostics::errabort(kFail);
        s3 = (s3 - s2) / 2 + s2;
        e3 = seg.at(s3);
      }
      if (++written > kMaxVertices) Diagnostics::errabort(kFail);
      vertex(e2);
      s2 = s3;
      e2 = e3;
      s3 = s4;
      e3 = e4;
    }
  }
  return s4;
}

}  // namespace tavrin
