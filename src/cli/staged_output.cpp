#include "cli/staged_output.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <random>

#include "igs/diagnostics.hpp"

namespace tavrin {

namespace {

// The temporary files in flight, for the signal handler. A signal handler
// can only reach state at file scope; the slots hold pointers to names
// their owners keep alive until they take them out again.
constexpr int kSlots = 1024;
std::array<std::atomic<const char*>, kSlots> g_in_flight{};
std::once_flag g_handlers_installed;

extern "C" void remove_in_flight_and_reraise(int sig) {
  for (std::atomic<const char*>& slot : g_in_flight) {
    if (const char* name = slot.load()) ::unlink(name);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void install_handlers() {
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction sa {};
    sa.sa_handler = remove_in_flight_and_reraise;
    sigemptyset(&sa.sa_mask);
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

int take_slot(const char* name) {
  for (int i = 0; i < kSlots; ++i) {
    const char* expected = nullptr;
    if (g_in_flight[static_cast<size_t>(i)].compare_exchange_strong(expected, name)) return i;
  }
  return -1;
}

std::string random_suffix() {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 gen{std::random_device{}()};
  std::string s(6, 'X');
  for (char& c : s) c = kChars[gen() % (sizeof kChars - 1)];
  return s;
}

constexpr std::string_view kMarker = ".tavrin-";

}  // namespace

StagedOutput::~StagedOutput() {
  discard();
}

bool StagedOutput::open() {
  std::call_once(g_handlers_installed, install_handlers);
  const size_t slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = dir + "." + name + std::string(kMarker) + random_suffix();
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    lock_fd_ = fd;
    ::flock(fd, LOCK_EX);
    slot_ = take_slot(temp_.c_str());
    if (sink_.open(temp_)) return true;
    discard();
    return false;
  }
  temp_.clear();
  return false;
}

void StagedOutput::commit() {
  try {
    sink_.close();
  } catch (const FatalError&) {
    discard();
    throw;
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    discard();
    Diagnostics::errabort("Cannot write output-file");
  }
  if (slot_ >= 0) g_in_flight[static_cast<size_t>(slot_)].store(nullptr);
  slot_ = -1;
  temp_.clear();
  ::close(lock_fd_);
  lock_fd_ = -1;
}

void StagedOutput::discard() noexcept {
  sink_.close_quietly();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (slot_ >= 0) g_in_flight[static_cast<size_t>(slot_)].store(nullptr);
  slot_ = -1;
  temp_.clear();
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

void remove_stale_temporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    const size_t at = n.rfind(kMarker);
    if (n.size() < 2 || n[0] != '.' || at == std::string_view::npos ||
        n.size() != at + kMarker.size() + 6) {
      continue;
    }
    const std::string path = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + std::string(n);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace tavrin
