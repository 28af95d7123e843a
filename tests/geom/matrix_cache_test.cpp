#include "geom/matrix_cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "igs/diagnostics.hpp"
#include "igs/iges_file.hpp"
#include "support/iges_builder.hpp"
#include "support/trans_checks.hpp"

namespace tavrin {
namespace {

using test::expect_trans;
using test::IgesBuilder;
using test::shift;

// The parameter text of a type 124 entity with the twelve given numbers.
std::string matrix_params(const std::vector<std::string>& v, int type = 124) {
  std::string s = std::to_string(type);
  for (const std::string& n : v) s += "," + n;
  return s + ";";
}

// A shift by (x, y, z), numbers written as given.
std::string shift_params(const std::string& x, const std::string& y, const std::string& z) {
  return matrix_params({"1.", "0.", "0.", x, "0.", "1.", "0.", y, "0.", "0.", "1.", z});
}

struct Reader {
  std::string messages;
  Diagnostics diag{[this](std::string_view line) { messages.append(line); }};
  IgesFile igs{diag};
  MatrixCache cache;
};

TEST(GetTrans, ZeroPointerGivesTheParentWithoutReading) {
  // The reader has no file at all: any read would end the run.
  Reader r;
  Trans parent;
  parent.r12 = 2;
  parent.t3 = -4;
  expect_trans(r.cache.get_trans(r.igs, r.diag, parent, 0), parent);
  EXPECT_EQ(r.cache.size(), 0u);
  EXPECT_EQ(r.messages, "");
}

TEST(GetTrans, ReadsTheTwelveNumbersInFieldOrder) {
  IgesBuilder b;
  const int m = b.add(124, matrix_params({"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9.",
                                          "10.", "11.", "12."}));
  Reader r;
  r.igs.open_memory(b.str());
  const Trans want{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  expect_trans(r.cache.get_trans(r.igs, r.diag, Nonmove, m), want);
  EXPECT_EQ(r.messages, "");
}

TEST(GetTrans, ComposesWithTheParent) {
  IgesBuilder b;
  // A quarter turn about z: (x, y) -> (-y, x).
  const int m = b.add(124, matrix_params({"0.", "-1.", "0.", "0.", "1.", "0.", "0.", "0.", "0.",
                                          "0.", "1.", "0."}));
  Reader r;
  r.igs.open_memory(b.str());
  // Turned first, then shifted: (1,0,0) -> (0,1,0) -> (10,1,0).
  const Trans t = r.cache.get_trans(r.igs, r.diag, shift(10, 0, 0), m);
  const XYZ p = xyztrans({1, 0, 0}, t);
  EXPECT_EQ(p.x, 10.0);
  EXPECT_EQ(p.y, 1.0);
  EXPECT_EQ(p.z, 0.0);
}

TEST(GetTrans, SharedMatrixIsReadOnce) {
  // Two files of the same layout whose matrices differ: after the first
  // lookup the file is swapped. The matrix already resolved keeps the value
  // read from the first file; the other one, not yet resolved, shows that
  // the swap took effect.
  auto file = [](const std::string& first, const std::string& second) {
    IgesBuilder b;
    b.add(124, shift_params(first, "0.", "0."));
    b.add(124, shift_params(second, "0.", "0."));
    return b.str();
  };
  Reader r;
  r.igs.open_memory(file("2.", "3."));
  EXPECT_EQ(r.cache.get_trans(r.igs, r.diag, Nonmove, 1).t1, 2.0);
  r.igs.open_memory(file("7.", "8."));
  // A second entity sharing the matrix, with another parent: parent after M.
  const Trans t = r.cache.get_trans(r.igs, r.diag, shift(0, 5, 0), 1);
  EXPECT_EQ(t.t1, 2.0);
  EXPECT_EQ(t.t2, 5.0);
  EXPECT_EQ(r.cache.get_trans(r.igs, r.diag, Nonmove, 3).t1, 8.0);
  EXPECT_EQ(r.cache.size(), 2u);
  EXPECT_EQ(r.messages, "");
}

TEST(GetTrans, PointerToNoEntryGivesTheIdentityAndAMessage) {
  IgesBuilder b;
  b.add(124, shift_params("1.", "1.", "1."));
  Reader r;
  r.igs.open_memory(b.str());
  const std::string message = Diagnostics::line("Wrong Directory Pointer(Transformation)");
  // The parent matrix is dropped too.
  expect_trans(r.cache.get_trans(r.igs, r.diag, shift(5, 6, 7), 9), Nonmove);
  EXPECT_EQ(r.messages, message);
  // Nothing was cached: the next lookup reports again.
  expect_trans(r.cache.get_trans(r.igs, r.diag, Nonmove, 9), Nonmove);
  EXPECT_EQ(r.messages, message + message);
  EXPECT_EQ(r.cache.size(), 0u);
}

TEST(GetTrans, OwnPointerOfTheMatrixEntityIsNotFollowed) {
  IgesBuilder b;
  IgesBuilder::Entity inner;
  inner.type = 124;
  inner.params = shift_params("0.", "100.", "0.");
  const int inner_ptr = b.add(inner);
  IgesBuilder::Entity outer;
  outer.type = 124;
  outer.params = shift_params("3.", "0.", "0.");
  outer.tfm = inner_ptr;
  const int outer_ptr = b.add(outer);
  Reader r;
  r.igs.open_memory(b.str());
  expect_trans(r.cache.get_trans(r.igs, r.diag, Nonmove, outer_ptr), shift(3, 0, 0));
  EXPECT_EQ(r.cache.size(), 1u);
}

TEST(GetTrans, TypeOfTheEntityIsNotChecked) {
  // Whatever the entry is, the twelve numbers after its type are the matrix.
  IgesBuilder b;
  const int m = b.add(
      110,
      matrix_params({"1.", "0.", "0.", "4.", "0.", "1.", "0.", "0.", "0.", "0.", "1.", "0."}, 110));
  Reader r;
  r.igs.open_memory(b.str());
  expect_trans(r.cache.get_trans(r.igs, r.diag, Nonmove, m), shift(4, 0, 0));
  EXPECT_EQ(r.messages, "");
}

TEST(GetTrans, FullCacheIsEmptiedAndRefilled) {
  // kLimit + 1 distinct matrices, each a shift along x by its number written
  // in a fixed width so the second file has the same layout.
  const int n = static_cast<int>(MatrixCache::kLimit) + 1;
  auto file = [n](int offset) {
    IgesBuilder b;
    for (int i = 0; i < n; ++i)
      b.add(124, shift_params(std::to_string(100000 + i + offset) + ".", "0.", "0."));
    return b.str();
  };
  Reader r;
  r.igs.open_memory(file(0));
  for (int i = 0; i < n - 1; ++i) r.cache.get_trans(r.igs, r.diag, Nonmove, 2 * i + 1);
  EXPECT_EQ(r.cache.size(), MatrixCache::kLimit);
  // The next distinct matrix finds the cache full: it is emptied first.
  EXPECT_EQ(r.cache.get_trans(r.igs, r.diag, Nonmove, 2 * n - 1).t1, 100000.0 + n - 1);
  EXPECT_EQ(r.cache.size(), 1u);

  r.igs.open_memory(file(50000));
  // The last one is still cached; the first one is read again, from the new file.
  EXPECT_EQ(r.cache.get_trans(r.igs, r.diag, Nonmove, 2 * n - 1).t1, 100000.0 + n - 1);
  EXPECT_EQ(r.cache.get_trans(r.igs, r.diag, Nonmove, 1).t1, 150000.0);
  EXPECT_EQ(r.cache.size(), 2u);
  EXPECT_EQ(r.messages, "");
}

}  // namespace
}  // namespace tavrin
