/*
 * Composes affine maps and tests, to within 1e-10, whether a map keeps z apart from x and y.
 */
#include "geom/trans.hpp"

#include <cmath>

namespace tavrin {

Trans multrans(const Trans& b, const Trans& a) {
  Trans c;
  c.r11 = b.r11 * a.r11 + b.r12 * a.r21 + b.r13 * a.r31;
  c.r12 = b.r11 * a.r12 + b.r12 * a.r22 + b.r13 * a.r32;
  c.r13 = b.r11 * a.r13 + b.r12 * a.r23 + b.r13 * a.r33;
  // The translation of a goes through b's matrix before b's own is added: if b doubles x and
  // shifts it by 5, and a shifts it by 3, t1 is 2 * 3 + 5 = 11.
  c.t1 = b.r11 * a.t1 + b.r12 * a.t2 + b.r13 * a.t3 + b.t1;
  c.r21 = b.r21 * a.r11 + b.r22 * a.r21 + b.r23 * a.r31;
  c.r22 = b.r21 * a.r12 + b.r22 * a.r22 + b.r23 * a.r32;
  c.r23 = b.r21 * a.r13 + b.r22 * a.r23 + b.r23 * a.r33;
  c.t2 = b.r21 * a.t1 + b.r22 * a.t2 + b.r23 * a.t3 + b.t2;
  c.r31 = b.r31 * a.r11 + b.r32 * a.r21 + b.r33 * a.r31;
  c.r32 = b.r31 * a.r12 + b.r32 * a.r22 + b.r33 * a.r32;
  c.r33 = b.r31 * a.r13 + b.r32 * a.r23 + b.r33 * a.r33;
  c.t3 = b.r31 * a.t1 + b.r32 * a.t2 + b.r33 * a.t3 + b.t3;
  return c;
}

int rotxyp(const Trans& tr) {
  // The negated comparison makes a NaN term give 0 as well. r33 and t3 are not tested.
  if (!(std::fabs(tr.r13) < 1e-10)) return 0;
  if (!(std::fabs(tr.r23) < 1e-10)) return 0;
  if (!(std::fabs(tr.r31) < 1e-10)) return 0;
  if (!(std::fabs(tr.r32) < 1e-10)) return 0;
  if (!(std::fabs(tr.t1) < 1e-10)) return 0;
  if (!(std::fabs(tr.t2) < 1e-10)) return 0;
  return 1;
}

int keeps_xy_plane(const Trans& tr) {
  Trans in_place = tr;
  in_place.t1 = 0.0;
  in_place.t2 = 0.0;
  return rotxyp(in_place);
}

}  // namespace tavrin
