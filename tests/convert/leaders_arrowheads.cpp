// Leaders: the arrowhead figure of every form, the leader line, and the
// leaders of an angular dimension that run along their arc.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/expected_records.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"

namespace tavrin::test {
namespace {

// Every leader below carries line font 1, colour 2 and level 5.
const Lines kAttrs = {"  6", "SOLID", " 62", "2", "  8", "5"};

std::string line(XYZ p, XYZ q) {
  return line_rec(p, q, kAttrs);
}
std::string circle(XYZ c, double r) {
  return circle_rec(c, r, kAttrs);
}
std::string arc(XYZ c, double r, double a1, double a2) {
  return arc_rec(c, r, a1, a2, kAttrs);
}

IgesBuilder::Entity leader(const std::string& params, int form, bool dependent = false) {
  IgesBuilder::Entity e;
  e.type = 214;
  e.params = params;
  e.lfp = 1;
  e.color = 2;
  e.level = 5;
  e.form = form;
  if (dependent) e.status = "00010000";
  return e;
}

std::string convert(const IgesBuilder& b, const Options& opt = {}) {
  const Conversion c = convert_string(b.str(), opt);
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages, "");
  return entities(c.dxf);
}

// N 1, A 3, B 2, ZT 0, tip (0, 0), tail point (10, 0): axis (1, 0), normal
// (0, 1), so F(h, w) = (h, w).
const char* kLeader = "214,1,3.,2.,0.,0.,0.,10.,0.;";

TEST(Leader, ArrowheadFormsOnTheStraightLeader) {
  const XYZ o{0, 0, 0};
  const XYZ tail{10, 0, 0};
  const std::string wedge = line(o, {3, 1, 0}) + line(o, {3, -1, 0});
  const std::string triangle = line({3, 1, 0}, {3, -1, 0}) + wedge;
  const std::string rectangle = line({0, -1, 0}, {0, 1, 0}) + line({0, 1, 0}, {3, 1, 0}) +
                                line({3, 1, 0}, {3, -1, 0}) + line({0, -1, 0}, {3, -1, 0});
  const std::pair<int, std::string> cases[] = {
      {1, wedge + line(o, tail)},
      {0, wedge + line(o, tail)},
      {13, wedge + line(o, tail)},
      {-2, wedge + line(o, tail)},
      {2, triangle + line(o, tail)},
      {3, triangle + line(o, tail)},
      // Form 11 starts the leader at F(A, 0).
      {11, triangle + line({3, 0, 0}, tail)},
      {4, line(o, tail)},
      // A circle of radius A/2 about the tip; form 5 starts at F(A/2, 0).
      {5, circle(o, 1.5) + line({1.5, 0, 0}, tail)},
      {6, circle(o, 1.5) + line(o, tail)},
      {12, circle(o, 1.5) + line(o, tail)},
      // Form 7 starts at F(A/2, 0) too.
      {7, rectangle + line({1.5, 0, 0}, tail)},
      {8, rectangle + line(o, tail)},
      {9, line({-1.5, -1, 0}, {1.5, 1, 0}) + line(o, tail)},
      {10, line({-1.5, -1, 0}, {1.5, 1, 0}) + line(o, tail)},
  };
  for (const auto& [form, expected] : cases) {
    SCOPED_TRACE("form " + std::to_string(form));
    IgesBuilder b;
    b.add(leader(kLeader, form));
    EXPECT_EQ(convert(b), expected);
  }
}

TEST(Leader, ZeroAxisPutsEveryFigurePointOnTheTip) {
  const XYZ tip{5, 5, 2};
  {
    SCOPED_TRACE("wedge");
    IgesBuilder b;
    b.add(leader("214,1,3.,2.,2.,5.,5.,5.,5.;", 1));
    EXPECT_EQ(convert(b), line(tip, tip) + line(tip, tip) + line(tip, tip));
  }
  {
    // The circle's start point is its centre: no record for it.
    SCOPED_TRACE("circle");
    IgesBuilder b;
    b.add(leader("214,1,3.,2.,2.,5.,5.,5.,5.;", 5));
    EXPECT_EQ(convert(b), line(tip, tip));
  }
}

TEST(Leader, SegmentsAndTheirCount) {
  {
    SCOPED_TRACE("three segments: tip to 1, 1 to 2, 2 to 3");
    IgesBuilder b;
    b.add(leader("214,3,3.,2.,0.,0.,0.,10.,0.,10.,10.,0.,10.;", 4));
    EXPECT_EQ(convert(b), line({0, 0, 0}, {10, 0, 0}) + line({10, 0, 0}, {10, 10, 0}) +
                              line({10, 10, 0}, {0, 10, 0}));
  }
  {
    // The two numbers after the tip give the axis; no leader line.
    SCOPED_TRACE("N = 0: the arrowhead alone");
    IgesBuilder b;
    b.add(leader("214,0,3.,2.,0.,0.,0.,10.,0.;", 1));
    EXPECT_EQ(convert(b), line({0, 0, 0}, {3, 1, 0}) + line({0, 0, 0}, {3, -1, 0}));
  }
  {
    SCOPED_TRACE("N = -1: a message, nothing drawn, the next entity converts");
    IgesBuilder b;
    b.add(leader("214,-1,3.,2.,0.,0.,0.,10.,0.;", 1));
    b.add(leader(kLeader, 4));
    const Conversion c = convert_string(b.str());
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, msg("number of segments is wrong Type214"));
    EXPECT_EQ(entities(c.dxf), line({0, 0, 0}, {10, 0, 0}));
  }
}

