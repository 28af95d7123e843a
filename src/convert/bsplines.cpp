#include <algorithm>

#include "convert/converter.hpp"
#include "geom/adaptive.hpp"
#include "igs/numbers.hpp"

namespace tavrin {

namespace {
constexpr const char* kWrongBspline = "wrong B-spline curve";
}  // namespace

bool Converter::fits(const DirectoryData& dd, int64_t n) {
  // Every parameter takes at least its delimiter in one of the 64 columns.
  return n >= 0 && n <= int64_t{dd.PLC} * 64;
}

bool Converter::read_nurbs(const DirectoryData& dd, NurbsCurve& c) {
  const int64_t K = to_long(igs_.getd_pd());
  const int64_t M = to_long(igs_.getd_pd());
  // PROP1 to PROP4 are not needed: the weights say whether it is rational.
  for (int i = 0; i < 4; ++i) igs_.getd_pd();
  if (M < 1 || M > kMaxNurbsDegree || K < M) return false;
  if (!fits(dd, (K + M + 2) + 4 * (K + 1) + 2)) return false;
  const size_t n = static_cast<size_t>(K + 1);
  c.degree = static_cast<int>(M);
  c.knots.resize(n + static_cast<size_t>(M) + 1);
  c.weights.resize(n);
  c.points.resize(n);
  for (double& t : c.knots) t = igs_.getd_pd();
  for (double& w : c.weights) w = igs_.getd_pd();
  for (XYZ& p : c.points) p = igs_.getxyz();
  c.v0 = igs_.getd_pd();
  c.v1 = igs_.getd_pd();
  // The unit normal that follows is not needed.
  return !igs_.pd_used_up();
}

void Converter::write_curve(FlattenStatus status, const DirectoryData& dd, const char* wrong) {
  switch (status) {
    case FlattenStatus::kDone:
      break;
    case FlattenStatus::kNotFinite:
      diag_.errmsg(wrong);
      return;
    case FlattenStatus::kTooManyVertices:
    case FlattenStatus::kTooManyHalvings:
      diag_.errmsg("cannot divide curve");
      return;
  }
  dxf_.polyoutput(0, xyz0, dd);
  for (const XYZ& v : vertices_) dxf_.polyoutput(1, v, dd);
  dxf_.polyoutput(2, xyz0, dd);
}

void Converter::convert_bspline(const DirectoryData& dd, const Trans& tr) {
  NurbsCurve c;
  if (!read_nurbs(dd, c) || !check_nurbs(c)) {
    diag_.errmsg(kWrongBspline);
    return;
  }
  const std::vector<double> breaks = nurbs_breaks(c);
  const int samples = std::max(5, c.degree - 1);
  // The placement is affine, so the curve of the placed control points (the
  // weights kept) is the placed curve.
  for (XYZ& p : c.points) p = xyztrans(p, tr);
  if (c.degree > kMaxSpanDegree) {
    out_curve([&](double t) { return nurbs_point(c, t); }, breaks, samples, nurbs_work(c.degree),
              dd, kWrongBspline);
    return;
  }
  // The pieces are flattened in order, each end point first, so each span
  // is made once.
  NurbsSpan span = nurbs_span_ending(c, c.v0);
  out_curve(
      [&](double t) {
        if (t < span.a || t > span.b) span = nurbs_span_ending(c, t);
        return nurbs_span_point(span, t);
      },
      breaks, samples, nurbs_work(c.degree), dd, kWrongBspline);
}

}  // namespace tavrin
