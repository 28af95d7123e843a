// The whole-document walk over the directory: its two filters, its end and
// its order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/document.hpp"
#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"

namespace tavrin::test {
namespace {

// The layer (group 8) of every LINE in the ENTITIES section, in order.
std::vector<std::string> line_layers(const std::string& dxf) {
  std::vector<std::string> layers;
  bool in_line = false;
  for (const auto& [code, value] : groups(entities(dxf))) {
    if (code == "  0") in_line = value == "LINE";
    if (in_line && code == "  8") layers.push_back(value);
  }
  return layers;
}

IgesBuilder::Entity line(int level, const char* status) {
  IgesBuilder::Entity e;
  e.type = 110;
  e.params = "110,0.,0.,0.,1.,2.,3.;";
  e.level = level;
  e.status = status;
  return e;
}

TEST(Walk, BlankStatusAndSubordinateFilters) {
  IgesBuilder b;
  b.add(line(1, "00000000"));  // visible, independent
  b.add(line(2, "01000000"));  // blanked
  b.add(line(3, "00010000"));  // physically dependent
  b.add(line(4, "00020000"));  // logically dependent
  b.add(line(5, "00030000"));  // physically and logically dependent
  b.add(line(6, "01030000"));  // blanked and dependent
  b.add(line(7, "00000100"));  // entity use and hierarchy flags do not filter
  struct Case {
    const char* name;
    int foutblk;
    int foutdep;
    std::vector<std::string> layers;
  };
  const Case cases[] = {
      {"default", 0, 0, {"1", "4", "7"}},
      {"+A", 1, 0, {"1", "2", "4", "7"}},
      {"+D", 0, 1, {"1", "3", "4", "5", "7"}},
      {"+A +D", 1, 1, {"1", "2", "3", "4", "5", "6", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options opt;
    opt.foutblk = c.foutblk;
    opt.foutdep = c.foutdep;
    const Conversion r = convert_string(b.str(), opt);
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(line_layers(r.dxf), c.layers);
  }
}

// An entry whose second record has another type is reported by the level
// walk and again where the conversion comes to it, whether it is filtered
// out or converted.
TEST(Walk, FilteredEntriesWithAMismatchAreReportedByBothWalks) {
  IgesBuilder b;
  b.add(line(1, "00000000"));
  IgesBuilder::Entity blanked = line(2, "01000000");
  blanked.second_type = 116;
  b.add(blanked);
  b.add(line(3, "00010000"));
  IgesBuilder::Entity shown = line(4, "00000000");
  shown.second_type = 116;
  b.add(shown);
  IgesBuilder::Entity dependent = line(5, "00030000");
  dependent.second_type = 100;
  b.add(dependent);
  const std::string mismatch = msg("Entity Type Number do not match");
  const Conversion r = convert_string(b.str(), Options{});
  EXPECT_FALSE(r.fatal);
  EXPECT_EQ(r.messages, mismatch + mismatch + mismatch + mismatch + mismatch + mismatch);
  EXPECT_EQ(line_layers(r.dxf), (std::vector<std::string>{"1", "4"}));
}

TEST(Walk, EntryOfTypeZeroEndsTheWalk) {
  IgesBuilder b;
  b.add(line(1, "00000000"));
  b.add(0, "0;", 2);
  b.add(line(3, "00000000"));
  const std::string zero = b.str();
  // The same file with the type fields of the second entry left blank.
  std::string blank = zero;
  const size_t d3 = blank.find("D      3");
  ASSERT_NE(d3, std::string::npos);
  const size_t rec3 = d3 - 72;
  blank.replace(rec3, 8, 8, ' ');
  blank.replace(rec3 + 81, 8, 8, ' ');
  for (const std::string& file : {zero, blank}) {
    const Conversion r = convert_string(file);
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(line_layers(r.dxf), std::vector<std::string>{"1"});
    EXPECT_NE(r.dxf.find("  0\r\nEOF\r\n"), std::string::npos);
  }
}

TEST(Walk, EntitiesComeInDirectoryOrder) {
  IgesBuilder b;
  for (int level : {9, 2, 7, 2, 0}) b.add(line(level, "00000000"));
  const Conversion r = convert_string(b.str());
  EXPECT_EQ(line_layers(r.dxf), (std::vector<std::string>{"9", "2", "7", "2", "0"}));
}

}  // namespace
}  // namespace tavrin::test
