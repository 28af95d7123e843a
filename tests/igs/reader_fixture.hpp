#pragma once

#include <string>
#include <vector>

#include "igs/diagnostics.hpp"
#include "igs/iges_file.hpp"
#include "support/iges_builder.hpp"
#include "support/lines.hpp"
#include "support/messages.hpp"

namespace tavrin::test {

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
