#pragma once

#include <string>

#include "convert/options.hpp"
#include "igs/diagnostics.hpp"

namespace tavrin {

// One conversion: opens the IGES input and the DXF output (keeping an
// existing output when overwriting is off, and never opening the input itself
// as the output), writes the document around every directory entry that
// passes the blank-status and subordinate filters, and closes both. Every
// failure is fatal (FatalError); the DXF written so far then stays on disk.
void tavrin(const std::string& InFileName, const std::string& OutFileName, const Options& opt,
            const Diagnostics& diag);

// The name to open for an input that may differ in ASCII case from the name
// typed, as DOS names do: the name itself when it exists, else the one file
// of its directory that matches it ignoring case, else the name itself.
std::string find_input(const std::string& name);

}  // namespace tavrin
