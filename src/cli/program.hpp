#pragma once

#include <string>
#include <vector>

#include "cli/console.hpp"

namespace tavrin {

// The whole program: options, help, prompt, names, conversion. `args` are
// the arguments after the program name. Returns the exit status: 0 after a
// conversion or when no input name was given, 1 after a fatal error.
int run_program(const std::vector<std::string>& args, Console& console);

void help(Console& console);

}  // namespace tavrin
