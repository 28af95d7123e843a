#pragma once

#include <string>
#include <vector>

#include "igs/diagnostics.hpp"
#include "igs/iges_file.hpp"
#include "support/iges_builder.hpp"
#include "support/messages.hpp"

namespace tavrin::test {

// Records joined with the same terminator after each: for the files that the
// IGES builder cannot lay out (every directory field set, deliberately broken
// sections), made record by record with record().
inline std::string join(const std::vector<std::string>& records, const std::string& term = "\n") {
  std::string s;
  for (const std::string& r : records) s += r + term;
  return s;
}

// An IGES reader over bytes in memory, collecting its non-fatal messages.
struct Reader {
  explicit Reader(const std::string& bytes) { igs.open_memory(bytes); }
  std::string messages;
  Diagnostics diag{[this](std::string_view line) { messages.append(line); }};
  IgesFile igs{diag};
};

// The text of the fatal error that f raises, or "(none)".
template <typename F>
std::string fatal_of(F&& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.what();
  }
  return "(none)";
}

}  // namespace tavrin::test
