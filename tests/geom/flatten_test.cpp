#include "geom/flatten.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "igs/diagnostics.hpp"

namespace tavrin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// x = ax + bx u + cx u^2 + dx u^3, likewise y; z 0 unless given.
ABCXYZ cubic(double ax, double bx, double cx, double dx, double ay, double by, double cy, double dy,
             double az = 0, double bz = 0, double cz = 0, double dz = 0) {
  return {ax, bx, cx, dx, ay, by, cy, dy, az, bz, cz, dz};
}

Trans scale(double k) {
  Trans t;
  t.r11 = t.r22 = t.r33 = k;
  return t;
}

TEST(Chkdist, TableOfPieces) {
  const double root2 = std::sqrt(2.0);
  struct Case {
    const char* name;
    ABCXYZ p;
    double s1, s2;
    Trans tt;
    double want;
  };
  const Case cases[] = {
      {"straight piece", cubic(1, 2, 0, 0, 3, -1, 0, 0), 0, 4, Nonmove, 0},
      // y - chord = 10 t (1 - t) at the samples 0.8, 0.6, 0.4, 0.2: the
      // largest is 2.4, seen across a chord at 45 degrees.
      {"parabola x = 10u, y = 10u^2", cubic(0, 10, 0, 0, 0, 0, 10, 0), 0, 1, Nonmove, 2.4 / root2},
      {"the same bent in z", cubic(0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0), 0, 1, Nonmove,
       2.4 / root2},
      {"measured after the matrix", cubic(0, 10, 0, 0, 0, 0, 10, 0), 0, 1, scale(3),
       3 * 2.4 / root2},
      // Only the samples count: 10 u (1 - u) (u - 0.5) is 0 at u = 0.5 and
      // +-0.48 at 0.2 and 0.8, +-0.24 at 0.4 and 0.6.
      {"largest of the four samples", cubic(0, 1, 0, 0, 0, -5, 15, -10), 0, 1, Nonmove, 0.48},
      // Ends 0.99e-5 apart: the squared chord is below 1e-10, whatever the bulge.
      {"chord just below 1e-5", cubic(0, 0.99e-5, 0, 0, 0, 100, -100, 0), 0, 1, Nonmove, 0},
      {"closed loop", cubic(0, 100, -100, 0, 0, 0, 100, -100), 0, 1, Nonmove, 0},
      // x = 3u - 2u^2 runs out to 1.125 and back to 1 on the x axis: the
      // samples beyond the end lie on the line through the ends.
      {"sample beyond an end", cubic(0, 3, -2, 0, 0, 0, 0, 0), 0, 1, Nonmove, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(chkdist(c.p, c.s1, c.s2, c.tt), c.want, 1e-12);
  }
}

TEST(Chkdist, ChordJustAbove1e5IsMeasured) {
  // Ends 1.01e-5 apart: measured; the bulge of 100 u (1 - u) reaches 24 at
  // the samples 0.4 and 0.6.
  EXPECT_NEAR(chkdist(cubic(0, 1.01e-5, 0, 0, 0, 100, -100, 0), 0, 1, Nonmove), 24, 1e-6);
}

TEST(Chkdist, ExchangedParametersGiveTheSameDeviation) {
  const ABCXYZ p = cubic(1, 2, -3, 4, 0.5, 10, 0, 2, 3, -1, 1, 0);
  const struct { double s1, s2; } pieces[] = {{0, 1}, {0.25, 0.75}, {-2, 3}, {0.1, 0.1000001}};
  for (const auto& piece : pieces) {
    SCOPED_TRACE(std::to_string(piece.s1) + " .. " + std::to_string(piece.s2));
    const double forward = chkdist(p, piece.s1, piece.s2, Viewpnt[3]);
    const double backward = chkdist(p, piece.s2, piece.s1, Viewpnt[3]);
    EXPECT_NEAR(forward, backward, 1e-12 * (1 + forward));
  }
}

TEST(Anglexy, DirectionInDegrees) {
  struct Case {
    XYZ v;
    double want;
  };
  const Case cases[] = {
      {{0, 0, 5}, 0},
      {{-1, 0, 0}, 180},
      {{0, -1, 0}, -90},
      {{1, 1, 7}, 45},
      {{0, 2, 0}, 90},
      // atan2 of a negative zero against a negative x is -180.
      {{-1, -0.0, 0}, -180},
      // x^2 + y^2 below 1e-20 counts as no direction.
      {{0, 0.99e-10, 0}, 0},
      {{0, 1e-10, 0}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.v.x) + ", " + std::to_string(c.v.y));
    EXPECT_NEAR(anglexy(c.v), c.want, 1e-12);
  }
}

