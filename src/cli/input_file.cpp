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

InputFile::~InputFile() {
  remove_copy();
}

void InputFile::remove_copy() noexcept {
  if (temp_.empty()) return;
  ::unlink(temp_.c_str());
  temp_.clear();
}

bool InputFile::open(const std::string& name, IgesFile& igs) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  if (!S_ISFIFO(st.st_mode)) return igs.open(name);
  if (!copy_pipe(name)) return false;
  const bool opened = igs.open(temp_);
  remove_copy();
  return opened;
}

bool InputFile::copy_pipe(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  path += "/tavrin-input-XXXXXX";
  const int to = ::mkstemp(path.data());
  if (to < 0) return false;
  temp_ = path;
  const int from = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = from >= 0 && copy_all(from, to);
  if (from >= 0) ::close(from);
  ok = ::close(to) == 0 && ok;
  if (!ok) remove_copy();
  return ok;
}

bool InputFile::is_named_by(const std::string& name) const {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

}  // namespace tavrin
