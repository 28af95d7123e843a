#include "igs/numbers.hpp"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace tavrin {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// How many of the 8 bytes at p are digits before the first that is not, with
// their value: found in one 8-byte word, without a branch per digit.
[[gnu::always_inline]] inline int digits8(const char* p, uint64_t& value) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  uint64_t x = 0;
  std::memcpy(&x, p, 8);
  const uint64_t a = x ^ (kOnes * '0');
  // Not 0 in every byte that is no digit: a high nibble, or a low one above 9.
  const uint64_t other =
      (a & (kOnes * 0xF0)) | (((a & (kOnes * 0x0F)) + kOnes * 0x06) & (kOnes * 0x10));
  const int k = other == 0 ? 8 : std::countr_zero(other) >> 3;
  // The k digits at the top of the word, as an 8-digit number with leading zeros.
  value = eight_digits(k == 0 ? 0 : a << (8 * (8 - k)));
  return k;
}

// Adds the run of digits at p to m (m * 10^k + the k digits) and moves p past
// it; returns k. m is of no use once a number has more than 19 digits.
[[gnu::always_inline]] inline int take_digits(const char*& p, const char* end, uint64_t& m) {
  const char* q = p;
  if constexpr (std::endian::native == std::endian::little) {
    while (end - q >= 8) {
      uint64_t v = 0;
      const int k = digits8(q, v);
      m = m * kPow10Int[k] + v;
      q += k;
      if (k < 8) break;
    }
  }
  for (; q < end && is_digit(*q); ++q) m = m * 10 + static_cast<uint64_t>(*q - '0');
  const int k = static_cast<int>(q - p);
  p = q;
  return k;
}

}  // namespace

// The number is m * 10^exp10 with m below 10^19: when m <= 2^53 and the power
// is in the table, one multiplication or division of two exact doubles gives
// the correctly rounded result, which is what strtod returns.
Decimal scan_parameter(const char*& text, const char* end, double& value) {
  // A copy of the position, which the compiler may keep in a register.
  const char* p = text;
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  uint64_t m = 0;
  int digits = take_digits(p, end, m);
  int fraction = 0;
  if (p < end && *p == '.') {
    ++p;
    fraction = take_digits(p, end, m);
    digits += fraction;
  }
  text = p;
  if (digits == 0) return Decimal::kNone;
  if (digits > 19) return Decimal::kOther;
  int exp10 = -fraction;
  if (p < end && (*p == 'E' || *p == 'D')) {
    const char* q = p + 1;
    bool exp_negative = false;
    if (q < end && (*q == '+' || *q == '-')) {
      exp_negative = *q == '-';
      ++q;
    }
    if (q < end && is_digit(*q)) {
      int e = 0;
      for (; q < end && is_digit(*q); ++q) {
        if (e < 100000) e = e * 10 + (*q - '0');
      }
      exp10 += exp_negative ? -e : e;
      text = q;
    }
  }
  if (m == 0) {
    value = negative ? -0.0 : 0.0;
    return Decimal::kValue;
  }
  if (m > uint64_t{1} << 53 || exp10 < -22 || exp10 > 22) return Decimal::kOther;
  double v = static_cast<double>(m);
  v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
  value = negative ? -v : v;
  return Decimal::kValue;
}

// strtod reads exactly as "%lf" does in the C locale.
bool scan_double(const char* text, double& value) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text) return false;
  value = v;
  return true;
}

}  // namespace tavrin
