// The writer composes groups in place in one buffer and hands it to the sink
// in chunks. A long run of every kind of group, values of every length (some
// with line feeds, some longer than the room a group is composed in) and
// codes of every width must come out as "%3d\r\n" and the value's own line
// would write them, across every chunk boundary; and the header's extents,
// patched at the end, must land at their place whatever was flushed before.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "dxf/dxf_writer.hpp"
#include "dxf/output_sink.hpp"

namespace tavrin {
namespace {

std::string code_line(int code) {
  char b[32];
  std::snprintf(b, sizeof b, "%3d\r\n", code);
  return b;
}

std::string with_crlf(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r + "\r\n";
}

TEST(DxfWriterBuffer, LongRunOfGroupsComposesAsPrintfWould) {
  std::mt19937_64 rng(11);
  StringSink sink;
  DxfWriter dxf(sink, true, true);
  std::string want;
  const int codes[] = {0, 1, 8, 10, 62, 100, 999, 1000, 12345, -1, -99, -100};
  for (int i = 0; i < 60000; ++i) {
    const int code = codes[rng() % (sizeof codes / sizeof codes[0])];
    switch (rng() % 4) {
      case 0: {
        const double v = static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) /
                         static_cast<double>(1 + rng() % 1000);
        dxf.group_real(code, v);
        char b[400];
        std::snprintf(b, sizeof b, "%f", v);
        want += code_line(code) + b + "\r\n";
        break;
      }
      case 1: {
        const int32_t v = static_cast<int32_t>(rng());
        dxf.group_int(code, v);
        want += code_line(code) + std::to_string(v) + "\r\n";
        break;
      }
      default: {
        // Mostly short texts, many of a few hundred bytes, now and then a
        // very long one; half of them with line feeds anywhere, at the ends
        // too.
        const uint64_t kind = rng() % 8;
        const size_t n = kind == 0 ? rng() % 3000 : kind < 3 ? rng() % 1200 : rng() % 24;
        const bool lines = rng() % 2 == 0;
        std::string text;
        for (size_t k = 0; k < n; ++k) {
          text += lines && rng() % 50 == 0 ? '\n' : static_cast<char>('A' + rng() % 26);
        }
        dxf.group(code, text);
        want += code_line(code) + with_crlf(text);
        break;
      }
    }
  }
  dxf.flush();
  ASSERT_GT(want.size(), size_t{4} << 20);
  ASSERT_EQ(sink.data().size(), want.size());
  EXPECT_TRUE(sink.data() == want);
}

TEST(DxfWriterBuffer, ExtentsArePatchedAfterManyChunks) {
  StringSink sink;
  DxfWriter dxf(sink, true, true);
  dxf.out_head_sec();
  dxf.out_entit_sec();
  DirectoryData dd;
  dd.LVL = 3;
  for (int i = 0; i < 20000; ++i) dxf.outline({i * 0.5, -1.0 * i, 2.0}, {1.0, 2.0, 3.0}, dd);
  dxf.out_end();
  const std::string& out = sink.data();
  const std::string extents =
      "  9\r\n$EXTMAX\r\n 10\r\n    9999.500000\r\n 20\r\n       2.000000\r\n"
      " 30\r\n       3.000000\r\n  9\r\n$EXTMIN\r\n 10\r\n       0.000000\r\n"
      " 20\r\n  -19999.000000\r\n 30\r\n       2.000000\r\n";
  EXPECT_EQ(out.rfind("  0\r\nSECTION\r\n  2\r\nHEADER\r\n", 0), 0u);
  EXPECT_EQ(out.substr(out.find("  9\r\n$EXTMAX"), extents.size()), extents);
}

}  // namespace
}  // namespace tavrin
