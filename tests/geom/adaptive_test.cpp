// Adaptive flattening: straight pieces, curves whose bend the midpoint alone
// would miss, the tolerance held at every chord of random curves, and the
// bounds that stop it.

#include "geom/adaptive.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "geom/nurbs.hpp"
#include "geom/trans.hpp"

namespace tavrin {
namespace {

bool same(XYZ a, XYZ b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(FlattenAdaptive, StraightPiecesKeepOnlyTheirEnds) {
  std::vector<XYZ> out;
  auto line = [](double t) { return XYZ{2 * t, 1 - t, 3}; };
  ASSERT_EQ(flatten_adaptive(line, {0, 0.5, 2}, 0.01, 5, out), FlattenStatus::kDone);
  ASSERT_EQ(out.size(), 3u);  // the break at 0.5 stays a vertex
  EXPECT_TRUE(same(out[0], line(0)));
  EXPECT_TRUE(same(out[1], line(0.5)));
  EXPECT_TRUE(same(out[2], line(2)));
}

TEST(FlattenAdaptive, SymmetricSCurveIsNotTakenForStraight) {
  // y = sin(2 pi t) over one period: its middle lies on the chord.
  std::vector<XYZ> out;
  auto s = [](double t) { return XYZ{t, std::sin(2 * std::acos(-1.0) * t), 0}; };
  ASSERT_EQ(flatten_adaptive(s, {0, 1}, 0.01, 5, out), FlattenStatus::kDone);
  EXPECT_GT(out.size(), 10u);
}

TEST(FlattenAdaptive, PieceThatReturnsToItsStartIsCut) {
  // A full circle as one piece: both ends coincide.
  std::vector<XYZ> out;
  auto circle = [](double t) { return XYZ{std::cos(t), std::sin(t), 0}; };
  ASSERT_EQ(flatten_adaptive(circle, {0, 2 * std::acos(-1.0)}, 0.001, 5, out),
            FlattenStatus::kDone);
  EXPECT_GT(out.size(), 20u);
  for (const XYZ& p : out) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-15);
}

TEST(FlattenAdaptive, BoundsStopTheCut) {
  std::vector<XYZ> out;
  auto circle = [](double t) { return XYZ{std::cos(t), std::sin(t), 0}; };
  EXPECT_EQ(flatten_adaptive(circle, {0, 1}, 0.0, 5, out), FlattenStatus::kTooManyHalvings);
  EXPECT_EQ(flatten_adaptive(circle, {0, 1}, -1.0, 5, out), FlattenStatus::kTooManyHalvings);
  // A circle of radius 1e9 at a tolerance of 1e-6 needs about 2e6 chords.
  auto huge = [](double t) { return XYZ{1e9 * std::cos(t), 1e9 * std::sin(t), 0}; };
  EXPECT_EQ(flatten_adaptive(huge, {0, 6}, 1e-6, 5, out), FlattenStatus::kTooManyVertices);
  EXPECT_EQ(out.size(), kMaxCurveVertices);
  auto broken = [](double t) { return XYZ{t, t > 0.3 ? std::nan("") : 0.0, 0}; };
  EXPECT_EQ(flatten_adaptive(broken, {0, 1}, 0.1, 5, out), FlattenStatus::kNotFinite);
}

// Random rational cubics through a random placement: between every two
// vertices, 200 curve points lie within the tolerance of their chord, and
// every vertex is a point of the curve.
TEST(FlattenAdaptive, ToleranceHoldsAtEveryChordOfRandomCurves) {
  std::mt19937 gen(20261220);
  std::uniform_real_distribution<double> coord(-50, 50);
  std::uniform_real_distribution<double> weight(0.2, 5);
  for (int round = 0; round < 200; ++round) {
    NurbsCurve c;
    c.degree = 1 + round % 5;
    const int n = c.degree + 1 + round % 7;
    for (int i = 0; i < n; ++i) {
      c.points.push_back({coord(gen), coord(gen), coord(gen)});
      c.weights.push_back(round % 2 ? weight(gen) : 1.0);
    }
    std::vector<double> inner;
    for (int i = 0; i < n - c.degree - 1; ++i) inner.push_back(coord(gen));
    std::sort(inner.begin(), inner.end());
    c.knots.assign(static_cast<size_t>(c.degree + 1), -60.0);
    c.knots.insert(c.knots.end(), inner.begin(), inner.end());
    c.knots.insert(c.knots.end(), static_cast<size_t>(c.degree + 1), 60.0);
    c.v0 = -60;
    c.v1 = 60;
    ASSERT_TRUE(check_nurbs(c));
    Trans tr;
    tr.r11 = 0.5;
    tr.r12 = 0.8;
    tr.r22 = 2;
    tr.r31 = -1;
    tr.r33 = 0.3;
    tr.t2 = 7;
    const double tol = round % 3 == 0 ? 0.5 : 0.01;
    std::map<double, XYZ> seen;
    auto point = [&](double t) {
      const XYZ p = xyztrans(nurbs_point(c, t), tr);
      seen[t] = p;
      return p;
    };
    std::vector<XYZ> out;
    ASSERT_EQ(flatten_adaptive(point, nurbs_breaks(c), tol, std::max(5, c.degree - 1), out),
              FlattenStatus::kDone);
    // The parameter of each vertex, in order.
    std::vector<double> at;
    size_t k = 0;
    for (const auto& [t, p] : seen) {
      if (k < out.size() && same(p, out[k])) {
        at.push_back(t);
        ++k;
      }
    }
    ASSERT_EQ(at.size(), out.size()) << "round " << round;
    for (size_t i = 1; i < at.size(); ++i) {
      for (int j = 1; j < 200; ++j) {
        const double t = at[i - 1] + (at[i] - at[i - 1]) * j / 200;
        const XYZ p = xyztrans(nurbs_point(c, t), tr);
        ASSERT_LT(segment_distance(p, out[i - 1], out[i]), tol)
            << "round " << round << " chord " << i << " t " << t;
      }
    }
  }
}

}  // namespace
}  // namespace tavrin
