// Cut-off drawings: a drawing cut at any byte or at any record boundary (a
// built one, and a real one of the public corpus when the build has it) ends
// normally or with one of the reader's own fatal messages, never with a crash,
// a sanitizer report or a message of another kind.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/convert_string.hpp"
#include "support/corpus.hpp"
#include "support/iges_builder.hpp"
#include "support/lines.hpp"
#include "support/messages.hpp"
#include "support/run_program.hpp"

namespace tavrin::test {
namespace {

// The fatal messages a damaged or cut-off input may end with.
const std::set<std::string> kInputFatal = {
    "FILE is wrong format",        "Not Exist Directory Section in Input-file",
    "Wrong IGES-Format",           "Directory-Data-Pointer is even",
    "Wrong Directory-Sec-Pointer", "Not Exist Parmeter Section in Input-file",
    "Parameter Data Pointer is 0", "end of file",
    "Parameter Format error",      "line over",
    "cannot dividion Type112",
};

// Every line is a diagnostic; a fatal end's last line is an input fault.
void expect_own_end(const std::string& messages, bool fatal) {
  const std::vector<std::string> lines = split(messages, "\n");
  for (const std::string& l : lines) EXPECT_EQ(l.rfind(kMessagePrefix, 0), 0u) << l;
  if (!fatal) return;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(kInputFatal.count(lines.back().substr(kMessagePrefix.size())), 1u) << lines.back();
}

// A small drawing with one entity of each family: line, arc, copious data,
// spline, note, leader, a linear dimension over them, and a subfigure instance.
std::string multi_entity_drawing() {
  IgesBuilder b;
  b.add(110, "110,0.,0.,0.,10.,5.,0.;", 5);
  b.add(100, "100,0.,0.,0.,2.,0.,0.,2.;", 5);
  b.add(106, "106,1,3,0.,0.,0.,1.,1.,2.,0.;", 6);
  b.add(112,
        "112,3,2,3,1,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,0.,0.,"
        "1.,1.,0.,2.,1.,2.,0.,0.,0.,0.,0.,0.,0.,0.;",
        6);
  const int note = b.add(212, "212,1,5,10.,2.,1,0.,0.,0,0,0.,0.,0.,5HHELLO;", 7);
  const int leader = b.add(214, "214,1,1.,0.5,0.,5.,5.,10.,10.;", 7);
  b.add(216,
        "216," + std::to_string(note) + "," + std::to_string(leader) + "," +
            std::to_string(leader) + ",0,0;",
        7);
  const int definition = b.next_pointer();
  b.add(308, "308,0,4HPART,1," + std::to_string(definition + 4) + ";", 8);
  b.add(408, "408," + std::to_string(definition) + ",10.,0.,0.,2.;", 8);
  b.add(110, "110,0.,0.,0.,1.,1.,0.;", 8);
  return b.str();
}

TEST(RobustTruncation, DrawingCutAtEveryByte) {
  const std::string whole = multi_entity_drawing();
  const Conversion full = convert_string(whole);
  ASSERT_FALSE(full.fatal) << full.messages;
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Conversion c = convert_string(whole.substr(0, cut));
    expect_own_end(c.messages, c.fatal);
    if (HasFailure()) return;
  }
}

// The byte offsets at which a record starts, and the file's end.
std::vector<size_t> record_cuts(const std::string& text) {
  std::vector<size_t> cuts = {0};
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    cuts.push_back(at + 1);
  }
  if (cuts.back() != text.size()) cuts.push_back(text.size());
  return cuts;
}

// A drawing of a few hundred records: on each of four levels, a transformed
// line, an arc, a point list and a spline whose parameters run over several
// records, a note of two strings, a leader, a dimension over them and a
// subfigure instance. A cut lands in the directory, between an entity's
// parameter records, or within the terminate section.
std::string layered_drawing() {
  IgesBuilder b;
  for (int level = 1; level <= 4; ++level) {
    const int matrix = b.add(124, "124,0.,-1.,0.,5.,1.,0.,0.,2.,0.,0.,1.,0.;", level);
    IgesBuilder::Entity line;
    line.type = 110;
    line.params = "110,0.,0.,0.,10.,5.,0.;";
    line.level = level;
    line.tfm = matrix;
    b.add(line);
    b.add(100, "100,0.,0.,0.,2.,0.,0.,2.;", level);
    std::string points = "106,1,30,0.";
    for (int k = 0; k < 30; ++k) {
      points += "," + std::to_string(k) + ".5," + std::to_string(k * k % 17) + ".25";
    }
    b.add(106, points + ";", level);
    b.add(112,
          "112,3,2,3,1,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,0.,0.,"
          "1.,1.,0.,2.,1.,2.,0.,0.,0.,0.,0.,0.,0.,0.;",
          level);
    const int note = b.add(
        212, "212,2,5,10.,2.,1,0.,0.,0,0,0.,0.,0.,5HHELLO,5,10.,2.,1,0.,0.,0,0,0.,3.,0.,5HWORLD;",
        level);
    const int leader = b.add(214, "214,1,1.,0.5,0.,5.,5.,10.,10.;", level);
    b.add(216, "216," + ptr(note) + "," + ptr(leader) + "," + ptr(leader) + ",0,0;", level);
    const int definition = b.next_pointer();
    b.add(308, "308,0,4HPART,1," + ptr(definition + 4) + ";", level);
    b.add(408, "408," + ptr(definition) + ",10.,0.,0.,2.;", level);
    b.add(110, "110,0.,0.,0.,1.,1.,0.;", level);
  }
  return b.str();
}

TEST(RobustTruncation, DrawingCutAtEveryRecord) {
  const std::string whole = layered_drawing();
  const std::vector<size_t> cuts = record_cuts(whole);
  ASSERT_GT(cuts.size(), 150u);
  const Conversion full = convert_string(whole);
  ASSERT_FALSE(full.fatal) << full.messages;
  EXPECT_EQ(full.messages, "");
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const Conversion c = convert_string(whole.substr(0, cut));
    expect_own_end(c.messages, c.fatal);
    if (HasFailure()) return;
  }
}

TEST(RobustTruncation, ProgramOnCutDrawing) {
  // The program itself on every 5th cut: status 0 with "Normal End******"
  // or status 1 with an input fault, and nothing else on standard error.
  const std::string whole = layered_drawing();
  const std::vector<size_t> cuts = record_cuts(whole);
  TempDir dir;
  for (size_t k = 0; k < cuts.size(); k += 5) {
    SCOPED_TRACE(cuts[k]);
    write_file(dir / "CUT.IGS", whole.substr(0, cuts[k]));
    const RunResult r = run_program(tavrin_exe(), {"CUT.IGS"}, dir.path());
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
    std::string messages = r.err;
    if (r.status == 0) {
      const std::string end = "Normal End******\n";
      ASSERT_GE(messages.size(), end.size()) << r.err;
      EXPECT_EQ(messages.substr(messages.size() - end.size()), end);
      messages.resize(messages.size() - end.size());
    }
    expect_own_end(messages, r.status == 1);
    if (HasFailure()) return;
  }
}

TEST(RobustTruncation, CorpusDrawingCutAtEveryRecord) {
  if (!have_corpus()) GTEST_SKIP() << kNoCorpus;
  const std::string whole = read_file(corpus_dir() / "cals1.igs");
  ASSERT_GT(whole.size(), 60000u);
  for (size_t cut : record_cuts(whole)) {
    SCOPED_TRACE(cut);
    const Conversion c = convert_string(whole.substr(0, cut));
    expect_own_end(c.messages, c.fatal);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tavrin::test
