// The output that appears at its name only when complete: the temporary
// file beside it, its mode, the rename, and its removal on failure, on
// SIGINT/SIGTERM, and by the next run after SIGKILL.

#include "cli/atomic_output.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "igs/diagnostics.hpp"
#include "support/run_program.hpp"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// The names in dir that start with '.', sorted.
std::vector<std::string> hidden(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n[0] == '.') names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether name is ".OUT.DXF.tavrin-" and six letters or digits.
bool temporary_of(const std::string& name, const std::string& output) {
  const std::string head = "." + output + ".tavrin-";
  if (name.size() != head.size() + 6 || name.compare(0, head.size(), head) != 0) return false;
  for (size_t i = head.size(); i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(AtomicOutput, TemporaryBesideTheOutputThenRenamedOverIt) {
  TempDir dir;
  const fs::path out = dir / "OUT.DXF";
  write_file(out, "old");
  const mode_t saved = ::umask(002);
  AtomicOutput a;
  ASSERT_TRUE(a.open(out.string()));
  ::umask(saved);
  const fs::path temp = a.write_path();
  EXPECT_EQ(temp.parent_path(), dir.path());
  EXPECT_TRUE(temporary_of(temp.filename().string(), "OUT.DXF")) << temp;
  // 0666 less the umask 002, where mkstemp would give 0600.
  EXPECT_EQ(mode_of(temp), 0664u);
  write_file(temp, "new bytes");
  EXPECT_EQ(read_file(out), "old");
  a.commit(true);
  EXPECT_EQ(read_file(out), "new bytes");
  EXPECT_EQ(hidden(dir.path()), std::vector<std::string>{});
}

TEST(AtomicOutput, WithoutCommitTheOutputIsUntouched) {
  TempDir dir;
  const fs::path out = dir / "OUT.DXF";
  write_file(out, "old");
  {
    AtomicOutput a;
    ASSERT_TRUE(a.open(out.string()));
    write_file(a.write_path(), "half a docu");
  }
  EXPECT_EQ(read_file(out), "old");
  EXPECT_EQ(hidden(dir.path()), std::vector<std::string>{});
}

TEST(AtomicOutput, NoReplaceRefusesAFileThatAppeared) {
  TempDir dir;
  const fs::path out = dir / "OUT.DXF";
  AtomicOutput a;
  ASSERT_TRUE(a.open(out.string()));
  write_file(a.write_path(), "new");
  write_file(out, "appeared meanwhile");
  try {
    a.commit(false);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "File Exist! Cannot overwrite");
  }
  EXPECT_EQ(read_file(out), "appeared meanwhile");
  EXPECT_EQ(hidden(dir.path()), std::vector<std::string>{});
}

TEST(AtomicOutput, ADirectoryThatCannotTakeTheFileLeavesNothing) {
  TempDir dir;
  write_file(dir / "plain", "a file, not a directory");
  AtomicOutput a;
  EXPECT_FALSE(a.open((dir / "plain" / "OUT.DXF").string()));
  EXPECT_FALSE(a.open((dir / "missing" / "OUT.DXF").string()));
  EXPECT_EQ(read_file(dir / "plain"), "a file, not a directory");
}

// A device cannot be replaced by a rename: it is written directly.
TEST(AtomicOutput, ADeviceIsWrittenDirectly) {
  AtomicOutput a;
  ASSERT_TRUE(a.open("/dev/null"));
  EXPECT_EQ(a.write_path(), "/dev/null");
  a.commit(true);
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A link keeps being a link: the file it leads to is replaced.
TEST(AtomicOutput, ALinkLeadsToTheFileReplaced) {
  TempDir dir;
  fs::create_directory(dir / "real");
  write_file(dir / "real" / "OUT.DXF", "old");
  fs::create_symlink(dir / "real" / "OUT.DXF", dir / "OUT.DXF");
  AtomicOutput a;
  ASSERT_TRUE(a.open((dir / "OUT.DXF").string()));
  EXPECT_EQ(fs::path(a.write_path()).parent_path(), dir / "real");
  write_file(a.write_path(), "new");
  a.commit(true);
  EXPECT_TRUE(fs::is_symlink(dir / "OUT.DXF"));
  EXPECT_EQ(read_file(dir / "real" / "OUT.DXF"), "new");
}

// The file replaced keeps its mode, as it does when a run writes it in
// place; set-id bits go, as writing clears them.
TEST(AtomicOutput, TheFileReplacedKeepsItsMode) {
  struct Case {
    mode_t old;
    mode_t want;
  };
  const Case cases[] = {{0600, 0600}, {0640, 0640}, {0604, 0604}, {0777, 0777}, {04755, 0755}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    TempDir dir;
    const fs::path out = dir / "OUT.DXF";
    write_file(out, "old");
    ASSERT_EQ(::chmod(out.c_str(), c.old), 0);
    AtomicOutput a;
    ASSERT_TRUE(a.open(out.string()));
    write_file(a.write_path(), "new");
    a.commit(true);
    EXPECT_EQ(read_file(out), "new");
    EXPECT_EQ(mode_of(out), c.want);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
  }
}

// A link whose target does not exist yet is followed as an ordinary open
// follows it: the target is created and the link stays.
TEST(AtomicOutput, ALinkToNoFileYetCreatesItsTarget) {
  TempDir dir;
  fs::create_directory(dir / "real");
  struct Case {
    const char* why;
    fs::path link;
    fs::path target;  // as the link holds it
    fs::path file;    // the file written
  };
  const Case cases[] = {
      {"absolute", dir / "A.DXF", dir / "real" / "A.DXF", dir / "real" / "A.DXF"},
      {"relative to the link", dir / "B.DXF", "real/B.DXF", dir / "real" / "B.DXF"},
      {"a link to a link", dir / "C.DXF", "B2.DXF", dir / "real" / "C.DXF"},
  };
  fs::create_symlink("real/C.DXF", dir / "B2.DXF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::create_symlink(c.target, c.link);
    AtomicOutput a;
    ASSERT_TRUE(a.open(c.link.string()));
    EXPECT_EQ(fs::path(a.write_path()).parent_path().lexically_normal(), dir / "real");
    write_file(a.write_path(), "new");
    a.commit(true);
    EXPECT_TRUE(fs::is_symlink(c.link));
    EXPECT_EQ(read_file(c.file), "new");
  }
  EXPECT_EQ(hidden(dir / "real"), std::vector<std::string>{});
  // A loop of links cannot be opened, as an ordinary open cannot (ELOOP).
  fs::create_symlink("LOOP2", dir / "LOOP1");
  fs::create_symlink("LOOP1", dir / "LOOP2");
  AtomicOutput loop;
  EXPECT_FALSE(loop.open((dir / "LOOP1").string()));
  EXPECT_EQ(hidden(dir.path()), std::vector<std::string>{});
}

// A child process opens the outputs, says so through a pipe, and waits to
// be killed. Returns its pid.
pid_t child_holding_outputs(const std::vector<fs::path>& outs) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::vector<std::unique_ptr<AtomicOutput>> held;
    char ok = '1';
    for (const fs::path& out : outs) {
      held.push_back(std::make_unique<AtomicOutput>());
      if (!held.back()->open(out.string())) ok = '0';
    }
    if (::write(fds[1], &ok, 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  char ok = 0;
  const bool ready = ::read(fds[0], &ok, 1) == 1 && ok == '1';
  ::close(fds[0]);
  if (!ready) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

pid_t child_holding_output(const fs::path& out) {
  return child_holding_outputs({out});
}

TEST(AtomicOutput, AnInterruptedRunRemovesItsTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    // A signal the process ignores (SIGINT in a background job) stays
    // ignored, and the child would wait for ever.
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    if (now.sa_handler == SIG_IGN) continue;
    TempDir dir;
    write_file(dir / "OUT.DXF", "old");
    const pid_t pid = child_holding_output(dir / "OUT.DXF");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(hidden(dir.path()).size(), 1u);
    ::kill(pid, sig);
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    // The signal still ends the process as it would have.
    EXPECT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == sig);
    EXPECT_EQ(hidden(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(read_file(dir / "OUT.DXF"), "old");
  }
}

TEST(AtomicOutput, AfterSigkillTheNextRunRemovesWhatNoProcessHolds) {
  TempDir dir;
  const pid_t killed = child_holding_output(dir / "A.DXF");
  ASSERT_GT(killed, 0);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  const std::vector<std::string> left = hidden(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(temporary_of(left[0], "A.DXF"));

  const pid_t running = child_holding_output(dir / "B.DXF");
  ASSERT_GT(running, 0);
  write_file(dir / ".notes.tavrin-draft", "not ours: the name does not end in six characters");
  {
    AtomicOutput a;
    ASSERT_TRUE(a.open((dir / "C.DXF").string()));
    std::vector<std::string> now = hidden(dir.path());
    ASSERT_EQ(now.size(), 3u);
    EXPECT_TRUE(temporary_of(now[0], "B.DXF")) << now[0];
    EXPECT_TRUE(temporary_of(now[1], "C.DXF")) << now[1];
    EXPECT_EQ(now[2], ".notes.tavrin-draft");
  }
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
}

// As many outputs open at once as a batch run has jobs at most: a signal
// removes the temporary file of every one.
TEST(AtomicOutput, ASignalRemovesTheTemporaryFilesOfEveryJob) {
  TempDir dir;
  std::vector<fs::path> outs;
  for (int i = 0; i < 300; ++i) outs.push_back(dir / ("OUT" + std::to_string(i) + ".DXF"));
  const pid_t pid = child_holding_outputs(outs);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(hidden(dir.path()).size(), outs.size());
  ::kill(pid, SIGTERM);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  EXPECT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == SIGTERM);
  EXPECT_EQ(hidden(dir.path()), std::vector<std::string>{});
}

// An output whose name is as long as a name can be (255 bytes) has a
// temporary name cut to fit, which the next run's clean-up still knows.
TEST(AtomicOutput, ALongestNameStillHasATemporaryFile) {
  TempDir dir;
  const std::string name = std::string(251, 'n') + ".DXF";
  {
    AtomicOutput a;
    ASSERT_TRUE(a.open((dir / name).string()));
    const std::string temp = fs::path(a.write_path()).filename().string();
    EXPECT_EQ(temp.size(), 255u);
    // "." + the first 240 bytes of the name + ".tavrin-" + six characters.
    EXPECT_TRUE(temporary_of(temp, name.substr(0, 240))) << temp;
    write_file(a.write_path(), "new");
    a.commit(true);
  }
  EXPECT_EQ(read_file(dir / name), "new");

  const pid_t killed = child_holding_output(dir / name);
  ASSERT_GT(killed, 0);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  ASSERT_EQ(hidden(dir.path()).size(), 1u);
  AtomicOutput b;
  ASSERT_TRUE(b.open((dir / "B.DXF").string()));
  const std::vector<std::string> now = hidden(dir.path());
  ASSERT_EQ(now.size(), 1u);
  EXPECT_TRUE(temporary_of(now[0], "B.DXF")) << now[0];
}

}  // namespace
}  // namespace tavrin
