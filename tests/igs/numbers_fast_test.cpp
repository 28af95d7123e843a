// scan_double takes shortcuts past strtod; these tables check that it reads
// every text to the same double as strtod ("%lf"), bit for bit, and that the
// parameter reader, which hands it the characters it collected (D exponents
// turned into E), reads what strtod reads from them.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "igs/numbers.hpp"
#include "igs/reader_fixture.hpp"
#include "support/iges_builder.hpp"

namespace tavrin::test {
namespace {

struct Read {
  bool ok = false;
  uint64_t bits = 0;
};

Read with_strtod(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {};
  return {true, std::bit_cast<uint64_t>(v)};
}

Read with_scan_double(const std::string& text) {
  double v = 12345.0;
  if (!scan_double(text.c_str(), v)) return {};
  return {true, std::bit_cast<uint64_t>(v)};
}

// Compares both readers on every text; reports the first few that differ.
void expect_same_as_strtod(const std::vector<std::string>& texts) {
  int failures = 0;
  for (const std::string& t : texts) {
    const Read want = with_strtod(t);
    const Read got = with_scan_double(t);
    if ((got.ok != want.ok || (want.ok && got.bits != want.bits)) && ++failures <= 20) {
      ADD_FAILURE() << "\"" << t << "\": scan_double " << (got.ok ? "" : "(none) ") << std::hex
                    << got.bits << ", strtod " << (want.ok ? "" : "(none) ") << want.bits;
    }
  }
  EXPECT_EQ(failures, 0);
}

std::string digits(std::mt19937_64& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
  return s;
}

// Decimal texts of every shape the characters of a parameter can make: signs,
// blanks before and inside, leading and trailing zeros, 0 to 40 digits on
// either side of the point, exponents of every size with and without sign,
// exponents without digits, and what follows a number.
std::vector<std::string> random_decimals(int count) {
  std::mt19937_64 rng(20240601);
  const char* const signs[] = {"", "", "-", "+"};
  const char* const leads[] = {"", "", " ", "   "};
  const char* const tails[] = {"", "", " ", " 5", "E", "E+", "-", ".", "+1", " E5"};
  std::vector<std::string> v;
  for (int i = 0; i < count; ++i) {
    std::string s = leads[rng() % 4];
    s += signs[rng() % 4];
    const int shape = static_cast<int>(rng() % 8);
    const int lengths[] = {0, 1, 3, 6, 10, 16, 19, 25};
    int whole = lengths[rng() % 8];
    int frac = lengths[rng() % 8];
    if (shape == 0) whole = static_cast<int>(rng() % 41);
    if (shape == 1) frac = static_cast<int>(rng() % 41);
    if (shape == 2) s += std::string(rng() % 5, '0');
    s += digits(rng, whole);
    if (rng() % 4 != 0) s += ".";
    s += digits(rng, frac);
    if (shape == 3) s += std::string(rng() % 30, '0');
    if (rng() % 3 == 0) {
      s += rng() % 2 ? "E" : "e";
      const int es = static_cast<int>(rng() % 3);
      if (es == 1) s += "-";
      if (es == 2) s += "+";
      const int mag[] = {1, 9, 22, 23, 99, 300, 308, 309, 320, 330, 400, 5000};
      s += std::to_string(rng() % static_cast<uint64_t>(mag[rng() % 12] + 1));
    }
    s += tails[rng() % 10];
    v.push_back(s);
  }
  return v;
}

// Texts that name random doubles exactly or nearly, in the forms that
// programs write them: shortest round trip, 15 and 17 digits, fixed, and the
// exponent forms, over every binary exponent, subnormals included.
std::vector<std::string> printed_doubles(int count) {
  std::mt19937_64 rng(7);
  const char* const formats[] = {"%.17g", "%.15g", "%.16e", "%.6e", "%.10f", "%.3f", "%g", "%.20e"};
  std::vector<std::string> v;
  char b[512];
  for (int i = 0; i < count; ++i) {
    const double d = std::bit_cast<double>(rng() & 0x7FFFFFFFFFFFFFFFull);
    if (!std::isfinite(d)) continue;
    std::snprintf(b, sizeof b, formats[i % 8], (i & 8) ? -d : d);
    v.push_back(b);
  }
  return v;
}

TEST(ScanDoubleFast, RandomDecimalsReadAsStrtodReadsThem) {
  expect_same_as_strtod(random_decimals(300000));
}

TEST(ScanDoubleFast, PrintedDoublesReadAsStrtodReadsThem) {
  expect_same_as_strtod(printed_doubles(200000));
}

TEST(ScanDoubleFast, EdgesOfTheShortcuts) {
  std::vector<std::string> t = {
      // The largest integers a double holds exactly, and just past them.
      "9007199254740992",
      "9007199254740993",
      "9007199254740991",
      "9007199254740994",
      "9007199254740992.5",
      "18446744073709551615",
      "18446744073709551616",
      "9999999999999999999",
      "10000000000000000000",
      "1234567890123456789",
      "12345678901234567890",
      "1234567890123456789.5",
      "0.1234567890123456789",
      // Exact powers of ten at the edge of the table, and one past it.
      "1E22",
      "1E23",
      "1E-22",
      "1E-23",
      "9007199254740992E22",
      "9007199254740992E-22",
      "123E21",
      "123E-25",
      "0.000000000000000000000001",
      "1000000000000000000000000",
      // Zeros in every dress.
      "0",
      "-0",
      "+0",
      "0.0",
      "-0.0",
      "0E5",
      "-0E-400",
      ".0",
      "0.",
      "-.0E+0",
      "000000",
      "0.000000000000000000000000000000",
      "-0000.0000E99999999999",
      // Huge, tiny and subnormal values, overflow and underflow.
      "1.7976931348623157E308",
      "1.7976931348623158E308",
      "1.7976931348623159E308",
      "1E308",
      "1E309",
      "-1E309",
      "1E400",
      "2.2250738585072014E-308",
      "2.2250738585072011E-308",
      "2.2250738585072012E-308",
      "4.9406564584124654E-324",
      "2.4703282292062327E-324",
      "2.4703282292062328E-324",
      "1E-320",
      "1E-324",
      "1E-400",
      "-1E-400",
      "5E-324",
      "3E-324",
      "1.5E-323",
      "123456789012345678901234567890E-350",
      // Long runs of digits, as a field of 79 characters can hold.
      std::string(79, '9'),
      "0." + std::string(77, '9'),
      "1" + std::string(78, '0'),
      "0." + std::string(70, '0') + "1234567",
      std::string(40, '3') + "." + std::string(38, '3'),
      std::string(40, '0') + "1.5",
      "1." + std::string(60, '0') + "1",
      // Exponents with many digits or none.
      "1E0000000000000000000001",
      "1E-0000000000000000000001",
      "1E999999999999999999",
      "1E-999999999999999999",
      "1E",
      "1E+",
      "1E-",
      "1E 5",
      "1.5E+2",
      "1.5e2",
      "1.5E02",
      // Not numbers, or not plain decimals: strtod decides.
      "",
      " ",
      "   ",
      "+",
      "-",
      ".",
      "+.",
      "-.",
      "E5",
      ".E5",
      "+-5",
      "-+5",
      "--5",
      "++5",
      " - 5",
      "5 ",
      " 5",
      "\t5",
      "\n5",
      "0x1p3",
      "0X1P-2",
      "0x",
      "-0x10",
      "inf",
      "-INF",
      "infinity",
      "nan",
      "-nan",
      "NAN(123)",
      "1,5",
      "1;",
      "1H",
  };
  // Ties and near ties of the last bit at the ends of the shortcut.
  for (int e = -22; e <= 22; ++e) {
    for (uint64_t m :
         {uint64_t{1}, uint64_t{5}, uint64_t{9007199254740991}, uint64_t{9007199254740992},
          uint64_t{9007199254740993}, uint64_t{4503599627370497}}) {
      t.push_back(std::to_string(m) + "E" + std::to_string(e));
      t.push_back("-" + std::to_string(m) + "." + "E" + std::to_string(e));
    }
  }
  expect_same_as_strtod(t);
}

// The parameter reader hands the characters it collected (D as E, blanks
// kept) to scan_double; a number reads as strtod reads those characters.
TEST(ScanDoubleFast, ParametersReadAsStrtodReadsTheirCharacters) {
  std::mt19937_64 rng(99);
  std::vector<std::string> fields;
  for (const std::string& s : random_decimals(4000)) {
    std::string f;
    for (char c : s) {
      if (c == 'e') c = 'E';
      if (c == 'E' && rng() % 2) c = 'D';
      f.push_back(c);
    }
    if (f.size() < 80) fields.push_back(f);
  }
  for (const std::string& s : printed_doubles(4000)) {
    std::string f = s;
    for (char& c : f) {
      if (c == 'e') c = rng() % 2 ? 'E' : 'D';
    }
    if (f.size() < 80 && f.find_first_not_of("0123456789.+-ED ") == std::string::npos) {
      fields.push_back(f);
    }
  }
  fields.push_back(std::string(79, '7'));
  fields.push_back("  1.25D 3");
  fields.push_back("1.5D+300D2");

  IgesBuilder b;
  std::string params = "110";
  for (const std::string& f : fields) params += "," + f;
  b.add(110, params + ";");
  Reader r(b.str());
  const DirectoryData dd = r.igs.get_dd(1);
  r.igs.set_pd(dd.PDP, dd.PLC);
  ASSERT_EQ(r.igs.getd_pd(), 110.0);
  int failures = 0;
  for (const std::string& f : fields) {
    std::string collected = f;
    for (char& c : collected) {
      if (c == 'D') c = 'E';
    }
    const Read want = with_strtod(collected);
    const double got = r.igs.getd_pd();
    const uint64_t want_bits = want.ok ? want.bits : std::bit_cast<uint64_t>(0.0);
    if (std::bit_cast<uint64_t>(got) != want_bits && ++failures <= 20) {
      ADD_FAILURE() << "\"" << f << "\": read " << got;
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(r.messages, "");
}

// Exporters break the parameter text after a delimiter and fill the record
// with blanks; those blanks belong to the next number, which is read from
// the next record.
TEST(ScanDoubleFast, RecordsFilledWithBlanksAfterTheirLastDelimiter) {
  std::mt19937_64 rng(5);
  std::vector<std::string> fields;
  for (const std::string& s : printed_doubles(3000)) {
    std::string f = s;
    for (char& c : f) {
      if (c == 'e') c = rng() % 2 ? 'E' : 'D';
    }
    if (f.size() <= 40) fields.push_back(f);
  }
  std::string params;
  std::string record = "110,";
  for (const std::string& f : fields) {
    if (record.size() + f.size() + 1 > 64) {
      record.resize(64, ' ');
      params += record;
      record.clear();
    }
    record += f + ",";
  }
  params += record + "0;";
  IgesBuilder b;
  b.add(110, params);
  Reader r(b.str());
  const DirectoryData dd = r.igs.get_dd(1);
  r.igs.set_pd(dd.PDP, dd.PLC);
  ASSERT_EQ(r.igs.getd_pd(), 110.0);
  int failures = 0;
  for (const std::string& f : fields) {
    std::string collected = f;
    for (char& c : collected) {
      if (c == 'D') c = 'E';
    }
    const Read want = with_strtod(collected);
    const double got = r.igs.getd_pd();
    if (std::bit_cast<uint64_t>(got) != want.bits && ++failures <= 20) {
      ADD_FAILURE() << "\"" << f << "\": read " << got;
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(r.messages, "");
}

// The blanks that fill a record count toward the 80 characters a number may
// have: 60 of them and a number of 19 characters still read, 60 and 20 do not.
TEST(ScanDoubleFast, FillingBlanksCountTowardEightyCharacters) {
  for (const std::string number : {"000000000000000.125", "0000000000000000.125"}) {
    SCOPED_TRACE(number);
    IgesBuilder b;
    b.add(110, "110," + std::string(60, ' ') + number + ",7;");
    Reader r(b.str());
    const DirectoryData dd = r.igs.get_dd(1);
    r.igs.set_pd(dd.PDP, dd.PLC);
    ASSERT_EQ(r.igs.getd_pd(), 110.0);
    if (number.size() == 19) {
      EXPECT_EQ(r.igs.getd_pd(), std::strtod(number.c_str(), nullptr));
      EXPECT_EQ(r.igs.getd_pd(), 7.0);
    } else {
      EXPECT_EQ(fatal_of([&] { r.igs.getd_pd(); }), "Parameter Format error");
    }
  }
}

}  // namespace
}  // namespace tavrin::test
