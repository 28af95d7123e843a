#pragma once

#include <string>

#include "convert/options.hpp"
#include "convert/tally.hpp"
#include "dxf/output_sink.hpp"
#include "igs/diagnostics.hpp"
#include "igs/iges_file.hpp"

namespace tavrin {

// One conversion: opens the IGES input and the DXF output (keeping an
// existing output when overwriting is off), writes the document around every
// directory entry that passes the blank-status and subordinate filters, and
// closes both. Every failure is fatal (FatalError); the DXF written so far
// then stays on disk, except under --atomic, where the output name keeps
// what it held before. tally, when given, is filled as convert_document
// fills it.
void tavrin(const std::string& InFileName, const std::string& OutFileName, const Options& opt,
            const Diagnostics& diag, EntityTally* tally = nullptr);

// Writes the whole DXF document of an open IGES file into a sink: HEADER,
// TABLES, every entry that passes the filters, the end and the extents. The
// sink is not closed; on a fatal error what was written so far is handed to
// it before the error goes on. tally, when given, receives what became of
// every entry the walk met and the records written, also on a fatal error.
void convert_document(IgesFile& igs, OutputSink& sink, const Options& opt, const Diagnostics& diag,
                      EntityTally* tally = nullptr);

// The name to open for an input that may differ in ASCII case from the name
// typed, as DOS names do: the name itself when it exists, else the one file
// of its directory that matches it ignoring case, else the name itself.
std::string find_input(const std::string& name);

}  // namespace tavrin
