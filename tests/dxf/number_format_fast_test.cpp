// put_f formats most values with integer arithmetic of its own; this table
// checks it against C's "%f" over every binary exponent, at the edges of its
// integer widths and at every kind of tie of the sixth decimal.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dxf/number_format.hpp"

namespace tavrin {
namespace {

std::string c_f(double v) {
  char buf[kMaxFixed + 16];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}

std::string put(double v) {
  char buf[kMaxFixed];
  return std::string(buf, put_f(buf, v));
}

void expect_same_as_printf(const std::vector<double>& values) {
  int failures = 0;
  for (double v : values) {
    const std::string want = c_f(v);
    const std::string got = put(v);
    if (got != want && ++failures <= 20) {
      ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint64_t>(v) << ": put_f " << got
                    << ", printf " << want;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(PutFFast, EveryBinaryExponent) {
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
  expect_same_as_printf(v);
}

TEST(PutFFast, TiesAndNearTiesOfTheSixthDecimal) {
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
  expect_same_as_printf(v);
}

TEST(PutFFast, EdgesOfTheIntegerWidths) {
  std::vector<double> v;
  // Powers of two around 2^53 (no fraction left), 2^64 (the end of the
  // shortcut) and the fraction widths of 44, 64 and 74 bits.
  for (int e = -80; e <= 70; ++e) {
    const double p = std::ldexp(1.0, e);
    for (double d : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 3 * p, p * 1.5}) {
      v.push_back(d);
      v.push_back(-d);
    }
  }
  expect_same_as_printf(v);
}

TEST(PutFFast, AppendsWhereTheTextEnds) {
  char buf[kMaxFixed + 8] = "ab";
  char* end = put_f(buf + 2, -12.5);
  EXPECT_EQ(std::string(buf, end), "ab-12.500000");
}

}  // namespace
}  // namespace tavrin
