#include "dxf/number_format.hpp"

#include <charconv>
#include <cstdio>

namespace tavrin {

namespace number_detail {

// A finite double is m * 2^e exactly. Below 2^64 its integer part is an
// exact 64-bit integer and, from 2^-12 on, its fraction times 2^64 too; the
// fraction times 10^6 is then an exact 128-bit product whose high half,
// rounded ties to even by the low half, is the six decimals "%f" prints.
// Below 2^-12 the six decimals are m * 10^6 / 2^-e rounded ties to even;
// m * 10^6 < 2^73, so from 2^-74 on the quotient is 0 and what is left below
// a half. From 2^64 on the values are integers, which the library's
// formatter writes exactly.
char* put_f_general(char* out, uint64_t magnitude) {
  const int biased = static_cast<int>(magnitude >> 52);
  const uint64_t fraction = magnitude & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    std::memcpy(out, fraction != 0 ? "nan" : "inf", 3);
    return out + 3;
  }
  const uint64_t m = biased == 0 ? fraction : fraction | uint64_t{1} << 52;
  const int e = biased == 0 ? -1074 : biased - 1075;
  if (e > 11) {
    const double a = std::bit_cast<double>(magnitude);
    return std::to_chars(out, out + kMaxFixed - 1, a, std::chars_format::fixed, 6).ptr;
  }
  uint64_t whole = 0;
  uint64_t six = 0;
  if (e >= 0) {
    whole = m << e;
  } else if (e >= -64) {
    const int shift = -e;
    whole = shift < 64 ? m >> shift : 0;
    const uint64_t f = shift < 64 ? m << (64 - shift) : m;
    const uint128 scaled = static_cast<uint128>(f) * 1000000;
    six = static_cast<uint64_t>(scaled >> 64);
    const uint64_t below = static_cast<uint64_t>(scaled);
    constexpr uint64_t kHalf = uint64_t{1} << 63;
    if (below > kHalf || (below == kHalf && (six & 1) != 0)) ++six;
    if (six == 1000000) {
      six = 0;
      ++whole;
    }
  } else if (e >= -74) {
    const int shift = -e;
    const uint128 scaled = static_cast<uint128>(m) * 1000000;
    six = static_cast<uint64_t>(scaled >> shift);
    const uint128 below = scaled - (static_cast<uint128>(six) << shift);
    const uint128 half = static_cast<uint128>(1) << (shift - 1);
    if (below > half || (below == half && (six & 1) != 0)) ++six;
  }
  out = std::to_chars(out, out + 24, whole).ptr;
  *out++ = '.';
  out = put_padded3(out, static_cast<uint32_t>(six / 1000));
  return put_padded3(out, static_cast<uint32_t>(six % 1000));
}

char* put_whole_long(char* out, uint64_t w) {
  return std::to_chars(out, out + 24, w).ptr;
}

char* put_d_long(char* out, int32_t v) {
  return std::to_chars(out, out + kMaxDecimal, v).ptr;
}

}  // namespace number_detail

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
