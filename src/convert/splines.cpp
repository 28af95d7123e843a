/*
 * Draws a parametric spline as one polyline: all breaks are read first, then one segment of
 * coefficients at a time, whose points go to the DXF writer between an opening and a closing call.
 */
#include <new>
#include <vector>

#include "convert/converter.hpp"
#include "geom/flatten.hpp"
#include "igs/numbers.hpp"

namespace tavrin {

void Converter::convert_spline(const DirectoryData& dd, const Trans& tr) {
  igs_.getd_pd();  // CTYPE
  igs_.getd_pd();  // H
  igs_.getd_pd();  // NDIM
  const int n = to_int(igs_.getd_pd());

  std::vector<double> sp;
  try {
    if (n + 1 > 0) sp.resize(static_cast<size_t>(n + 1));
  } catch (const std::bad_alloc&) {
    Diagnostics::errabort("Out Of Memory Type112");
  }
  for (double& t : sp) t = igs_.getd_pd();
  // Without a segment there is nothing to draw, not even an empty polyline.
  if (n < 1) return;

  dxf_.polyoutput(0, xyz0, dd);
  ABCXYZ p0;
  double s4 = 0.0;
  for (int i = 1; i <= n; ++i) {
    p0 = igs_.getabcxyz();
    const double moving = p0.bx * p0.bx + p0.cx * p0.cx + p0.dx * p0.dx + p0.by * p0.by +
                          p0.cy * p0.cy + p0.dy * p0.dy + p0.bz * p0.bz + p0.cz * p0.cz +
                          p0.dz * p0.dz;
    // A segment that practically stays at one point adds no vertices; the negated test also skips
    // NaN coefficients.
    if (!(moving > 1e-10)) continue;
    const double L = sp[static_cast<size_t>(i)] - sp[static_cast<size_t>(i - 1)];
    s4 = subdivide_segment(p0, L, tr, opt_.dvscale, [&](XYZ v) { dxf_.polyoutput(1, v, dd); });
  }
  std::vector<double>().swap(sp);
  // The closing vertex is the last segment read, evaluated at the s4 that the latest subdivision
  // returned.
  dxf_.polyoutput(1, abcxyz(p0, s4, tr), dd);
  dxf_.polyoutput(2, xyz0, dd);
}

}  // namespace tavrin
