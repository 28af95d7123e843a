#include "geom/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/trans_checks.hpp"

namespace tavrin {
namespace {

using test::shift;

constexpr double kPi = 3.141592653589793;

void expect_near(XYZ got, XYZ want) {
  EXPECT_NEAR(got.x, want.x, 1e-12);
  EXPECT_NEAR(got.y, want.y, 1e-12);
  EXPECT_NEAR(got.z, want.z, 1e-12);
}

struct SheetCase {
  const char* name;
  Trans view;
  double scale;
  double theta;
  double xo;
  double yo;
  XYZ p;
  XYZ want;
};

TEST(SheetTrans, ViewThenScaleThenRotationThenShift) {
  // The right-side view of a drawing: model (x, y, z) -> view (-z, y, x).
  const Trans right{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  const SheetCase cases[] = {
      // (4, 6, 2) halved to (2, 3, 1), then moved by (10, 20).
      {"scale and shift", Nonmove, 0.5, 0.0, 10, 20, {4, 6, 2}, {12, 23, 1}},
      // (3, 0) turned a quarter to (0, 3), doubled to (0, 6), moved to (1, 7);
      // z is only scaled: 5 * 2.
      {"quarter turn", Nonmove, 2.0, kPi / 2, 1, 1, {3, 0, 5}, {1, 7, 10}},
      // (1, 2, 3) -> view (-3, 2, 1) -> sheet (46 - 3, 8 + 2), z 1.
      {"view matrix", right, 1.0, 0.0, 46, 8, {1, 2, 3}, {43, 10, 1}},
      // The view's shift comes before the scale: (1, 0, 0) -> view (3, 0, 0)
      // -> halved (1.5, 0, 0) -> turned a half (-1.5, 0) -> (-1.5 + 4, 0).
      {"view shift is scaled", shift(2, 0, 0), 0.5, kPi, 4, 0, {1, 0, 0}, {2.5, 0, 0}},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_near(xyztrans(c.p, sheet_trans(c.view, c.scale, c.theta, c.xo, c.yo)), c.want);
  }
}

TEST(ParallelView, NormalIsDepthUpIsSheetY) {
  Trans v;
  // Looking down z with y up, reference point (5, 5, 5): a shift only.
  ASSERT_TRUE(parallel_view({0, 0, 2}, {0, 3, 0}, {5, 5, 5}, v));
  expect_near(xyztrans({6, 7, 8}, v), {1, 2, 3});
  // Normal x, up z: z axis (1, 0, 0), y axis (0, 0, 1), x axis y cross z =
  // (0, 1, 0), so (a, b, c) -> (b, c, a).
  ASSERT_TRUE(parallel_view({1, 0, 0}, {0, 0, 1}, {0, 0, 0}, v));
  expect_near(xyztrans({1, 2, 3}, v), {2, 3, 1});
  // An up vector leaning toward the normal keeps only its part across it.
  ASSERT_TRUE(parallel_view({0, 0, 1}, {0, 1, 1}, {0, 0, 0}, v));
  expect_near(xyztrans({1, 2, 3}, v), {1, 2, 3});
}

TEST(ParallelView, DegenerateVectorsGiveTheIdentity) {
  Trans v = shift(1, 1, 1);
  EXPECT_FALSE(parallel_view({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, v));
  test::expect_trans(v, Nonmove);
  EXPECT_FALSE(parallel_view({0, 0, 1}, {0, 0, 4}, {0, 0, 0}, v));
  test::expect_trans(v, Nonmove);
}

TEST(ArrayCopy, ScaleReachesTheCopyNotItsPlace) {
  // A quarter turn about z as the array's matrix; (1, 0, 0) doubled and moved
  // by (10, 0, 0) gives (12, 0, 0), turned to (0, 12, 0).
  const Trans turn{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  expect_near(xyztrans({1, 0, 0}, array_copy(turn, 2.0, {10, 0, 0})), {0, 12, 0});
  // With a shifted matrix: (0, 1, 1) * 3 + (1, 1, 1) = (1, 4, 4), + (0, 0, 5).
  expect_near(xyztrans({0, 1, 1}, array_copy(shift(0, 0, 5), 3.0, {1, 1, 1})), {1, 4, 9});
}

TEST(GridCell, CountsUpTheFirstColumnFirst) {
  struct Case {
    int64_t n;
    int64_t i;
    int64_t j;
  };
  // Three rows: positions 1-3 are column 0, 4-6 column 1, 7-9 column 2.
  const Case cases[] = {{1, 0, 0}, {3, 0, 2}, {4, 1, 0}, {8, 2, 1}, {9, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const GridCell g = grid_cell(c.n, 3);
    EXPECT_EQ(g.i, c.i);
    EXPECT_EQ(g.j, c.j);
  }
}

TEST(ArrayPlaces, RectangularAndCircular) {
  // Column 2, row 1 with steps 5 and 4: (10, 4) from the corner (1, 2, 3).
  expect_near(rect_array_place({1, 2, 3}, 0.0, 2, 1, 5, 4), {11, 6, 3});
  // The same grid turned a quarter: (10, 4) -> (-4, 10), from the corner.
  expect_near(rect_array_place({1, 2, 3}, kPi / 2, 2, 1, 5, 4), {-3, 12, 3});
  // Radius 5 about (10, 0, 1), quarter steps from 0: k = 1 at 90 degrees,
  // k = 2 at 180 degrees.
  expect_near(circ_array_place({10, 0, 1}, 5, 0.0, kPi / 2, 1), {10, 5, 1});
  expect_near(circ_array_place({10, 0, 1}, 5, 0.0, kPi / 2, 2), {5, 0, 1});
  // A start angle of 45 degrees, k = 0: (5 cos 45, 5 sin 45).
  expect_near(circ_array_place({0, 0, 0}, 5, kPi / 4, 1.0, 0),
              {5 * std::sqrt(0.5), 5 * std::sqrt(0.5), 0});
}

TEST(KeepsXyPlane, ShiftsInXAndYPassTiltsDoNot) {
  // rotxyp refuses a shift in x; the placement test lets it pass.
  EXPECT_EQ(rotxyp(shift(5, 0, 0)), 0);
  EXPECT_EQ(keeps_xy_plane(shift(5, 7, 0)), 1);
  // A sheet placement: scale, a turn and an origin.
  EXPECT_EQ(keeps_xy_plane(sheet_trans(Nonmove, 0.5, 1.0, 10, 20)), 1);
  // The side view tilts the XY plane.
  EXPECT_EQ(keeps_xy_plane(Viewpnt[1]), 0);
  Trans tilt = shift(1, 1, 1);
  tilt.r31 = 1e-10;
  EXPECT_EQ(keeps_xy_plane(tilt), 0);
}

}  // namespace
}  // namespace tavrin