// The vertices a subdivision hands on, in order.
struct Flattened {
  std::vector<XYZ> vertices;
  double end = 0;
  bool fatal = false;
  std::string message;
};

Flattened flatten(const ABCXYZ& p, double L, const Trans& tt = Nonmove, double dvscale = 0.1) {
  Flattened f;
  try {
    f.end = subdivide_segment(p, L, tt, dvscale, [&f](XYZ v) { f.vertices.push_back(v); });
  } catch (const FatalError& e) {
    f.fatal = true;
    f.message = e.what();
  }
  return f;
}

TEST(SubdivideSegment, WorkedExamples) {
  struct Case {
    const char* name;
    ABCXYZ p;
    double L;
    Trans tt;
    // The parameters of the expected vertices.
    std::vector<double> u;
  };
  const Case cases[] = {
      // First-piece deviations 1.7, 0.54, 0.25, 0.15, 0.09 for the counts 1
      // to 5: count 5, six equal parts, each within the tolerance.
      {"x = 10u, y = 10u^2",
       cubic(0, 10, 0, 0, 0, 0, 10, 0),
       1,
       Nonmove,
       {0, 1.0 / 6, 2.0 / 6, 3.0 / 6, 4.0 / 6, 5.0 / 6}},
      // Count 4, five parts of 0.2; the parts 0.4-0.6 and 0.6-0.8 deviate
      // by 0.12 and 0.11 and are halved once, 0.8-1 passes at 0.099.
      {"x = 10u, y = 10u^3",
       cubic(0, 10, 0, 0, 0, 0, 0, 10),
       1,
       Nonmove,
       {0, 0.2, 0.4, 0.5, 0.6, 0.7, 0.8}},
      // Deviation 0: count 1, two parts, each accepted whole.
      {"straight segment", cubic(0, 2, 0, 0, 0, 1, 0, 0), 3, Nonmove, {0, 1.5}},
      // Nearly straight over its first half (0.09 there, 0.56 over the
      // whole): count 2 and three parts; the bend of the last part (0.16)
      // is halved once, the first two pass (0.01 and 0.08).
      {"straight first half, bent second half",
       cubic(0, 10, 0, 0, 0, 0, 0, 1.8),
       1,
       Nonmove,
       {0, 1.0 / 3, 2.0 / 3, 5.0 / 6}},
      {"parameter length 0", cubic(0, 10, 0, 0, 0, 0, 10, 0), 0, Nonmove, {}},
      {"negative parameter length", cubic(0, 10, 0, 0, 0, 0, 10, 0), -1, Nonmove, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Flattened f = flatten(c.p, c.L, c.tt);
    ASSERT_FALSE(f.fatal) << f.message;
    ASSERT_EQ(f.vertices.size(), c.u.size());
    for (size_t i = 0; i < c.u.size(); ++i) {
      SCOPED_TRACE("vertex " + std::to_string(i));
      const XYZ want = abcxyz(c.p, c.u[i], c.tt);
      EXPECT_NEAR(f.vertices[i].x, want.x, 1e-12);
      EXPECT_NEAR(f.vertices[i].y, want.y, 1e-12);
      EXPECT_NEAR(f.vertices[i].z, want.z, 1e-12);
    }
    EXPECT_NEAR(f.end, c.L, 1e-12);
  }
}

TEST(SubdivideSegment, VerticesAreInOutputCoordinates) {
  Trans t;
  t.t1 = 100;
  const Flattened f = flatten(cubic(0, 2, 0, 0, 0, 1, 0, 0), 3, t);
  ASSERT_EQ(f.vertices.size(), 2u);
  EXPECT_EQ(f.vertices[0].x, 100.0);
  EXPECT_EQ(f.vertices[1].x, 103.0);
  EXPECT_EQ(f.vertices[1].y, 1.5);
}

TEST(SubdivideSegment, ToleranceThatIsNotPositiveEndsTheRun) {
  for (const double tol : {0.0, -1.0, kNaN}) {
    SCOPED_TRACE(tol);
    const Flattened f = flatten(cubic(0, 2, 0, 0, 0, 1, 0, 0), 3, Nonmove, tol);
    EXPECT_TRUE(f.fatal);
    EXPECT_EQ(f.message, "cannot dividion Type112");
    EXPECT_TRUE(f.vertices.empty());
  }
}

TEST(SubdivideSegment, CountSearchStopsAtTheLargest16BitCount) {
  // x = A u, y = A u^2: the first piece of count m deviates by 0.24 A / m^2
  // (its chord is nearly level), so the count is the first m above
  // sqrt(2.4 A). With sqrt(2.4 A) = 32766.5 the count is 32767, the largest
  // 16-bit value, and the 32768 parts deviate by just under 0.1, so each
  // passes whole.
  const double largest = 32766.5 * 32766.5 / 2.4;
  const Flattened ok = flatten(cubic(0, largest, 0, 0, 0, 0, largest, 0), 1);
  ASSERT_FALSE(ok.fatal) << ok.message;
  EXPECT_EQ(ok.vertices.size(), 32768u);
  // With sqrt(2.4 A) = 32767.5 the count would have to pass 32767.
  const double beyond = 32767.5 * 32767.5 / 2.4;
  const Flattened fails = flatten(cubic(0, beyond, 0, 0, 0, 0, beyond, 0), 1);
  EXPECT_TRUE(fails.fatal);
  EXPECT_EQ(fails.message, "cannot dividion Type112");
  EXPECT_TRUE(fails.vertices.empty());
}

// A closed loop x = A (u - u^2), y = B (u^2 - u^3): its ends coincide, so the
// count search passes at once (count 1, parts 0..0.5 and 0.5..1). Near u = 0
// it is the parabola y = B x^2 / A^2, nearly level: the piece 0..h deviates
// by 0.24 B h^2, and after k halvings h = 2^-(k+1).
ABCXYZ loop(double A, double B) {
  return cubic(0, A, -A, 0, 0, 0, B, -B);
}

TEST(SubdivideSegment, MoreThanSixtyHalvingsOfOnePieceEndTheRun) {
  const double A = 2e30;
  // B = 4e36: 0.18 after 60 halvings, so a 61st would be needed.
  const Flattened stuck = flatten(loop(A, 4e36), 1);
  EXPECT_TRUE(stuck.fatal);
  EXPECT_EQ(stuck.message, "cannot dividion Type112");
  EXPECT_TRUE(stuck.vertices.empty());
  // B = 1.5e36: 0.27 after 59 halvings, 0.068 after 60: the first piece
  // passes at exactly 60 and its vertex is written before the run ends
  // further on.
  const Flattened sixty = flatten(loop(A, 1.5e36), 1);
  EXPECT_TRUE(sixty.fatal);
  EXPECT_EQ(sixty.message, "cannot dividion Type112");
  ASSERT_FALSE(sixty.vertices.empty());
  EXPECT_EQ(sixty.vertices[0].x, 0.0);
  EXPECT_EQ(sixty.vertices[0].y, 0.0);
}

TEST(SubdivideSegment, MoreThan65536VerticesEndTheRun) {
  // A loop some 1e11 across whose pieces of tolerance 0.1 are a few 1e5
  // long: millions of vertices would be needed, each within 25 halvings.
  const Flattened f = flatten(loop(1e12, 1e12), 1);
  EXPECT_TRUE(f.fatal);
  EXPECT_EQ(f.message, "cannot dividion Type112");
  EXPECT_EQ(f.vertices.size(), 65536u);
}

}  // namespace
}  // namespace tavrin
