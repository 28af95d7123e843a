// The DXF document around the entities: the HEADER with its extents, the
// fixed line-type table, the layer table built from the IGES levels, and the
// end of the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/options.hpp"
#include "igs/diagnostics.hpp"
#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/expected_records.hpp"
#include "support/iges_builder.hpp"
#include "support/printf_text.hpp"
#include "support/run_program.hpp"

namespace tavrin {
namespace {

using test::convert_string;
using test::crlf;
using test::f;
using test::IgesBuilder;
using test::Lines;
using test::point;
using test::operator+;

std::string wide(double v) {
  return test::printf_text("%15.6f", v);
}

Lines header(XYZ max, XYZ min) {
  return {"  0", "SECTION",   "  2", "HEADER",    "  9", "$EXTMAX", " 10", wide(max.x),
          " 20", wide(max.y), " 30", wide(max.z), "  9", "$EXTMIN", " 10", wide(min.x),
          " 20", wide(min.y), " 30", wide(min.z), "  0", "ENDSEC"};
}

const Lines kPlaceholders = header({0, 0, 0}, {420, 297, 0});

// The line-type table, with its Japanese descriptions in Shift-JIS.
const Lines kLineTypes = {
    "  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LTYPE", " 70", "     5",
    // SOLID
    "  0", "LTYPE", "  2", "SOLID", "  3", "\x8E\xC0\x90\xFC", " 72", "    65", " 73", "     0",
    " 40", "0.0",
    // DASHED
    "  0", "LTYPE", "  2", "DASHED", "  3", "\x94\x6A\x90\xFC", " 72", "    65", " 73", "     2",
    " 40", "2.5", " 49", "1.25", " 49", "-1.25",
    // PHANTO
    "  0", "LTYPE", "  2", "PHANTO", "  3", "\x93\xF1\x93\x5F\x8D\xBD\x90\xFC", " 72", "    65",
    " 73", "     6", " 40", "10.0", " 49", "3.25", " 49", "-1.25", " 49", "1.25", " 49", "-1.25",
    " 49", "1.25", " 49", "-1.25",
    // CENTER
    "  0", "LTYPE", "  2", "CENTER", "  3", "\x88\xEA\x93\x5F\x8D\xBD\x90\xFC", " 72", "    65",
    " 73", "     4", " 40", "10.0", " 49", "6.25", " 49", "-1.25", " 49", "1.25", " 49", "-1.25",
    // DOTTED
    "  0", "LTYPE", "  2", "DOTTED", "  3", "\x93\x5F\x90\xFC", " 72", "    65", " 73", "     2",
    " 40", "2.5", " 49", "0.625", " 49", "-1.875", "  0", "ENDTAB"};

Lines layers(const std::vector<std::string>& names) {
  Lines l = {"  0",   "TABLE", "  2",
             "LAYER", " 70",   test::printf_text("%6d", static_cast<int>(names.size()) + 1)};
  for (const std::string& n : names) l.insert(l.end(), {"  0", "LAYER", "  2", n});
  return l + Lines{"  0", "LAYER", "  2", "TAVRIN", "  0", "ENDTAB", "  0", "ENDSEC"};
}

Lines entities(const Lines& records) {
  return Lines{"  0", "SECTION", "  2", "ENTITIES"} + records +
         Lines{"  0", "ENDSEC", "  0", "EOF"};
}

// A LINE record with only a layer group, as written for an entry with no
// line font and no colour.
Lines line_record(const std::string& layer, XYZ a, XYZ b) {
  return Lines{"  0", "LINE", "  8", layer} + point(10, a) + point(11, b);
}

std::string line_params(XYZ a, XYZ b) {
  return "110," + f(a.x) + "," + f(a.y) + "," + f(a.z) + "," + f(b.x) + "," + f(b.y) + "," +
         f(b.z) + ";";
}

// The text of the layer table: from its TABLE record to the end of TABLES.
std::string layer_table(const std::string& dxf) {
  const size_t a = dxf.find("  0\r\nTABLE\r\n  2\r\nLAYER\r\n");
  const size_t b = dxf.find("  0\r\nENDSEC\r\n", a);
  if (a == std::string::npos || b == std::string::npos) return {};
  return dxf.substr(a, b + 13 - a);
}

TEST(Document, LineOnLevelFiveExample) {
  IgesBuilder b;
  b.add(110, line_params({0, 0, 0}, {10, 5, 0}), 5);
  const test::Conversion c = convert_string(b.str());
  ASSERT_FALSE(c.fatal) << c.messages;
  EXPECT_EQ(c.messages, "");
  EXPECT_EQ(c.dxf, crlf(header({10, 5, 0}, {0, 0, 0}) + kLineTypes + layers({"5"}) +
                        entities(line_record("5", {0, 0, 0}, {10, 5, 0}))));
}

TEST(Document, LineWithFontAndColour) {
  // The road of one entity: line font 1 and colour 2 give the groups 6 and 62.
  IgesBuilder b;
  IgesBuilder::Entity e;
  e.type = 110;
  e.params = line_params({0, 0, 0}, {10, 5, 0});
  e.level = 5;
  e.lfp = 1;
  e.color = 2;
  b.add(e);
  const test::Conversion c = convert_string(b.str());
  EXPECT_EQ(test::entities(c.dxf),
            crlf({"  0", "LINE",      "  6",      "SOLID",    " 62",      "2",       "  8",
                  "5",   " 10",       "0.000000", " 20",      "0.000000", " 30",     "0.000000",
                  " 11", "10.000000", " 21",      "5.000000", " 31",      "0.000000"}));
}

TEST(Document, WithoutExtentsThereIsNoHeader) {
  IgesBuilder b;
  b.add(110, line_params({0, 0, 0}, {10, 5, 0}), 5);
  Options opt;
  opt.foutext = 0;
  const test::Conversion c = convert_string(b.str(), opt);
  EXPECT_EQ(c.dxf,
            crlf(kLineTypes + layers({"5"}) + entities(line_record("5", {0, 0, 0}, {10, 5, 0}))));
}

TEST(Document, NoPointLeavesThePlaceholders) {
  // A matrix entity at the top level draws nothing.
  IgesBuilder b;
  b.add(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;", 2);
  const test::Conversion c = convert_string(b.str());
  EXPECT_EQ(c.dxf, crlf(kPlaceholders + kLineTypes + layers({"2"}) + entities({})));
}

TEST(Document, LayersInOrderOfFirstAppearance) {
  // Every entry counts, whatever its type and its blank status.
  IgesBuilder b;
  b.add(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;", 7);
  IgesBuilder::Entity blanked;
  blanked.type = 110;
  blanked.params = line_params({0, 0, 0}, {1, 1, 0});
  blanked.level = 3;
  blanked.status = "01000000";
  b.add(blanked);
  b.add(110, line_params({0, 0, 0}, {1, 1, 0}), 7);
  b.add(999, "999,1.;", 0);
  const test::Conversion c = convert_string(b.str());
  EXPECT_EQ(layer_table(c.dxf), crlf(layers({"7", "3", "0"})));
}

TEST(Document, NegativeLevelsGiveNoLayer) {
  IgesBuilder b;
  b.add(110, line_params({0, 0, 0}, {1, 1, 0}), -3);
  IgesBuilder::Entity blank_level;
  blank_level.type = 110;
  blank_level.params = line_params({0, 0, 0}, {2, 2, 0});
  blank_level.level_field = "";
  b.add(blank_level);
  const test::Conversion c = convert_string(b.str());
  EXPECT_EQ(layer_table(c.dxf), crlf(layers({})));
  EXPECT_NE(layer_table(c.dxf).find(" 70\r\n     1\r\n"), std::string::npos);
}

// n entries on the levels 1000, 1001, ...: matrices, which draw nothing, and
// a line on the last level.
std::string many_levels(int n) {
  IgesBuilder b;
  for (int i = 0; i < n - 1; ++i) b.add(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;", 1000 + i);
  b.add(110, line_params({0, 0, 0}, {1, 1, 0}), 1000 + n - 1);
  return b.str();
}

std::vector<std::string> level_names(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(std::to_string(1000 + i));
  return names;
}

TEST(Document, LayerLimit) {
  const std::string too_many = Diagnostics::line("too many layers");
  struct Case {
    int levels;
    int listed;
    std::string messages;
  };
  const Case cases[] = {
      {999, 999, ""},
      // A full list is reported even when nothing was dropped.
      {1000, 1000, too_many},
      {1001, 1000, too_many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + " levels");
    const test::Conversion r = convert_string(many_levels(c.levels));
    ASSERT_FALSE(r.fatal) << r.messages;
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(layer_table(r.dxf), crlf(layers(level_names(c.listed))));
    // The line on the last level names it, listed or not.
    EXPECT_EQ(test::entities(r.dxf),
              crlf(line_record(std::to_string(1000 + c.levels - 1), {0, 0, 0}, {1, 1, 0})));
  }
}

// The levels are walked after the line types are written: a fatal error in
// the walk leaves the HEADER and the line-type table, and nothing after them.
TEST(Document, FatalErrorInTheLevelWalkLeavesTheLineTypes) {
  IgesBuilder b;
  b.add(110, "110,0.,0.,0.,10.,5.,0.;", 5);
  const std::string full = b.str();
  const size_t directory = full.find("D      1") - 72;
  std::string stray = full;
  stray[full.find("G      1")] = 'X';  // the Global record's section letter
  struct Case {
    const char* name;
    std::string iges;
    const char* fatal;
  };
  const Case cases[] = {
      {"Start and Global records only", full.substr(0, directory),
       "Not Exist Directory Section in Input-file"},
      {"a record of no section before the directory", stray, "Wrong IGES-Format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Conversion r = convert_string(c.iges);
    EXPECT_TRUE(r.fatal);
    EXPECT_EQ(r.messages, Diagnostics::line(c.fatal));
    EXPECT_EQ(r.dxf, crlf(kPlaceholders + kLineTypes));
  }
}

TEST(Document, ViewPresetsMapThePoint) {
  // A point (1, 2, 3) seen from the front (XZ view) and from the side (YZ view).
  IgesBuilder b;
  b.add(116, "116,1.,2.,3.,0;", 4);
  struct Case {
    int preset;
    Lines want;
  };
  const Case cases[] = {
      {1, {"  0", "POINT", "  8", "4", " 10", "1.000000", " 20", "3.000000", " 30", "-2.000000"}},
      {2, {"  0", "POINT", "  8", "4", " 10", "2.000000", " 20", "3.000000", " 30", "1.000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset));
    Options opt;
    opt.viewpnt = Viewpnt[c.preset];
    const test::Conversion r = convert_string(b.str(), opt);
    EXPECT_EQ(test::entities(r.dxf), crlf(c.want));
  }
}

TEST(Document, DrawingAtNegativeX) {
  IgesBuilder b;
  b.add(110, line_params({-20, -3, 0}, {-5, -1, 2}), 1);
  b.add(116, "116,-7.,-2.,-1.,0;", 1);
  const test::Conversion c = convert_string(b.str());
  ASSERT_FALSE(c.fatal) << c.messages;
  EXPECT_EQ(c.dxf.substr(0, crlf(kPlaceholders).size()), crlf(header({-5, -1, 2}, {-20, -3, -1})));
}

TEST(Document, PolylineFarAwayReachesTheOrigin) {
  // Copious data of two points: in POLYLINE records the header point (the
  // origin) widens the extents too; as LINE records it does not appear.
  IgesBuilder b;
  b.add(106, "106,2,2,1000.,2000.,30.,1010.,2020.,40.;", 1);
  const size_t header_size = crlf(kPlaceholders).size();

  const test::Conversion poly = convert_string(b.str());
  ASSERT_FALSE(poly.fatal) << poly.messages;
  EXPECT_EQ(poly.dxf.substr(0, header_size), crlf(header({1010, 2020, 40}, {0, 0, 0})));

  Options opt;
  opt.foutply = 0;
  const test::Conversion lines = convert_string(b.str(), opt);
  ASSERT_FALSE(lines.fatal) << lines.messages;
  EXPECT_EQ(lines.dxf.substr(0, header_size), crlf(header({1010, 2020, 40}, {1000, 2000, 30})));
}

TEST(Document, ExtentsTooWideForTheirPlaceKeepTheFileIntact) {
  // 123456789 needs nine digits: written in exponent form in 15 characters,
  // so the TABLES section after the header is untouched.
  IgesBuilder b;
  b.add(110, line_params({-12345678, 0, 0}, {123456789, 1, 0}), 1);
  const test::Conversion c = convert_string(b.str());
  const Lines want_header = {
      "  0", "SECTION",         "  2", "HEADER",          "  9", "$EXTMAX",
      " 10", "  1.2345679e+08", " 20", "       1.000000", " 30", "       0.000000",
      "  9", "$EXTMIN",         " 10", " -1.2345678e+07", " 20", "       0.000000",
      " 30", "       0.000000", "  0", "ENDSEC"};
  EXPECT_EQ(c.dxf, crlf(want_header + kLineTypes + layers({"1"}) +
                        entities(line_record("1", {-12345678, 0, 0}, {123456789, 1, 0}))));
}

TEST(Document, ProgramPatchesALargeFileInPlace) {
  // Thousands of lines: the header lies far behind what was written when the
  // extents are patched. The file must be the whole document, its length
  // that of the placeholders' version.
  const int n = 6000;
  IgesBuilder b;
  Lines records;
  for (int i = 0; i < n; ++i) {
    const XYZ p0{static_cast<double>(i), 0, 0};
    const XYZ p1{static_cast<double>(i), 1, i % 3 == 0 ? 0.0 : -0.5 * (i % 3)};
    b.add(110, line_params(p0, p1), 1);
    const Lines record = line_record("1", p0, p1);
    records.insert(records.end(), record.begin(), record.end());
  }
  test::TempDir dir;
  test::write_file(dir / "big.igs", b.str());
  const test::RunResult r = test::run_program(test::tavrin_exe(), {"big.igs"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Input File : big.igs\nOutput File: big.DXF\n");
  EXPECT_EQ(r.err, "Normal End******\n");
  const std::string dxf = test::read_file(dir / "big.DXF");
  const std::string want =
      crlf(header({n - 1.0, 1, 0}, {0, 0, -1}) + kLineTypes + layers({"1"}) + entities(records));
  ASSERT_GT(want.size(), 600000u);
  EXPECT_EQ(dxf.size(),
            crlf(kPlaceholders + kLineTypes + layers({"1"}) + entities(records)).size());
  EXPECT_TRUE(dxf == want);
}

}  // namespace
}  // namespace tavrin
