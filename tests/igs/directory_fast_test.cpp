// get_dd reads the usual field layout eight bytes at a time, reads records in
// place when they lie in one block of the file, and remembers entries it read
// lately. These tables check that every field still reads as "%d" reads its
// text, whatever the layout, the record terminator or the place of the
// records in the file, and that a remembered entry is reported and leaves the
// file position as reading it does.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "igs/numbers.hpp"
#include "igs/reader_fixture.hpp"
#include "support/iges_builder.hpp"

namespace tavrin::test {
namespace {

// A field text of n characters in one of the shapes directories hold, and
// the shapes a fast reader of fields is likely to get wrong.
std::string field_text(std::mt19937_64& rng, int n) {
  const char* const alphabet = "0123456789 +-A.\t";
  std::string s;
  switch (rng() % 8) {
    case 0:  // right-justified, the usual layout
    case 1: {
      const int digits = 1 + static_cast<int>(rng() % n);
      s.assign(static_cast<size_t>(n - digits), ' ');
      for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + rng() % 10);
      break;
    }
    case 2: {  // left-justified
      const int digits = 1 + static_cast<int>(rng() % n);
      for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + rng() % 10);
      s.resize(static_cast<size_t>(n), ' ');
      break;
    }
    case 3:  // blank
      s.assign(static_cast<size_t>(n), ' ');
      break;
    case 4: {  // signed
      const int digits = 1 + static_cast<int>(rng() % (n - 1));
      s.assign(static_cast<size_t>(n - digits - 1), ' ');
      s += rng() % 2 ? '-' : '+';
      for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + rng() % 10);
      break;
    }
    default:  // anything, NUL included
      for (int i = 0; i < n; ++i) {
        s += rng() % 12 == 0 ? '\0' : alphabet[rng() % 16];
      }
      break;
  }
  return s;
}

// What get_dd must make of a field: "%d" of its text, or the default.
int32_t expected(const std::string& text, int32_t blank) {
  int32_t v = 0;
  return scan_int(text, v) ? v : blank;
}

struct Entry {
  std::vector<std::string> first;   // TYP ... LDA, ST1 ... ST4, SQN
  std::vector<std::string> second;  // WGT ... SSN
};

TEST(GetDdFast, FieldsReadAsPercentDReadsTheirText) {
  std::mt19937_64 rng(3);
  std::vector<Entry> entries;
  std::vector<std::string> d;
  for (int k = 0; k < 3000; ++k) {
    Entry e;
    std::string r1;
    for (int f = 0; f < 8; ++f) e.first.push_back(field_text(rng, 8));
    for (int f = 0; f < 4; ++f) e.first.push_back(field_text(rng, 2));
    for (const std::string& f : e.first) r1 += f;
    for (int f = 0; f < 8; ++f) e.second.push_back(field_text(rng, 8));
    std::string r2 = e.first[0];
    for (const std::string& f : e.second) r2 += f;
    d.push_back(record(r1, 'D', 2 * k + 1));
    d.push_back(record(r2, 'D', 2 * k + 2));
    entries.push_back(e);
  }
  const std::vector<std::string> head = {record("fields", 'S', 1), record("1H,,1H;;", 'G', 1)};
  std::vector<std::string> all = head;
  all.insert(all.end(), d.begin(), d.end());
  all.push_back(record("110,0.;", 'P', 1));

  // Line feeds, CR LF, packed records; with 3000 entries some pairs of
  // records straddle the blocks the file is read in.
  for (const std::string term : {"\n", "\r\n", ""}) {
    SCOPED_TRACE(term.size());
    Reader r(join(all, term));
    for (size_t k = 0; k < entries.size(); ++k) {
      const Entry& e = entries[k];
      // Each entry twice: read, then remembered.
      for (int pass = 0; pass < 2; ++pass) {
        const DirectoryData dd = r.igs.get_dd(static_cast<int32_t>(2 * k + 1));
        const int32_t got[] = {dd.TYP, dd.PDP, dd.STR, dd.LFP, dd.LVL, dd.VIW, dd.TFM,
                               dd.LDA, dd.ST1, dd.ST2, dd.ST3, dd.ST4, dd.SQN, dd.WGT,
                               dd.COL, dd.PLC, dd.FRM, dd.R16, dd.R17, dd.LBL, dd.SSN};
        std::vector<int32_t> want;
        for (size_t f = 0; f < e.first.size(); ++f)
          want.push_back(expected(e.first[f], f == 4 ? -1 : 0));
        // The sequence number, columns 74 to 80, as record() wrote it.
        want.push_back(static_cast<int32_t>(2 * k + 1));
        for (const std::string& f : e.second) want.push_back(expected(f, 0));
        ASSERT_EQ(std::vector<int32_t>(std::begin(got), std::end(got)), want) << "entry " << k;
      }
    }
  }
}

