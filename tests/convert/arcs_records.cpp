// Circular arcs end to end: ARC and CIRCLE records under matrices that keep
// the XY plane, polylines cut to the tolerance under every other matrix, and
// the chord count's floor, cap and degenerate cases.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/expected_records.hpp"
#include "support/iges_builder.hpp"

namespace tavrin::test {
namespace {

// The drawing: optionally a matrix entity, then the arc (using it when given).
std::string drawing(const std::string& arc, const std::string& matrix = "") {
  IgesBuilder b;
  IgesBuilder::Entity e;
  e.type = 100;
  e.params = arc;
  if (!matrix.empty()) e.tfm = b.add(124, matrix);
  b.add(e);
  return b.str();
}

// The parameters: ZT, centre, start, end. The quarter circle of radius 10
// about the origin from (10,0) to (0,10):
const char* const kQuarter = "100,0.,0.,0.,10.,0.,0.,10.;";

TEST(Arcs, TrueArcsAndCircles) {
  struct Case {
    const char* name;
    std::string arc;
    std::string matrix;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"quarter circle", kQuarter, "", arc_rec({0, 0, 0}, 10, 0, 90)},
      {"start equal to end: CIRCLE", "100,0.,0.,0.,10.,0.,10.,0.;", "", circle_rec({0, 0, 0}, 10)},
      {"from 270 to 90 through 0", "100,0.,0.,0.,0.,-10.,0.,10.;", "",
       arc_rec({0, 0, 0}, 10, 270, 90)},
      {"in the plane z = ZT, centre off the origin", "100,3.,1.,2.,1.,7.,-4.,2.;", "",
       arc_rec({1, 2, 3}, 5, 90, 180)},
      // The radius comes from the start point alone; the end only gives the
      // end direction.
      {"end nearer the centre than the start", "100,0.,0.,0.,10.,0.,0.,3.;", "",
       arc_rec({0, 0, 0}, 10, 0, 90)},
      // Turned 180 degrees about x: (x, y, z) -> (x, -y, -z). The start
      // (10,0,2) stays at angle 0, the end (0,10,2) goes to (0,-10,-2) at
      // 270; r33 < 0 exchanges them.
      {"turned 180 degrees about x", "100,2.,0.,0.,10.,0.,0.,10.;",
       "124,1.,0.,0.,0.,0.,-1.,0.,0.,0.,0.,-1.,0.;", arc_rec({0, 0, -2}, 10, 270, 0)},
      {"shifted in z only", kQuarter, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,5.;",
       arc_rec({0, 0, 5}, 10, 0, 90)},
      // x doubled: the start (10,0) maps to (20,0), the radius is 20.
      {"scaled in x", kQuarter, "124,2.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;",
       arc_rec({0, 0, 0}, 20, 0, 90)},
      // A quarter turn about z: start at 90, end at 180.
      {"turned about z", kQuarter, "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.;",
       arc_rec({0, 0, 0}, 10, 90, 180)},
      {"start on the centre", "100,0.,1.,2.,1.,2.,5.,2.;", "", ""},
      {"end on the centre", "100,0.,1.,2.,5.,2.,1.,2.;", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto c = convert_string(drawing(k.arc, k.matrix));
    EXPECT_EQ(entities(c.dxf), k.expected);
    EXPECT_EQ(c.messages, "");
  }
}

TEST(Arcs, ArcCarriesTheAttributesOfItsEntry) {
  IgesBuilder b;
  IgesBuilder::Entity e;
  e.type = 100;
  e.params = kQuarter;
  e.lfp = 2;
  e.color = 3;
  e.level = 7;
  b.add(e);
  const auto c = convert_string(b.str());
  EXPECT_EQ(entities(c.dxf),
            arc_rec({0, 0, 0}, 10, 0, 90, {"  6", "DASHED", " 62", "3", "  8", "7"}));
}

// The quarter circle of radius 10 drawn as a polyline: n is the integer part
// of sqrt(10) (pi/2) / sqrt(0.1 x 8) = 3.16228 x 1.57080 / 0.89443 = 5.55,
// so 5 chords and 6 vertices at 0, 18, 36, 54, 72 and 90 degrees:
// 10 cos = 10, 9.510565, 8.090170, 5.877853, 3.090170, 0 and 10 sin the
// same numbers backwards.
TEST(Arcs, PolylinesUnderMatricesThatLeaveTheXYPlane) {
  const std::vector<double> c = {10, 9.510565, 8.090170, 5.877853, 3.090170, 0};
  const std::vector<double> s = {0, 3.090170, 5.877853, 8.090170, 9.510565, 10};
  std::vector<XYZ> shifted_x, shifted_y, xz;
  for (size_t i = 0; i < c.size(); ++i) {
    shifted_x.push_back({c[i] + 5, s[i], 0});
    shifted_y.push_back({c[i], s[i] + 5, 0});
    // XZ view: (x, z, -y), the z summed as 0 x + (-1) y + 0 z, so that
    // y = 0 gives 0, not -0.
    xz.push_back({c[i], 0, 0.0 - s[i]});
  }
  struct Case {
    const char* name;
    std::string matrix;
    int view;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"shifted in x", "124,1.,0.,0.,5.,0.,1.,0.,0.,0.,0.,1.,0.;", 0, polyline_rec(shifted_x)},
      {"shifted in y", "124,1.,0.,0.,0.,0.,1.,0.,5.,0.,0.,1.,0.;", 0, polyline_rec(shifted_y)},
      {"XZ view", "", 1, polyline_rec(xz)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Options opt;
    opt.viewpnt = Viewpnt[k.view];
    const auto r = convert_string(drawing(kQuarter, k.matrix), opt);
    EXPECT_EQ(entities(r.dxf), k.expected);
    EXPECT_EQ(r.messages, "");
  }
}

// The records of a polyline's output: the POLYLINE header, then the VERTEX
// points as written, then whether a SEQEND closes it as the last record.
struct Polyline {
  bool header = false;
  std::string first_x;  // the first vertex's x
  size_t vertices = 0;
  bool closed = false;
};

Polyline read_polyline(const std::string& ent) {
  Polyline p;
  const auto g = groups(ent);
  std::string last;
  for (size_t i = 0; i < g.size(); ++i) {
    if (g[i].first != "  0") continue;
    last = g[i].second;
    if (last == "POLYLINE") p.header = i == 0;
    if (last == "VERTEX") {
      ++p.vertices;
      if (p.vertices == 1 && i + 1 < g.size()) p.first_x = g[i + 1].second;
    }
  }
  p.closed = last == "SEQEND";
  return p;
}

// Under the XZ view with the default tolerance 0.1 and radius 10,
// n = sqrt(10) sweep / sqrt(0.8) = 3.53553 sweep: a half circle (pi) gives
// 11.107 -> 11 chords, a full circle (2 pi) 22.214 -> 22. Both start at
// their start point (10, 0).
TEST(Arcs, ChordCountsOfHalfAndFullCircles) {
  struct Case {
    const char* name;
    std::string arc;
    size_t vertices;
  };
  const std::vector<Case> cases = {
      {"half circle", "100,0.,0.,0.,10.,0.,-10.,0.;", 12},
      {"full circle", "100,0.,0.,0.,10.,0.,10.,0.;", 23},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Options opt;
    opt.viewpnt = Viewpnt[1];
    const auto r = convert_string(drawing(k.arc), opt);
    const Polyline p = read_polyline(entities(r.dxf));
    EXPECT_TRUE(p.header);
    EXPECT_EQ(p.vertices, k.vertices);
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.first_x, "10.000000");
    EXPECT_EQ(r.messages, "");
  }
}

// The quarter circle of radius 1: n = 1 x 1.5708 / 0.89443 = 1.76 -> 1,
// raised to 2 chords: vertices at 0, 45 and 90 degrees, cos 45 = 0.707107.
// Under XZ (x, y, 0) is seen as (x, 0, -y).
TEST(Arcs, ShortArcGetsTwoChords) {
  const std::string arc = "100,0.,0.,0.,1.,0.,0.,1.;";
  const XYZ a{1, 0, 0}, b{0.707107, 0, -0.707107}, c{0, 0, -1};
  Options opt;
  opt.viewpnt = Viewpnt[1];
  EXPECT_EQ(entities(convert_string(drawing(arc), opt).dxf), polyline_rec({a, b, c}));
  opt.foutply = 0;
  EXPECT_EQ(entities(convert_string(drawing(arc), opt).dxf), line_rec(a, b) + line_rec(b, c));
}

// A radius of 1e-10 or less on the polyline path gives one POINT at the
// centre: (3, 4, ZT 2) seen under XZ as (3, 2, -4).
TEST(Arcs, VanishingRadiusGivesAPoint) {
  const std::vector<std::string> arcs = {
      "100,2.,3.,4.,3.,4.,5.,4.;",
      "100,2.,3.,4.,3.00000000001,4.,5.,4.;",  // radius about 1e-11
  };
  for (const std::string& arc : arcs) {
    SCOPED_TRACE(arc);
    Options opt;
    opt.viewpnt = Viewpnt[1];
    const auto r = convert_string(drawing(arc), opt);
    EXPECT_EQ(entities(r.dxf), point_rec({3, 2, -4}));
    EXPECT_EQ(r.messages, "");
  }
}

// The XZ view (-V1), which turns every arc into a polyline, with the chord
// tolerance given (-C).
Options side_view(double tolerance) {
  Options opt;
  opt.viewpnt = Viewpnt[1];
  opt.dvscale = tolerance;
  return opt;
}

// The chord count is capped at 32767 chords (32768 vertices): a tolerance
// that is not a positive number gives the cap, and so does a count too large
// or not a number.
TEST(Arcs, ChordCap) {
  struct Case {
    const char* name;
    double tolerance;
    std::string arc;
  };
  const std::vector<Case> cases = {
      {"-C0", 0.0, kQuarter},
      {"negative tolerance", -1.0, kQuarter},
      {"NaN tolerance", std::numeric_limits<double>::quiet_NaN(), kQuarter},
      // sqrt(1e12) (pi/2) / sqrt(0.8) = 1.76e6 chords.
      {"huge radius", 0.1, "100,0.,0.,0.,1E12,0.,0.,1E12;"},
      // An infinite radius makes the quotient infinite.
      {"infinite radius", 0.1, "100,0.,0.,0.,1E999,0.,0.,10.;"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto r = convert_string(drawing(k.arc), side_view(k.tolerance));
    const Polyline p = read_polyline(entities(r.dxf));
    EXPECT_TRUE(p.header);
    EXPECT_EQ(p.vertices, 32768u);
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(r.messages, "");
    EXPECT_FALSE(r.fatal);
  }
}

TEST(Arcs, ToleranceSetsTheChordCount) {
  // -C0.001: n = sqrt(10) (pi/2) / sqrt(0.008) = 4.96729 / 0.0894427 = 55.5 -> 55.
  const auto r = convert_string(drawing(kQuarter), side_view(0.001));
  EXPECT_EQ(read_polyline(entities(r.dxf)).vertices, 56u);
}

}  // namespace
}  // namespace tavrin::test
