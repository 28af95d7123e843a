// Structures on hostile input: a diamond chain that doubles the work at every
// level stops at the work bound, and a cycle through any structure type or
// subfigure is cut with one message while the rest of the drawing converts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/iges_builder.hpp"
#include "support/lines.hpp"
#include "support/messages.hpp"

namespace tavrin::test {
namespace {

// A subordinate entry: converted only through the structure that owns it.
IgesBuilder::Entity child(int type, std::string params) {
  IgesBuilder::Entity e;
  e.type = type;
  e.params = std::move(params);
  e.status = "00010000";
  return e;
}

// Child conversions in depth-first order: a structure at depth d (1 to
// depth - 1) converts its child twice, the line sits at depth `depth`. Of the
// first `budget` conversions, how many reach the line? Returns the
// conversions used and adds the lines to `lines`.
int64_t first_calls(int d, int depth, int64_t budget, int64_t& lines) {
  if (budget <= 0) return 0;
  if (d == depth) {
    ++lines;
    return 1;
  }
  int64_t used = 1;
  used += first_calls(d + 1, depth, budget - used, lines);
  used += first_calls(d + 1, depth, budget - used, lines);
  return used;
}

TEST(RobustStructures, DiamondChainStopsAtTheWorkBound) {
  // Levels 0..39 are composite curves, each naming the next level twice; the
  // line below them would be reached 2^40 times without the bound.
  constexpr int kLevels = 40;
  IgesBuilder b;
  const int first = b.next_pointer();
  for (int k = 0; k < kLevels; ++k) {
    const int next = first + 2 * (k + 1);
    const std::string params = "102,2," + std::to_string(next) + "," + std::to_string(next) + ";";
    if (k == 0) {
      b.add(102, params);
    } else {
      b.add(child(102, params));
    }
  }
  b.add(child(110, "110,0.,0.,0.,1.,0.,0.;"));

  const Conversion c = convert_string(b.str());
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages, msg("too many nested entities"));
  // The root's children count from 1; the 1,000,001st conversion and all
  // after it are skipped.
  int64_t lines = 0;
  int64_t used = 0;
  for (int i = 0; i < 2; ++i) used += first_calls(1, kLevels, 1000000 - used, lines);
  EXPECT_EQ(used, 1000000);
  EXPECT_EQ(count(entities(c.dxf), "  0\r\nLINE\r\n"), static_cast<size_t>(lines));
  EXPECT_TRUE(c.dxf.size() >= 10 && c.dxf.compare(c.dxf.size() - 10, 10, "  0\r\nEOF\r\n") == 0);
}

TEST(RobustStructures, ChainDeeperThanTheLimitIsCutOnce) {
  // 150 composite curves in a row, each naming the next; the line at the
  // end is never reached: the chain holds at most 100 pointers.
  IgesBuilder b;
  const int first = b.next_pointer();
  constexpr int kDepth = 150;
  for (int k = 0; k < kDepth; ++k) {
    const std::string params = "102,1," + std::to_string(first + 2 * (k + 1)) + ";";
    if (k == 0) {
      b.add(102, params);
    } else {
      b.add(child(102, params));
    }
  }
  b.add(child(110, "110,0.,0.,0.,1.,0.,0.;"));
  const Conversion c = convert_string(b.str());
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages, msg("nesting too deep"));
  EXPECT_EQ(entities(c.dxf), "");
}

// A cycle through one kind of structure. `params` holds $SELF for the
// entity's own pointer and $LINE for a line that must still be drawn once.
struct CycleCase {
  const char* name;
  int type;
  const char* params;
};

std::string fill(std::string s, int self, int line) {
  for (const auto& [key, value] : {std::pair<std::string, int>{"$SELF", self}, {"$LINE", line}}) {
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key)) {
      s.replace(at, key.size(), std::to_string(value));
    }
  }
  return s;
}

TEST(RobustStructures, CycleThroughEveryStructureTypeIsCut) {
  const CycleCase cases[] = {
      {"composite curve", 102, "102,2,$LINE,$SELF;"},
      {"angular dimension", 202, "202,$LINE,$SELF,0,0.,0.,1.,0,0;"},
      {"diameter dimension", 206, "206,$LINE,$SELF,0,0.,0.;"},
      {"general label", 210, "210,$LINE,1,$SELF;"},
      {"linear dimension", 216, "216,$LINE,$SELF,0,0,0;"},
      {"ordinate dimension", 218, "218,$LINE,$SELF;"},
      {"point dimension", 220, "220,$LINE,$SELF,0;"},
      {"radius dimension", 222, "222,$LINE,$SELF,0.,0.;"},
      {"sectioned area", 230, "230,$SELF,0,0.,0.,0.,0.,0.,0;"},
  };
  for (const CycleCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Entry 1 is the structure, naming itself and a subordinate line.
    IgesBuilder b;
    const int self = b.next_pointer();
    const int line = self + 2;
    b.add(k.type, fill(k.params, self, line));
    b.add(child(110, "110,0.,0.,0.,1.,0.,0.;"));
    const Conversion c = convert_string(b.str());
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, msg("circular reference"));
    const size_t lines = count(entities(c.dxf), "  0\r\nLINE\r\n");
    // The sectioned area draws only its boundary, which is itself.
    EXPECT_EQ(lines, k.type == 230 ? 0u : 1u);
  }
}

TEST(RobustStructures, CycleThroughSubfiguresIsCut) {
  // An instance of a definition that holds a line and the instance itself,
  // and a point whose display symbol holds the point itself.
  IgesBuilder b;
  const int instance = b.next_pointer();
  const int definition = instance + 2;
  const int line = instance + 4;
  b.add(408, "408," + std::to_string(definition) + ",10.,0.,0.,1.;");
  b.add(
      child(308, "308,0,4HLOOP,2," + std::to_string(line) + "," + std::to_string(instance) + ";"));
  b.add(child(110, "110,0.,0.,0.,1.,0.,0.;"));
  const int point = b.next_pointer();
  const int symbol = point + 2;
  b.add(116, "116,1.,2.,3.," + std::to_string(symbol) + ";");
  b.add(child(308, "308,0,3HSYM,1," + std::to_string(point) + ";"));

  const Conversion c = convert_string(b.str());
  EXPECT_FALSE(c.fatal);
  EXPECT_EQ(c.messages, msg("circular reference") + msg("circular reference"));
  // The instance's line lands 10 to the right, once; the point draws nothing
  // of its own when it has a symbol.
  const auto g = groups(entities(c.dxf));
  ASSERT_EQ(g.size(), 8u);
  EXPECT_EQ(g[0], (std::pair<std::string, std::string>{"  0", "LINE"}));
  EXPECT_EQ(g[2], (std::pair<std::string, std::string>{" 10", "10.000000"}));
  EXPECT_EQ(g[5], (std::pair<std::string, std::string>{" 11", "11.000000"}));
}

}  // namespace
}  // namespace tavrin::test
