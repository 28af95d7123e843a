#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/console.hpp"
#include "cli/program.hpp"

int main(int argc, char* argv[]) {
  // Only the character set comes from the user's locale; numbers are read
  // and written in the C locale whatever it says.
  std::setlocale(LC_CTYPE, "");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  tavrin::Console console(stdin, stdout, stderr);
  return tavrin::run_program(args, console);
}
