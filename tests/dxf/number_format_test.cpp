// Reals as C's "%f" writes them, integers as "%d" writes them, and the
// fixed-width extents of the header: every kind of double against printf
// itself, at every binary exponent, at the edges of the integer widths the
// formatter works in and of its digit tables, and at every kind of tie of
// the sixth decimal.

#include "dxf/number_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/printf_text.hpp"

namespace tavrin {
namespace {

using test::printf_text;

std::string put(double v) {
  char buf[kMaxFixed];
  return std::string(buf, put_f(buf, v));
}

// Compares a formatter with "%f" on every value; reports the first few that differ.
template <typename Format>
void expect_as_printf(const std::vector<double>& values, Format format) {
  int failures = 0;
  for (double v : values) {
    const std::string want = printf_text("%f", v);
    const std::string got = format(v);
    if (got != want && ++failures <= 20) {
      ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint64_t>(v) << ": got " << got
                    << ", printf gives " << want;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Every kind of double the writers meet, and the kinds where a formatter of
// its own is most likely to part from the C library.
std::vector<double> table_of_values() {
  std::vector<double> v;
  auto both = [&v](double x) {
    v.push_back(x);
    v.push_back(-x);
  };
  // Random bit patterns: every exponent, denormals, NaN payloads.
  std::mt19937_64 rng(20240613);
  for (int i = 0; i < 20000; ++i) v.push_back(std::bit_cast<double>(rng()));
  // Random values of drawing size, and random values near the rounding of
  // the sixth decimal.
  std::uniform_real_distribution<double> drawing(-1e6, 1e6);
  for (int i = 0; i < 20000; ++i) v.push_back(drawing(rng));
  std::uniform_int_distribution<int64_t> micro(-10000000000, 10000000000);
  for (int i = 0; i < 10000; ++i) {
    const double h = (static_cast<double>(micro(rng)) + 0.5) / 1e6;
    v.push_back(h);
    v.push_back(std::nextafter(h, 0.0));
    v.push_back(std::nextafter(h, h * 2));
  }
  // Powers of ten and their neighbours.
  for (int e = -324; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    both(p);
    both(std::nextafter(p, 0.0));
    both(std::nextafter(p, DBL_MAX));
    both(5 * p);
  }
  // Exact halfway cases at the seventh decimal: k / 2^7 ... k / 2^20 have a
  // 5 in the last place, so the rounding rule of ties decides.
  for (int bits = 7; bits <= 20; ++bits) {
    for (int k = 1; k < 400; k += 2) both(std::ldexp(k, -bits) + (k % 7));
  }
  // 0.0000005 and friends: just above or below the halfway point in binary.
  for (int k = 0; k < 2000; ++k) both(k * 1e-6 + 5e-7);
  // Zero and the values that round to it.
  both(0.0);
  both(1e-7);
  both(4.9999999e-7);
  both(5e-7);
  both(DBL_MIN);
  both(std::numeric_limits<double>::denorm_min());
  // Huge values and integers near the end of exact doubles.
  both(DBL_MAX);
  both(9007199254740992.0);
  both(9007199254740993.0);
  both(1e22);
  both(1e23);
  both(123456789012345678.0);
  // Not finite.
  v.push_back(std::numeric_limits<double>::infinity());
  v.push_back(-std::numeric_limits<double>::infinity());
  v.push_back(std::numeric_limits<double>::quiet_NaN());
  v.push_back(-std::numeric_limits<double>::quiet_NaN());
  v.push_back(std::bit_cast<double>(uint64_t{0x7ff0000000000001}));
  v.push_back(std::bit_cast<double>(uint64_t{0xfff8000000000123}));
  return v;
}

TEST(FormatF, MatchesCPrintfForEveryValue) {
  const std::vector<double> values = table_of_values();
  ASSERT_GT(values.size(), 50000u);
  expect_as_printf(values, format_f);
}

TEST(FormatF, AppendsToWhatIsThere) {
  std::string s = "x=";
  append_f(s, -1.5);
  append_f(s, 2.0);
  EXPECT_EQ(s, "x=-1.5000002.000000");
}

TEST(FormatF, SpecialValues) {
  const struct {
    double v;
    const char* want;
  } cases[] = {
      {-0.0, "-0.000000"},
      {-1e-9, "-0.000000"},
      {0.0000005, "0.000000"},  // just below the halfway point in binary
      {0.0000015, "0.000002"},  // just above it
      {1.0 / 128, "0.007812"},  // exactly halfway: ties to even
      {3.0 / 128, "0.023438"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f(c.v), c.want);
}

TEST(FormatExtent, NeverWiderThan15AndPrintfWhereThatFits) {
  for (double v : table_of_values()) {
    const std::string wide = printf_text("%15.6f", v);
    const std::string got = format_extent(v);
    if (wide.size() == 15) {
      ASSERT_EQ(got, wide);
    } else {
      ASSERT_EQ(got.size(), 15u) << got;
    }
  }
}

TEST(FormatExtent, Examples) {
  const struct {
    double v;
    const char* want;
  } cases[] = {
      {10.0, "      10.000000"},
      {-5.0, "      -5.000000"},
      {0.0, "       0.000000"},
      {420.0, "     420.000000"},
      // The widest values that fit: 8 digits before the point, 7 when negative.
      {99999999.999999, "99999999.999999"},
      {-9999999.999999, "-9999999.999999"},
      // Rounded up into a ninth digit: exponent form, right-aligned.
      {99999999.9999996, "  1.0000000e+08"},
      {-10000000.0, " -1.0000000e+07"},
      {123456789.0, "  1.2345679e+08"},
      {DBL_MAX, " 1.7976931e+308"},
      {-DBL_MAX, "-1.7976931e+308"},
      {std::numeric_limits<double>::infinity(), "            inf"},
      {-std::numeric_limits<double>::quiet_NaN(), "           -nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_extent(c.v), c.want);
}

TEST(PutF, EveryBinaryExponent) {
  std::mt19937_64 rng(42);
  std::vector<double> v;
  for (uint64_t biased = 0; biased < 0x7FF; ++biased) {
    // The smallest and largest mantissa of the exponent, and random ones.
    for (uint64_t m : {uint64_t{0}, uint64_t{1}, (uint64_t{1} << 52) - 1}) {
      v.push_back(std::bit_cast<double>(biased << 52 | m));
    }
    for (int i = 0; i < 40; ++i) {
      v.push_back(std::bit_cast<double>(biased << 52 | (rng() & ((uint64_t{1} << 52) - 1))));
    }
  }
  for (size_t i = 0, n = v.size(); i < n; ++i) v.push_back(-v[i]);
  expect_as_printf(v, put);
}

TEST(PutF, TiesAndNearTiesOfTheSixthDecimal) {
  std::vector<double> v;
  // An odd number of 128ths is exactly halfway between two millionths.
  for (double whole : {0.0, 1.0, 2.0, 7.0, 1e3, 123456.0, 4294967296.0, 35184372088832.0}) {
    for (int k = 1; k < 256; k += 2) {
      const double t = whole + k / 128.0;
      v.push_back(t);
      v.push_back(-t);
      v.push_back(std::nextafter(t, 0.0));
      v.push_back(std::nextafter(t, 1e300));
    }
  }
  // Values that round up into the next whole number: x.9999995 and near.
  for (double whole : {0.0, 9.0, 99.0, 999999.0, 8589934591.0}) {
    for (double f : {0.9999995, 0.99999949999, 0.99999950001, 0.999999, 0.9999999999}) {
      v.push_back(whole + f);
      v.push_back(-(whole + f));
    }
  }
  // Around 5e-7, the smallest value that rounds away from zero.
  for (double t = 4.99e-7; t < 5.01e-7; t += 1e-11) {
    v.push_back(t);
    v.push_back(-t);
  }
  expect_as_printf(v, put);
}

TEST(PutF, EdgesOfTheIntegerWidths) {
  std::vector<double> v;
  // Powers of two around 2^53 (no fraction left), 2^64 (the end of the
  // integer part kept in 64 bits) and the fraction widths of 44, 64 and 74 bits.
  for (int e = -80; e <= 70; ++e) {
    const double p = std::ldexp(1.0, e);
    for (double d : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 3 * p, p * 1.5}) {
      v.push_back(d);
      v.push_back(-d);
    }
  }
  expect_as_printf(v, put);
}

// Where the formatter changes how it works: the ends of the range it splits
// into a 64-bit whole part and a fraction (2^-11, 2^63), and the widths of
// the whole part where its digits come from one table entry, two, or the
// long path (1000, 10^6). At each, values just below, at and above, those
// whose sixth decimal rounds up into the next whole number, and ties.
TEST(PutF, EdgesOfItsPathsAndDigitTables) {
  std::vector<double> v;
  const double edges[] = {0x1p-12, 0x1p-11, 0x1p-10, 0x1p62, 0x1p63, 0x1p64, 1.0,    10.0, 100.0,
                          1e3,     1e4,     1e5,     1e6,    1e7,    1e9,    0x1p32, 1e12, 0x1p53};
  for (double edge : edges) {
    for (double d : {-1e-6, -5e-7, -4.999e-7, 0.0, 4.999e-7, 5e-7, 1e-6, -0.5, 0.5}) {
      const double x = edge + d;
      for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) {
        v.push_back(y);
        v.push_back(-y);
      }
    }
    // Odd 128ths just below the edge are exact ties of the sixth decimal.
    for (int k = 1; k < 128; k += 2) {
      const double t = edge - k / 128.0;
      if (t > 0) v.push_back(t);
    }
  }
  // x.9999995 and its neighbours, rounding into one more whole digit.
  for (double whole : {0.0, 9.0, 99.0, 999.0, 9999.0, 99999.0, 999999.0, 9999999.0}) {
    const double x = whole + 0.9999995;
    for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) {
      v.push_back(y);
      v.push_back(-y);
    }
  }
  expect_as_printf(v, put);
}

// Values of every width of whole part, one to nineteen digits, with random
// fractions and with fractions that are exact ties of the sixth decimal.
TEST(PutF, RandomValuesOfEveryWholeWidth) {
  std::mt19937_64 rng(20261220);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> v;
  for (int digits = 1; digits <= 19; ++digits) {
    const double low = std::pow(10.0, digits - 1);
    for (int i = 0; i < 2000; ++i) {
      const double x = low + unit(rng) * 9 * low;
      v.push_back(x);
      v.push_back(-x);
      // A whole number with an odd number of 2^-7 to 2^-20 added: a tie when
      // the sum is exact.
      const int bits = 7 + static_cast<int>(rng() % 14);
      const double tie =
          std::floor(x) + std::ldexp(static_cast<double>(rng() % 1000 * 2 + 1), -bits);
      v.push_back(tie);
      v.push_back(std::nextafter(tie, 0.0));
      v.push_back(std::nextafter(tie, 1e300));
    }
  }
  expect_as_printf(v, put);
}

// The formatter may overwrite bytes of its room behind the end it returns,
// never past the room, and what stood there before does not matter.
TEST(PutF, WritesTheSameOverAnyContentsAndStaysInItsRoom) {
  constexpr size_t kGuard = 64;
  int failures = 0;
  for (double v : table_of_values()) {
    for (char fill : {'\0', '#', '9'}) {
      char buf[kMaxFixed + kGuard];
      std::memset(buf, fill, sizeof buf);
      const std::string got(buf, put_f(buf, v));
      const bool guard_kept =
          std::all_of(buf + kMaxFixed, buf + sizeof buf, [fill](char c) { return c == fill; });
      if ((got != printf_text("%f", v) || !guard_kept) && ++failures <= 10) {
        ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint64_t>(v) << ": got " << got
                      << (guard_kept ? "" : ", wrote past its room");
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(PutD, MatchesCPrintf) {
  std::vector<int32_t> v = {0,
                            1,
                            9,
                            10,
                            99,
                            100,
                            999,
                            1000,
                            1001,
                            -1,
                            -9,
                            -10,
                            -999,
                            -1000,
                            65535,
                            65536,
                            999999999,
                            1000000000,
                            INT32_MAX,
                            INT32_MIN,
                            INT32_MIN + 1,
                            INT32_MAX - 1};
  for (int32_t i = -1100; i <= 1100; ++i) v.push_back(i);
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) v.push_back(static_cast<int32_t>(rng()));
  int failures = 0;
  for (int32_t x : v) {
    char buf[kMaxDecimal + 8];
    std::memset(buf, '#', sizeof buf);
    const std::string got(buf, put_d(buf, x));
    const bool guard_kept =
        std::all_of(buf + kMaxDecimal, buf + sizeof buf, [](char c) { return c == '#'; });
    if ((got != printf_text("%d", x) || !guard_kept) && ++failures <= 10) {
      ADD_FAILURE() << x << ": got " << got << (guard_kept ? "" : ", wrote past its room");
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(PutF, AppendsWhereTheTextEnds) {
  char buf[kMaxFixed + 8] = "ab";
  char* end = put_f(buf + 2, -12.5);
  EXPECT_EQ(std::string(buf, end), "ab-12.500000");
}

}  // namespace
}  // namespace tavrin
