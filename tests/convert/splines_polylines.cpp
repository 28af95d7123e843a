// Parametric spline curves: the polyline of each spline, cut to the chord
// tolerance, its closing vertex, and the runs that the tolerance ends.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geom/flatten.hpp"
#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/expected_records.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"

namespace tavrin::test {
namespace {

// The spline entity carries line font 2, colour 4 and level 9.
const Lines kAttrs = {"  6", "DASHED", " 62", "4", "  8", "9"};

std::string polyline(const std::vector<XYZ>& vertices) {
  return polyline_rec(vertices, kAttrs);
}

std::string lines(const std::vector<XYZ>& vertices) {
  std::string s;
  for (size_t i = 1; i < vertices.size(); ++i) s += line_rec(vertices[i - 1], vertices[i], kAttrs);
  return s;
}

// A spline of CTYPE 3, H 2, NDIM 2 with the given count, break points and
// coefficients (each segment ax bx cx dx ay by cy dy az bz cz dz).
std::string spline(int n, const std::string& breaks, const std::vector<std::string>& segments) {
  IgesBuilder b;
  IgesBuilder::Entity e;
  e.type = 112;
  e.params = "112,3,2,2," + std::to_string(n) + (breaks.empty() ? "" : "," + breaks);
  for (const std::string& s : segments) e.params += "," + s;
  e.params += ";";
  e.lfp = 2;
  e.color = 4;
  e.level = 9;
  b.add(e);
  b.add(110, "110,0.,0.,0.,1.,0.,0.;");
  return b.str();
}

const std::string kLine =
    crlf({"  0", "LINE", "  8", "0", " 10", "0.000000", " 20", "0.000000", " 30", "0.000000", " 11",
          "1.000000", " 21", "0.000000", " 31", "0.000000"});

// Segments used below.
const char* kParabola = "0.,10.,0.,0.,0.,0.,10.,0.,0.,0.,0.,0.";  // x = 10u, y = 10u^2
const char* kCubic = "0.,10.,0.,0.,0.,0.,0.,10.,0.,0.,0.,0.";     // x = 10u, y = 10u^3
const char* kAlong = "0.,10.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.";      // (0,0) to (10,0) over u 0..1

struct SplineCase {
  const char* what;
  std::string iges;
  std::vector<XYZ> vertices;
};

TEST(SplineCurve, PolylinesOfTheExamples) {
  const double sixth = 1.0 / 6;
  const SplineCase cases[] = {
      // First-piece deviations 1.70, 0.54, 0.25, 0.15, 0.094 for the counts
      // 1 to 5: count 5, six parts, each accepted whole; closing vertex u = 1.
      {"x = 10u, y = 10u^2",
       spline(1, "0.,1.", {kParabola}),
       {{0, 0, 0},
        {10 * sixth, 10 * sixth * sixth, 0},
        {20 * sixth, 10 * 4 * sixth * sixth, 0},
        {5, 2.5, 0},
        {40 * sixth, 10 * 16 * sixth * sixth, 0},
        {50 * sixth, 10 * 25 * sixth * sixth, 0},
        {10, 10, 0}}},
      // Count 4 (first piece 0.06), five parts of 0.2; 0.4..0.6 (0.116) and
      // 0.6..0.8 (0.114) are halved once.
      {"x = 10u, y = 10u^3 with halving",
       spline(1, "0.,1.", {kCubic}),
       {{0, 0, 0},
        {2, 0.08, 0},
        {4, 0.64, 0},
        {5, 1.25, 0},
        {6, 2.16, 0},
        {7, 3.43, 0},
        {8, 5.12, 0},
        {10, 10, 0}}},
      // Break points 5 and 6: u runs from 0, not from 5. NDIM 2 keeps z = 3.
      {"straight from P to Q: P, midpoint, Q",
       spline(1, "5.,6.", {"1.,4.,0.,0.,2.,6.,0.,0.,3.,0.,0.,0."}),
       {{1, 2, 3}, {3, 5, 3}, {5, 8, 3}}},
      // x = 10u, y = 2u^3: the whole segment deviates 0.75, its first half
      // 0.096, so count 2 and three parts; the part 2/3..1 (0.124) is halved
      // once, the others (0.028, 0.081) pass.
      {"nearly straight first half, bent second half",
       spline(1, "0.,1.", {"0.,10.,0.,0.,0.,0.,0.,2.,0.,0.,0.,0."}),
       {{0, 0, 0},
        {10.0 / 3, 2.0 / 27, 0},
        {20.0 / 3, 16.0 / 27, 0},
        {25.0 / 3, 2 * 125.0 / 216, 0},
        {10, 2, 0}}},
      // The second segment has length 0: no vertex, and its end parameter 0
      // puts the closing vertex at its start.
      {"zero-length last segment",
       spline(2, "0.,1.,1.", {kAlong, "20.,1.,0.,0.,5.,0.,0.,0.,0.,0.,0.,0."}),
       {{0, 0, 0}, {5, 0, 0}, {20, 5, 0}}},
      {"single-point last segment",
       spline(2, "0.,1.,2.", {kAlong, "20.,0.,0.,0.,5.,0.,0.,0.,0.,0.,0.,0."}),
       {{0, 0, 0}, {5, 0, 0}, {20, 5, 0}}},
      {"single-point first segment",
       spline(2, "0.,1.,2.", {"7.,0.,0.,0.,7.,0.,0.,0.,0.,0.,0.,0.", kAlong}),
       {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}},
      // 1e-6 squared is below 1e-10: a point too. Nothing is drawn, so the
      // closing vertex is the last segment at parameter 0.
      {"every segment a single point: one vertex",
       spline(2, "0.,1.,2.",
              {"7.,0.,0.,0.,7.,0.,0.,0.,0.,0.,0.,0.", "3.,1.0E-6,0.,0.,4.,0.,0.,0.,0.,0.,0.,0."}),
       {{3, 4, 0}}},
      // T(3) < T(2): the second segment, (10, 0) + u (0, 10), has length
      // -0.5 and no vertex; the closing vertex lies at u = -0.5.
      {"decreasing break points",
       spline(2, "0.,1.,0.5", {kAlong, "10.,0.,0.,0.,0.,10.,0.,0.,0.,0.,0.,0."}),
       {{0, 0, 0}, {5, 0, 0}, {10, -5, 0}}},
  };
  for (const SplineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Conversion conv = convert_string(c.iges);
    EXPECT_FALSE(conv.fatal);
    EXPECT_EQ(conv.messages, "");
    EXPECT_EQ(entities(conv.dxf), polyline(c.vertices) + kLine);
  }
}

TEST(SplineCurve, DeviationEqualToTheToleranceDoesNotPass) {
  // x = u, y = (5u - u^2) / 64 over u 0..5: the samples u = 4, 3, 2, 1 lie
  // 4/64, 6/64, 6/64, 4/64 off the chord, every number exact in binary, so
  // the whole segment deviates exactly 6/64 = 0.09375. With that tolerance
  // the count 1 fails and the count 2 passes: three parts of 5/3, each
  // deviating about 0.01, and y(5/3) = y(10/3) = (50/9) / 64.
  Options opt;
  opt.dvscale = 0.09375;
  const Conversion c =
      convert_string(spline(1, "0.,5.", {"0.,1.,0.,0.,0.,0.078125,-0.015625,0.,0.,0.,0.,0."}), opt);
  EXPECT_EQ(
      entities(c.dxf),
      polyline({{0, 0, 0}, {5.0 / 3, 50.0 / 9 / 64, 0}, {10.0 / 3, 50.0 / 9 / 64, 0}, {5, 0, 0}}) +
          kLine);
}

TEST(SplineCurve, LineModeGivesOneLineFewerThanVertices) {
  Options opt;
  opt.foutply = 0;
  const double sixth = 1.0 / 6;
  const std::vector<XYZ> v = {{0, 0, 0},
                              {10 * sixth, 10 * sixth * sixth, 0},
                              {20 * sixth, 10 * 4 * sixth * sixth, 0},
                              {5, 2.5, 0},
                              {40 * sixth, 10 * 16 * sixth * sixth, 0},
                              {50 * sixth, 10 * 25 * sixth * sixth, 0},
                              {10, 10, 0}};
  EXPECT_EQ(entities(convert_string(spline(1, "0.,1.", {kParabola}), opt).dxf), lines(v) + kLine);
  // One vertex gives no line at all.
  EXPECT_EQ(
      entities(
          convert_string(spline(1, "0.,1.", {"3.,0.,0.,0.,4.,0.,0.,0.,0.,0.,0.,0."}), opt).dxf),
      kLine);
}

TEST(SplineCurve, NoSegmentWritesNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"N = 0 with its one break point", spline(0, "0.", {})},
      {"N = -1", spline(-1, "", {})},
      {"N = -5", spline(-5, "", {})},
  };
  for (const auto& [what, iges] : cases) {
    SCOPED_TRACE(what);
    const Conversion c = convert_string(iges);
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, "");
    EXPECT_EQ(entities(c.dxf), kLine);
  }
}

