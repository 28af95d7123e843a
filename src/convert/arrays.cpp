// Array subfigure instances: copies of one base entity on a rectangular grid
// (412) or on a circle (414), at the positions their list selects.

#include <algorithm>
#include <functional>
#include <vector>

#include "convert/converter.hpp"
#include "geom/placement.hpp"
#include "igs/numbers.hpp"

namespace tavrin {

// What both arrays share once their own parameters are read: the base, the
// scale of each copy, the number of positions and where position n (from 1)
// lies, before the array's matrix.
struct Converter::ArrayLayout {
  int32_t base = 0;
  double scale = 1.0;
  int64_t count = 0;
  std::function<XYZ(int64_t)> place;
};

namespace {

// Positions that are not listed and list entries outside 1..count select
// nothing. A DO list (flag 0) keeps the listed positions, a DON'T list
// (flag 1) all the others; an empty list keeps every position.
std::vector<char> read_selection(IgesFile& igs, int64_t count, int64_t listed, int flag) {
  const bool keep_listed = flag != 1;
  std::vector<char> keep(static_cast<size_t>(count), listed == 0 || !keep_listed ? 1 : 0);
  for (int64_t k = 0; k < listed; ++k) {
    const int32_t n = to_long(igs.getd_pd());
    if (n >= 1 && n <= count) keep[static_cast<size_t>(n - 1)] = keep_listed ? 1 : 0;
  }
  return keep;
}

}  // namespace

void Converter::convert_rect_array(const Trans& tr) {
  ArrayLayout layout;
  layout.base = to_long(igs_.getd_pd());
  layout.scale = igs_.getd_pd();
  // An omitted scale reads 0; the copies keep their size then.
  if (layout.scale == 0.0) layout.scale = 1.0;
  const XYZ corner = igs_.getxyz();
  const int64_t nc = to_long(igs_.getd_pd());
  const int64_t nr = to_long(igs_.getd_pd());
  const double dx = igs_.getd_pd();
  const double dy = igs_.getd_pd();
  const double a = igs_.getd_pd();
  layout.count = nc >= 0 && nr >= 0 ? nc * nr : -1;
  layout.place = [=](int64_t n) {
    const GridCell g = grid_cell(n, nr);
    return rect_array_place(corner, a, g.i, g.j, dx, dy);
  };
  place_array_copies(tr, layout);
}

void Converter::convert_circ_array(const Trans& tr) {
  ArrayLayout layout;
  layout.base = to_long(igs_.getd_pd());
  layout.count = to_long(igs_.getd_pd());
  const XYZ centre = igs_.getxyz();
  const double r = igs_.getd_pd();
  const double sa = igs_.getd_pd();
  const double da = igs_.getd_pd();
  layout.place = [=](int64_t n) { return circ_array_place(centre, r, sa, da, n - 1); };
  place_array_copies(tr, layout);
}

// Reads the list that follows the layout, then converts one copy of the base
// per selected position, each counting against the work bound of the entry.
// A subfigure definition as base is placed as an instance of it; any other
// entity is converted with the copy's matrix.
void Converter::place_array_copies(const Trans& tr, const ArrayLayout& layout) {
  const int64_t listed = to_long(igs_.getd_pd());
  const int flag = to_int(igs_.getd_pd());
  if (layout.count < 0 || layout.count > kMaxNestedCalls) {
    diag_.errmsg("wrong number of array positions");
    return;
  }
  if (listed < 0 || listed > layout.count) {
    diag_.errmsg("wrong number of list entries");
    return;
  }
  const std::vector<char> keep = read_selection(igs_, layout.count, listed, flag);
  if (layout.base == 0 || layout.count == 0) return;
  if (layout.base % 2 != 1) {
    diag_.errmsg("wrong directory pointer");
    return;
  }
  const DirectoryData base = igs_.get_dd(layout.base);
  if (base.TYP == 0) {
    diag_.errmsg("wrong directory pointer");
    return;
  }
  if (std::find(chain_.begin(), chain_.end(), layout.base) != chain_.end()) {
    diag_.errmsg("circular reference");
    return;
  }
  for (int64_t n = 1; n <= layout.count; ++n) {
    if (!keep[static_cast<size_t>(n - 1)]) continue;
    if (nested_calls_ > kMaxNestedCalls) return;
    const Trans copy = array_copy(tr, layout.scale, layout.place(n));
    if (base.TYP == 308) {
      outsubfig(layout.base, copy, xyz0, 1.0);
    } else {
      tavrin3(layout.base, copy, nullptr);
    }
  }
}

}  // namespace tavrin
