#include "dxf/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavrin {

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr uint64_t kMillion = 1000000;

// "00" to "99".
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// n / 100 and n / 10000 for every 32-bit n, by the multiplications a
// compiler would choose itself (it does not always, in a block it deems
// cold).
uint32_t by_100(uint32_t n) {
  return static_cast<uint32_t>((uint64_t{n} * 1374389535u) >> 37);
}
uint32_t by_10000(uint32_t n) {
  return static_cast<uint32_t>((uint64_t{n} * 3518437209u) >> 45);
}

// The six decimals of f, 0 <= f < 10^6, with leading zeros.
char* put_six(char* out, uint32_t f) {
  const uint32_t hi = by_10000(f);
  const uint32_t rest = f - hi * 10000;
  const uint32_t mid = by_100(rest);
  const uint32_t lo = rest - mid * 100;
  std::memcpy(out, kPairs + 2 * hi, 2);
  std::memcpy(out + 2, kPairs + 2 * mid, 2);
  std::memcpy(out + 4, kPairs + 2 * lo, 2);
  return out + 6;
}

// The digits of w; the usual values of a drawing, below 10^4, by pairs.
char* put_whole(char* out, uint64_t w) {
  if (w >= 10000) return std::to_chars(out, out + 24, w).ptr;
  const uint32_t v = static_cast<uint32_t>(w);
  if (v < 10) {
    *out = static_cast<char>('0' + v);
    return out + 1;
  }
  if (v < 100) {
    std::memcpy(out, kPairs + 2 * v, 2);
    return out + 2;
  }
  const uint32_t hundreds = by_100(v);
  const uint32_t units = v - hundreds * 100;
  if (v < 1000) {
    *out = static_cast<char>('0' + hundreds);
    std::memcpy(out + 1, kPairs + 2 * units, 2);
    return out + 3;
  }
  std::memcpy(out, kPairs + 2 * hundreds, 2);
  std::memcpy(out + 2, kPairs + 2 * units, 2);
  return out + 4;
}

}  // namespace

// A finite double is m * 2^e exactly. Below 2^64 its integer part is an
// exact 64-bit integer and its fraction times 10^6 an exact 128-bit product;
// that product rounded to an integer, ties to even, gives the six decimals
// "%f" prints. Larger values are integers and go to the library's exact
// formatter.

// put_f of the values a drawing seldom holds, past the sign: those that are
// not finite, those of 2^64 and above, and those below 2^-11 that are not 0.
[[gnu::noinline, gnu::cold]] char* put_f_rare(char* out, double a, uint64_t m, int e) {
  char* const limit = out + kMaxFixed - 1;
  if (std::isnan(a) || std::isinf(a)) {
    std::memcpy(out, std::isnan(a) ? "nan" : "inf", 3);
    return out + 3;
  }
  if (e > 11) {
    // At least 2^64, an integer.
    return std::to_chars(out, limit, a, std::chars_format::fixed, 6).ptr;
  }
  uint64_t six = 0;
  if (e >= -74) {
    // Below 2^-11: m * 10^6 < 2^73, so below 2^(shift - 1) it rounds to 0.
    const int shift = -e;
    const uint128 scaled = static_cast<uint128>(m) * kMillion;
    six = static_cast<uint64_t>(scaled >> shift);
    const uint128 below = scaled - (static_cast<uint128>(six) << shift);
    const uint128 half = static_cast<uint128>(1) << (shift - 1);
    if (below > half || (below == half && (six & 1) != 0)) ++six;
  }
  std::memcpy(out, "0.", 2);
  return put_six(out + 2, static_cast<uint32_t>(six));
}

char* put_f(char* out, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  if (bits >> 63) *out++ = '-';
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const uint64_t m = biased == 0 ? fraction : fraction | uint64_t{1} << 52;
  const int e = biased == 0 ? -1074 : biased - 1075;
  uint64_t whole = 0;
  uint64_t six = 0;
  if (e >= 0) {
    if (e > 11) [[unlikely]]
      return put_f_rare(out, std::fabs(v), m, e);
    whole = m << e;
  } else if (e >= -64) {
    // The fraction as a 64-bit binary fraction, times 10^6: the high half is
    // the six decimals, the low half what is left below them.
    const int shift = -e;
    whole = shift < 64 ? m >> shift : 0;
    const uint64_t f = shift < 64 ? m << (64 - shift) : m;
    const uint128 scaled = static_cast<uint128>(f) * kMillion;
    six = static_cast<uint64_t>(scaled >> 64);
    const uint64_t below = static_cast<uint64_t>(scaled);
    constexpr uint64_t kHalf = uint64_t{1} << 63;
    if (below > kHalf || (below == kHalf && (six & 1) != 0)) ++six;
    if (six == kMillion) {
      six = 0;
      ++whole;
    }
  } else if (m != 0) [[unlikely]] {
    return put_f_rare(out, std::fabs(v), m, e);
  }
  out = put_whole(out, whole);
  *out++ = '.';
  return put_six(out, static_cast<uint32_t>(six));
}

void append_f(std::string& out, double v) {
  char buf[kMaxFixed];
  out.append(buf, put_f(buf, v));
}

std::string format_f(double v) {
  std::string s;
  append_f(s, v);
  return s;
}

std::string format_extent(double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%15.6f", v);
  std::string s(buf);
  for (int digits = 7; s.size() > 15 && digits >= 0; --digits) {
    std::snprintf(buf, sizeof buf, "%15.*e", digits, v);
    s = buf;
  }
  return s;
}

}  // namespace tavrin