TEST(SplineCurve, UnmeetableToleranceEndsTheRun) {
  Options zero;
  zero.dvscale = 0;
  Options negative;
  negative.dvscale = -1;
  Options nan;
  nan.dvscale = std::numeric_limits<double>::quiet_NaN();
  const std::string header = crlf(Lines{"  0", "POLYLINE", " 66", "1"} + kAttrs + point(10, {}));
  // x = 1E87 u: rounding lets the count search pass, but no piece of it
  // passes however often it is halved. x = 1E87 u^3: the count search runs
  // out. Both in place of a coefficient like -1.87.
  const std::string straight_huge = "0.,1E87,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.";
  const std::string cubic_huge = "0.,0.,0.,1E87,0.,0.,0.,0.,0.,0.,0.,0.";
  const std::pair<const char*, Conversion> cases[] = {
      {"-C0", convert_string(spline(1, "0.,1.", {kParabola}), zero)},
      {"-C-1", convert_string(spline(1, "0.,1.", {kAlong}), negative)},
      {"NaN tolerance", convert_string(spline(1, "0.,1.", {kAlong}), nan)},
      {"huge linear coefficient", convert_string(spline(1, "0.,1.", {straight_huge}))},
      {"huge cubic coefficient", convert_string(spline(1, "0.,1.", {cubic_huge}))},
  };
  for (const auto& [what, c] : cases) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(c.fatal);
    EXPECT_EQ(c.messages, msg("cannot dividion Type112"));
    EXPECT_EQ(entities(c.dxf), header);
  }
  // The tolerance is met or not only where a segment is drawn.
  const Conversion points =
      convert_string(spline(1, "0.,1.", {"3.,0.,0.,0.,4.,0.,0.,0.,0.,0.,0.,0."}), zero);
  EXPECT_FALSE(points.fatal);
  EXPECT_EQ(entities(points.dxf), polyline({{3, 4, 0}}) + kLine);
}

