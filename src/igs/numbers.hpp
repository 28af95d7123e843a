#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrin {

// A parameter value as a directory pointer: truncated toward zero to 32 bits,
// saturating outside that range; NaN gives 0.
inline int32_t to_long(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A parameter value as a count, flag or form selector: the low 16 bits of
// to_long as a signed 16-bit value, as the 16-bit program kept them.
inline int16_t to_int(double v) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(to_long(v)) & 0xFFFFu));
}

// Reads an integer as "%d" does: leading white space, an optional sign, then
// digits. Saturates to 32 bits. Returns false when no digit follows.
inline bool scan_int(std::string_view text, int32_t& value) {
  auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v <= int64_t{1} << 32) v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  value = static_cast<int32_t>(v);
  return true;
}

// The value of eight digits held in a word as they lie in memory (the first
// digit in the lowest byte), each byte already turned into 0-9.
[[gnu::always_inline]] inline uint64_t eight_digits(uint64_t d) {
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FF;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFF;
  d = (d * 10000 + (d >> 32)) & 0x00000000FFFFFFFF;
  return d;
}

// scan_int of an 8-column field at p. The usual layout, blanks and then
// digits, is read eight bytes at once; every other goes to scan_int.
[[gnu::always_inline]] inline bool scan_field8(const char* p, int32_t& value) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    uint64_t x = 0;
    std::memcpy(&x, p, 8);
    const uint64_t y = x ^ (kOnes * ' ');
    // 0x80 in every byte that is a blank, 0 in the others.
    const uint64_t blank = ~(((y & (kOnes * 0x7F)) + kOnes * 0x7F) | y | (kOnes * 0x7F));
    const uint64_t other = ~blank & (kOnes * 0x80);
    if (other == 0) return false;  // all blank
    // The blanks, read as zeros, must all come before the first other byte.
    const uint64_t z = x + (blank >> 7) * 0x10;
    if ((blank >> (std::countr_zero(other) & ~7)) == 0 && (z & (kOnes * 0xF0)) == kOnes * 0x30 &&
        ((z + kOnes * 0x06) & (kOnes * 0xF0)) == kOnes * 0x30) {
      value = static_cast<int32_t>(eight_digits(z - kOnes * '0'));
      return true;
    }
  }
  return scan_int(std::string_view(p, 8), value);
}

// The characters a parameter number is collected from, as they are stored
// (a D reads as E); 0 for every other character, which ends the number.
inline constexpr std::array<char, 256> kNumberChars = [] {
  std::array<char, 256> t{};
  for (char c : std::string_view("0123456789.+-E ")) t[static_cast<unsigned char>(c)] = c;
  t['D'] = 'E';
  return t;
}();

// How scan_parameter ended.
enum class Decimal {
  kNone,   // no number: what strtod would not read either
  kValue,  // the value strtod would read
  kOther,  // a form scan_parameter leaves to scan_double
};

// Reads the number that the characters of a parameter spell, as strtod reads
// them once every D is made an E: blanks, a sign, digits with a point, an
// exponent written with E or D. Takes the usual numbers only (at most 19
// digits whose value fits in 53 bits, powers of ten within 10^+-22) and
// gives kOther for the others. p moves to where the number's text ends.
Decimal scan_parameter(const char*& p, const char* end, double& value);

// Reads a number as "%lf" does (leading white space, sign, digits, point,
// exponent, and the C library's other forms) from a NUL-terminated text, to
// the same double. Returns false when none is read.
bool scan_double(const char* text, double& value);

}  // namespace tavrin
