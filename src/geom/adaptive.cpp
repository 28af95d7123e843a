#include "geom/adaptive.hpp"

#include <cmath>

namespace tavrin {

double segment_distance(XYZ p, XYZ a, XYZ b) {
  const XYZ ab = subxyz(b, a);
  const XYZ ap = subxyz(p, a);
  const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
  double s = 0.0;
  if (len2 > 0) {
    s = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len2;
    if (s < 0) s = 0;
    if (s > 1) s = 1;
  }
  return absxyz(subxyz(ap, mulxyz(s, ab)));
}

}  // namespace tavrin
