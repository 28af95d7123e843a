#pragma once

#include <functional>

#include "geom/trans.hpp"

namespace tavrin {

// The largest distance of four samples of the piece s1..s2 of segment p0 from
// the straight line through the piece's ends, measured after tt. 0 for a
// piece whose chord is shorter than 1e-5.
double chkdist(const ABCXYZ& p0, double s1, double s2, const Trans& tt);

// The direction of v projected on the XY plane, in degrees (-180 to 180);
// 0 when v.x^2 + v.y^2 < 1e-20.
double anglexy(XYZ v);

// Cuts the segment p0 of parameter length L into pieces that keep within
// dvscale of their chords, and hands the vertices, in increasing parameter
// and without the segment's end point, to `vertex`. Returns the end
// parameter of the last part walked (L up to rounding). When the tolerance
// cannot be met it ends the run with "cannot dividion Type112".
double subdivide_segment(const ABCXYZ& p0, double L, const Trans& tt, double dvscale,
                         const std::function<void(XYZ)>& vertex);

}  // namespace tavrin
