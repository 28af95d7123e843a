// General notes: TEXT records, their text frames, the view filter of -T and
// the reading of every string parameter.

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

// The note entity carries line font 1, colour 3 and level 7.
const Lines kNoteAttrs = {"  6", "SOLID", " 62", "3", "  8", "7"};

std::string text_rec(XYZ s, double height, double rotation, double width, double oblique, int flags,
                     const std::string& text) {
  return crlf(Lines{"  0", "TEXT"} + kNoteAttrs + point(10, s) +
              Lines{" 40", f(height), " 50", f(rotation), " 41", f(width), " 51", f(oblique), " 71",
                    std::to_string(flags), "  1", text});
}

std::string frame_line(const char* type, XYZ p, XYZ q) {
  return line_rec(p, q, {"  6", type, "  8", "TAVRIN"});
}

// The four frame lines of a box with corners S, B (baseline end), T (top of
// the left side) and U.
std::string frame(XYZ s, XYZ b, XYZ t, XYZ u) {
  return frame_line("SOLID", s, b) + frame_line("DASHED", s, t) + frame_line("PHANTO", b, u) +
         frame_line("PHANTO", t, u);
}

const char* kPi2 = "1.5707963267948966";   // pi/2
const char* kPi4 = "0.78539816339744828";  // pi/4

// One string's parameters: NC, WT, HT, font, SL, A, M, rotate flag, start,
// text. An empty text is an empty field (a 0H would leave its delimiter to
// be read as the next parameter).
std::string string_params(const std::string& nc_wt_ht, const std::string& sl, const std::string& a,
                          const std::string& m, const std::string& start, const std::string& text) {
  const std::string hollerith = text.empty() ? "" : std::to_string(text.size()) + "H" + text;
  return nc_wt_ht + ",0.," + sl + "," + a + "," + m + ",0.," + start + "," + hollerith;
}

// The note of the examples: ABC, NC 3, WT 6, HT 4, start (1, 2, 0).
std::string abc(const std::string& sl = kPi2, const std::string& a = "0.",
                const std::string& m = "0") {
  return string_params("3,6.,4.", sl, a, m, "1.,2.,0.", "ABC");
}

IgesBuilder::Entity note(const std::vector<std::string>& strings, int tfm = 0) {
  IgesBuilder::Entity e;
  e.type = 212;
  e.params = "212," + std::to_string(strings.size());
  for (const std::string& s : strings) e.params += "," + s;
  e.params += ";";
  e.lfp = 1;
  e.color = 3;
  e.level = 7;
  e.tfm = tfm;
  return e;
}

std::string convert_note(const std::vector<std::string>& strings, const Options& opt = {}) {
  IgesBuilder b;
  b.add(note(strings));
  const Conversion c = convert_string(b.str(), opt);
  EXPECT_FALSE(c.fatal) << c.messages;
  EXPECT_EQ(c.messages, "");
  return entities(c.dxf);
}

// Values of every group with the given code, in order.
std::vector<std::string> values(const std::string& ents, const std::string& code) {
  std::vector<std::string> v;
  for (const auto& [c, value] : groups(ents)) {
    if (c == code) v.push_back(value);
  }
  return v;
}

Options no_frames() {
  Options o;
  o.ftextbx = 0;
  return o;
}

Options side_view(int ftextxy) {
  Options o;
  o.viewpnt = Viewpnt[1];
  o.ftextxy = ftextxy;
  return o;
}

// Upright boxes: cos(pi/2) is 6.1e-17, so the left side leans by far less
// than a printed digit, and atan2 of (4 * 6.1e-17, 4) rounds to pi/2, which
// 180 / pi takes exactly to 90: the oblique angle prints as 0.
struct NoteCase {
  const char* what;
  std::string params;
  Options opt;
  std::string expected;
};

