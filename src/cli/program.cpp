#include "cli/program.hpp"

#include "cli/arguments.hpp"
#include "cli/driver.hpp"
#include "cli/names.hpp"
#include "cli/texts.hpp"
#include "igs/diagnostics.hpp"

namespace tavrin {

void help(Console& console) {
  for (const char* line : text::kHelp) {
    console.out_text(line);
    console.out_text("\n");
  }
}

int run_program(const std::vector<std::string>& args, Console& console) {
  const Diagnostics diag([&console](std::string_view line) { console.err_text(line); });
  try {
    ArgReader reader(args);
    CommandLine cl = read_arguments(reader, diag);
    if (cl.opt.fouthlp) help(console);
    if (!cl.opt.fouthlp && cl.InFileName.empty()) {
      console.out_text(text::kPrompt);
      cl.InFileName = console.read_line();
      console.out_raw("\b\r");
    }
    if (cl.InFileName.empty()) {
      console.flush();
      return 0;
    }
    const FileNames names = derive_names(cl.InFileName, cl.OutPath, cl.OutName);
    console.out_raw("Input File : " + names.InFileName + "\n");
    console.out_raw("Output File: " + names.OutFileName + "\n");
    console.flush();
    tavrin(names.InFileName, names.OutFileName, cl.opt, diag);
    console.err_text("Normal End******\n");
    console.flush();
    return 0;
  } catch (const FatalError& e) {
    console.flush();
    console.err_text(Diagnostics::line(e.what()));
    console.flush();
    return 1;
  }
}

}  // namespace tavrin
