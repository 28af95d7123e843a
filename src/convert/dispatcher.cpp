#include <algorithm>

#include "convert/converter.hpp"
#include "igs/numbers.hpp"

namespace tavrin {

Converter::Converter(const Options& opt, IgesFile& igs, DxfWriter& dxf, const Diagnostics& diag,
                     EntityTally* tally)
    : opt_(opt), igs_(igs), dxf_(dxf), diag_(diag), tally_(tally), view_(opt.viewpnt) {
  ddNORG_ = DirectoryData{};
  ddNORG_.LVL = kProgramLevel;
  chain_.reserve(kMaxNesting);
  igs_.set_work_bound(opt.work_bound > 0 ? opt.work_bound
                                         : std::max(kMinWorkBound, kWorkPerByte * igs_.size()));
}

void Converter::convert_top(const DirectoryData& dd, int32_t ddp) {
  if (parameter_curve(ddp)) return;
  chain_.assign(1, ddp);
  nested_calls_ = 0;
  const int64_t before = dxf_.entity_records();
  tavrin2(dd, Nonmove, nullptr);
  note_written(ddp, before);
  chain_.clear();
}

void Converter::note_written(int32_t ddp, int64_t before) {
  if (tally_ != nullptr && dxf_.entity_records() > before) tally_->wrote(ddp);
}

void Converter::resolve_colour(int32_t col) {
  // The pointer is -col; INT32_MIN has no positive counterpart, and an even
  // pointer cannot start a directory entry.
  const int32_t ddp = col == INT32_MIN ? 0 : -col;
  const DirectoryData cd = ddp % 2 == 1 ? igs_.get_dd(ddp) : DirectoryData{};
  if (cd.TYP != 314) {
    if (!colour_reported_) diag_.errmsg("Wrong Directory Pointer(Color)");
    colour_reported_ = true;
    dxf_.define_colour(col, std::nullopt);
    return;
  }
  igs_.set_pd(cd.PDP, cd.PLC);
  igs_.getd_pd();  // entity type
  ColourPercent c;
  c.r = igs_.getd_pd();
  c.g = igs_.getd_pd();
  c.b = igs_.getd_pd();
  dxf_.define_colour(col, c);
}

bool Converter::enter_child(int32_t ddp) {
  igs_.add_work();
  if (++nested_calls_ > kMaxNestedCalls) {
    if (nested_calls_ == kMaxNestedCalls + 1) diag_.errmsg("too many nested entities");
    nested_calls_ = kMaxNestedCalls + 1;
    return false;
  }
  if (std::find(chain_.begin(), chain_.end(), ddp) != chain_.end()) {
    diag_.errmsg("circular reference");
    return false;
  }
  if (chain_.size() >= kMaxNesting) {
    diag_.errmsg("nesting too deep");
    return false;
  }
  return true;
}

void Converter::tavrin2(const DirectoryData& entry, const Trans& tr0, const AXYZ* axyz) {
  DirectoryData shown;
  const DirectoryData& dd = with_view_attributes(entry, shown);
  Trans tr = cache_.get_trans(igs_, diag_, tr0, dd.TFM);
  if (opt_.aci && dd.COL < 0 && !dxf_.colour_defined(dd.COL)) resolve_colour(dd.COL);
  igs_.set_pd(dd.PDP, dd.PLC);
  if (igs_.getd_pd() != static_cast<double>(dd.TYP)) diag_.errmsg("TYPE not wrong");

  // Structures and points work in model space; what they convert applies
  // the view itself. With +D the document walk converts every child at top level,
  // so a structure then writes nothing.
  const bool structures = opt_.foutdep == 0;
  switch (dd.TYP) {
    case 116:
      convert_point(dd, tr);
      return;
    case 102:
      if (structures) convert_composite(tr);
      return;
    case 202:
      if (structures) convert_angular_dimension(tr);
      return;
    case 206:  // note, leader 1, leader 2
    case 220:  // note, leader, geometry
      if (structures) tavrin3n(3, tr);
      return;
    case 210:
      if (structures) convert_label(tr);
      return;
    case 216:  // note, leader 1, leader 2, witness line 1, witness line 2
      if (structures) tavrin3n(5, tr);
      return;
    case 218:  // note, witness line or leader
    case 222:  // note, leader
      if (structures) tavrin3n(2, tr);
      return;
    case 230:
      if (structures) convert_sectioned_area(tr);
      return;
    case 408:
      if (structures && opt_.fsubfig) convert_instance(tr);
      return;
    case 108:
    case 141:
    case 142:
    case 143:
    case 144:
      if (structures && opt_.curves) convert_boundary(dd, tr);
      return;
    case 186:
    case 510:
    case 514:
      if (structures && opt_.curves) convert_brep(dd, tr);
      return;
    case 228:
      if (opt_.drawing && structures) convert_symbol(tr);
      return;
    case 412:
      if (opt_.drawing && structures && opt_.fsubfig) convert_rect_array(tr);
      return;
    case 414:
      if (opt_.drawing && structures && opt_.fsubfig) convert_circ_array(tr);
      return;
    default:
      break;
  }

  tr = trview(tr);
  switch (dd.TYP) {
    case 100:
      convert_arc(dd, tr);
      return;
    case 104:
      if (opt_.curves) convert_conic(dd, tr);
      return;
    case 106:
      convert_copious(dd, tr);
      return;
    case 110:
      convert_line(dd, tr);
      return;
    case 112:
      convert_spline(dd, tr);
      return;
    case 126:
      if (opt_.curves) convert_bspline(dd, tr);
      return;
    case 130:
      if (opt_.curves) convert_offset(dd, tr);
      return;
    case 212:
      convert_note(dd, tr);
      return;
    case 214:
      convert_leader(dd, tr, axyz);
      return;
    default:
      return;
  }
}

void Converter::convert_point(const DirectoryData& dd, const Trans& tr) {
  const XYZ v0 = igs_.getxyz();
  const int32_t symbol = to_long(igs_.getd_pd());
  if (opt_.fsubfig && symbol != 0) {
    outsubfig(symbol, tr, v0, 1.0);
    return;
  }
  dxf_.outpoint(xyztrans(v0, trview(tr)), dd);
}

void Converter::convert_line(const DirectoryData& dd, const Trans& tr) {
  const XYZ v0 = igs_.getxyz();
  const XYZ v1 = igs_.getxyz();
  dxf_.outline(xyztrans(v0, tr), xyztrans(v1, tr), dd);
}

void Converter::convert_copious(const DirectoryData& dd, const Trans& tr) {
  const int ip = to_int(igs_.getd_pd());
  const int n = to_int(igs_.getd_pd());
  if (opt_.drawing) {
    convert_copious_form(dd, tr, ip, n);
    return;
  }
  if (n < 2) {
    diag_.errmsg("wrong number point of copious data");
    return;
  }
  if (ip != 1 && ip != 2 && ip != 3) return;
  const double zt = ip == 1 ? igs_.getd_pd() : 0.0;
  dxf_.polyoutput(0, xyz0, dd);
  for (int i = 0; i < n; ++i) {
    XYZ p;
    if (ip == 1) {
      p = igs_.getxy(zt);
    } else {
      p = igs_.getxyz();
      if (ip == 3) igs_.getxyz();
    }
    dxf_.polyoutput(1, xyztrans(p, tr), dd);
  }
  dxf_.polyoutput(2, xyz0, dd);
}

}  // namespace tavrin
