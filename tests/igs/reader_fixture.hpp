#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "igs/diagnostics.hpp"
#include "igs/iges_file.hpp"

namespace tavrin::test {

// One 80-column record: the text in columns 1-72 (cut or padded with blanks),
// the section letter in column 73 and the sequence number in 74-80. Used for
// records that the IGES builder cannot lay out (every directory field set,
// deliberately broken sections).
inline std::string record(const std::string& text, char letter, int seq) {
  std::string r = text.substr(0, 72);
  r.resize(72, ' ');
  char tail[16];
  std::snprintf(tail, sizeof tail, "%c%7d", letter, seq);
  return r + tail;
}

// Records joined with the same terminator after each.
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

inline std::string msg(const std::string& text) {
  return Diagnostics::line(text);
}

}  // namespace tavrin::test
