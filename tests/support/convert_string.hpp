#pragma once

#include <string>

#include "convert/document.hpp"
#include "convert/options.hpp"
#include "dxf/output_sink.hpp"
#include "igs/diagnostics.hpp"
#include "igs/iges_file.hpp"

namespace tavrin::test {

// The result of converting an IGES text in memory.
struct Conversion {
  std::string dxf;       // the DXF bytes, complete or as far as written
  std::string messages;  // every diagnostic line, in order, the fatal one last
  bool fatal = false;
};

// Converts what `open` puts into a new IGES reader (it is called with the
// reader before anything is read).
template <class Open>
Conversion convert_with(Open open, const Options& opt) {
  Conversion c;
  const Diagnostics diag([&c](std::string_view line) { c.messages.append(line); });
  IgesFile igs(diag);
  open(igs);
  StringSink sink;
  try {
    convert_document(igs, sink, opt, diag);
  } catch (const FatalError& e) {
    c.fatal = true;
    c.messages += Diagnostics::line(e.what());
  }
  c.dxf = sink.data();
  return c;
}

inline Conversion convert_string(const std::string& iges, const Options& opt = Options{}) {
  return convert_with([&iges](IgesFile& igs) { igs.open_memory(iges); }, opt);
}

}  // namespace tavrin::test
