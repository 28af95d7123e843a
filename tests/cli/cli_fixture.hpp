#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/options.hpp"
#include "igs/diagnostics.hpp"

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

// What reading a command line gave: the settings, the messages written on
// the way, and the text of the fatal error that stopped it ("" if none).
struct Parsed {
  CommandLine cl;
  std::string messages;
  std::string fatal;
};

inline Parsed parse(const std::vector<std::string>& args) {
  Parsed p;
  const Diagnostics diag([&p](std::string_view line) { p.messages.append(line); });
  try {
    ArgReader reader(args);
    p.cl = read_arguments(reader, diag);
  } catch (const FatalError& e) {
    p.fatal = e.what();
  }
  return p;
}

// Every argument the reader yields, in order, or the fatal text that stopped it.
inline std::vector<std::string> all_arguments(const std::vector<std::string>& args,
                                              std::string* fatal = nullptr) {
  std::vector<std::string> got;
  try {
    ArgReader reader(args);
    while (std::optional<std::string> a = reader.nextarg()) got.push_back(*a);
  } catch (const FatalError& e) {
    if (fatal) *fatal = e.what();
  }
  return got;
}

}  // namespace tavrin::test
