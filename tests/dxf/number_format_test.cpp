#include "dxf/number_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tavrin {
namespace {

std::string c_format(const char* format, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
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
  int failures = 0;
  for (double v : values) {
    const std::string want = c_format("%f", v);
    const std::string got = format_f(v);
    if (got != want && ++failures <= 20) {
      ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint64_t>(v) << ": got " << got
                    << ", printf gives " << want;
    }
  }
  EXPECT_EQ(failures, 0);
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
    const std::string wide = c_format("%15.6f", v);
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

}  // namespace
}  // namespace tavrin
