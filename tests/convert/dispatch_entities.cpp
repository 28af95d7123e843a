// The entity dispatcher end to end: the type check, the routing of types that
// draw nothing, points with and without a display symbol, lines under the
// views and under matrices, and copious data in its three layouts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geom/trans.hpp"
#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/expected_records.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"

namespace tavrin::test {
namespace {

TEST(Dispatch, TypeRepeatedInTheParametersDiffersGivesOneMessageAndConvertsByDirectoryType) {
  IgesBuilder b;
  b.add(110, "116,0.,0.,0.,1.,2.,3.;");
  const auto c = convert_string(b.str());
  EXPECT_EQ(c.messages, msg("TYPE not wrong"));
  EXPECT_EQ(entities(c.dxf), line_rec({0, 0, 0}, {1, 2, 3}));
}

TEST(Dispatch, TypesThatDrawNothingAtTopLevelAreSilent) {
  struct Case {
    int type;
    std::string params;
  };
  const std::vector<Case> cases = {
      {108, "108,0.,0.,1.,0.,0,0.,0.,0.,0.;"},                  // plane
      {128, "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.;"},  // surface
      {314, "314,100.,0.,0.,3HRED;"},                           // colour definition
      {410, "410,1,1.,0,0,0,0,0,0;"},                           // view
      {124, "124,1.,0.,0.,5.,0.,1.,0.,6.,0.,0.,1.,7.;"},        // transformation matrix
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    IgesBuilder b;
    b.add(k.type, k.params);
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), "");
    EXPECT_EQ(c.messages, "");
    EXPECT_FALSE(c.fatal);
  }
}

TEST(Dispatch, SubfigureDefinitionAtTopLevelDrawsNotItsEntities) {
  IgesBuilder b;
  const int line = add_child(b, 110, "110,0.,0.,0.,1.,0.,0.;");
  b.add(308, "308,0,4HPART,1," + ptr(line) + ";");
  const auto c = convert_string(b.str());
  EXPECT_EQ(entities(c.dxf), "");
  EXPECT_EQ(c.messages, "");
}

// A point at (5, 6, 7) whose display symbol is a definition holding the line
// (0,0,0)-(1,0,0): the symbol is placed with scale 1 at the point.
TEST(Dispatch, PointWithDisplaySymbol) {
  IgesBuilder b;
  const int line = add_child(b, 110, "110,0.,0.,0.,1.,0.,0.;");
  const int def = add_child(b, 308, "308,0,6HSYMBOL,1," + ptr(line) + ";");
  b.add(116, "116,5.,6.,7.," + ptr(def) + ";");

  struct Case {
    const char* name;
    int fsubfig;
    int foutdep;
    int view;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"+S: the symbol only, no POINT", 1, 0, 0, line_rec({5, 6, 7}, {6, 6, 7})},
      {"-S: the POINT only", 0, 0, 0, point_rec({5, 6, 7})},
      // +D lets the document walk convert the subordinate line and the definition
      // (which draws nothing) too; the point itself is not silenced.
      {"+D +S", 1, 1, 0, line_rec({0, 0, 0}, {1, 0, 0}) + line_rec({5, 6, 7}, {6, 6, 7})},
      {"+D -S", 0, 1, 0, line_rec({0, 0, 0}, {1, 0, 0}) + point_rec({5, 6, 7})},
      // XZ view maps (x, y, z) to (x, z, -y), once, when the symbol draws.
      {"+S, XZ view", 1, 0, 1, line_rec({5, 7, -6}, {6, 7, -6})},
      {"-S, XZ view", 0, 0, 1, point_rec({5, 7, -6})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Options opt;
    opt.fsubfig = k.fsubfig;
    opt.foutdep = k.foutdep;
    opt.viewpnt = Viewpnt[k.view];
    const auto c = convert_string(b.str(), opt);
    EXPECT_EQ(entities(c.dxf), k.expected);
    EXPECT_EQ(c.messages, "");
  }
}

TEST(Dispatch, PointWithoutSymbolIsOnePoint) {
  IgesBuilder b;
  b.add(116, "116,-1.5,2.25,0.;");
  const auto c = convert_string(b.str());
  EXPECT_EQ(entities(c.dxf), point_rec({-1.5, 2.25, 0}));
  EXPECT_EQ(c.messages, "");
}

