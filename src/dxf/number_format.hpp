#pragma once

#include <string>

namespace tavrin {

// Appends v as C's "%f" writes it in the C locale: six decimals, a leading
// minus for negative values (negative zero included), "inf", "-inf", "nan"
// and "-nan" for the values that are not finite.
void append_f(std::string& out, double v);
std::string format_f(double v);

// An extents value for the header: "%15.6f" when that fits in 15 characters,
// else "%15.7e" with fewer digits as needed, so that it always takes exactly
// 15 characters.
std::string format_extent(double v);

}  // namespace tavrin
