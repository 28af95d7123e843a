// The fields of a directory entry's two records as read from the whole record
// at once: every field as "%d" reads its columns (scan_int), the blank value
// where no number is read, whatever the layout of the field and of the
// fields beside it; the field-by-field reader, which the portable build
// uses, alike.

#include "igs/directory_fields.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "igs/numbers.hpp"

namespace tavrin::test {
namespace {

using directory_fields::same_type;
using directory_fields::take_first;
using directory_fields::take_first_fast;
using directory_fields::take_second;
using directory_fields::take_second_fast;

// The fields of the first record: eight of 8 columns, four of 2 (ST1-ST4),
// the section letter in column 73 and SQN in columns 74-80.
struct First {
  std::array<std::string, 8> wide;
  std::array<std::string, 4> status;
  char letter = 'D';
  std::string sqn;

  // The record as read_dd hands it over: its 80 bytes, then NULs.
  std::string bytes() const {
    std::string r;
    for (const std::string& f : wide) r += f;
    for (const std::string& f : status) r += f;
    r += letter;
    r += sqn;
    EXPECT_EQ(r.size(), 80u);
    r.resize(83, '\0');
    return r;
  }
};

// The second record: the type number and eight more 8-column fields.
struct Second {
  std::string type;
  std::array<std::string, 8> wide;
  std::string tail = "D      2";

