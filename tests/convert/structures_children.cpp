// Structures end to end: which pointers each structure reads and the order
// its children come out in, +D silencing, subfigure placement and nesting,
// -S and -U, pointers leading nowhere, and the limits that make every
// nesting end: cycles, depth and the work of one top-level entry.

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

// The status field of a child that is blanked as well: the document walk skips it
// even under +D.
const char* const kBlankedSubordinate = "01010000";

int add_with(IgesBuilder& b, int type, const std::string& params, const char* status, int tfm = 0,
             int form = 0) {
  IgesBuilder::Entity e;
  e.type = type;
  e.params = params;
  e.status = status;
  e.tfm = tfm;
  e.form = form;
  return b.add(e);
}

// The line from (0,0,0) to (1,0,0), as a child.
int add_unit_line(IgesBuilder& b) {
  return add_child(b, 110, "110,0.,0.,0.,1.,0.,0.;");
}

// A subfigure definition holding the given entities.
int add_definition(IgesBuilder& b, const std::vector<int>& members) {
  std::string p = "308,0,4HPART," + ptr(static_cast<int>(members.size()));
  for (int m : members) p += "," + ptr(m);
  return add_child(b, 308, p + ";");
}

std::string instance(int def, const std::string& x, const std::string& y, const std::string& z,
                     const std::string& scale) {
  return "408," + ptr(def) + "," + x + "," + y + "," + z + "," + scale + ";";
}

TEST(Structures, CompositeCurveOfAnArcAndALineKeepsTheListOrder) {
  IgesBuilder b;
  const int line = add_child(b, 110, "110,0.,0.,0.,10.,0.,0.;");
  const int arc = add_child(b, 100, "100,0.,0.,0.,10.,0.,0.,10.;");
  b.add(102, "102,2," + ptr(arc) + "," + ptr(line) + ";");
  const auto c = convert_string(b.str());
  // The arc about the origin from (10,0) to (0,10): radius 10, 0 to 90 degrees.
  const std::string arc_rec =
      crlf({"  0", "ARC", "  8", "0", " 10", "0.000000", " 20", "0.000000", " 30", "0.000000",
            " 40", "10.000000", " 50", "0.000000", " 51", "90.000000"});
  EXPECT_EQ(entities(c.dxf), arc_rec + line_rec({0, 0, 0}, {10, 0, 0}));
  EXPECT_EQ(c.messages, "");
}

TEST(Structures, ChildrenApplyTheViewOnce) {
  IgesBuilder b;
  const int line = add_child(b, 110, "110,1.,2.,3.,4.,5.,6.;");
  b.add(102, "102,1," + ptr(line) + ";");
  Options opt;
  opt.viewpnt = Viewpnt[1];
  const auto c = convert_string(b.str(), opt);
  // XZ once: (x, z, -y). Twice it would be (x, -y, -z).
  EXPECT_EQ(entities(c.dxf), line_rec({1, 3, -2}, {4, 6, -5}));
}

