#pragma once

#include <cstddef>
#include <string>

namespace tavrin {

// The longest text put_f writes: a minus, the 309 digits of the largest
// double, the point and six decimals.
inline constexpr size_t kMaxFixed = 320;

// Writes v as C's "%f" writes it in the C locale into out, which has room for
// kMaxFixed characters, and returns the end of what was written: six
// decimals, a leading minus for negative values (negative zero included),
// "inf", "-inf", "nan" and "-nan" for the values that are not finite.
char* put_f(char* out, double v);

// The same, appended to a string.
void append_f(std::string& out, double v);
std::string format_f(double v);

// An extents value for the header: "%15.6f" when that fits in 15 characters,
// else "%15.7e" with fewer digits as needed, so that it always takes exactly
// 15 characters.
std::string format_extent(double v);

}  // namespace tavrin
