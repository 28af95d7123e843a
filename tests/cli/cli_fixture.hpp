#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.hpp"
#include "igs/diagnostics.hpp"
#include "support/cp932.hpp"

namespace tavrin::test {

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