// Each structure type with five blanked child lines L1..L5, Li from (i,0,0)
// to (i,1,0). The document walk never converts a blanked entry, so every line in
// the output comes through the structure; under +D the structure writes
// nothing and the output is empty.
TEST(Structures, ParametersReadAndChildOrderOfEveryStructure) {
  struct Case {
    const char* name;
    int type;
    int form;
    // The structure's parameters; $1..$5 stand for the lines' pointers, $D
    // for a subfigure definition holding L1.
    std::string params;
    std::vector<int> lines;  // the lines expected, in order
    double shift = 0;        // their placement: scale p + (shift, 0, 0)
    double scale = 1;
  };
  const std::vector<Case> cases = {
      {"composite curve", 102, 0, "102,3,$3,$1,$2;", {3, 1, 2}},
      {"composite curve N = 0", 102, 0, "102,0,$1;", {}},
      {"composite curve N < 0", 102, 0, "102,-2,$1,$2;", {}},
      // The vertex 5, 6 and the arc radius 7 are numbers, not pointers.
      {"angular dimension", 202, 0, "202,$1,$2,$3,5.,6.,7.,$4,$5;", {1, 2, 3, 4, 5}},
      // The arc centre after the three pointers is not read; were it read as
      // pointers, 7 and 9 would be entries of this directory.
      {"diameter dimension", 206, 0, "206,$1,$2,$3,7.,9.;", {1, 2, 3}},
      {"general label", 210, 0, "210,$1,2,$3,$2;", {1, 3, 2}},
      {"general label NL = 0", 210, 0, "210,$1,0,$2;", {1}},
      {"general label NL < 0", 210, 0, "210,$1,-1,$2;", {1}},
      {"linear dimension", 216, 0, "216,$5,$4,$3,$2,$1;", {5, 4, 3, 2, 1}},
      {"linear dimension, witness lines 0", 216, 0, "216,$1,$2,$3,0,0;", {1, 2, 3}},
      {"ordinate dimension form 1", 218, 1, "218,$1,$2,$3;", {1, 2}},
      {"point dimension", 220, 0, "220,$1,$2,$3;", {1, 2, 3}},
      {"radius dimension form 1", 222, 1, "222,$1,$2,5.,6.,$3;", {1, 2}},
      // Fill pattern, reference point, distance, angle, one island: only the
      // boundary is drawn.
      {"sectioned area", 230, 0, "230,$1,1,0.,0.,0.,1.,0.,1,$2;", {1}},
      {"subfigure instance", 408, 0, "408,$D,10.,0.,0.,2.;", {1}, 10, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    IgesBuilder b;
    int p[6] = {};
    for (int i = 1; i <= 5; ++i) {
      const std::string x = ptr(i) + ".";
      p[i] = add_with(b, 110, "110," + x + ",0.,0.," + x + ",1.,0.;", kBlankedSubordinate);
    }
    const int def = add_definition(b, {p[1]});
    std::string params = k.params;
    for (int i = 0; i <= 5; ++i) {
      const std::string key = i == 0 ? "$D" : "$" + ptr(i);
      for (size_t at; (at = params.find(key)) != std::string::npos;) {
        params.replace(at, key.size(), ptr(i == 0 ? def : p[i]));
      }
    }
    add_with(b, k.type, params, "00000000", 0, k.form);
    std::string expected;
    for (int i : k.lines) {
      const double x = k.scale * i + k.shift;
      expected += line_rec({x, 0, 0}, {x, k.scale, 0});
    }

    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), expected);
    EXPECT_EQ(c.messages, "");

    Options dep;
    dep.foutdep = 1;
    const auto d = convert_string(b.str(), dep);
    EXPECT_EQ(entities(d.dxf), "");
    EXPECT_EQ(d.messages, "");
  }
}

// A composite curve under +D: the document walk converts its constituents at top
// level, each once, and the composite itself writes nothing.
TEST(Structures, CompositeCurveUnderPlusDLeavesItsConstituentsToTheDocumentWalk) {
  IgesBuilder b;
  const int l1 = add_child(b, 110, "110,1.,0.,0.,1.,1.,0.;");
  const int l2 = add_child(b, 110, "110,2.,0.,0.,2.,1.,0.;");
  b.add(102, "102,2," + ptr(l2) + "," + ptr(l1) + ";");
  Options opt;
  opt.foutdep = 1;
  const auto c = convert_string(b.str(), opt);
  EXPECT_EQ(entities(c.dxf), line_rec({1, 0, 0}, {1, 1, 0}) + line_rec({2, 0, 0}, {2, 1, 0}));
}