TEST(Dispatch, PointAndLineUnderEveryViewAndATypedMatrix) {
  // A typed matrix: a quarter turn about z and a shift (10, 20, 30), so
  // x' = -y + 10, y' = x + 20, z' = z + 30.
  const Trans typed{0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};
  struct Case {
    const char* name;
    Trans view;
    XYZ a;  // (1, 2, 3) seen through the view
    XYZ b;  // (4, 5, 6) seen through the view
  };
  const std::vector<Case> cases = {
      {"XY", Viewpnt[0], {1, 2, 3}, {4, 5, 6}},
      // XZ: (x, z, -y).
      {"XZ", Viewpnt[1], {1, 3, -2}, {4, 6, -5}},
      // YZ: (y, z, x).
      {"YZ", Viewpnt[2], {2, 3, 1}, {5, 6, 4}},
      // Oblique: x' = 0.766x + 0.643y, y' = -0.32x + 0.38y + 0.87z,
      // z' = 0.56x - 0.66y (r33 is 0).
      // (1,2,3): 0.766 + 1.286 = 2.052; -0.32 + 0.76 + 2.61 = 3.05; 0.56 - 1.32 = -0.76.
      // (4,5,6): 3.064 + 3.215 = 6.279; -1.28 + 1.9 + 5.22 = 5.84; 2.24 - 3.3 = -1.06.
      {"oblique", Viewpnt[3], {2.052, 3.05, -0.76}, {6.279, 5.84, -1.06}},
      {"typed", typed, {8, 21, 33}, {5, 24, 36}},
  };
  IgesBuilder b;
  b.add(110, "110,1.,2.,3.,4.,5.,6.;");
  b.add(116, "116,4.,5.,6.,0;");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Options opt;
    opt.viewpnt = k.view;
    const auto c = convert_string(b.str(), opt);
    EXPECT_EQ(entities(c.dxf), line_rec(k.a, k.b) + point_rec(k.b));
    EXPECT_EQ(c.messages, "");
  }
}

// The matrix M turns a quarter about z and shifts by (5, 0, 0):
// x' = -y + 5, y' = x. Its last number is written as the string 0H, which
// reads as 0 with the message "Wrong data type (number)" each time the
// matrix entity is read from the file, so the messages count the reads.
const char* const kCountedMatrix = "124,0.,-1.,0.,5.,1.,0.,0.,0.,0.,0.,1.,0H;";

TEST(Dispatch, EntityWithItsOwnMatrixAndAMatrixSharedByTwoEntities) {
  IgesBuilder b;
  const int m = b.add(124, kCountedMatrix);
  IgesBuilder::Entity l1;
  l1.type = 110;
  l1.params = "110,1.,0.,0.,2.,0.,0.;";
  l1.tfm = m;
  b.add(l1);
  IgesBuilder::Entity l2 = l1;
  l2.params = "110,0.,1.,0.,0.,2.,3.;";
  b.add(l2);
  const auto c = convert_string(b.str());
  // (1,0,0) -> (5,1,0), (2,0,0) -> (5,2,0); (0,1,0) -> (4,0,0), (0,2,3) -> (3,0,3).
  EXPECT_EQ(entities(c.dxf), line_rec({5, 1, 0}, {5, 2, 0}) + line_rec({4, 0, 0}, {3, 0, 3}));
  // Read once for the first line, found in the cache for the second.
  EXPECT_EQ(c.messages, msg("Wrong data type (number)"));
}

TEST(Dispatch, OwnMatrixComesBeforeTheView) {
  IgesBuilder b;
  const int m = b.add(124, "124,0.,-1.,0.,5.,1.,0.,0.,0.,0.,0.,1.,0.;");
  IgesBuilder::Entity l;
  l.type = 110;
  l.params = "110,1.,0.,0.,2.,0.,3.;";
  l.tfm = m;
  b.add(l);
  Options opt;
  opt.viewpnt = Viewpnt[1];
  const auto c = convert_string(b.str(), opt);
  // M: (1,0,0) -> (5,1,0), (2,0,3) -> (5,2,3); then XZ (x, z, -y).
  EXPECT_EQ(entities(c.dxf), line_rec({5, 0, -1}, {5, 3, -2}));
}

TEST(Dispatch, MatrixPointerLeadingNowhereGivesTheIdentity) {
  IgesBuilder b;
  IgesBuilder::Entity l;
  l.type = 110;
  l.params = "110,1.,2.,3.,4.,5.,6.;";
  l.tfm = 3;  // odd, the record after the directory
  b.add(l);
  const auto c = convert_string(b.str());
  EXPECT_EQ(entities(c.dxf), line_rec({1, 2, 3}, {4, 5, 6}));
  EXPECT_EQ(c.messages, msg("Wrong Directory Pointer(Transformation)"));
}

