#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/console.hpp"
#include "cli/program.hpp"

int main(int argc, char* argv[]) {
  // Only the character set comes from the user's locale; numbers are read
  // and written in the C locale whatever it says.
  std::setlocale(LC_CTYPE, "");
  // A pipe whose reader has gone makes a write fail (EPIPE) instead of
  // ending the program, so the failed console write can set the status.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  tavrin::Console console(stdin, stdout, stderr);
  return tavrin::run_program(args, console);
}
