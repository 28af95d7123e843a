/*
 * Converts entities that are made of other entities. The converters read child pointers and hand
 * them to tavrin3, which looks up the directory entry and passes it on to tavrin2; a subfigure
 * instance goes through outsubfig, which walks the definition's members itself. A converter reads
 * the pointers it needs before its first child is converted, because parent and child share the
 * reader igs_ and a child moves it to its own data. chain_ holds the entries being converted,
 * outermost first.
 */
#include <new>

#include "convert/converter.hpp"
#include "igs/numbers.hpp"

namespace tavrin {

namespace {

// A child list of n pointers from the heap; running out of memory is fatal.
std::vector<int32_t> take_list(int n) {
  try {
    // n must not be negative, since the cast would turn -1 into an enormous length; tavrin3n and
    // convert_label test their counts first.
    return std::vector<int32_t>(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    Diagnostics::errabort("out of memory");
  }
}

}  // namespace

std::vector<int32_t> Converter::read_pointers(int n) {
  std::vector<int32_t> gl = take_list(n);
  for (int32_t& p : gl) p = to_long(igs_.getd_pd());
  return gl;
}

void Converter::tavrin3(int32_t ddp, const Trans& tr0, const AXYZ* axyz) {
  if (ddp == 0 || parameter_curve(ddp)) return;
  if (!enter_child(ddp)) return;
  const DirectoryData dd = igs_.get_dd(ddp);
  if (dd.TYP == 0) {
    diag_.errmsg("wrong directory pointer");
    return;
  }
  // Pushed only after the checks, so the early returns above leave chain_ balanced with the pop
  // below.
  chain_.push_back(ddp);
  if (tally_ != nullptr) tally_->reached(ddp);
  const int64_t before = dxf_.entity_records();
  if (opt_.fptrans) {
    tavrin2(dd, tr0, axyz);
  } else {
    // With fptrans off the child loses the parent's matrix and the extra axyz data alike.
    tavrin2(dd, Nonmove, nullptr);
  }
  note_written(ddp, before);
  chain_.pop_back();
}

void Converter::tavrin3n(int n, const Trans& tr0) {
  if (n <= 0) return;
  for (int32_t p : read_pointers(n)) tavrin3(p, tr0, nullptr);
}

// Scales the linear part of tr and adds v0 to its translation. With fptrans on, tr the identity,
// scale 2 and v0 (10, 0, 0), a member's point (1, 0, 0) lands at (12, 0, 0).
void Converter::outsubfig(int32_t ddp, const Trans& tr, XYZ v0, double scale) {
  Trans built = tr;
  built.t1 = tr.t1 + v0.x;
  built.t2 = tr.t2 + v0.y;
  built.t3 = tr.t3 + v0.z;
  built.r11 = tr.r11 * scale;
  built.r12 = tr.r12 * scale;
  built.r13 = tr.r13 * scale;
  built.r21 = tr.r21 * scale;
  built.r22 = tr.r22 * scale;
  built.r23 = tr.r23 * scale;
  built.r31 = tr.r31 * scale;
  built.r32 = tr.r32 * scale;
  built.r33 = tr.r33 * scale;
  if (ddp == 0) return;
  if (!enter_child(ddp)) return;
  const DirectoryData dd = igs_.get_dd(ddp);
  if (dd.TYP == 0) {
    diag_.errmsg("Wrong Directory Pointer(Transformation)");
    return;
  }
  chain_.push_back(ddp);
  if (tally_ != nullptr) tally_->reached(ddp);
  const int64_t before = dxf_.entity_records();
  igs_.set_pd(dd.PDP, dd.PLC);
  igs_.getd_pd();  // entity type
  igs_.getd_pd();  // nesting depth
  igs_.gets_pd();  // name
  const int n = to_int(igs_.getd_pd());
  tavrin3n(n, built);
  note_written(ddp, before);
  chain_.pop_back();
}

void Converter::convert_composite(const Trans& tr) {
  const int n = to_int(igs_.getd_pd());
  tavrin3n(n, tr);
}

void Converter::convert_angular_dimension(const Trans& tr) {
  // note, witness line 1, witness line 2, leader 1, leader 2
  std::vector<int32_t> gl = take_list(5);
  for (size_t i = 0; i < 3; ++i) gl[i] = to_long(igs_.getd_pd());
  AXYZ axyz;
  axyz.xyz = igs_.getxyz();  // vertex x, y and the leader arc radius, which is not used
  axyz.xyz.z = 0.0;
  // The leader pointers follow the vertex in the data, so they cannot be read together with the
  // first three.
  gl[3] = to_long(igs_.getd_pd());
  gl[4] = to_long(igs_.getd_pd());
  for (size_t i = 0; i < 3; ++i) tavrin3(gl[i], tr, nullptr);
  // Both leaders get the same vertex; a is 0 for the first and 1 for the second.
  axyz.a = 0;
  tavrin3(gl[3], tr, &axyz);
  axyz.a = 1;
  tavrin3(gl[4], tr, &axyz);
}

void Converter::convert_label(const Trans& tr) {
  const int32_t note = to_long(igs_.getd_pd());
  const int nl = to_int(igs_.getd_pd());
  std::vector<int32_t> leaders;
  if (nl > 0) leaders = read_pointers(nl);
  tavrin3(note, tr, nullptr);
  for (int32_t p : leaders) tavrin3(p, tr, nullptr);
}

void Converter::convert_sectioned_area(const Trans& tr) {
  tavrin3(to_long(igs_.getd_pd()), tr, nullptr);
}

void Converter::convert_instance(const Trans& tr) {
  const int32_t definition = to_long(igs_.getd_pd());
  const XYZ v0 = igs_.getxyz();
  const double scale = igs_.getd_pd();
  outsubfig(definition, tr, v0, scale);
}

}  // namespace tavrin
