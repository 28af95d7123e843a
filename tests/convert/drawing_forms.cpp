// Under the drawing option: copious data drawn by its form, the general
// symbol, and array subfigure instances on a grid and on a circle, with the
// counts and pointers that cannot be right refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/options.hpp"
#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/expected_records.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"

namespace tavrin::test {
namespace {

Options drawing_options(bool polylines = true) {
  Options opt;
  opt.drawing = true;
  opt.foutply = polylines ? 1 : 0;
  return opt;
}

IgesBuilder::Entity entity(int type, std::string params, int form = 0) {
  IgesBuilder::Entity e;
  e.type = type;
  e.params = std::move(params);
  e.form = form;
  return e;
}

IgesBuilder::Entity subordinate(IgesBuilder::Entity e) {
  e.status = "00010000";
  return e;
}

// A POLYLINE with the closed flag, its vertices and the SEQEND.
std::string closed_polyline_rec(const std::vector<XYZ>& vertices) {
  Lines l =
      Lines{"  0", "POLYLINE", " 66", "1", "  8", "0"} + point(10, {0, 0, 0}) + Lines{" 70", "1"};
  for (const XYZ& v : vertices) l = l + Lines{"  0", "VERTEX"} + point(10, v);
  return crlf(l + Lines{"  0", "SEQEND"});
}

std::string segment_rec(XYZ a, XYZ b, bool polylines) {
  return polylines ? polyline_rec({a, b}) : line_rec(a, b);
}

TEST(CopiousForms, EachFormDrawnAsWhatItIs) {
  struct Case {
    const char* name;
    int form;
    std::string params;
    std::string polylines;  // with POLYLINE records
    std::string lines;      // under -P
    std::string messages;
  };
  const XYZ o{0, 0, 0};
  const XYZ x1{1, 0, 0};
  const XYZ x2{2, 0, 0};
  const XYZ x3{3, 0, 0};
  const XYZ x4{4, 0, 0};
  const XYZ xy{1, 1, 0};
  const XYZ y1{0, 1, 0};
  const std::string points = point_rec({1, 2, 5}) + point_rec({3, 4, 5});
  const Case cases[] = {
      {"point set, common z", 1, "106,1,2,5.,1.,2.,3.,4.;", points, points, ""},
      {"point set of one triple", 2, "106,2,1,1.,2.,3.;", point_rec({1, 2, 3}),
       point_rec({1, 2, 3}), ""},
      {"point set with vectors", 3, "106,3,1,1.,2.,3.,0.,0.,1.;", point_rec({1, 2, 3}),
       point_rec({1, 2, 3}), ""},
      {"empty point set", 1, "106,1,0,0.;", "", "", msg("wrong number point of copious data")},
      {"path", 11, "106,1,3,0.,0.,0.,1.,0.,1.,1.;", polyline_rec({o, x1, xy}),
       line_rec(o, x1) + line_rec(x1, xy), ""},
      {"path of one point", 12, "106,2,1,1.,2.,3.;", "", "",
       msg("wrong number point of copious data")},
      // Ends differ: closed flag, or a LINE back to the start.
      {"closed curve left open", 63, "106,1,3,0.,0.,0.,1.,0.,1.,1.;",
       closed_polyline_rec({o, x1, xy}), line_rec(o, x1) + line_rec(x1, xy) + line_rec(xy, o), ""},
      {"closed curve already closed", 63, "106,1,4,0.,0.,0.,1.,0.,1.,1.,0.,0.;",
       polyline_rec({o, x1, xy, o}), line_rec(o, x1) + line_rec(x1, xy) + line_rec(xy, o), ""},
      // Points 1-2 and 3-4, nothing from 2 to 3.
      {"centreline", 20, "106,1,4,0.,0.,0.,1.,0.,0.,1.,1.,1.;",
       segment_rec(o, x1, true) + segment_rec(y1, xy, true),
       segment_rec(o, x1, false) + segment_rec(y1, xy, false), ""},
      {"section lines, odd point left", 31, "106,1,5,0.,0.,0.,1.,0.,0.,1.,1.,1.,4.,0.;",
       segment_rec(o, x1, true) + segment_rec(y1, xy, true),
       segment_rec(o, x1, false) + segment_rec(y1, xy, false), ""},
      // Points 2-3 and 4-5; 1-2 and 3-4 are the gaps.
      {"witness line", 40, "106,1,5,0.,0.,0.,1.,0.,2.,0.,3.,0.,4.,0.;",
       segment_rec(x1, x2, true) + segment_rec(x3, x4, true),
       segment_rec(x1, x2, false) + segment_rec(x3, x4, false), ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    IgesBuilder b;
    b.add(entity(106, k.params, k.form));
    for (bool polylines : {true, false}) {
      SCOPED_TRACE(polylines ? "POLYLINE" : "-P");
      const Conversion c = convert_string(b.str(), drawing_options(polylines));
      EXPECT_EQ(c.messages, k.messages);
      EXPECT_EQ(entities(c.dxf), polylines ? k.polylines : k.lines);
    }
  }
}

TEST(CopiousForms, WithoutTheOptionEveryFormIsOnePolyline) {
  IgesBuilder b;
  b.add(entity(106, "106,1,4,0.,0.,0.,1.,0.,0.,1.,1.,1.;", 20));
  const Conversion c = convert_string(b.str());
  EXPECT_EQ(entities(c.dxf), polyline_rec({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
}

TEST(GeneralSymbol, NoteGeometryAndLeadersWithTheSymbolsMatrix) {
  // The symbol's matrix moves by (10, 0, 0); its note (here a line stands
  // for it), two geometry lines and a leader line follow in that order.
  IgesBuilder b;
  const int shift = b.add(124, "124,1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;");
  const int note = b.add(subordinate(entity(110, "110,0.,0.,0.,1.,0.,0.;")));
  const int g1 = b.add(subordinate(entity(110, "110,0.,1.,0.,1.,1.,0.;")));
  const int g2 = b.add(subordinate(entity(110, "110,0.,2.,0.,1.,2.,0.;")));
  const int leader = b.add(subordinate(entity(110, "110,0.,3.,0.,1.,3.,0.;")));
  IgesBuilder::Entity symbol = entity(
      228, "228," + ptr(note) + ",2," + ptr(g1) + "," + ptr(g2) + ",1," + ptr(leader) + ";", 1);
  symbol.tfm = shift;
  b.add(symbol);
  const Conversion c = convert_string(b.str(), drawing_options());
  EXPECT_EQ(c.messages, "");
  EXPECT_EQ(entities(c.dxf), line_rec({10, 0, 0}, {11, 0, 0}) + line_rec({10, 1, 0}, {11, 1, 0}) +
                                 line_rec({10, 2, 0}, {11, 2, 0}) +
                                 line_rec({10, 3, 0}, {11, 3, 0}));
  EXPECT_EQ(entities(convert_string(b.str()).dxf), "");
}

TEST(GeneralSymbol, NegativeCountDrawsTheNoteWithAMessage) {
  IgesBuilder b;
  const int note = b.add(subordinate(entity(110, "110,0.,0.,0.,1.,0.,0.;")));
  b.add(entity(228, "228," + ptr(note) + ",-2,0;"));
  const Conversion c = convert_string(b.str(), drawing_options());
  EXPECT_EQ(c.messages, msg("wrong number of symbol entities"));
  EXPECT_EQ(entities(c.dxf), line_rec({0, 0, 0}, {1, 0, 0}));
}

// A rectangular array of a line from (0,0,0) to (1,0,0): scale 2, lower-left
// corner (10, 20, 0), 2 columns, 3 rows, steps 5 and 4, no turn. Position n
// is column (n-1)/3, row (n-1)%3, placed at (10 + 5i, 20 + 4j, 0); the copy
// runs from there 2 units along x.
std::string rect_array(const std::string& count_list, const std::string& counts = "2,3",
                       const std::string& scale = "2.") {
  IgesBuilder b;
  const int base = b.add(subordinate(entity(110, "110,0.,0.,0.,1.,0.,0.;")));
  b.add(entity(412, "412," + ptr(base) + "," + scale + ",10.,20.,0.," + counts + ",5.,4.,0.," +
                        count_list + ";"));
  return b.str();
}

TEST(RectangularArray, ListSelectsThePositions) {
  struct Case {
    const char* name;
    std::string list;
    std::string want;
  };
  auto copy_at = [](double x, double y) { return line_rec({x, y, 0}, {x + 2, y, 0}); };
  const Case cases[] = {
      // 2: column 0 row 1 -> (10, 24); 6: column 1 row 2 -> (15, 28).
      {"DO list", "2,0,2,6", copy_at(10, 24) + copy_at(15, 28)},
      // All but 2 and 6: 1 (10,20), 3 (10,28), 4 (15,20), 5 (15,24).
      {"DON'T list", "2,1,2,6",
       copy_at(10, 20) + copy_at(10, 28) + copy_at(15, 20) + copy_at(15, 24)},
      {"no list", "0,0",
       copy_at(10, 20) + copy_at(10, 24) + copy_at(10, 28) + copy_at(15, 20) + copy_at(15, 24) +
           copy_at(15, 28)},
      // Positions outside 1..6 select nothing.
      {"list entries off the grid", "3,0,0,7,5", copy_at(15, 24)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Conversion c = convert_string(rect_array(k.list), drawing_options());
    EXPECT_EQ(c.messages, "");
    EXPECT_EQ(entities(c.dxf), k.want);
  }
  EXPECT_EQ(entities(convert_string(rect_array("0,0")).dxf), "");
}

TEST(RectangularArray, OmittedOrZeroScaleKeepsTheCopiesSize) {
  // Position 1 only: column 0, row 0 at (10, 20); scale 1, so the copy runs
  // 1 unit along x, to (11, 20).
  for (const char* scale : {"", "0."}) {
    SCOPED_TRACE(scale);
    const Conversion c = convert_string(rect_array("1,0,1", "2,3", scale), drawing_options());
    EXPECT_EQ(c.messages, "");
    EXPECT_EQ(entities(c.dxf), line_rec({10, 20, 0}, {11, 20, 0}));
  }
}

TEST(ArrayCounts, AbsurdCountsAreRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::string iges;
    std::string messages;
  };
  const Case cases[] = {
      {"negative columns", rect_array("0,0", "-1,3"), msg("wrong number of array positions")},
      {"2^31 rows", rect_array("0,0", "2,2147483648"), msg("wrong number of array positions")},
      {"grid of 10^10", rect_array("0,0", "100000,100000"), msg("wrong number of array positions")},
      {"list of 2^31", rect_array("2147483648,0"), msg("wrong number of list entries")},
      {"negative list", rect_array("-1,0"), msg("wrong number of list entries")},
      {"list longer than the grid", rect_array("7,0,1,2,3,4,5,6,1"),
       msg("wrong number of list entries")},
      {"empty grid", rect_array("0,0", "0,3"), ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Conversion c = convert_string(k.iges, drawing_options());
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, k.messages);
    EXPECT_EQ(entities(c.dxf), "");
  }
}

TEST(ArrayBase, PointersThatLeadNowhereOrBack) {
  struct Case {
    const char* name;
    std::string base;
    std::string messages;
  };
  // The array is the first entry (pointer 1); a line follows at 3.
  const Case cases[] = {
      {"base 0", "0", ""},
      {"even base", "2", msg("wrong directory pointer")},
      {"base past the directory", "9", msg("wrong directory pointer")},
      {"the array as its own base", "1", msg("circular reference")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    IgesBuilder b;
    b.add(entity(414, "414," + k.base + ",3,0.,0.,0.,1.,0.,1.,0,0;"));
    b.add(subordinate(entity(110, "110,0.,0.,0.,1.,0.,0.;")));
    const Conversion c = convert_string(b.str(), drawing_options());
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, k.messages);
    EXPECT_EQ(entities(c.dxf), "");
  }
}

TEST(CircularArray, SubfigureCopiesAroundTheCentreUnturned) {
  // Three places on radius 10 about the origin from 0 in quarter turns:
  // (10, 0), (10 cos 90, 10) and (-10, 10 sin 180); cos 90 and sin 180
  // leave residues below 1e-14, written as 0. The array's matrix lifts
  // everything by 5 in z. Each copy of the definition's line (0,0,0)-(1,0,0)
  // keeps its direction.
  IgesBuilder b;
  const int lift = b.add(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,5.;");
  const int line = b.add(subordinate(entity(110, "110,0.,0.,0.,1.,0.,0.;")));
  const int def = b.add(entity(308, "308,0,4HMARK,1," + ptr(line) + ";"));
  IgesBuilder::Entity array =
      entity(414, "414," + ptr(def) + ",3,0.,0.,0.,10.,0.,1.5707963267948966,0,0;");
  array.tfm = lift;
  b.add(array);
  const Conversion c = convert_string(b.str(), drawing_options());
  EXPECT_EQ(c.messages, "");
  EXPECT_EQ(entities(c.dxf), line_rec({10, 0, 5}, {11, 0, 5}) + line_rec({0, 10, 5}, {1, 10, 5}) +
                                 line_rec({-10, 0, 5}, {-9, 0, 5}));
}

}  // namespace
}  // namespace tavrin::test
