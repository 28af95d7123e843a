#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace tavrin::test {

// What strtod reads from a whole text: whether it reads a number, and the
// bits of the double it gives.
struct StrtodRead {
  bool ok = false;
  uint64_t bits = 0;
};

inline StrtodRead strtod_of(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {};
  return {true, std::bit_cast<uint64_t>(v)};
}

inline std::string random_digits(std::mt19937_64& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
  return s;
}

// Decimal texts of every shape the characters of a parameter can make: signs,
// blanks before and inside, leading and trailing zeros, 0 to 40 digits on
// either side of the point, exponents of every size with and without sign
// (written E or e), exponents without digits, and what follows a number.
inline std::vector<std::string> random_decimals(int count) {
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
    s += random_digits(rng, whole);
    if (rng() % 4 != 0) s += ".";
    s += random_digits(rng, frac);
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
// exponent forms (with a lower-case e), over every binary exponent,
// subnormals included.
inline std::vector<std::string> printed_doubles(int count) {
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

}  // namespace tavrin::test