TEST(Structures, SubfigureInstancePlacement) {
  // Rotation by 90 degrees about z: x' = -y, y' = x.
  const std::string quarter_turn = "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.;";

  {
    SCOPED_TRACE("at (10,0,0), scale 2: 2 p + (10,0,0)");
    IgesBuilder b;
    const int def = add_definition(b, {add_unit_line(b)});
    b.add(408, instance(def, "10.", "0.", "0.", "2."));
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({10, 0, 0}, {12, 0, 0}));
    EXPECT_EQ(c.messages, "");
  }
  {
    // The inner instance is converted with the outer placement 3 p + (100,0,0)
    // as its parent matrix: the scales multiply (3 x 2 = 6) and the inner
    // translation is added unscaled: 6 p + (110,0,0).
    SCOPED_TRACE("nested in an instance at (100,0,0), scale 3");
    IgesBuilder b;
    const int inner_def = add_definition(b, {add_unit_line(b)});
    const int inner = add_child(b, 408, instance(inner_def, "10.", "0.", "0.", "2."));
    const int outer_def = add_definition(b, {inner});
    b.add(408, instance(outer_def, "100.", "0.", "0.", "3."));
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({110, 0, 0}, {116, 0, 0}));
    EXPECT_EQ(c.messages, "");
  }
  {
    // The instance's own matrix turns a quarter about z. The definition is
    // turned and scaled, 2 R p, and the instance point is added as it
    // stands: (0,0,0) -> (10,0,0), (1,0,0) -> (0,2,0) + (10,0,0) = (10,2,0).
    SCOPED_TRACE("parent turned 90 degrees about z, at (10,0,0), scale 2");
    IgesBuilder b;
    const int m = b.add(124, quarter_turn);
    const int def = add_definition(b, {add_unit_line(b)});
    add_with(b, 408, instance(def, "10.", "0.", "0.", "2."), "00000000", m);
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({10, 0, 0}, {10, 2, 0}));
  }
  {
    // The same turn on a composite curve holding the instance: the matrix
    // reaches the instance as its parent.
    SCOPED_TRACE("instance inside a turned composite curve");
    IgesBuilder b;
    const int m = b.add(124, quarter_turn);
    const int def = add_definition(b, {add_unit_line(b)});
    const int inst = add_child(b, 408, instance(def, "10.", "0.", "0.", "2."));
    add_with(b, 102, "102,1," + ptr(inst) + ";", "00000000", m);
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({10, 0, 0}, {10, 2, 0}));
  }
  {
    // Under the XZ view, (10,0,0)-(12,0,0) is seen as (x, z, -y).
    SCOPED_TRACE("XZ view");
    IgesBuilder b;
    const int def = add_definition(b, {add_child(b, 110, "110,0.,1.,0.,1.,0.,1.;")});
    b.add(408, instance(def, "10.", "0.", "0.", "2."));
    Options opt;
    opt.viewpnt = Viewpnt[1];
    const auto c = convert_string(b.str(), opt);
    // 2 (0,1,0) + (10,0,0) = (10,2,0) -> (10,0,-2); 2 (1,0,1) + (10,0,0) = (12,0,2) -> (12,2,0).
    EXPECT_EQ(entities(c.dxf), line_rec({10, 0, -2}, {12, 2, 0}));
  }
}

// One instance at (10,0,0) with scale 2 whose definition holds the
// subordinate line (0,0,0)-(1,0,0), under each option that changes it.
TEST(Structures, SubfigureInstanceUnderDSAndU) {
  IgesBuilder b;
  const int def = add_definition(b, {add_unit_line(b)});
  b.add(408, instance(def, "10.", "0.", "0.", "2."));
  struct Case {
    const char* name;
    int foutdep, fsubfig, fptrans;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"default", 0, 1, 1, line_rec({10, 0, 0}, {12, 0, 0})},
      // The document walk converts the line itself; the instance writes nothing.
      {"+D", 1, 1, 1, line_rec({0, 0, 0}, {1, 0, 0})},
      {"-S", 0, 0, 1, ""},
      // The line gets its own matrix only: the placement is lost with the
      // parent's matrix.
      {"-U", 0, 1, 0, line_rec({0, 0, 0}, {1, 0, 0})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Options opt;
    opt.foutdep = k.foutdep;
    opt.fsubfig = k.fsubfig;
    opt.fptrans = k.fptrans;
    const auto c = convert_string(b.str(), opt);
    EXPECT_EQ(entities(c.dxf), k.expected);
    EXPECT_EQ(c.messages, "");
  }
}

