#include "geom/trans.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/trans_checks.hpp"

namespace tavrin {
namespace {

using test::expect_trans;
using test::shift;

constexpr double kTwo53 = 9007199254740992.0;  // 2^53: adding 1 to it is lost

// Rotation about the z axis by a quarter turn: (x, y) -> (-y, x).
Trans quarter_turn() {
  Trans t;
  t.r11 = 0;
  t.r12 = -1;
  t.r21 = 1;
  t.r22 = 0;
  return t;
}

void expect_point(XYZ got, XYZ want) {
  EXPECT_DOUBLE_EQ(got.x, want.x);
  EXPECT_DOUBLE_EQ(got.y, want.y);
  EXPECT_DOUBLE_EQ(got.z, want.z);
}

// Composition applies the second argument first: each case maps p by a and
// then by b by hand, and multrans(b, a) must give the same point.
struct ComposeCase {
  const char* name;
  Trans b;
  Trans a;
  XYZ p;
  XYZ want;
};

TEST(Multrans, AppliesSecondArgumentFirst) {
  const ComposeCase cases[] = {
      // (1,0,0) shifted to (2,2,3), then turned to (-2,2,3).
      {"shift then turn", quarter_turn(), shift(1, 2, 3), {1, 0, 0}, {-2, 2, 3}},
      // (1,0,0) turned to (0,1,0), then shifted to (1,3,3).
      {"turn then shift", shift(1, 2, 3), quarter_turn(), {1, 0, 0}, {1, 3, 3}},
      {"identity on the left", Nonmove, shift(4, 5, 6), {1, 1, 1}, {5, 6, 7}},
      {"identity on the right", quarter_turn(), Nonmove, {3, 4, 5}, {-4, 3, 5}},
      // XZ view after a shift along z: (1,2,3) -> (1,2,8) -> (1,8,-2).
      {"view after shift", Viewpnt[1], shift(0, 0, 5), {1, 2, 3}, {1, 8, -2}},
  };
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_point(xyztrans(c.p, multrans(c.b, c.a)), c.want);
    expect_point(xyztrans(xyztrans(c.p, c.a), c.b), c.want);
  }
}

TEST(Multrans, TranslationOfTheProduct) {
  // c.t = b.R * a.t + b.t: the quarter turn of (1,2,3) is (-2,1,3), plus (10,20,30).
  Trans b = quarter_turn();
  b.t1 = 10;
  b.t2 = 20;
  b.t3 = 30;
  Trans want = quarter_turn();
  want.t1 = 8;
  want.t2 = 21;
  want.t3 = 33;
  expect_trans(multrans(b, shift(1, 2, 3)), want);
}

TEST(Multrans, SumsAreFormedLeftToRight) {
  // r11 = 2^53 * 1 + 1 * 1 + 1 * (-2^53): left to right the 1 is lost (0);
  // any other grouping keeps it (1). Likewise for t1.
  Trans b;
  b.r11 = kTwo53;
  b.r12 = 1;
  b.r13 = 1;
  b.t1 = -kTwo53;
  Trans a;
  a.r11 = 1;
  a.r21 = 1;
  a.r31 = -kTwo53;
  a.t1 = 1;
  a.t2 = 1;
  a.t3 = 0;
  const Trans c = multrans(b, a);
  EXPECT_EQ(c.r11, 0.0);
  // t1 = 2^53 * 1 + 1 * 1 + 1 * 0 + (-2^53): the 1 is lost, 0 remains.
  EXPECT_EQ(c.t1, 0.0);
}

TEST(Xyztrans, SumsAreFormedLeftToRight) {
  Trans t;
  t.r11 = kTwo53;
  t.r12 = 1;
  t.r13 = 0;
  t.t1 = -kTwo53;
  // 2^53 + 1 + 0 - 2^53: 0 left to right, 1 if the terms were regrouped.
  EXPECT_EQ(xyztrans({1, 1, 0}, t).x, 0.0);
}

TEST(Abcxyz, EvaluatesTheCubicByHornersRule) {
  ABCXYZ p;
  p.ax = 1;
  p.bx = 2;
  p.cx = 3;
  p.dx = 4;  // x(2) = 1 + 4 + 12 + 32 = 49
  p.ay = -1;
  p.by = 0;
  p.cy = 1;
  p.dy = 0;  // y(2) = -1 + 4 = 3
  p.az = 7;  // z constant
  expect_point(abcxyz(p, 2, Nonmove), {49, 3, 7});
  // s = 0 gives the mapped start point.
  expect_point(abcxyz(p, 0, Nonmove), {1, -1, 7});
  expect_point(abcxyz(p, 0, shift(1, 1, 1)), {2, 0, 8});
  expect_point(abcxyz(p, 0, Viewpnt[1]), {1, 7, 1});
}

TEST(Abcxyz, NestingIsHorners) {
  // ((0*1 + 1)*1 + 1)*1 + 2^53 = 2^53 + 2 exactly; summing ax + bx s + cx s^2
  // + dx s^3 left to right would lose both ones and give 2^53.
  ABCXYZ p;
  p.ax = kTwo53;
  p.bx = 1;
  p.cx = 1;
  EXPECT_EQ(abcxyz(p, 1, Nonmove).x, kTwo53 + 2);
}

// The view presets as the view matrix in force is formed: the view after the
// entity's matrix.
TEST(Views, PresetsMapPoints) {
  struct Case {
    int preset;
    XYZ p;
    XYZ want;
  };
  const Case cases[] = {
      {0, {1, 2, 3}, {1, 2, 3}},
      {1, {1, 2, 3}, {1, 3, -2}},
      {2, {1, 2, 3}, {2, 3, 1}},
      {3, {1, 0, 0}, {0.766, -0.32, 0.56}},
      {3, {0, 1, 0}, {0.643, 0.38, -0.66}},
      // The oblique preset's r33 is 0.0, used as stored.
      {3, {0, 0, 1}, {0.0, 0.87, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset));
    expect_point(xyztrans(c.p, multrans(Viewpnt[c.preset], Nonmove)), c.want);
  }
}

TEST(Rotxyp, KeepsTheXYPlane) {
  const double r = 30 * 3.141592653589793 / 180;
  Trans rot30;
  rot30.r11 = std::cos(r);
  rot30.r12 = -std::sin(r);
  rot30.r21 = std::sin(r);
  rot30.r22 = std::cos(r);
  Trans in_plane;  // scale, shear and mirror within the plane
  in_plane.r11 = -2;
  in_plane.r12 = 3;
  in_plane.r21 = 0.5;
  in_plane.r22 = 7;
  Trans flat;  // r33 and t3 are not looked at
  flat.r33 = 0;
  flat.t3 = 9;

  struct Case {
    std::string name;
    Trans t;
    int want;
  };
  std::vector<Case> cases = {
      {"identity", Nonmove, 1},
      {"rotation by 30 degrees about z", rot30, 1},
      {"shift along x", shift(5, 0, 0), 0},
      {"shift along y", shift(0, 5, 0), 0},
      {"shift along z", shift(0, 0, 5), 1},
      {"in-plane block", in_plane, 1},
      {"r33 0 and t3", flat, 1},
      {"XZ view", Viewpnt[1], 0},
      {"YZ view", Viewpnt[2], 0},
      {"oblique view", Viewpnt[3], 0},
  };
  // Each tested entry: 1e-10 exactly fails (the test is strict), just below
  // passes, a negative value counts by its size, NaN fails.
  double Trans::*const entries[] = {&Trans::r13, &Trans::r23, &Trans::r31,
                                    &Trans::r32, &Trans::t1,  &Trans::t2};
  const char* names[] = {"r13", "r23", "r31", "r32", "t1", "t2"};
  for (int i = 0; i < 6; ++i) {
    const struct {
      const char* what;
      double v;
      int want;
    } values[] = {{" = 1e-10", 1e-10, 0},
                  {" = -1e-10", -1e-10, 0},
                  {" just below 1e-10", std::nextafter(1e-10, 0.0), 1},
                  {" = -9e-11", -9e-11, 1},
                  {" = NaN", std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& v : values) {
      Trans t;
      t.*entries[i] = v.v;
      cases.push_back({std::string(names[i]) + v.what, t, v.want});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rotxyp(c.t), c.want);
  }
}

}  // namespace
}  // namespace tavrin