TEST(SplineCurve, InfiniteCoefficientDoesNotHang) {
  // 1E999 reads as infinity: every sample is infinite or not a number, so
  // every deviation counts as 0: two parts, two vertices and the closing one.
  const Conversion c =
      convert_string(spline(1, "0.,1.", {"0.,10.,1E999,0.,0.,0.,0.,0.,0.,0.,0.,0."}));
  EXPECT_FALSE(c.fatal);
  int vertices = 0;
  for (const auto& [code, value] : groups(entities(c.dxf))) vertices += value == "VERTEX";
  EXPECT_EQ(vertices, 3);
}

TEST(ChordDeviation, MeasuresTheDistanceToTheLineThroughTheEnds) {
  const ABCXYZ cubic{0, 10, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0};
  EXPECT_EQ(chkdist(cubic, 0.4, 0.6, Nonmove), chkdist(cubic, 0.6, 0.4, Nonmove));
  EXPECT_EQ(chkdist(cubic, 0.0, 1.0, Nonmove), chkdist(cubic, 1.0, 0.0, Nonmove));
  EXPECT_GT(chkdist(cubic, 0.0, 1.0, Nonmove), 1.0);
  // x = e u, y = 100u - 100u^2 goes out to y = 25 and back to (e, 0): a
  // chord e below 1e-5 counts as no deviation, one above it gives the
  // samples' distance of 24 (at u = 0.4 and 0.6).
  const ABCXYZ near_loop{0, 0.9e-5, 0, 0, 0, 100, -100, 0, 0, 0, 0, 0};
  const ABCXYZ far_loop{0, 2e-5, 0, 0, 0, 100, -100, 0, 0, 0, 0, 0};
  EXPECT_EQ(chkdist(near_loop, 0.0, 1.0, Nonmove), 0.0);
  EXPECT_NEAR(chkdist(far_loop, 0.0, 1.0, Nonmove), 24.0, 1e-6);
  // x = 3u^2 - 2u runs back past its start and forward to 1 along the x axis:
  // the samples lie on the line through the ends, beyond the chord.
  const ABCXYZ on_line{0, -2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_NEAR(chkdist(on_line, 0.0, 1.0, Nonmove), 0.0, 1e-12);
  // The deviation is measured after the matrix: scaled by 2, it doubles.
  Trans twice;
  twice.r11 = twice.r22 = twice.r33 = 2;
  EXPECT_NEAR(chkdist(cubic, 0.4, 0.6, twice), 2 * chkdist(cubic, 0.4, 0.6, Nonmove), 1e-12);
}

}  // namespace
}  // namespace tavrin::test
