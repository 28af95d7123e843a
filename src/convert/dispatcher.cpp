#include <algorithm>
#include <cassert>

#include "convert/converter.hpp"
#include "igs/numbers.hpp"

namespace tavrin {

Converter::Converter(const Options& opt, IgesFile& igs, DxfWriter& dxf, const Diagnostics& diag,
                     EntityTally* tally)
    : opt_(opt), igs_(igs), dxf_(dxf), diag_(diag), tally_(tally), view_(opt.viewpnt) {
  ddNORG_ = DirectoryData{};
  ddNORG_.LVL = kProgramLevel;
  if (opt_.aci) dxf_.set_colour_lookup([this](int32_t col) { return colour_definition(col); });
  chain_.reserve(kMaxNesting);
  igs_.set_work_bound(opt.work_bound > 0 ? opt.work_bound
                                         : std::max(kMinWorkBound, kWorkPerByte * igs_.size()));
}

Converter::Converter(const Converter& parent, DxfWriter& dxf, const Diagnostics& diag)
    : Converter(parent.opt_, parent.igs_, dxf, diag, nullptr) {
  parameter_curves_ = parent.parameter_curves_;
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

std::optional<ColourPercent> Converter::colour_definition(int32_t col) {
  // The pointer is -col; INT32_MIN has no positive counterpart.
  const int32_t ddp = col == INT32_MIN ? 0 : -col;
  double rgb[3] = {};
  if (igs_.peek_parameters(ddp, 314, rgb)) return ColourPercent{rgb[0], rgb[1], rgb[2]};
  if (!colour_reported_) diag_.errmsg("Wrong Directory Pointer(Color)");
  colour_reported_ = true;
  return std::nullopt;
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
  igs_.set_pd(dd.PDP, dd.PLC);
  if (igs_.getd_pd() != static_cast<double>(dd.TYP)) diag_.errmsg("TYPE not wrong");

  // Only the types drawn under the options have a converter below (with +D
  // the document walk converts every child at top level, so a structure
  // then writes nothing; the drawing pass draws drawings and views itself).
  const TypeDrawn drawn = type_drawn(dd.TYP, opt_);
  if (!drawn.drawn || drawn.by_drawing_pass) return;

  // Structures and points work in model space; what they convert applies
  // the view itself.
  switch (dd.TYP) {
    case 116:
      convert_point(dd, tr);
      return;
    case 102:
      convert_composite(tr);
      return;
    case 202:
      convert_angular_dimension(tr);
      return;
    case 206:  // note, leader 1, leader 2
    case 220:  // note, leader, geometry
      tavrin3n(3, tr);
      return;
    case 210:
      convert_label(tr);
      return;
    case 216:  // note, leader 1, leader 2, witness line 1, witness line 2
      tavrin3n(5, tr);
      return;
    case 218:  // note, witness line or leader
    case 222:  // note, leader
      tavrin3n(2, tr);
      return;
    case 230:
      convert_sectioned_area(tr);
      return;
    case 408:
      convert_instance(tr);
      return;
    case 108:
    case 141:
    case 142:
    case 143:
    case 144:
      convert_boundary(dd, tr);
      return;
    case 186:
    case 510:
    case 514:
      convert_brep(dd, tr);
      return;
    case 228:
      convert_symbol(tr);
      return;
    case 412:
      convert_rect_array(tr);
      return;
    case 414:
      convert_circ_array(tr);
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
      convert_conic(dd, tr);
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
      convert_bspline(dd, tr);
      return;
    case 130:
      convert_offset(dd, tr);
      return;
    case 212:
      convert_note(dd, tr);
      return;
    case 214:
      convert_leader(dd, tr, axyz);
      return;
    default:
      assert(false && "every type drawn has a converter");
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
