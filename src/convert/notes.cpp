#include <algorithm>
#include <cmath>
#include <string>

#include "convert/converter.hpp"
#include "convert/kanji.hpp"
#include "geom/flatten.hpp"
#include "igs/numbers.hpp"

namespace tavrin {

void Converter::convert_note(const DirectoryData& dd, const Trans& tr) {
  if (plane_kept(tr) == 0 && opt_.ftextxy == 0) return;
  const int ns = to_int(igs_.getd_pd());
  for (int k = 0; k < ns; ++k) {
    const int nc = to_int(igs_.getd_pd());
    const double wt = igs_.getd_pd();
    const double ht = igs_.getd_pd();
    igs_.getd_pd();  // font code
    const double sl = igs_.getd_pd();
    const double a = igs_.getd_pd();
    const int m = to_int(igs_.getd_pd());
    igs_.getd_pd();  // rotate-internal-text flag
    const XYZ s = igs_.getxyz();
    const std::string raw = igs_.gets_pd();
    // A CR or LF would end the DXF line and start records of its own; no
    // Shift-JIS character has those bytes inside it.
    std::string text = jiscod(raw, opt_.fjiscod);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    // The box corners lie at the start point's z.
    const XYZ b{s.x + wt * std::cos(a), s.y + wt * std::sin(a), s.z};
    const XYZ side{ht * std::cos(a + sl), ht * std::sin(a + sl), 0.0};
    const XYZ t{s.x + side.x, s.y + side.y, s.z};
    const XYZ u{b.x + side.x, b.y + side.y, s.z};
    const XYZ s1 = xyztrans(s, tr);
    const XYZ b1 = xyztrans(b, tr);
    const XYZ t1 = xyztrans(t, tr);
    const XYZ u1 = xyztrans(u, tr);
    if (text.empty()) continue;

    const double rotation = anglexy(subxyz(b1, s1));
    double width = 1.0;
    if (nc != 0 && ht != 0.0) {
      width = ((wt / nc) * 2.0) / ht;
      if (!std::isfinite(width)) width = 1.0;
    }
    dxf_.group(0, "TEXT");
    dxf_.atroutput(dd);
    dxf_.xyzoutput0(s1);
    // On a drawing sheet the height is the box's, after the view's scale
    // and any scaled subfigure; elsewhere it is written as given, as the DOS
    // program writes it.
    dxf_.group_real(40, on_sheet_ ? absxyz(subxyz(t1, s1)) : ht);
    dxf_.group_real(50, rotation);
    dxf_.group_real(41, width);
    dxf_.group_real(51, 90 - anglexy(subxyz(t1, s1)) + rotation);
    dxf_.group_int(71, m == 1 ? 4 : m == 2 ? 2 : 0);
    dxf_.group(1, text);

    if (!opt_.ftextbx) continue;
    ddNORG_.LFP = 1;
    dxf_.outline(s1, b1, ddNORG_);
    ddNORG_.LFP = 2;
    dxf_.outline(s1, t1, ddNORG_);
    ddNORG_.LFP = 3;
    dxf_.outline(b1, u1, ddNORG_);
    dxf_.outline(t1, u1, ddNORG_);
  }
}

}  // namespace tavrin
