// Kanji code conversion of note texts (-J0, -J1, -J2), seen in the TEXT
// records it produces, and the run that -J with another number ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/convert_string.hpp"
#include "support/dxf_text.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"

namespace tavrin::test {
namespace {

// A one-string upright note with the given text (an empty field when empty).
std::string note_params(const std::string& text) {
  const std::string hollerith = text.empty() ? "" : std::to_string(text.size()) + "H" + text;
  return "212,1,3,6.,4.,0.,1.5707963267948966,0.,0,0.,1.,2.,0.," + hollerith + ";";
}

// The texts of the TEXT records, in order.
std::vector<std::string> texts(const std::string& ents) {
  std::vector<std::string> v;
  bool in_text = false;
  for (const auto& [code, value] : groups(ents)) {
    if (code == "  0") in_text = value == "TEXT";
    if (in_text && code == "  1") v.push_back(value);
  }
  return v;
}

struct KanjiCase {
  int mode;
  std::string text;
  // The bytes of the TEXT record's text; empty when no TEXT is written.
  std::string expected;
};

// Shift-JIS of a JIS code j1 j2: s1 = (j1 + 1) / 2 + 0x70 (+ 0x40 from 0xA0 on);
// s2 = j2 + 0x7E for an even j1, else j2 + 0x1F (+ 1 from 0x7F on).
TEST(KanjiCode, TextsOfTheNoteStrings) {
  const std::string sjis_a0 = "\x82\xA0";  // JIS 2422
  const std::string sjis_a1 = "\x82\xA1";  // JIS 2423
  const KanjiCase cases[] = {
      {0, "2422", "2422"},
      {0, "\x82\xA0\x88\x9F", "\x82\xA0\x88\x9F"},
      {0, "ABC", "ABC"},
      // j1 0x24 is even: s1 = 0x25 / 2 + 0x70 = 0x82, s2 = 0x22 + 0x7E = 0xA0.
      {1, "2422", sjis_a0},
      // j1 0x30: s1 = 0x18 + 0x70 = 0x88, s2 = 0x21 + 0x7E = 0x9F.
      {1, "3021", "\x88\x9F"},
      {1, "2422,2423", sjis_a0 + sjis_a1},
      {1, "24222423", sjis_a0 + sjis_a1},
      {1, "2422,", sjis_a0},
      // Lower-case hexadecimal digits: 0x2A is even, 0x2B / 2 + 0x70 = 0x85.
      {1, "2a21", "\x85\x9F"},
      // j1 0x21 is odd: s2 = 0x60 + 0x1F = 0x7F, which moves on to 0x80.
      {1, "2160", "\x81\x80"},
      {1, "2121", "\x81\x40"},
      // 0x60 / 2 + 0x70 = 0xA0, which moves on to 0xE0.
      {1, "5F21", "\xE0\x40"},
      // 0x7F / 2 + 0x70 = 0xAF -> 0xEF; 0x7E + 0x7E = 0xFC.
      {1, "7E7E", "\xEF\xFC"},
      // Anything between groups but one comma leaves the whole text as read.
      {1, "2422 2423", "2422 2423"},
      {1, "2422,,2423", "2422,,2423"},
      {1, ",2422", ",2422"},
      {1, "ABC", "ABC"},
      {1, "HELLO", "HELLO"},
      {1, "2422242", "2422242"},
      {1, "24G2", "24G2"},
      // A code outside 0x21..0x7E ends the text: the string is not written.
      {1, "ABCD", ""},
      {1, "0000", ""},
      {1, "7F21", ""},
      {1, "2420", ""},
      {1, "24220000", sjis_a0},
      {1, "2422,0000,2423", sjis_a0},
      {1, "\x82\xA0", "\x82\xA0"},
      // Kuten 16-01: row 0x10 + 0x20 = 0x30, cell 0x01 + 0x20 = 0x21.
      {2, "1601", "\x88\x9F"},
      {2, "0401,0402", "\x82\x9F\x82\xA0"},
      {2, "04010402", "\x82\x9F\x82\xA0"},
      // Kuten 94-94: 0x7E 0x7E.
      {2, "9494", "\xEF\xFC"},
      {2, "16-01", "16-01"},
      {2, "0A01", "0A01"},
      {2, "2422 ", "2422 "},
      // Row and cell 0 give 0x2020; row 95 gives 0x7F: both invalid.
      {2, "0000", ""},
      {2, "9501", ""},
      {2, "\x88\x9F", "\x88\x9F"},
  };
  for (const KanjiCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " text " + c.text);
    IgesBuilder b;
    b.add(212, note_params(c.text));
    Options opt;
    opt.fjiscod = c.mode;
    opt.ftextbx = 0;
    const Conversion conv = convert_string(b.str(), opt);
    EXPECT_FALSE(conv.fatal);
    EXPECT_EQ(conv.messages, "");
    const std::vector<std::string> want =
        c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
    EXPECT_EQ(texts(entities(conv.dxf)), want);
  }
}

TEST(KanjiCode, UnknownModeEndsTheRunAtTheFirstNoteString) {
  Options opt;
  opt.fjiscod = 3;
  {
    SCOPED_TRACE("a line, then a note: the line is written, the note stops the run");
    IgesBuilder b;
    b.add(110, "110,0.,0.,0.,1.,0.,0.;");
    b.add(212, note_params("ABC"));
    b.add(110, "110,0.,0.,0.,2.,0.,0.;");
    const Conversion c = convert_string(b.str(), opt);
    EXPECT_TRUE(c.fatal);
    EXPECT_EQ(c.messages, msg("-Jn n is wrong"));
    EXPECT_EQ(entities(c.dxf),
              crlf({"  0", "LINE", "  8", "0", " 10", "0.000000", " 20", "0.000000", " 30",
                    "0.000000", " 11", "1.000000", " 21", "0.000000", " 31", "0.000000"}));
  }
  {
    SCOPED_TRACE("an empty text is a note string too");
    IgesBuilder b;
    b.add(212, note_params(""));
    const Conversion c = convert_string(b.str(), opt);
    EXPECT_TRUE(c.fatal);
    EXPECT_EQ(c.messages, msg("-Jn n is wrong"));
  }
  {
    SCOPED_TRACE("no note: a normal run");
    IgesBuilder b;
    b.add(110, "110,0.,0.,0.,1.,0.,0.;");
    const Conversion c = convert_string(b.str(), opt);
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, "");
  }
  {
    SCOPED_TRACE("a note without strings has nothing to convert");
    IgesBuilder b;
    b.add(212, "212,0;");
    const Conversion c = convert_string(b.str(), opt);
    EXPECT_FALSE(c.fatal);
    EXPECT_EQ(c.messages, "");
  }
}

}  // namespace
}  // namespace tavrin::test
