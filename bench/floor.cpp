// The least work of any converter from one file to another: copies the input
// to a new file and writes a second new file of the output's size, both
// through blocks of the size the converter reads and writes:
//
//   floor IN COPY OUT_BYTES OUT
//
// COPY and OUT are created (or truncated). OUT holds OUT_BYTES bytes of a
// DXF-like text, not zeros, so no file system can store it sparsely.
// Exit status 0 on success, 1 on a failed read or write, 2 on bad arguments.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBlock = 1 << 18;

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

int create(const char* path) {
  return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool copy_file(const char* from, const char* to, std::vector<char>& buf) {
  const int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = create(to);
  bool ok = out >= 0;
  while (ok) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = write_all(out, buf.data(), static_cast<size_t>(n));
  }
  ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  return ok;
}

bool fill_file(const char* to, long long bytes, std::vector<char>& buf) {
  const int out = create(to);
  if (out < 0) return false;
  static const char kLine[] = " 10\r\n123.456789\r\n";
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = kLine[i % (sizeof kLine - 1)];
  bool ok = true;
  while (ok && bytes > 0) {
    const size_t n =
        bytes < static_cast<long long>(buf.size()) ? static_cast<size_t>(bytes) : buf.size();
    ok = write_all(out, buf.data(), n);
    bytes -= static_cast<long long>(n);
  }
  if (::close(out) != 0) ok = false;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long long bytes = argc == 5 ? std::strtoll(argv[3], &end, 10) : -1;
  if (argc != 5 || end == argv[3] || *end != '\0' || bytes < 0) {
    std::fprintf(stderr, "usage: floor IN COPY OUT_BYTES OUT\n");
    return 2;
  }
  std::vector<char> buf(kBlock);
  if (!copy_file(argv[1], argv[2], buf) || !fill_file(argv[4], bytes, buf)) {
    std::perror("floor");
    return 1;
  }
  return 0;
}
