#include "cli/program.hpp"

#include <string>

#include "cli/arguments.hpp"
#include "cli/driver.hpp"
#include "cli/long_options.hpp"
#include "cli/names.hpp"
#include "cli/texts.hpp"
#include "igs/diagnostics.hpp"

#ifndef TAVRIN_VERSION
#error "TAVRIN_VERSION comes from the project version in CMake"
#endif

namespace tavrin {

namespace {

// The DOS options with their meaning in English, for --help.
constexpr const char* kDosOptions[][2] = {
    {"@FILE", "read further arguments from a response file"},
    {"-A, +A", "do not output / output blanked entities (default -A)"},
    {"-Cn", "chord tolerance for splines and arcs drawn as polylines (default 0.1)"},
    {"-D, +D", "subordinate entities through their parents (default) / as they are"},
    {"-H, -?", "show the short help"},
    {"-Jn", "kanji code of note texts: 0 Shift-JIS (default), 1 JIS codes in hex, 2 kuten numbers"},
    {"-M, +M", "no text frames / text frames (default)"},
    {"-Nname", "output file name"},
    {"-Opath", "output directory"},
    {"-P, +P", "polylines as chains of LINE / as POLYLINE (default)"},
    {"-R, +R", "keep / overwrite an existing output file (the default overwrites)"},
    {"-S, +S", "no subfigures / subfigures (default)"},
    {"-T, +T", "leave out / keep (default) texts that do not face the view"},
    {"-U, +U", "children not transformed / transformed (default) by the parent's matrix"},
    {"-Vn", "view: 0 XY plane (default), 1 XZ plane, 2 YZ plane, 3 oblique"},
    {"-V(r11,...,t3)", "a view matrix of twelve numbers"},
    {"-Z, +Z", "no / a (default) header with $EXTMAX and $EXTMIN"},
};

// One entry of a two-column list: the name indented by two, the meaning
// from column 23, wrapped at word ends to stay within 79 columns.
void column(std::string& out, std::string_view left, std::string_view right) {
  constexpr size_t kIndent = 22;
  constexpr size_t kWidth = 79;
  std::string line = "  " + std::string(left);
  line.append(line.size() < kIndent ? kIndent - line.size() : 1, ' ');
  size_t pos = 0;
  while (pos < right.size()) {
    size_t room = kWidth - line.size();
    size_t take = right.size() - pos;
    if (take > room) {
      const size_t blank = right.rfind(' ', pos + room);
      take = blank != std::string_view::npos && blank > pos ? blank - pos : room;
    }
    line += right.substr(pos, take);
    out += line;
    out += '\n';
    pos += take;
    while (pos < right.size() && right[pos] == ' ') ++pos;
    line.assign(kIndent, ' ');
  }
}
}  // namespace

void help(Console& console) {
  for (const char* line : text::kHelp) {
    console.out_text(line);
    console.out_text("\n");
  }
}

void usage(Console& console) {
  std::string out =
      "Usage: tavrin [options] [input file]\n"
      "Converts an IGES drawing into an ASCII DXF file. The input name comes last;\n"
      "without one the program asks for it. The DXF goes beside the input, named\n"
      "after it with .DXF.\n"
      "\n"
      "Options of the original program (values attached: -C0.05):\n";
  for (const auto& [name, meaning] : kDosOptions) column(out, name, meaning);
  out += "\nExtensions (a value is attached with '=': --report=run.json):\n";
  for (const LongOption& option : long_options()) {
    std::string left = "--" + std::string(option.name);
    if (!option.value.empty()) left += "=" + std::string(option.value);
    column(out, left, option.help);
  }
  out +=
      "\n"
      "Exit status:\n"
      "  0  the conversion ran to its end, the help was shown, or no input name\n"
      "     was given\n"
      "  1  a fatal error (its message is the last line on standard error), or\n"
      "     standard output or standard error could not be written\n"
      "\n"
      "The manual: man tavrin (doc/tavrin.1 in the source).\n";
  console.out_raw(out);
}

int run_program(const std::vector<std::string>& args, Console& console) {
  const Diagnostics diag([&console](std::string_view line) { console.err_text(line); });
  const auto status = [&console](int s) {
    console.flush();
    return console.failed() ? 1 : s;
  };
  try {
    ArgReader reader(args);
    CommandLine cl = read_arguments(reader, diag);
    if (cl.show_usage || cl.show_version) {
      if (cl.show_usage) usage(console);
      if (cl.show_version) console.out_raw("tavrin " TAVRIN_VERSION "\n");
      return status(0);
    }
    if (cl.opt.fouthlp) help(console);
    if (!cl.opt.fouthlp && cl.InFileName.empty()) {
      console.out_text(text::kPrompt);
      cl.InFileName = console.read_line();
      console.out_raw("\b\r");
    }
    if (cl.InFileName.empty()) return status(0);
    const FileNames names = derive_names(cl.InFileName, cl.OutPath, cl.OutName);
    console.out_raw("Input File : " + names.InFileName + "\n");
    console.out_raw("Output File: " + names.OutFileName + "\n");
    console.flush();
    tavrin(names.InFileName, names.OutFileName, cl.opt, diag);
    console.err_text("Normal End******\n");
    return status(0);
  } catch (const FatalError& e) {
    console.flush();
    console.err_text(Diagnostics::line(e.what()));
    status(1);
    return 1;
  }
}

}  // namespace tavrin
