#pragma once

#include <cstdint>

#include "geom/trans.hpp"

namespace tavrin {

// Model space to a drawing sheet through a view: the view's matrix first
// (model space to view space), then the view's scale, then the rotation by
// theta (radians, counter-clockwise on the sheet), then the shift to the
// view's origin (xo, yo). A view-space point (xv, yv, zv) lands at
// (xo, yo) + scale * R(theta) * (xv, yv) with z = zv * scale.
Trans sheet_trans(const Trans& view_matrix, double scale, double theta, double xo, double yo);

// The view matrix of a perspective view drawn as a parallel projection: the
// view-plane normal n becomes the view's z axis, the part of the view-up
// vector u across n its y axis, and the view reference point r its origin.
// False, with the identity, when n is shorter than 1e-10 or u has no part
// across n.
bool parallel_view(XYZ n, XYZ u, XYZ r, Trans& view_matrix);

// Where one copy of an array's base entity goes: a point p of the base lands
// at t * (s * p + l); the scale s reaches the copy only, not its position l.
Trans array_copy(const Trans& t, double s, XYZ l);

// Column and row of position n (from 1) of a rectangular array of nr rows:
// n = i * nr + j + 1, counting up the first column, then the next.
struct GridCell {
  int64_t i = 0;
  int64_t j = 0;
};
GridCell grid_cell(int64_t n, int64_t nr);

// The place of column i, row j of a rectangular array whose lower-left copy
// sits at corner and whose grid is turned by a (radians) about it.
XYZ rect_array_place(XYZ corner, double a, int64_t i, int64_t j, double dx, double dy);

// The place of position k (from 0) of a circular array about centre of
// radius r, starting at angle sa and stepping by da (radians).
XYZ circ_array_place(XYZ centre, double r, double sa, double da, int64_t k);

}  // namespace tavrin
