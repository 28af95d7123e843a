#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.hpp"

namespace tavrin {

// The report of a batch run: for each input, the run report's object with
// its "result", on one line, in the order the inputs finish; each line is
// flushed as it is written, so a run stopped part-way leaves whole lines.
class BatchReport {
 public:
  // Opens (creates or empties) the report file; no file when `path` is
  // empty. A file that cannot be opened is a fatal error.
  BatchReport(const std::string& path, std::vector<std::string> args);
  BatchReport(const BatchReport&) = delete;
  BatchReport& operator=(const BatchReport&) = delete;
  ~BatchReport();

  void add(const BatchInput& in, const FileOutcome& outcome, const Options& opt);
  // Closes the file; a line that could not be written is a fatal error now.
  void close();

 private:
  std::FILE* f_ = nullptr;
  bool failed_ = false;
  std::vector<std::string> args_;
};

// A JSON text laid out over several lines put on one: every line feed goes
// with the indentation after it. Strings in JSON hold no raw line feed, so
// the value is the same.
std::string single_line(std::string_view json);

}  // namespace tavrin
