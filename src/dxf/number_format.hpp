#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tavrin {

// The longest text put_f writes: a minus, the 309 digits of the largest
// double, the point and six decimals.
inline constexpr size_t kMaxFixed = 320;

// The room put_d needs: "-2147483648" and a byte it may overwrite behind it.
inline constexpr size_t kMaxDecimal = 12;

// Writes v as C's "%f" writes it in the C locale into out, which has room for
// kMaxFixed characters, and returns the end of what was written: six
// decimals, a leading minus for negative values (negative zero included),
// "inf", "-inf", "nan" and "-nan" for the values that are not finite. Bytes
// of the room behind the end may be overwritten.
inline char* put_f(char* out, double v);

// Writes v as C's "%d" writes it into out, which has room for kMaxDecimal
// characters, and returns the end; bytes of the room behind it may be
// overwritten.
inline char* put_d(char* out, int32_t v);

// The same as put_f, appended to a string.
void append_f(std::string& out, double v);
std::string format_f(double v);

// An extents value for the header: "%15.6f" when that fits in 15 characters,
// else "%15.7e" with fewer digits as needed, so that it always takes exactly
// 15 characters.
std::string format_extent(double v);

namespace number_detail {

__extension__ typedef unsigned __int128 uint128;

// The digits of every n below 1000 in four bytes: padded, as "%03d" writes
// them (the fourth byte 0); plain, as "%d" writes them, with their count in
// the fourth byte. Copying all four bytes and moving on by the digits
// written leaves the writer free to overwrite the rest.
struct Triples {
  char padded[1000][4];
  char plain[1000][4];
};

constexpr Triples make_triples() {
  Triples t{};
  for (int n = 0; n < 1000; ++n) {
    const char digits[3] = {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                            static_cast<char>('0' + n % 10)};
    const int count = n >= 100 ? 3 : n >= 10 ? 2 : 1;
    for (int i = 0; i < 3; ++i) t.padded[n][i] = digits[i];
    for (int i = 0; i < count; ++i) t.plain[n][i] = digits[3 - count + i];
    t.plain[n][3] = static_cast<char>(count);
  }
  return t;
}

inline constexpr Triples kTriples = make_triples();

// "%d" of n < 1000; writes four bytes.
inline char* put_plain3(char* out, uint32_t n) {
  std::memcpy(out, kTriples.plain[n], 4);
  return out + kTriples.plain[n][3];
}

// "%03d" of n < 1000; writes four bytes.
inline char* put_padded3(char* out, uint32_t n) {
  std::memcpy(out, kTriples.padded[n], 4);
  return out + 3;
}

// put_f past the sign, given the bits of the magnitude; it takes every
// value, and is the path of those a drawing seldom holds: below 2^-11 and
// not 0, of 2^63 and above, and those that are not finite.
char* put_f_general(char* out, uint64_t magnitude);

// The digits of w, 10^6 <= w < 2^64.
char* put_whole_long(char* out, uint64_t w);

// "%d" of the values put_d does not take from the table.
char* put_d_long(char* out, int32_t v);

}  // namespace number_detail

// From 2^-11 up to below 2^63 a magnitude a splits exactly into its integer
// part, as a 64-bit integer, and its fraction: a - whole loses nothing, as
// the fraction is a multiple of a's last place (at least 2^-63) and below 1,
// and times 2^63 it is an exact 63-bit integer f63. Then f63 * 2 * 10^6 is
// the fraction times 2^64 times 10^6, an exact 128-bit product: its high
// half is the six decimals cut off, its low half what is left below them,
// and rounded by that, ties to even, it gives the six decimals "%f" prints.
// Zero takes a path of its own; the values outside that range go to
// put_f_general.
inline char* put_f(char* out, double v) {
  using number_detail::uint128;
  constexpr uint64_t kSign = uint64_t{1} << 63;
  constexpr uint64_t kMillion = 1000000;
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  // The minus is always written and kept only for a negative value: no
  // branch on a sign that a drawing's coordinates do not let one predict.
  *out = '-';
  out += bits >> 63;
  const uint64_t magnitude = bits & ~kSign;
  if (magnitude == 0) {
    std::memcpy(out, "0.000000", 8);
    return out + 8;
  }
  const double a = std::bit_cast<double>(magnitude);
  if (!(a >= 0x1p-11 && a < 0x1p63)) [[unlikely]]
    return number_detail::put_f_general(out, magnitude);
  const int64_t truncated = static_cast<int64_t>(a);
  uint64_t whole = static_cast<uint64_t>(truncated);
  const double fraction = a - static_cast<double>(truncated);
  const uint64_t f63 = static_cast<uint64_t>(static_cast<int64_t>(fraction * 0x1p63));
  const uint128 scaled = static_cast<uint128>(f63) * (2 * kMillion);
  // Adding just under a half, and a half for an odd high half, carries into
  // the high half exactly when the low half is above a half, or is a half
  // and the high half odd.
  const uint64_t odd = static_cast<uint64_t>(scaled >> 64) & 1;
  uint64_t six = static_cast<uint64_t>((scaled + (kSign - 1 + odd)) >> 64);
  if (six == kMillion) [[unlikely]] {
    six = 0;
    ++whole;
  }
  if (whole < 1000) {
    out = number_detail::put_plain3(out, static_cast<uint32_t>(whole));
  } else if (whole < kMillion) {
    const uint32_t w = static_cast<uint32_t>(whole);
    out = number_detail::put_plain3(out, w / 1000);
    out = number_detail::put_padded3(out, w % 1000);
  } else {
    out = number_detail::put_whole_long(out, whole);
  }
  *out++ = '.';
  const uint32_t s = static_cast<uint32_t>(six);
  out = number_detail::put_padded3(out, s / 1000);
  return number_detail::put_padded3(out, s % 1000);
}

inline char* put_d(char* out, int32_t v) {
  if (static_cast<uint32_t>(v) < 1000)
    return number_detail::put_plain3(out, static_cast<uint32_t>(v));
  return number_detail::put_d_long(out, v);
}

}  // namespace tavrin