// M turns a quarter about z and shifts by (5,0,0): x' = -y + 5, y' = x. Its
// last number, the string 0H, reads 0 with a message at every read of the
// entity from the file. S shifts by (0,0,100).
TEST(Structures, SharedMatrixFromTheCacheStillGetsItsParent) {
  IgesBuilder b;
  const int m = b.add(124, "124,0.,-1.,0.,5.,1.,0.,0.,0.,0.,0.,1.,0H;");
  const int s = b.add(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,100.;");
  add_with(b, 110, "110,1.,0.,0.,2.,0.,0.;", "00000000", m);
  const int child = add_child(b, 110, "110,1.,0.,0.,2.,0.,0.;", m);
  add_with(b, 102, "102,1," + ptr(child) + ";", "00000000", s);
  struct Case {
    const char* name;
    int fptrans;
    std::string expected;
  };
  // M: (1,0,0) -> (5,1,0), (2,0,0) -> (5,2,0); S then adds 100 to z.
  const std::vector<Case> cases = {
      {"+U: S M", 1, line_rec({5, 1, 0}, {5, 2, 0}) + line_rec({5, 1, 100}, {5, 2, 100})},
      {"-U: M alone", 0, line_rec({5, 1, 0}, {5, 2, 0}) + line_rec({5, 1, 0}, {5, 2, 0})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Options opt;
    opt.fptrans = k.fptrans;
    const auto c = convert_string(b.str(), opt);
    EXPECT_EQ(entities(c.dxf), k.expected);
    // M is read once, for the top-level line; the child finds it cached.
    EXPECT_EQ(c.messages, msg("Wrong data type (number)"));
  }
}

TEST(Structures, PointersLeadingNowhere) {
  {
    SCOPED_TRACE("a child: its siblings are converted");
    IgesBuilder b;
    const int l1 = add_child(b, 110, "110,1.,0.,0.,1.,1.,0.;");
    const int l2 = add_child(b, 110, "110,2.,0.,0.,2.,1.,0.;");
    // The composite takes the next pointer; the one after it is the first
    // record past the directory.
    const int nowhere = b.next_pointer() + 2;
    b.add(102, "102,3," + ptr(l1) + "," + ptr(nowhere) + "," + ptr(l2) + ";");
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({1, 0, 0}, {1, 1, 0}) + line_rec({2, 0, 0}, {2, 1, 0}));
    EXPECT_EQ(c.messages, msg("wrong directory pointer"));
  }
  {
    SCOPED_TRACE("a subfigure definition of an instance");
    IgesBuilder b;
    const int nowhere = b.next_pointer() + 2;
    b.add(408, instance(nowhere, "10.", "0.", "0.", "2."));
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), "");
    EXPECT_EQ(c.messages, msg("Wrong Directory Pointer(Transformation)"));
  }
  {
    SCOPED_TRACE("the display symbol of a point: no POINT either");
    IgesBuilder b;
    const int nowhere = b.next_pointer() + 2;
    b.add(116, "116,1.,2.,3.," + ptr(nowhere) + ";");
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), "");
    EXPECT_EQ(c.messages, msg("Wrong Directory Pointer(Transformation)"));
  }
  {
    SCOPED_TRACE("zero pointers are skipped without a message");
    IgesBuilder b;
    const int l1 = add_child(b, 110, "110,1.,0.,0.,1.,1.,0.;");
    b.add(102, "102,3,0," + ptr(l1) + ",0;");
    b.add(408, instance(0, "10.", "0.", "0.", "2."));
    b.add(116, "116,1.,2.,3.,0;");
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({1, 0, 0}, {1, 1, 0}) + point_rec({1, 2, 3}));
    EXPECT_EQ(c.messages, "");
  }
}

