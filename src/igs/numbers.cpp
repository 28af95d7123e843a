#include "igs/numbers.hpp"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace tavrin {

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// Three ways to the same correctly rounded double, fastest first. A number
// of at most 19 significant digits whose digits make an integer m <= 2^53
// and whose power of ten is within 10^+-22 is m times or divided by that
// power: two exact doubles and one rounding, which is the correctly rounded
// result. Other decimal numbers go to the library's exact reader
// (std::from_chars), and whatever that does not take (values out of range,
// and the forms that are not plain decimals: hexadecimal, inf, nan) to strtod.
bool scan_double(const char* text, double& value) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const char* const digits_start = p;
  uint64_t m = 0;
  int significant = 0;
  int exp10 = 0;
  bool any_digit = false;
  bool inexact = false;
  for (; is_digit(*p); ++p) {
    any_digit = true;
    const int d = *p - '0';
    if (significant < 19) {
      if (m != 0 || d != 0) {
        m = m * 10 + static_cast<uint64_t>(d);
        ++significant;
      }
    } else {
      ++exp10;
      if (d != 0) inexact = true;
    }
  }
  if (*p == '.') {
    for (++p; is_digit(*p); ++p) {
      any_digit = true;
      const int d = *p - '0';
      if (significant < 19) {
        if (m != 0 || d != 0) {
          m = m * 10 + static_cast<uint64_t>(d);
          ++significant;
        }
        --exp10;
      } else if (d != 0) {
        inexact = true;
      }
    }
  }
  const bool hex = digits_start[0] == '0' && (digits_start[1] == 'x' || digits_start[1] == 'X');
  if (any_digit && !hex) {
    if (*p == 'e' || *p == 'E') {
      const char* q = p + 1;
      bool exp_negative = false;
      if (*q == '+' || *q == '-') {
        exp_negative = *q == '-';
        ++q;
      }
      if (is_digit(*q)) {
        int e = 0;
        for (; is_digit(*q); ++q) {
          if (e < 100000) e = e * 10 + (*q - '0');
        }
        exp10 += exp_negative ? -e : e;
        p = q;
      }
    }
    if (m == 0 && !inexact) {
      value = negative ? -0.0 : 0.0;
      return true;
    }
    if (!inexact && m <= uint64_t{1} << 53 && exp10 >= -22 && exp10 <= 22) {
      double v = static_cast<double>(m);
      v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
      value = negative ? -v : v;
      return true;
    }
    double v = 0.0;
    const auto r = std::from_chars(digits_start, p, v, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == p) {
      value = negative ? -v : v;
      return true;
    }
  }
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text) return false;
  value = v;
  return true;
}

}  // namespace tavrin