TEST(Dispatch, CopiousData) {
  struct Case {
    const char* name;
    std::string params;
    int foutply;
    int view;
    std::string expected;
    std::string messages;
  };
  const std::string too_few = msg("wrong number point of copious data");
  const std::vector<Case> cases = {
      {"IP 1: pairs at the common z", "106,1,3,5.,0.,0.,1.,0.,1.,1.;", 1, 0,
       polyline_rec({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}}), ""},
      {"IP 1 with -P: N - 1 lines", "106,1,3,5.,0.,0.,1.,0.,1.,1.;", 0, 0,
       line_rec({0, 0, 5}, {1, 0, 5}) + line_rec({1, 0, 5}, {1, 1, 5}), ""},
      // XZ: (x, y, 5) -> (x, 5, -y).
      {"IP 1 under XZ", "106,1,3,5.,0.,0.,1.,0.,1.,1.;", 1, 1,
       polyline_rec({{0, 5, 0}, {1, 5, 0}, {1, 5, -1}}), ""},
      {"IP 2: triples", "106,2,2,1.,2.,3.,4.,5.,6.;", 1, 0, polyline_rec({{1, 2, 3}, {4, 5, 6}}),
       ""},
      {"IP 3: the vectors leave no trace", "106,3,2,1.,2.,3.,9.,9.,9.,4.,5.,6.,-8.,8.,8.;", 1, 0,
       polyline_rec({{1, 2, 3}, {4, 5, 6}}), ""},
      {"IP 3 with -P", "106,3,3,1.,2.,3.,9.,9.,9.,4.,5.,6.,8.,8.,8.,7.,8.,9.,7.,7.,7.;", 0, 0,
       line_rec({1, 2, 3}, {4, 5, 6}) + line_rec({4, 5, 6}, {7, 8, 9}), ""},
      {"N = 1", "106,2,1,1.,2.,3.;", 1, 0, "", too_few},
      {"N = 0", "106,2,0;", 1, 0, "", too_few},
      {"N negative", "106,2,-3,1.,2.,3.;", 1, 0, "", too_few},
      {"N tested before IP", "106,4,1,1.,2.,3.;", 1, 0, "", too_few},
      {"IP 4", "106,4,2,1.,2.,3.,4.,5.,6.;", 1, 0, "", ""},
      {"IP 0", "106,0,2,1.,2.,3.,4.,5.,6.;", 1, 0, "", ""},
      // Counts keep the low 16 bits of the 32-bit value: 65538 is 2.
      {"N = 65538 counts 2", "106,2,65538.,1.,2.,3.,4.,5.,6.;", 1, 0,
       polyline_rec({{1, 2, 3}, {4, 5, 6}}), ""},
      // 1E10 saturates to 2147483647, whose low 16 bits are -1.
      {"N = 1E10 counts -1", "106,2,1E10,1.,2.,3.,4.,5.,6.;", 1, 0, "", too_few},
      // Numbers past the entity's records read 0.
      {"N larger than the data", "106,2,3,1.,2.,3.;", 1, 0,
       polyline_rec({{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}), ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    IgesBuilder b;
    b.add(106, k.params);
    Options opt;
    opt.foutply = k.foutply;
    opt.viewpnt = Viewpnt[k.view];
    const auto c = convert_string(b.str(), opt);
    EXPECT_EQ(entities(c.dxf), k.expected);
    EXPECT_EQ(c.messages, k.messages);
    EXPECT_FALSE(c.fatal);
  }
}

// Eighty number characters without a delimiter end the run; what was
// written before stays. A tuple is read whole before its vertex is written,
// so a tuple cut short leaves no vertex behind.
TEST(Dispatch, CopiousDataCutShortInsideATuple) {
  const std::string run(80, '1');
  struct Case {
    const char* name;
    std::string params;
    std::string expected;
  };
  const std::string begin = crlf({"  0", "POLYLINE", " 66", "1", "  8", "0", " 10", "0.000000",
                                  " 20", "0.000000", " 30", "0.000000"});
  const std::vector<Case> cases = {
      {"in the vector of the second tuple", "106,3,2,1.,2.,3.,0.,0.,0.,4.,5.,6.,0.," + run + ";",
       begin + crlf({"  0", "VERTEX", " 10", "1.000000", " 20", "2.000000", " 30", "3.000000"})},
      {"in the common z", "106,1,2," + run + ";", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    IgesBuilder b;
    b.add(106, k.params);
    const auto c = convert_string(b.str());
    EXPECT_TRUE(c.fatal);
    EXPECT_EQ(c.messages, msg("Parameter Format error"));
    EXPECT_EQ(entities(c.dxf), k.expected);
  }
}

}  // namespace
}  // namespace tavrin::test
