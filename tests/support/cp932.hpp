#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace tavrin::test {

// UTF-8 text as code page 932 bytes, converted by the C library.
inline std::string sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inleft = utf8.size();
  char* o = out.data();
  size_t oleft = out.size();
  const size_t r = iconv(cd, &in, &inleft, &o, &oleft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inleft != 0) throw std::runtime_error("not convertible");
  out.resize(out.size() - oleft);
  return out;
}

}  // namespace tavrin::test
