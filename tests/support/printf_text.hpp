#pragma once

#include <cstdio>
#include <string>

namespace tavrin::test {

// What C's printf writes for `format` and its arguments: the reference the
// program's own number formatting is held to.
template <typename... Args>
std::string printf_text(const char* format, Args... args) {
  char b[512];
  std::snprintf(b, sizeof b, format, args...);
  return b;
}

}  // namespace tavrin::test
