// The console: the prompt's answer as one C string line, and the program's
// Shift-JIS texts shown transcoded only on a terminal of another character set.

#include "cli/console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/cli_fixture.hpp"

namespace tavrin::test {
namespace {

// Every case gets its own temporary file and Console, and one read_line() call. In the LF case
// "NEXT" therefore stays unread, and the test checks just where the first line stops.
TEST(ConsoleReadLine, OneLineWithoutItsLineEnd) {
  struct Case {
    const char* name;
    // A std::string and not a C string, because one case holds a NUL in the middle. Its explicit
    // length of 6 keeps the "RT\n" behind that NUL, so the bytes really reach the file.
    std::string input;
    std::string line;
  };
  const Case cases[] = {
      {"LF", "PART\nNEXT\n", "PART"},
      {"CR LF", "PART\r\n", "PART"},
      {"end of input without a line end", "PART", "PART"},
      {"end of input", "", ""},
      {"an empty line", "\n", ""},
      {"an empty line with CR LF", "\r\n", ""},
      {"a CR that ends no line stays", "PART\r", "PART\r"},
      {"a CR inside the line stays", "PA\rRT\n", "PA\rRT"},
      {"cut at the first NUL", std::string("PA\0RT\n", 6), "PA"},
      {"blanks are kept", "  PART \n", "  PART "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* in = std::tmpfile();
    ASSERT_NE(in, nullptr);
    std::fwrite(c.input.data(), 1, c.input.size(), in);
    // A stream that was written must be repositioned before it is read, and the reading has to
    // start at the first byte.
    std::rewind(in);
    {
      Console console(in, nullptr, nullptr);
      EXPECT_EQ(console.read_line(), c.line);
    }
    std::fclose(in);
  }
}

// Reads what is waiting on a descriptor, up to a short wait for more.
std::string drain(int fd) {
  std::string got;
  char buf[512];
  pollfd p{fd, POLLIN, 0};
  // The wait starts anew after each read, so the loop ends once 200 ms pass with nothing to read,
  // or when read() gives end of input or an error.
  while (::poll(&p, 1, 200) > 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

class UtfLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name of this locale is spelled differently from system to system. A failed setlocale()
    // returns null and changes nothing, so the second spelling can simply be tried next.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr &&
        std::setlocale(LC_CTYPE, "C.utf8") == nullptr) {
      GTEST_SKIP() << "no UTF-8 locale on this machine";
    }
  }
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(UtfLocale, TerminalShowsTheTextsInItsCharacterSet) {
  // A pseudo-terminal stands in for the screen: what is written to the slave side can be read from
  // the master. O_NOCTTY keeps it from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The slave side can be opened once access is granted and the lock is released, so these two
  // calls come before open().
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  ::cfmakeraw(&t);
  // Raw mode switches off output processing, so the master receives the same bytes that were
  // written.
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);
  // The stream takes over the slave descriptor, and fclose(term) closes it. Just the master is
  // closed by hand.
  std::FILE* term = ::fdopen(slave, "w");
  ASSERT_NE(term, nullptr);
  {
    Console console(nullptr, term, term);
    console.out_text(sjis("使い方 ｺﾝﾊﾞｰﾀｰ（デフォルト）"));
    console.err_text(sjis("-Vn  n は 0 から 3 までです。"));
    console.out_raw("\b\r");
    // The texts hold no line feed that would push them out of a line-buffered stream, so without
    // the flush drain() could find nothing.
    console.flush();
  }
  EXPECT_EQ(drain(master), "使い方 ｺﾝﾊﾞｰﾀｰ（デフォルト）-Vn  n は 0 から 3 までです。\b\r");
  std::fclose(term);
  ::close(master);
}

TEST_F(UtfLocale, FilesGetTheShiftJisBytes) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  const std::string text = sjis("使い方 ｺﾝﾊﾞｰﾀｰ（デフォルト）");
  {
    Console console(nullptr, out, nullptr);
    console.out_text(text);
  }
  // Besides moving to the start, this writes out what is still buffered, which a switch from
  // writing to reading needs.
  std::rewind(out);
  // The 8 spare bytes let output that is too long show up as a difference instead of being cut to
  // the expected length.
  std::string got(text.size() + 8, '\0');
  got.resize(std::fread(got.data(), 1, got.size(), out));
  std::fclose(out);
  EXPECT_EQ(got, text);
}

}  // namespace
}  // namespace tavrin::test
