#include "dxf/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavrin {

void append_f(std::string& out, double v) {
  if (!std::isfinite(v)) {
    if (std::signbit(v)) out.push_back('-');
    out.append(std::isnan(v) ? "nan" : "inf");
    return;
  }
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  out.append(buf, r.ptr);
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
