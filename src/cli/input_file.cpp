/*
 * Opens the input for the IGES reader and remembers which file it is. open() records the device
 * and inode before anything is read, and is_named_by() compares another name with them, so it has
 * a meaning only after open(). A FIFO takes the longer way through copy_pipe(), and the identity
 * kept is then that of the pipe, not of the copy.
 */
#include "cli/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tavrin {

namespace {

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    // write may take fewer bytes than asked, so the rest is offered again from where it stopped.
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies everything `from` yields into `to`.
bool copy_all(int from, int to) {
  std::vector<char> buf(size_t{1} << 16);
  for (;;) {
    const ssize_t n = ::read(from, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(to, buf.data(), static_cast<size_t>(n))) return false;
  }
}

}  // namespace

bool InputFile::open(const std::string& name, IgesFile& igs) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  if (!S_ISFIFO(st.st_mode)) return igs.open(name);
  const int copy = copy_pipe(name);
  return copy >= 0 && igs.open_descriptor(copy);
}

int InputFile::copy_pipe(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  path += "/tavrin-input-XXXXXX";
  // mkostemp replaces the X's inside path itself, so the unlink below removes the name really
  // made.
  const int to = ::mkostemp(path.data(), O_CLOEXEC);
  if (to < 0) return -1;
  ::unlink(path.c_str());
  const int from = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  const bool ok = from >= 0 && copy_all(from, to);
  if (from >= 0) ::close(from);
  if (!ok) {
    ::close(to);
    return -1;
  }
  return to;
}

std::string input_name(const std::string& typed, const std::string& derived) {
  struct stat st {};
  // An existing derived name wins, even when typed names a pipe.
  if (typed == derived || ::stat(derived.c_str(), &st) == 0) return derived;
  if (::stat(typed.c_str(), &st) != 0) return derived;
  return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) ? typed : derived;
}

bool InputFile::is_named_by(const std::string& name) const {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

}  // namespace tavrin
