#pragma once

#include "igs/vector.hpp"

namespace tavrin {

// The affine map x' = r11 x + r12 y + r13 z + t1 (likewise y', z'), fields in
// the parameter order of an IGES transformation matrix entity.
struct Trans {
  double r11 = 1.0, r12 = 0.0, r13 = 0.0, t1 = 0.0;
  double r21 = 0.0, r22 = 1.0, r23 = 0.0, t2 = 0.0;
  double r31 = 0.0, r32 = 0.0, r33 = 1.0, t3 = 0.0;
};

inline constexpr Trans Nonmove{};

// The preset views: XY plane, XZ plane, YZ plane and oblique. The oblique one
// has r33 = 0.0 and is used as stored.
inline constexpr Trans Viewpnt[4] = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
    {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0},
    {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0},
    {0.766, 0.643, 0.0, 0, -0.32, 0.38, 0.87, 0, 0.56, -0.66, 0.0, 0},
};

// b after a: mapping by the result equals mapping by a, then by b.
Trans multrans(const Trans& b, const Trans& a);

inline XYZ xyztrans(XYZ a, const Trans& tt) {
  return {tt.r11 * a.x + tt.r12 * a.y + tt.r13 * a.z + tt.t1,
          tt.r21 * a.x + tt.r22 * a.y + tt.r23 * a.z + tt.t2,
          tt.r31 * a.x + tt.r32 * a.y + tt.r33 * a.z + tt.t3};
}

// The cubic segment p at local parameter s (Horner's rule), mapped by tt.
inline XYZ abcxyz(const ABCXYZ& p, double s, const Trans& tt) {
  const XYZ v{((s * p.dx + p.cx) * s + p.bx) * s + p.ax, ((s * p.dy + p.cy) * s + p.by) * s + p.ay,
              ((s * p.dz + p.cz) * s + p.bz) * s + p.az};
  return xyztrans(v, tt);
}

// 1 when tr maps planes parallel to XY onto such planes, keeps the z axis on
// itself and moves nothing in x and y; arcs and texts keep their form then.
int rotxyp(const Trans& tr);

// rotxyp without its test of the x and y translations, which move arcs and
// texts without changing their form (the placement of a view on a sheet).
int keeps_xy_plane(const Trans& tr);

}  // namespace tavrin
