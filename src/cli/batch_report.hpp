#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/batch.hpp"

namespace tavrin {

// The report of a batch run: one JSON object per input, one line each, in
// the order the inputs finish, each line flushed as it is written.
class BatchReport {
 public:
  // Opens the report file; no file when `path` is empty. A file that cannot
  // be created is a fatal error.
  BatchReport(const std::string& path, std::vector<std::string> args);
  BatchReport(const BatchReport&) = delete;
  BatchReport& operator=(const BatchReport&) = delete;
  ~BatchReport();

  void add(const BatchInput& in, const FileOutcome& outcome);
  // Closes the file; a line that could not be written is a fatal error now.
  void close();

 private:
  std::FILE* f_ = nullptr;
  bool failed_ = false;
  std::vector<std::string> args_;
};

// The JSON line of one input (without its line feed).
std::string report_line(const BatchInput& in, const FileOutcome& outcome,
                        const std::vector<std::string>& args);

}  // namespace tavrin
