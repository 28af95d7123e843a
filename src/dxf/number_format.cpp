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

// The six decimals of f, 0 <= f < 10^6, with leading zeros.
char* put_six(char* out, uint32_t f) {
  const uint32_t hi = f / 10000;
  const uint32_t mid = f / 100 % 100;
  const uint32_t lo = f % 100;
  std::memcpy(out, kPairs + 2 * hi, 2);
  std::memcpy(out + 2, kPairs + 2 * mid, 2);
  std::memcpy(out + 4, kPairs + 2 * lo, 2);
  return out + 6;
}

}  // namespace

// A finite double is m * 2^e exactly. When it is below 2^64 its integer part
// and its fraction are exact integers of at most 128 bits, and the fraction
// rounded to six decimals, ties to even, is what "%f" prints; larger values
// are integers and go to the library's exact formatter.
char* put_f(char* out, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  if (bits >> 63) *out++ = '-';
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    std::memcpy(out, fraction != 0 ? "nan" : "inf", 3);
    return out + 3;
  }
  const uint64_t m = biased == 0 ? fraction : fraction | uint64_t{1} << 52;
  const int e = biased == 0 ? -1074 : biased - 1075;
  if (e > 11) {
    // At least 2^64, an integer: rare enough for the library.
    const auto r = std::to_chars(out, out + kMaxFixed, std::fabs(v), std::chars_format::fixed, 6);
    return r.ptr;
  }
  uint64_t whole = 0;
  uint64_t six = 0;
  if (e >= 0) {
    whole = m << e;
  } else {
    const int shift = -e;
    // m * 10^6 < 2^73, so below 2^(shift - 1) the fraction rounds to 0.
    if (shift < 64) whole = m >> shift;
    const uint64_t rest = shift < 64 ? m & ((uint64_t{1} << shift) - 1) : m;
    if (shift <= 74 && rest != 0) {
      const uint128 scaled = static_cast<uint128>(rest) * kMillion;
      six = static_cast<uint64_t>(scaled >> shift);
      const uint128 below = scaled - (static_cast<uint128>(six) << shift);
      const uint128 half = static_cast<uint128>(1) << (shift - 1);
      if (below > half || (below == half && (six & 1) != 0)) ++six;
      if (six == kMillion) {
        six = 0;
        ++whole;
      }
    }
  }
  out = std::to_chars(out, out + 24, whole).ptr;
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
