#pragma once

#include <sys/types.h>

#include <string>

#include "igs/iges_file.hpp"

namespace tavrin {

// The input file of one conversion. A file is read where it is; the bytes of
// a pipe (a FIFO, /dev/stdin on a pipe, a process substitution), which cannot
// be read by position, are first copied into a temporary file that is read
// instead. The copy's name is removed as soon as it is open, and at the
// latest when the object goes, whatever way the run ends.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens `name` for igs; false when it cannot be opened or its bytes cannot
  // be copied.
  bool open(const std::string& name, IgesFile& igs);

  // Whether `name` names the input itself (the same device and inode, through
  // any name or link); false when no file of that name exists.
  bool is_named_by(const std::string& name) const;

 private:
  // Copies the pipe `name` into a new temporary file, whose name is kept in temp_.
  bool copy_pipe(const std::string& name);
  void remove_copy() noexcept;

  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::string temp_;
};

}  // namespace tavrin