TEST(GeneralNote, RecordsOfTheExamples) {
  const XYZ s{1, 2, 0};
  const NoteCase cases[] = {
      {"ABC with its frame, 41 = (6 / 3 * 2) / 4 = 1",
       abc(),
       {},
       text_rec(s, 4, 0, 1, 0, 0, "ABC") + frame(s, {7, 2, 0}, {1, 6, 0}, {7, 6, 0})},
      {"-M: the TEXT record alone", abc(), no_frames(), text_rec(s, 4, 0, 1, 0, 0, "ABC")},
      // B = S + 6 (cos 90, sin 90) = (1, 8); T = S + 4 (cos 180, sin 180) = (-3, 2).
      // 51 = 90 - 180 + 90.
      {"A = pi/2: the baseline runs up",
       abc(kPi2, kPi2),
       {},
       text_rec(s, 4, 90, 1, 0, 0, "ABC") + frame(s, {1, 8, 0}, {-3, 2, 0}, {-3, 8, 0})},
      // T = S + 4 (cos 45, sin 45) = (1 + 2.828427, 2 + 2.828427); 51 = 90 - 45 + 0.
      {"SL = pi/4: characters leaning right",
       abc(kPi4),
       {},
       text_rec(s, 4, 0, 1, 45, 0, "ABC") + frame(s, {7, 2, 0},
                                                  {3.8284271247461903, 4.8284271247461903, 0},
                                                  {9.8284271247461903, 4.8284271247461903, 0})},
      // The XZ view maps (x, y, z) to (x, z, -y). T' - S' = (0, 0, -4) has no
      // XY length, so its angle is 0 and 51 = 90 - 0 + 0.
      {"a side view without -T is written", abc(), side_view(1),
       text_rec({1, 0, -2}, 4, 0, 1, 90, 0, "ABC") +
           frame({1, 0, -2}, {7, 0, -2}, {1, 0, -6}, {7, 0, -6})},
      {"a side view with -T is skipped", abc(), side_view(0), ""},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(convert_note({c.params}, c.opt), c.expected);
  }
}

TEST(GeneralNote, ObliqueAngleIsNotReduced) {
  // A = 170 degrees in radians: the baseline points at 170; the left side at
  // 170 + 90 = 260, which atan2 gives as -100, so 51 = 90 + 100 + 170 = 360.
  const std::string ents = convert_note({abc(kPi2, "2.9670597283903604")}, no_frames());
  EXPECT_EQ(values(ents, " 50"), (Lines{"170.000000"}));
  EXPECT_EQ(values(ents, " 51"), (Lines{"360.000000"}));
}

TEST(GeneralNote, MirrorFlagGivesGenerationFlags) {
  const std::pair<const char*, const char*> cases[] = {{"0", "0"}, {"1", "4"},  {"2", "2"},
                                                       {"3", "0"}, {"-1", "0"}, {"1.9", "4"}};
  for (const auto& [m, flags] : cases) {
    SCOPED_TRACE(m);
    EXPECT_EQ(values(convert_note({abc(kPi2, "0.", m)}, no_frames()), " 71"), (Lines{flags}));
  }
}

TEST(GeneralNote, EmptyStringIsSkippedAndTheNextStillConverts) {
  // Three upright strings; the second has no text. Each string's parameters
  // are read in full, so the third one starts where it should.
  const std::string first = string_params("2,4.,2.", kPi2, "0.", "0", "0.,0.,0.", "AB");
  const std::string second = string_params("5,10.,3.", kPi2, "0.", "0", "20.,20.,0.", "");
  const std::string third = string_params("1,1.,1.", kPi2, "0.", "1", "5.,6.,0.", "C");
  // 41: (4 / 2 * 2) / 2 = 2 and (1 / 1 * 2) / 1 = 2.
  const std::string expected =
      text_rec({0, 0, 0}, 2, 0, 2, 0, 0, "AB") + frame({0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 0}) +
      text_rec({5, 6, 0}, 1, 0, 2, 0, 4, "C") + frame({5, 6, 0}, {6, 6, 0}, {5, 7, 0}, {6, 7, 0});
  EXPECT_EQ(convert_note({first, second, third}), expected);
}