  std::string bytes() const {
    std::string r = type;
    for (const std::string& f : wide) r += f;
    r += tail;
    EXPECT_EQ(r.size(), 80u);
    r.resize(83, '\0');
    return r;
  }
};

// What a field must read: scan_int of its text, or its blank value.
int32_t expected(const std::string& text, int32_t blank) {
  int32_t v = 0;
  return scan_int(text, v) ? v : blank;
}

std::vector<int32_t> first_fields(const DirectoryData& dd) {
  return {dd.TYP, dd.PDP, dd.STR, dd.LFP, dd.LVL, dd.VIW, dd.TFM,
          dd.LDA, dd.ST1, dd.ST2, dd.ST3, dd.ST4, dd.SQN};
}

std::vector<int32_t> second_fields(const DirectoryData& dd) {
  return {dd.WGT, dd.COL, dd.PLC, dd.FRM, dd.R16, dd.R17, dd.LBL, dd.SSN};
}

std::vector<int32_t> expected_first(const First& f) {
  std::vector<int32_t> want;
  for (size_t j = 0; j < f.wide.size(); ++j) want.push_back(expected(f.wide[j], j == 4 ? -1 : 0));
  for (const std::string& s : f.status) want.push_back(expected(s, 0));
  want.push_back(expected(f.sqn, 0));
  return want;
}

std::vector<int32_t> expected_second(const Second& s) {
  std::vector<int32_t> want;
  for (const std::string& f : s.wide) want.push_back(expected(f, 0));
  return want;
}

// Checks both readers of both records, and the reading of the walk over the
// levels (TYP, LVL, ST1, ST2 only, the other members left blank).
void check(const First& f, const Second& s) {
  const std::string r1 = f.bytes();
  const std::string r2 = s.bytes();
  const std::vector<int32_t> want1 = expected_first(f);
  const std::vector<int32_t> want2 = expected_second(s);
  DirectoryData fast;
  take_first_fast<true>(r1.data(), fast);
  take_second_fast(r2.data(), fast);
  DirectoryData general;
  take_first<true>(r1.data(), general);
  take_second(r2.data(), general);
  EXPECT_EQ(first_fields(fast), want1);
  EXPECT_EQ(second_fields(fast), want2);
  EXPECT_EQ(first_fields(general), want1);
  EXPECT_EQ(second_fields(general), want2);

  std::vector<int32_t> want_walk = first_fields(DirectoryData{});
  for (int j : {0, 4, 8, 9}) want_walk[static_cast<size_t>(j)] = want1[static_cast<size_t>(j)];
  DirectoryData walk_fast;
  take_first_fast<false>(r1.data(), walk_fast);
  DirectoryData walk_general;
  take_first<false>(r1.data(), walk_general);
  EXPECT_EQ(first_fields(walk_fast), want_walk);
  EXPECT_EQ(first_fields(walk_general), want_walk);

  int32_t type = 0;
  const bool type_read = scan_int(s.type, type);
  EXPECT_EQ(same_type(r1.data(), r2.data(), fast.TYP), type_read && type == fast.TYP);
}

First usual_first() {
  First f;
  f.wide = {"     110", "       1", "       0", "       0",
            "       5", "       0", "       0", "       0"};
  f.status = {"00", "01", "02", "00"};
  f.sqn = "      1";
  return f;
}

Second usual_second() {
  Second s;
  s.type = "     110";
  s.wide = {"       0", "       3", "       1", "       0",
            "        ", "        ", "    LINE", "       1"};
  return s;
}

// Worked examples: what a usual entry and an entry full of odd fields read.
TEST(DirectoryFields, UsualEntryReadsItsNumbers) {
  const First f = usual_first();
  const Second s = usual_second();
  const std::string r1 = f.bytes();
  const std::string r2 = s.bytes();
  DirectoryData dd;
  take_first_fast<true>(r1.data(), dd);
  take_second_fast(r2.data(), dd);
  EXPECT_EQ(first_fields(dd), (std::vector<int32_t>{110, 1, 0, 0, 5, 0, 0, 0, 0, 1, 2, 0, 1}));
  // R16 and R17 blank, the label's text no number.
  EXPECT_EQ(second_fields(dd), (std::vector<int32_t>{0, 3, 1, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(same_type(r1.data(), r2.data(), dd.TYP));
  check(f, s);
}

TEST(DirectoryFields, OddFieldsReadAsPercentD) {
  First f;
  f.wide = {"12345678", "99999999", "00000042", "42      ",
            "        ", "  -7    ", "+7      ", "1 2 3 4 "};
  f.status = {"5 ", "-5", "\t5", "  "};
  f.sqn = "  12 34";
  const std::string r1 = f.bytes();
  DirectoryData dd;
  take_first_fast<true>(r1.data(), dd);
  // Left-justified and centred numbers read up to the first blank; a blank
  // LVL reads -1; "5 " reads 5 and a tab is white space to "%d".
  EXPECT_EQ(first_fields(dd),
            (std::vector<int32_t>{12345678, 99999999, 42, 42, -1, -7, 7, 1, 5, -5, 5, 0, 12}));
  check(f, usual_second());
}

// Fields that no reader of whole words may take for digits: other white
// space, bytes with the top bit set, NULs (a record cut short), text, a sign
// alone. Each is put in turn into every field of both records, the others
// kept usual.
TEST(DirectoryFields, EveryFieldAloneReadsItsText) {
  const std::vector<std::string> texts = {
      "        ",
      "       0",
      "0       ",
      "      -0",
      "     - 7",
      "       -",
      "  .5    ",
      "\v      5",
      "\r     12",
      "   5\f   ",
      "\x81     12",
      "    12\xb0 ",
      std::string("     \x7f") + "12",
      std::string("   \0  42", 8),
      std::string("  42\0   ", 8),
      std::string(8, '\0'),
      "  MATRIX",
      "LINE1   ",
      "   :   1",
      "   /   1",
      "99999999",
  };
  for (size_t j = 0; j < 8; ++j) {
    for (const std::string& t : texts) {
      SCOPED_TRACE("field " + std::to_string(j) + " '" + t + "'");
      First f = usual_first();
      f.wide[j] = t;
      Second s = usual_second();
      s.wide[j] = t;
      check(f, s);
    }
  }
  // The 2-column fields and the 7-column sequence number alike.
  const std::vector<std::string> pairs = {"  ",  " 7",  "7 ", "77", "-7",        "+ ",
                                          "\t7", "7\t", " :", "/9", {'\0', '7'}, {'7', '\0'}};
  for (size_t j = 0; j < 4; ++j) {
    for (const std::string& t : pairs) {
      SCOPED_TRACE("status " + std::to_string(j) + " '" + t + "'");
      First f = usual_first();
      f.status[j] = t;
      check(f, usual_second());
    }
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE("sequence '" + t + "'");
    First f = usual_first();
    f.sqn = t.substr(1);
    check(f, usual_second());
  }
}

// Column 73 holds the section letter and is no part of the sequence number,
// even when it is a digit or white space.
TEST(DirectoryFields, SectionLetterIsNoPartOfTheSequenceNumber) {
  for (const char letter : {'D', '7', ' ', '-', '\0'}) {
    SCOPED_TRACE(static_cast<int>(letter));
    First f = usual_first();
    f.letter = letter;
    f.sqn = "     12";
    check(f, usual_second());
    const std::string r1 = f.bytes();
    DirectoryData dd;
    take_first_fast<true>(r1.data(), dd);
    EXPECT_EQ(dd.SQN, 12);
  }
}

// The type numbers of the two records agree when they read the same number,
// whatever their layout; a blank type field reads none, so never agrees.
TEST(DirectoryFields, TypeNumbersAgreeWhenTheyReadTheSameNumber) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"     110", "     110", true},  {"     110", "110     ", true},
      {"     110", "     112", false}, {"     110", "        ", false},
      {"        ", "        ", false}, {"        ", "       0", true},
      {"       0", "       0", true},  {"  MATRIX", "  MATRIX", false},
      {"    +124", "     124", true},  {"     124", "    124A", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.first + "' '" + c.second + "'");
    First f = usual_first();
    f.wide[0] = c.first;
    Second s = usual_second();
    s.type = c.second;
    const std::string r1 = f.bytes();
    const std::string r2 = s.bytes();
    DirectoryData dd;
    take_first_fast<true>(r1.data(), dd);
    EXPECT_EQ(same_type(r1.data(), r2.data(), dd.TYP), c.same);
    check(f, s);
  }
}

// A field text of n characters: usual layouts most of the time, else any
// bytes from a set that holds every class the readers tell apart.
std::string random_field(std::mt19937_64& rng, size_t n) {
  static const std::string alphabet = std::string("0123456789  +-\t\v\r.AZ:/\x80\xff\x7f") + '\0';
  std::string s;
  switch (rng() % 6) {
    case 0:
    case 1: {  // right-justified
      const size_t digits = 1 + rng() % n;
      s.assign(n - digits, ' ');
      for (size_t i = 0; i < digits; ++i) s += static_cast<char>('0' + rng() % 10);
      return s;
    }
    case 2:
      return std::string(n, ' ');
    case 3: {  // blanks, a run of digits or a sign, blanks
      s.assign(n, ' ');
      const size_t at = rng() % n;
      const size_t len = 1 + rng() % (n - at);
      for (size_t i = at; i < at + len; ++i) s[i] = static_cast<char>('0' + rng() % 10);
      if (rng() % 3 == 0) s[at] = rng() % 2 ? '-' : '+';
      return s;
    }
    default:
      for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
      return s;
  }
}

TEST(DirectoryFields, RandomFieldsReadAsPercentD) {
  std::mt19937_64 rng(20261220);
  for (int k = 0; k < 20000; ++k) {
    First f;
    for (std::string& w : f.wide) w = random_field(rng, 8);
    for (std::string& st : f.status) st = random_field(rng, 2);
    f.letter = rng() % 4 == 0 ? static_cast<char>('0' + rng() % 10) : 'D';
    f.sqn = random_field(rng, 7);
    Second s;
    s.type = rng() % 2 ? f.wide[0] : random_field(rng, 8);
    for (std::string& w : s.wide) w = random_field(rng, 8);
    SCOPED_TRACE("entry " + std::to_string(k) + ": '" + f.bytes().substr(0, 80) + "' '" +
                 s.bytes().substr(0, 80) + "'");
    check(f, s);
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace tavrin::test
