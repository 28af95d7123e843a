#pragma once

#include <string>
#include <vector>

#include "cli/console.hpp"

namespace tavrin {

// The whole program: options, help, prompt, names, conversion. `args` are
// the arguments after the program name. Returns the exit status: 0 after a
// conversion, the help, or when no input name was given; 1 after a fatal
// error or when standard output or standard error could not be written. A
// batch run (--batch) returns 0 when every input converted or was skipped,
// 1 when any failed, and 2 for a fault in its command line.
int run_program(const std::vector<std::string>& args, Console& console);

// The program's own short help (Shift-JIS), for -H.
void help(Console& console);
// The English usage, for --help: the options of both kinds and the exit statuses.
void usage(Console& console);

}  // namespace tavrin
