#include "cli/program.hpp"

#include <chrono>
#include <optional>

#include "cli/arguments.hpp"
#include "cli/driver.hpp"
#include "cli/names.hpp"
#include "cli/report.hpp"
#include "cli/texts.hpp"
#include "convert/tally.hpp"
#include "igs/diagnostics.hpp"

namespace tavrin {

void help(Console& console) {
  for (const char* line : text::kHelp) {
    console.out_text(line);
    console.out_text("\n");
  }
}

int run_program(const std::vector<std::string>& args, Console& console) {
  const auto start = std::chrono::steady_clock::now();
  // Every diagnostic line also goes into the report, when there is one.
  std::optional<RunReport> report;
  const Diagnostics diag([&console, &report](std::string_view line) {
    console.err_text(line);
    if (report) report->messages.emplace_back(line.substr(0, line.size() - 1));
  });
  ReportFile report_file;
  EntityTally tally;
  Options opt;
  auto finish_report = [&](int status) {
    report->status = status;
    report->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report->entities = tally.counts(opt);
    report->dxf = tally.records;
    return report_file.write_and_close(report_json(*report));
  };
  try {
    ArgReader reader(args);
    std::vector<std::string> before_names;
    const Diagnostics collecting([&console, &before_names](std::string_view line) {
      console.err_text(line);
      before_names.emplace_back(line.substr(0, line.size() - 1));
    });
    CommandLine cl = read_arguments(reader, collecting);
    opt = cl.opt;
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
    const bool reporting = !opt.report.empty() || opt.report_summary;
    if (!opt.report.empty()) {
      if (!report_file.open(opt.report)) Diagnostics::errabort("Cannot open report-file");
      report.emplace();
      report->input = names.InFileName;
      report->output = names.OutFileName;
      report->options = args;
      report->messages = std::move(before_names);
    }
    tavrin(names.InFileName, names.OutFileName, opt, diag, reporting ? &tally : nullptr);
    if (opt.report_summary) console.err_text(report_summary(tally.counts(opt), opt));
    if (report && !finish_report(0)) {
      report.reset();
      Diagnostics::errabort("Cannot write report-file");
    }
    console.err_text("Normal End******\n");
    console.flush();
    return 0;
  } catch (const FatalError& e) {
    console.flush();
    console.err_text(Diagnostics::line(e.what()));
    console.flush();
    if (report) {
      report->error = e.what();
      report->messages.push_back(Diagnostics::line(e.what()));
      report->messages.back().pop_back();
      finish_report(1);
    }
    return 1;
  }
}

}  // namespace tavrin
