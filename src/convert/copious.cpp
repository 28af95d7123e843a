// Copious data (106) drawn by its form: point sets as points, paths and
// closed curves as polylines, centrelines and section lines as separate
// segments, witness lines without their gaps.

#include <vector>

#include "convert/converter.hpp"

namespace tavrin {

namespace {

enum class CopiousShape { kPoints, kPath, kClosed, kPairs, kWitness };

CopiousShape shape_of_form(int32_t form) {
  if (form >= 1 && form <= 3) return CopiousShape::kPoints;
  if (form == 63) return CopiousShape::kClosed;
  if (form == 20 || form == 21 || (form >= 31 && form <= 38)) return CopiousShape::kPairs;
  if (form == 40) return CopiousShape::kWitness;
  return CopiousShape::kPath;
}

}  // namespace

// Reads the n tuples whose layout ip gives (1: a common z, then pairs; 2:
// triples; 3: triples each followed by a vector that is not used), then
// draws them as the entity's form says. A segment is a polyline of two
// vertices, so under -P it is one LINE.
void Converter::convert_copious_form(const DirectoryData& dd, const Trans& tr, int ip, int n) {
  const CopiousShape shape = shape_of_form(dd.FRM);
  if (n < (shape == CopiousShape::kPoints ? 1 : 2)) {
    diag_.errmsg("wrong number point of copious data");
    return;
  }
  if (ip != 1 && ip != 2 && ip != 3) return;
  const double zt = ip == 1 ? igs_.getd_pd() : 0.0;
  std::vector<XYZ> points(static_cast<size_t>(n));
  for (XYZ& p : points) {
    if (ip == 1) {
      p = igs_.getxy(zt);
    } else {
      p = igs_.getxyz();
      if (ip == 3) igs_.getxyz();
    }
  }

  auto segment = [&](XYZ a, XYZ b) {
    dxf_.polyoutput(0, xyz0, dd);
    dxf_.polyoutput(1, xyztrans(a, tr), dd);
    dxf_.polyoutput(1, xyztrans(b, tr), dd);
    dxf_.polyoutput(2, xyz0, dd);
  };
  switch (shape) {
    case CopiousShape::kPoints:
      for (const XYZ& p : points) dxf_.outpoint(xyztrans(p, tr), dd);
      return;
    case CopiousShape::kPairs:
      for (size_t k = 0; k + 1 < points.size(); k += 2) segment(points[k], points[k + 1]);
      return;
    case CopiousShape::kWitness:
      // Points 1-2, 3-4, ... are the gaps between the witness line's pieces.
      for (size_t k = 1; k + 1 < points.size(); k += 2) segment(points[k], points[k + 1]);
      return;
    case CopiousShape::kPath:
    case CopiousShape::kClosed:
      break;
  }
  const XYZ& first = points.front();
  const XYZ& last = points.back();
  const bool close = shape == CopiousShape::kClosed &&
                     (first.x != last.x || first.y != last.y || first.z != last.z);
  dxf_.polyoutput(0, xyz0, dd);
  if (close && opt_.foutply) dxf_.group_int(70, 1);
  for (const XYZ& p : points) dxf_.polyoutput(1, xyztrans(p, tr), dd);
  // As LINE records the closing piece is one more LINE back to the start.
  if (close && !opt_.foutply) dxf_.polyoutput(1, xyztrans(first, tr), dd);
  dxf_.polyoutput(2, xyz0, dd);
}

}  // namespace tavrin