// In a file of packed records a line feed inside a record still ends the
// line read there: the first record of the third entry (pointer 5) is cut at
// its column 20, has no 'D' in column 73, and so no entry is there.
TEST(GetDdFast, LineFeedInsidePackedRecordEndsTheRead) {
  IgesBuilder b;
  for (int i = 0; i < 3; ++i) b.add(110, "110,0.,0.,0.,1.,2.,3.;", 7);
  std::string file = b.str("");
  // One Start record, one Global record, then the four records of the
  // entries at pointers 1 and 3.
  const size_t d5 = 80 * (2 + 4);
  ASSERT_EQ(file.substr(d5 + 72, 8), "D      5");
  file[d5 + 19] = '\n';
  Reader r(file);
  EXPECT_EQ(r.igs.get_dd(1).LVL, 7);
  EXPECT_EQ(r.igs.get_dd(3).LVL, 7);
  EXPECT_EQ(r.igs.get_dd(5).TYP, 0);
}

// An entry remembered from an earlier read is reported again, and leaves
// the file position where reading it leaves it: the parameter reader,
// interrupted by get_dd, goes on from there in both cases.
TEST(GetDdFast, RememberedEntryIsReportedAndPositionedAsARead) {
  IgesBuilder b;
  IgesBuilder::Entity odd;
  odd.type = 110;
  odd.params = "110,1.,2.,3.,4.,5.,6.;";
  odd.second_type = 112;
  b.add(odd);
  b.add(110, "110," + std::string(60, ' ') + "7.,8.,9.,10.,11.,12.;");
  b.add(110, "110,13.,14.,15.,16.,17.,18.;");
  const std::string file = b.str();

  // What the reader gives after the interruption: the numbers, until the
  // records behind the directory entry run into a fatal error.
  auto reads_after_get_dd = [&](bool warm) {
    Reader r(file);
    if (warm) r.igs.get_dd(1);
    const DirectoryData dd = r.igs.get_dd(3);
    r.igs.set_pd(dd.PDP, dd.PLC);
    std::vector<double> v = {r.igs.getd_pd()};
    r.igs.get_dd(1);
    const std::string fatal = fatal_of([&] {
      for (int i = 0; i < 4; ++i) v.push_back(r.igs.getd_pd());
    });
    return std::make_tuple(v, fatal, r.messages);
  };
  const auto [cold_values, cold_fatal, cold_messages] = reads_after_get_dd(false);
  const auto [warm_values, warm_fatal, warm_messages] = reads_after_get_dd(true);
  EXPECT_EQ(warm_values, cold_values);
  EXPECT_EQ(warm_fatal, cold_fatal);
  EXPECT_EQ(cold_messages, msg("Entity Type Number do not match"));
  EXPECT_EQ(warm_messages,
            msg("Entity Type Number do not match") + msg("Entity Type Number do not match"));
}

}  // namespace
}  // namespace tavrin::test