TEST(Structures, CyclesAreCutWhereTheyCloseWithAMessage) {
  {
    SCOPED_TRACE("a composite curve holding itself");
    IgesBuilder b;
    const int l = add_unit_line(b);
    const int self = b.next_pointer();
    b.add(102, "102,2," + ptr(l) + "," + ptr(self) + ";");
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({0, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(c.messages, msg("circular reference"));
  }
  {
    SCOPED_TRACE("a ring of two composite curves");
    IgesBuilder b;
    const int l1 = add_child(b, 110, "110,1.,0.,0.,1.,1.,0.;");
    const int l2 = add_child(b, 110, "110,2.,0.,0.,2.,1.,0.;");
    const int a = b.next_pointer();
    const int second = a + 2;
    b.add(102, "102,2," + ptr(l1) + "," + ptr(second) + ";");
    add_child(b, 102, "102,2," + ptr(l2) + "," + ptr(a) + ";");
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({1, 0, 0}, {1, 1, 0}) + line_rec({2, 0, 0}, {2, 1, 0}));
    EXPECT_EQ(c.messages, msg("circular reference"));
  }
  {
    // The definition holds the line and an instance of itself at (0,5,0);
    // the outer instance at (10,0,0) places the line once.
    SCOPED_TRACE("a subfigure definition that instances itself");
    IgesBuilder b;
    const int l = add_unit_line(b);
    const int def = b.next_pointer();
    const int inner = def + 2;
    add_definition(b, {l, inner});
    add_child(b, 408, instance(def, "0.", "5.", "0.", "1."));
    b.add(408, instance(def, "10.", "0.", "0.", "1."));
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({10, 0, 0}, {11, 0, 0}));
    EXPECT_EQ(c.messages, msg("circular reference"));
  }
  {
    SCOPED_TRACE("a display symbol holding a point with that symbol");
    IgesBuilder b;
    const int l = add_unit_line(b);
    const int def = b.next_pointer();
    const int inner = def + 2;
    add_definition(b, {l, inner});
    add_child(b, 116, "116,0.,5.,0.," + ptr(def) + ";");
    b.add(116, "116,10.,0.,0.," + ptr(def) + ";");
    const auto c = convert_string(b.str());
    EXPECT_EQ(entities(c.dxf), line_rec({10, 0, 0}, {11, 0, 0}));
    EXPECT_EQ(c.messages, msg("circular reference"));
  }
  {
    SCOPED_TRACE("the same child twice in one list is no cycle");
    IgesBuilder b;
    const int l = add_unit_line(b);
    const int inner = add_child(b, 102, "102,2," + ptr(l) + "," + ptr(l) + ";");
    b.add(102, "102,2," + ptr(inner) + "," + ptr(inner) + ";");
    const auto c = convert_string(b.str());
    const std::string one = line_rec({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(entities(c.dxf), one + one + one + one);
    EXPECT_EQ(c.messages, "");
  }
}

// A chain of m composite curves, each holding the next, the last holding
// the line. When the line is reached the chain of entries being converted
// holds the m curves; a chain that already holds 100 entries takes no more.
TEST(Structures, NestingDepth) {
  for (int m : {99, 100}) {
    SCOPED_TRACE(m);
    IgesBuilder b;
    const int l = add_unit_line(b);
    // The curves are added from the bottom up: each holds the one before.
    int below = l;
    for (int i = 0; i < m; ++i) {
      const std::string p = "102,1," + ptr(below) + ";";
      below = i + 1 < m ? add_child(b, 102, p) : b.add(102, p);
    }
    const auto c = convert_string(b.str());
    EXPECT_FALSE(c.fatal);
    if (m == 99) {
      EXPECT_EQ(entities(c.dxf), line_rec({0, 0, 0}, {1, 0, 0}));
      EXPECT_EQ(c.messages, "");
    } else {
      EXPECT_EQ(entities(c.dxf), "");
      EXPECT_EQ(c.messages, msg("nesting too deep"));
    }
  }
}

// Thirty levels of composite curves, each holding the next twice: without a
// bound the top level alone would cause 2 + 4 + ... + 2^29 conversions.
TEST(Structures, DiamondOfThirtyLevelsStopsAtTheWorkBound) {
  IgesBuilder b;
  int below = add_child(b, 102, "102,0;");
  for (int level = 29; level >= 1; --level) {
    const std::string p = "102,2," + ptr(below) + "," + ptr(below) + ";";
    below = level > 1 ? add_child(b, 102, p) : b.add(102, p);
  }
  // A later top-level entry starts its own count.
  const int l = add_unit_line(b);
  b.add(102, "102,1," + ptr(l) + ";");
  const auto c = convert_string(b.str());
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages, msg("too many nested entities"));
  EXPECT_EQ(entities(c.dxf), line_rec({0, 0, 0}, {1, 0, 0}));
}

// The exact bound: a top-level curve T holding D 1000 times, then the line
// L; D holds the empty curve Z k times. T's list causes 1000 conversions of
// D and 1000 k of Z before L is reached; a zero pointer is no conversion.
TEST(Structures, WorkBoundCountsEveryNonZeroPointer) {
  struct Case {
    const char* name;
    int z;       // pointers to Z in D
    bool zero;   // D also holds a zero pointer
    int lines;   // lines after the 1000 pointers to D
    bool drawn;  // whether the lines come out
  };
  const std::vector<Case> cases = {
      // 1000 + 999000 = 1,000,000 conversions before L: L is the
      // 1,000,001st and is skipped with the message; the second L is
      // skipped without one.
      {"L is the 1,000,001st", 999, false, 2, false},
      // 1000 + 998000 = 999,000 before L, the zeros not counted.
      {"zeros do not count", 998, true, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    IgesBuilder b;
    const int z = add_child(b, 102, "102,0;");
    const int l = add_unit_line(b);
    std::string d = "102," + ptr(k.z + (k.zero ? 1 : 0));
    for (int i = 0; i < k.z; ++i) d += "," + ptr(z);
    if (k.zero) d += ",0";
    const int dp = add_child(b, 102, d + ";");
    std::string t = "102," + ptr(1000 + k.lines);
    for (int i = 0; i < 1000; ++i) t += "," + ptr(dp);
    for (int i = 0; i < k.lines; ++i) t += "," + ptr(l);
    b.add(102, t + ";");
    const auto c = convert_string(b.str());
    EXPECT_FALSE(c.fatal);
    if (k.drawn) {
      EXPECT_EQ(entities(c.dxf), line_rec({0, 0, 0}, {1, 0, 0}));
      EXPECT_EQ(c.messages, "");
    } else {
      EXPECT_EQ(entities(c.dxf), "");
      EXPECT_EQ(c.messages, msg("too many nested entities"));
    }
  }
}

}  // namespace
}  // namespace tavrin::test
