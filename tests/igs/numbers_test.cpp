// Integers taken from parameter values and from text fields, and the one
// vector function that can fail.

#include "igs/numbers.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "igs/vector.hpp"

namespace tavrin {
namespace {

// A parameter value becomes a pointer by truncation toward zero to 32 bits,
// saturating; a count, flag or form keeps the low 16 bits of that.
TEST(ParameterIntegers, TruncateSaturateAndKeepLow16Bits) {
  struct Case {
    double value;
    int32_t as_long;
    int16_t as_int;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {3.9, 3, 3},
      {-3.9, -3, -3},
      {-0.5, 0, 0},
      {32767.0, 32767, 32767},
      {32768.0, 32768, -32768},
      {65541.0, 65541, 5},
      {-65537.0, -65537, -1},
      {2147483647.5, INT32_MAX, -1},
      {2147483648.0, INT32_MAX, -1},
      {1e30, INT32_MAX, -1},
      {inf, INT32_MAX, -1},
      {-2147483648.0, INT32_MIN, 0},
      {-2147483649.0, INT32_MIN, 0},
      {-1e30, INT32_MIN, 0},
      {-inf, INT32_MIN, 0},
      {std::nan(""), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(to_long(c.value), c.as_long);
    EXPECT_EQ(to_int(c.value), c.as_int);
  }
}

// Directory fields and the numbers of -J and -Vn are read as "%d" reads.
TEST(ScanInt, ReadsAsPercentD) {
  struct Case {
    const char* text;
    bool read;
    int32_t value;
  };
  const Case cases[] = {
      {"12", true, 12},
      {"   12", true, 12},
      {"12   ", true, 12},
      {"\t\r\n12", true, 12},
      {"-7", true, -7},
      {"+7", true, 7},
      {"12AB", true, 12},
      {"007", true, 7},
      {"2147483647", true, INT32_MAX},
      {"2147483648", true, INT32_MAX},
      {"99999999999999999999", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"-99999999999999999999", true, INT32_MIN},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"- 5", false, 0},
      {"+-5", false, 0},
      {"x5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    int32_t v = 4242;
    EXPECT_EQ(scan_int(c.text, v), c.read);
    EXPECT_EQ(v, c.read ? c.value : 4242);
  }
}

// The text that a parameter number collects (digits, point, signs, E and
// blanks) reads to the very double that sscanf("%lf") gives, or to none where
// sscanf reads none.
TEST(ScanDouble, ReadsWhatPercentLfReads) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0",
                                    "0.",
                                    ".0",
                                    ".",
                                    "-.",
                                    "+.",
                                    "-",
                                    "+",
                                    "",
                                    " ",
                                    "   1.5  ",
                                    "1E",
                                    "1E+",
                                    "1E-",
                                    "1.5E 3",
                                    "1-2",
                                    "E5",
                                    "++1",
                                    "1..2",
                                    "1E5E",
                                    "1.5E+2",
                                    "-2.5E-1",
                                    "0.1",
                                    "0.3",
                                    "123456789012345678",
                                    "1234567890123456789",
                                    "12345678901234567890",
                                    "9007199254740993",
                                    "9007199254740992.5",
                                    "0.000000000000000000001",
                                    "1E22",
                                    "1E23",
                                    "1E-22",
                                    "1E-23",
                                    "4.9406564584124654E-324",
                                    "2.4703282292062328E-324",
                                    "1.7976931348623157E308",
                                    "1.7976931348623159E308",
                                    "1E400",
                                    "-1E400",
                                    "1E-400",
                                    "1E99999999999",
                                    "1E-99999999999",
                                    "00000000000000000000000001.5",
                                    "0.00000000000000000000000012345678901234567890123",
                                    "2.2250738585072011E-308",
                                    std::string(79, '1'),
                                    "1" + std::string(40, '0') + "E-40",
                                    "-" + std::string(30, '9') + ".9"};
  // And many texts made of the same characters, digits weighted.
  const std::string alphabet = "0123456789012345678901234567890123456789.+-E ";
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int k = 0; k < 20000; ++k) {
    std::string t;
    const uint32_t len = 1 + next() % 30;
    for (uint32_t i = 0; i < len; ++i) t.push_back(alphabet[next() % alphabet.size()]);
    texts.push_back(t);
  }
  int mismatches = 0;
  for (const std::string& t : texts) {
    double want = 0.0;
    const bool want_read = std::sscanf(t.c_str(), "%lf", &want) == 1;
    double got = 0.0;
    const bool got_read = scan_double(t.c_str(), got);
    const bool same =
        got_read == want_read && (!want_read || std::memcmp(&got, &want, sizeof got) == 0);
    if (!same && ++mismatches <= 10) {
      ADD_FAILURE() << "'" << t << "': read " << got_read << " " << got << ", sscanf " << want_read
                    << " " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Nvec, ShortVectorsGiveTheZeroVector) {
  struct Case {
    XYZ in;
    XYZ out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},        {{1e-11, 0, 0}, {0, 0, 0}},
      {{0, -9.9e-11, 0}, {0, 0, 0}}, {{6e-11, 0, 8e-11 * 0.99}, {0, 0, 0}},
      {{1e-10, 0, 0}, {1, 0, 0}},  // exactly 1e-10 long: normalised
      {{0, 0, -2e-10}, {0, 0, -1}},  {{0, 3, 4}, {0, 0.6, 0.8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in.x) + " " + std::to_string(c.in.y) + " " +
                 std::to_string(c.in.z));
    const XYZ v = nvec(c.in);
    EXPECT_DOUBLE_EQ(v.x, c.out.x);
    EXPECT_DOUBLE_EQ(v.y, c.out.y);
    EXPECT_DOUBLE_EQ(v.z, c.out.z);
    EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
  }
}

}  // namespace
}  // namespace tavrin