TEST(GeneralNote, UndefinedWidthFactorIsOne) {
  const std::pair<const char*, std::string> cases[] = {
      {"NC = 0", string_params("0,6.,4.", kPi2, "0.", "0", "1.,2.,0.", "ABC")},
      {"HT = 0", string_params("3,6.,0.", kPi2, "0.", "0", "1.,2.,0.", "ABC")},
      {"NC = 0 and HT = 0", string_params("0,6.,0.", kPi2, "0.", "0", "1.,2.,0.", "ABC")},
      {"WT = 1E999, an infinite quotient",
       string_params("3,1E999,4.", kPi2, "0.", "0", "1.,2.,0.", "ABC")},
  };
  for (const auto& [what, params] : cases) {
    SCOPED_TRACE(what);
    const std::string ents = convert_note({params}, no_frames());
    EXPECT_EQ(values(ents, " 41"), (Lines{"1.000000"}));
    EXPECT_EQ(values(ents, "  1"), (Lines{"ABC"}));
  }
}

TEST(GeneralNote, NoStringsWritesNothing) {
  for (const char* ns : {"0", "-2"}) {
    SCOPED_TRACE(ns);
    IgesBuilder b;
    IgesBuilder::Entity e = note({});
    e.params = std::string("212,") + ns + "," + abc() + ";";
    b.add(e);
    b.add(110, "110,0.,0.,0.,1.,0.,0.;");
    const Conversion c = convert_string(b.str());
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, "");
    EXPECT_EQ(values(entities(c.dxf), "  0"), (Lines{"LINE"}));
  }
}

// A matrix entity that moves by (tx, 0, tz), and a note placed by it.
std::string moved_note(double tx, double tz) {
  IgesBuilder b;
  const int m = b.add(124, "124,1.,0.,0.," + std::to_string(tx) + ",0.,1.,0.,0.,0.,0.,1.," +
                               std::to_string(tz) + ";");
  b.add(note({abc()}, m));
  return b.str();
}

TEST(GeneralNote, ProjectionFilterOfOptionT) {
  Options t;
  t.ftextxy = 0;
  t.ftextbx = 0;
  // A shift in x fails the plane test: skipped with -T, written without it.
  EXPECT_EQ(entities(convert_string(moved_note(5, 0), t).dxf), "");
  EXPECT_EQ(entities(convert_string(moved_note(5, 0), no_frames()).dxf),
            text_rec({6, 2, 0}, 4, 0, 1, 0, 0, "ABC"));
  // A shift in z passes it.
  EXPECT_EQ(entities(convert_string(moved_note(0, 5), t).dxf),
            text_rec({1, 2, 5}, 4, 0, 1, 0, 0, "ABC"));
}

TEST(GeneralNote, InsideScaledSubfigureKeepsRawHeightAndWidth) {
  // Instance at (10, 0, 0) with scale 2: a point p lands at 2 p + (10, 0, 0).
  // S = (1, 2) -> (12, 4); B = (7, 2) -> (24, 4); T = (1, 6) -> (12, 12).
  // 40 stays 4 and 41 stays (6 / 3 * 2) / 4 = 1.
  IgesBuilder b;
  b.add(408, "408,3,10.,0.,0.,2.;");
  b.add(308, "308,0,3HSUB,1,5;");
  IgesBuilder::Entity n = note({abc()});
  n.status = "00010000";
  b.add(n);
  const Conversion c = convert_string(b.str());
  EXPECT_EQ(c.messages, "");
  EXPECT_EQ(entities(c.dxf), text_rec({12, 4, 0}, 4, 0, 1, 0, 0, "ABC") +
                                 frame({12, 4, 0}, {24, 4, 0}, {12, 12, 0}, {24, 12, 0}));
}

