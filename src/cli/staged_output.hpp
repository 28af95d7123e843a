#pragma once

#include <string>

#include "dxf/output_sink.hpp"

namespace tavrin {

// A DXF written under a temporary name in its output directory,
// ".NAME.tavrin-XXXXXX", created with the mode a plain open gives (0666 less
// the umask) and renamed over the output name only by commit(). The
// temporary file is removed when the object goes without a commit, and when
// the process ends by SIGINT or SIGTERM. While it exists its owner holds a
// lock on it, by which remove_stale_temporaries tells it from the leftovers
// of a killed run.
class StagedOutput {
 public:
  explicit StagedOutput(std::string path) : path_(std::move(path)) {}
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput();

  // Creates the temporary file; false when it cannot be created.
  bool open();
  OutputSink& sink() { return sink_; }
  // Closes the temporary file and renames it to the output name; a failure
  // is fatal ("Cannot write output-file") and removes the temporary file.
  void commit();
  // Removes the temporary file; never raises.
  void discard() noexcept;

 private:
  std::string path_;
  std::string temp_;
  int lock_fd_ = -1;
  int slot_ = -1;
  FileSink sink_;
};

// Removes the temporary files of killed runs from a directory: the files
// named as StagedOutput names them that no process holds a lock on.
void remove_stale_temporaries(const std::string& dir);

}  // namespace tavrin