TEST(Leader, FigureFollowsTheEntityMatrix) {
  // The arrowhead is built before the matrix: scaled by 2, so is the wedge.
  IgesBuilder b;
  const int m = b.add(124, "124,2.,0.,0.,0.,0.,2.,0.,0.,0.,0.,2.,0.;");
  IgesBuilder::Entity e = leader(kLeader, 1);
  e.tfm = m;
  b.add(e);
  EXPECT_EQ(convert(b),
            line({0, 0, 0}, {6, 2, 0}) + line({0, 0, 0}, {6, -2, 0}) + line({0, 0, 0}, {20, 0, 0}));
}

// An angular dimension with vertex (0, 0) (arc radius 10) and two leaders of
// form 1, A 3, B 2; no note and no witness lines.
std::string angular(const std::string& leader1, const std::string& leader2,
                    const Options& opt = {}) {
  IgesBuilder b;
  b.add(202, "202,0,0,0,0.,0.,10.,3,5;");
  b.add(leader(leader1, 1, true));
  b.add(leader(leader2, 1, true));
  return convert(b, opt);
}

TEST(Leader, AngularDimensionLeadersRunAlongTheirArc) {
  const XYZ centre{0, 0, 0};
  {
    // Leader 1, tip (10, 0): d = tip - vertex = (10, 0), axis (-0, 10)
    // normalised = (0, 1), normal (-1, 0): F(3, 1) = (9, 3), F(3, -1) = (11, 3);
    // the arc from the tip (0 degrees) to tail point (0, 10) (90 degrees).
    // Leader 2, tip (0, 10): d = vertex - tip = (0, -10), axis (1, 0),
    // normal (0, 1): F(3, 1) = (3, 11), F(3, -1) = (3, 9); the arc from tail
    // point (10, 0) to the tip.
    SCOPED_TRACE("one segment each");
    EXPECT_EQ(angular("214,1,3.,2.,0.,10.,0.,0.,10.;", "214,1,3.,2.,0.,0.,10.,10.,0.;"),
              line({10, 0, 0}, {9, 3, 0}) + line({10, 0, 0}, {11, 3, 0}) + arc(centre, 10, 0, 90) +
                  line({0, 10, 0}, {3, 11, 0}) + line({0, 10, 0}, {3, 9, 0}) +
                  arc(centre, 10, 0, 90));
  }
  {
    SCOPED_TRACE("more segments: the arc, then straight lines from tail point 1 on");
    EXPECT_EQ(angular("214,3,3.,2.,0.,10.,0.,0.,10.,-5.,10.,-5.,0.;",
                      "214,2,3.,2.,0.,0.,10.,10.,0.,10.,-4.;"),
              line({10, 0, 0}, {9, 3, 0}) + line({10, 0, 0}, {11, 3, 0}) + arc(centre, 10, 0, 90) +
                  line({0, 10, 0}, {-5, 10, 0}) + line({-5, 10, 0}, {-5, 0, 0}) +
                  line({0, 10, 0}, {3, 11, 0}) + line({0, 10, 0}, {3, 9, 0}) +
                  arc(centre, 10, 0, 90) + line({10, 0, 0}, {10, -4, 0}));
  }
  {
    SCOPED_TRACE("N = 0: the arrowheads along the arc, no arc");
    EXPECT_EQ(angular("214,0,3.,2.,0.,10.,0.,0.,10.;", "214,0,3.,2.,0.,0.,10.,10.,0.;"),
              line({10, 0, 0}, {9, 3, 0}) + line({10, 0, 0}, {11, 3, 0}) +
                  line({0, 10, 0}, {3, 11, 0}) + line({0, 10, 0}, {3, 9, 0}));
  }
}

TEST(Leader, LinearDimensionDrawsItsNoteAndBothLeaders) {
  // Leader 2 points the other way: axis (-1, 0), normal (0, -1), so
  // F(3, 1) = (7, -1) and F(3, -1) = (7, 1).
  IgesBuilder b;
  b.add(216, "216,3,5,7,0,0;");
  IgesBuilder::Entity n;
  n.type = 212;
  n.params = "212,1,2,4.,2.,0.,1.5707963267948966,0.,0,0.,3.,1.,0.,2H10;";
  n.level = 5;
  n.status = "00010000";
  b.add(n);
  b.add(leader("214,1,3.,2.,0.,0.,0.,4.,0.;", 1, true));
  b.add(leader("214,1,3.,2.,0.,10.,0.,6.,0.;", 1, true));
  Options opt;
  opt.ftextbx = 0;
  const std::string text =
      crlf({"  0", "TEXT",     "  8", "5",        " 10", "3.000000", " 20", "1.000000",
            " 30", "0.000000", " 40", "2.000000", " 50", "0.000000", " 41", "2.000000",
            " 51", "0.000000", " 71", "0",        "  1", "10"});
  EXPECT_EQ(convert(b, opt), text + line({0, 0, 0}, {3, 1, 0}) + line({0, 0, 0}, {3, -1, 0}) +
                                 line({0, 0, 0}, {4, 0, 0}) + line({10, 0, 0}, {7, -1, 0}) +
                                 line({10, 0, 0}, {7, 1, 0}) + line({10, 0, 0}, {6, 0, 0}));
}

}  // namespace
}  // namespace tavrin::test
