// The work of a whole file is bounded: every parameter value read (those
// read past an entity's end included) and every child conversion count one,
// and past the bound the run ends with "too much work for this file".

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/expected_records.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"
#include "support/run_program.hpp"

namespace tavrin::test {
namespace {

const std::string kTooMuch = msg("too much work for this file");

std::string repeat(const std::string& s, int64_t n) {
  std::string r;
  for (int64_t i = 0; i < n; ++i) r += s;
  return r;
}

struct BoundCase {
  const char* what;
  std::string iges;
  int64_t work;  // the work of the whole conversion, counted by hand
  int lines;     // the LINE records it writes
  // The LINE records written when the bound is one unit short.
  int lines_short;
};

TEST(RobustWorkBound, EveryValueAndChildCountsOnce) {
  const std::string line = "110,0.,0.,0.,1.,0.,0.;";
  const std::string kLine = line_rec({0, 0, 0}, {1, 0, 0});
  std::vector<BoundCase> cases;
  {
    // The type and six coordinates.
    IgesBuilder b;
    b.add(110, line);
    cases.push_back({"a line", b.str(), 7, 1, 0});
  }
  {
    // The type, the count, three pointers (the third read past the end gives
    // 0, which converts nothing), and two children of 1 + 7 each: 21.
    IgesBuilder b;
    const int first = b.next_pointer();
    b.add(102, "102,3," + ptr(first + 2) + "," + ptr(first + 4) + ";");
    add_child(b, 110, line);
    add_child(b, 110, line);
    cases.push_back(
        {"a composite curve that declares more members than it lists", b.str(), 21, 2, 1});
  }
  {
    // 32767 strings and none there: each reads eleven numbers past the end
    // and a string count of 0 (an empty text). 2 + 32767 * 12 = 393206; then
    // the line, 7 more.
    IgesBuilder b;
    b.add(212, "212,32767;");
    b.add(110, line);
    cases.push_back({"a note that declares strings it does not have", b.str(), 393213, 1, 0});
  }
  for (const BoundCase& k : cases) {
    SCOPED_TRACE(k.what);
    Options opt;
    opt.work_bound = k.work;
    const Conversion enough = convert_string(k.iges, opt);
    EXPECT_EQ(enough.messages, "");
    EXPECT_EQ(entities(enough.dxf), repeat(kLine, k.lines));
    opt.work_bound = k.work - 1;
    const Conversion short_by_one = convert_string(k.iges, opt);
    EXPECT_TRUE(short_by_one.fatal);
    EXPECT_EQ(short_by_one.messages, kTooMuch);
    EXPECT_EQ(entities(short_by_one.dxf), repeat(kLine, k.lines_short));
  }
}

// Composite curves in a chain, each declaring `declared` members and listing
// the next one twice; the last lists a line twice. Only the first is a
// top-level entry.
std::string wide_composites(int composites, int declared) {
  IgesBuilder b;
  const int first = b.next_pointer();
  for (int k = 0; k < composites; ++k) {
    const std::string next = ptr(first + 2 * (k + 1));
    const std::string params = "102," + std::to_string(declared) + "," + next + "," + next + ";";
    if (k == 0) {
      b.add(102, params);
    } else {
      add_child(b, 102, params);
    }
  }
  add_child(b, 110, "110,0.,0.,0.,1.,0.,0.;");
  return b.str();
}

// The work model of wide_composites, depth first: a composite costs its
// entry as a child (not the first), its type, its count and `declared`
// pointer reads; a line its entry and seven reads. Counts the lines finished
// within `bound` and stops at the first unit past it.
struct WideModel {
  int composites;
  int64_t declared;
  int64_t bound;
  int64_t used = 0;
  int64_t lines = 0;
  bool stopped = false;

  bool spend(int64_t n) {
    used += n;
    stopped = used > bound;
    return !stopped;
  }
  void visit(int k) {
    if (!spend((k > 0 ? 1 : 0) + 2 + declared)) return;
    for (int i = 0; i < 2 && !stopped; ++i) {
      if (k + 1 < composites) {
        visit(k + 1);
      } else if (spend(8)) {
        ++lines;
      }
    }
  }
};

TEST(RobustWorkBound, WideCompositesEndAtTheDefaultBound) {
  // 41 composite curves of 32767 declared members each, about 10 KB: the
  // tree below the first holds 2^41 lines. The bound of a file this small is
  // 200,000,000.
  TempDir dir;
  const std::string iges = wide_composites(41, 32767);
  ASSERT_LT(iges.size(), 2000000u);
  write_file(dir / "WIDE.IGS", iges);
  const RunResult r = run_program(tavrin_exe(), {"WIDE.IGS"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Input File : WIDE.IGS\nOutput File: WIDE.DXF\n");
  EXPECT_EQ(r.err, kTooMuch);
  WideModel model{41, 32767, 200000000};
  model.visit(0);
  ASSERT_TRUE(model.stopped);
  // What was written stays on disk, without the end of the document.
  const std::string dxf = read_file(dir / "WIDE.DXF");
  EXPECT_EQ(entities(dxf), repeat(line_rec({0, 0, 0}, {1, 0, 0}), model.lines));
  EXPECT_EQ(dxf.find("EOF"), std::string::npos);
  EXPECT_EQ(read_file(dir / "WIDE.IGS"), iges);
}

TEST(RobustWorkBound, LoweredBoundEndsTheSameWayWherever) {
  // The same file under bounds that fall inside a composite's reads, at a
  // child's entry, inside a line and after one: the first composite's work
  // is 1002, each below it 1003 more (6017 at the last), each line 8.
  const std::string iges = wide_composites(6, 1000);
  for (const int64_t bound : {int64_t{1}, int64_t{1002}, int64_t{1003}, int64_t{6017},
                              int64_t{6018}, int64_t{6024}, int64_t{6025}, int64_t{50000}}) {
    SCOPED_TRACE(bound);
    WideModel model{6, 1000, bound};
    model.visit(0);
    Options opt;
    opt.work_bound = bound;
    const Conversion c = convert_string(iges, opt);
    EXPECT_EQ(c.fatal, model.stopped);
    EXPECT_EQ(c.messages, model.stopped ? kTooMuch : "");
    EXPECT_EQ(entities(c.dxf), repeat(line_rec({0, 0, 0}, {1, 0, 0}), model.lines));
  }
}

}  // namespace
}  // namespace tavrin::test