TEST(GeneralNote, LongTexts) {
  const std::string head = "3,6.,4.,0.," + std::string(kPi2) + ",0.,0,0.,1.,2.,0.,";
  {
    SCOPED_TRACE("exactly 1000 characters: written whole, no message");
    const std::string text(1000, 'A');
    IgesBuilder b;
    IgesBuilder::Entity e = note({});
    e.params = "212,1," + head + "1000H" + text + ";";
    b.add(e);
    const Conversion c = convert_string(b.str(), no_frames());
    EXPECT_EQ(c.messages, "");
    EXPECT_EQ(values(entities(c.dxf), "  1"), (Lines{text}));
  }
  {
    // A count of 1002: the first 1000 characters are the text, the 1001st
    // (B) goes with them unwritten, and the 1002nd (3) begins the next
    // value, which is the second string's NC; the string's own delimiter
    // ends that number, and the second string's parameters follow.
    SCOPED_TRACE("over 1000 characters: cut, and the rest read as parameters");
    const std::string text(1000, 'A');
    IgesBuilder b;
    IgesBuilder::Entity e = note({});
    e.params = "212,2," + head + "1002H" + text + "B3,6.,4.,0.," + kPi2 + ",0.,0,0.,1.,2.,0.,2HOK;";
    b.add(e);
    const Conversion c = convert_string(b.str(), no_frames());
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, msg("Strings is too long"));
    EXPECT_EQ(entities(c.dxf),
              text_rec({1, 2, 0}, 4, 0, 1, 0, 0, text) + text_rec({1, 2, 0}, 4, 0, 1, 0, 0, "OK"));
  }
}

TEST(GeneralNote, LineEndsInTheTextAreWrittenAsBlanks) {
  // Each CR or LF would end the value's line and make the bytes after it
  // records of their own (here a LINE and a CIRCLE); each is written as a
  // blank and the text stays one value. Every other byte is kept.
  struct Case {
    const char* what;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"CR bytes forming records", "X\r  0\rLINE\r  8\r0\r 10\r5.0\r  0\rCIRCLE\r 40\r9.0\rY",
       "X   0 LINE   8 0  10 5.0   0 CIRCLE  40 9.0 Y"},
      {"a CR between other bytes", "\x01\rA\x7f\x81", "\x01 A\x7f\x81"},
      // A line feed also ends the line read of the record that holds it, so
      // the text goes on with the NUL bytes behind it, which end the string.
      {"a line feed", "AB\nC", "AB "},
      {"CR LF", "AB\r\nC", "AB  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A line before the note gives the Parameter section a first record
    // that a line feed in the note's record cannot hide.
    IgesBuilder b;
    b.add(110, "110,0.,0.,0.,1.,0.,0.;");
    b.add(note({string_params("3,6.,4.", kPi2, "0.", "0", "1.,2.,0.", c.text)}));
    const Conversion conv = convert_string(b.str(), no_frames());
    EXPECT_EQ(conv.messages, "");
    EXPECT_EQ(entities(conv.dxf),
              line_rec({0, 0, 0}, {1, 0, 0}) + text_rec({1, 2, 0}, 4, 0, 1, 0, 0, c.written));
  }
}

TEST(GeneralNote, StringPastTheEntityRecordsEndsTheRun) {
  IgesBuilder b;
  IgesBuilder::Entity e = note({});
  e.params = "212,1," + string_params("3,6.,4.", kPi2, "0.", "0", "1.,2.,0.", "ABC") + ";";
  // The count claims 90 characters; the entity has one record.
  e.params.replace(e.params.find("3HABC"), 5, "90HABC");
  b.add(e);
  const Conversion c = convert_string(b.str());
  EXPECT_TRUE(c.fatal);
  EXPECT_EQ(c.messages, msg("line over"));
  EXPECT_EQ(entities(c.dxf), "");
}

}  // namespace
}  // namespace tavrin::test
