// The source's records in place: given exactly where line reads of the
// record length would take each record whole, with the bytes of the file.

#include "igs/byte_source.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tavrin {
namespace {

// The source reads the file in blocks of this many bytes, at multiples of it.
constexpr int64_t kBlock = 65536;

// Whether the record of ll bytes at pos is whole as records() says: its last
// byte is its only line feed, or, with ll 80, none is in it.
bool whole(const std::string& data, int64_t pos, int ll) {
  const std::string rec = data.substr(static_cast<size_t>(pos), static_cast<size_t>(ll));
  const size_t lf = rec.find('\n');
  if (ll == 80) return lf == std::string::npos;
  return lf == static_cast<size_t>(ll - 1);
}

// Records of ll bytes, each ended by its terminator, some of them with a
// line feed moved in or taken away or a byte fewer, over several blocks;
// starts gets where each record begins.
std::string file_of_records(std::mt19937_64& rng, int ll, int records,
                            std::vector<int64_t>& starts) {
  const std::string terminator = ll == 80 ? "" : ll == 81 ? "\n" : "\r\n";
  std::string data;
  for (int i = 0; i < records; ++i) {
    std::string rec(static_cast<size_t>(80), ' ');
    for (char& c : rec) c = static_cast<char>('0' + rng() % 10);
    rec += terminator;
    switch (rng() % 40) {
      case 0:
        rec[rng() % rec.size()] = '\n';
        break;
      case 1:
        rec.back() = 'x';
        break;
      case 2:
        rec.pop_back();
        break;
      default:
        break;
    }
    starts.push_back(static_cast<int64_t>(data.size()));
    data += rec;
  }
  return data;
}

TEST(ByteSourceRecords, InPlaceExactlyWhereEachRecordIsWhole) {
  std::mt19937_64 rng(99);
  for (const int ll : {80, 81, 82}) {
    SCOPED_TRACE(ll);
    std::vector<int64_t> starts;
    const std::string data = file_of_records(rng, ll, 2500, starts);
    ByteSource src;
    src.open_memory(data);
    const auto size = static_cast<int64_t>(data.size());
    int in_place = 0;
    int wrong = 0;
    for (int k = 0; k < 40000; ++k) {
      // Mostly where records begin, where the reader asks; some anywhere,
      // and some just before a block's end.
      int64_t pos = starts[rng() % starts.size()];
      if (k % 4 == 0) pos = static_cast<int64_t>(rng() % static_cast<uint64_t>(size));
      if (k % 50 == 0) pos = (pos / kBlock + 1) * kBlock - ll * (1 + static_cast<int64_t>(k % 3));
      const int count = 1 + static_cast<int>(rng() % 2);
      const int64_t n = int64_t{ll} * count;
      if (pos < 0 || pos + n > size) continue;
      bool want = pos / kBlock == (pos + n - 1) / kBlock;
      for (int i = 0; i < count; ++i) want = want && whole(data, pos + i * ll, ll);
      const char* got = src.records(pos, ll, count);
      bool fault = (got != nullptr) != want;
      if (got) {
        ++in_place;
        fault = fault || std::string(got, static_cast<size_t>(n)) !=
                             data.substr(static_cast<size_t>(pos), static_cast<size_t>(n));
      }
      if (fault && ++wrong <= 10) {
        ADD_FAILURE() << "pos " << pos << " count " << count << ": in place " << (got != nullptr)
                      << ", whole " << want;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(in_place, 10000);
  }
}

// Records past the end of the file, or running past it, and negative
// positions are never given; the position is left as it was.
TEST(ByteSourceRecords, NoneOutsideTheFile) {
  const std::string data = std::string(80, 'a') + "\n" + std::string(80, 'b') + "\n";
  ByteSource src;
  src.open_memory(data);
  src.seek(7);
  struct Case {
    int64_t pos;
    int count;
    bool in_place;
  };
  const Case cases[] = {{0, 1, true},  {0, 2, true},    {81, 1, true},   {81, 2, false},
                        {1, 1, false}, {162, 1, false}, {-81, 1, false}, {kBlock, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos << " " << c.count);
    EXPECT_EQ(src.records(c.pos, 81, c.count) != nullptr, c.in_place);
    EXPECT_EQ(src.tell(), 7);
  }
}

}  // namespace
}  // namespace tavrin
