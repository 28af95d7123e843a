#pragma once

#include <gtest/gtest.h>

#include <string>

#include "geom/trans.hpp"

namespace tavrin::test {

// The identity with the translation (x, y, z).
inline Trans shift(double x, double y, double z) {
  Trans t;
  t.t1 = x;
  t.t2 = y;
  t.t3 = z;
  return t;
}

// Expects all twelve coefficients to be equal, each compared exactly.
inline void expect_trans(const Trans& got, const Trans& want) {
  const double g[12] = {got.r11, got.r12, got.r13, got.t1,  got.r21, got.r22,
                        got.r23, got.t2,  got.r31, got.r32, got.r33, got.t3};
  const double w[12] = {want.r11, want.r12, want.r13, want.t1,  want.r21, want.r22,
                        want.r23, want.t2,  want.r31, want.r32, want.r33, want.t3};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(g[i], w[i]);
  }
}

}  // namespace tavrin::test
