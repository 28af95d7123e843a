#include "geom/matrix_cache.hpp"

#include <new>

namespace tavrin {

namespace {
// True when a block the size of five cache nodes can still be had.
bool memory_for_nodes() {
  try {
    ::operator delete(::operator new(520));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
}  // namespace

void MatrixCache::make_room() {
  if (nodes_.size() < kLimit && memory_for_nodes()) return;
  nodes_.clear();
  if (!memory_for_nodes()) Diagnostics::errabort("out of memory in chainTrans");
}

Trans MatrixCache::get_trans(IgesFile& igs, const Diagnostics& diag, const Trans& tr, int32_t ddp) {
  if (ddp == 0) return tr;
  if (auto it = nodes_.find(ddp); it != nodes_.end()) return multrans(tr, it->second);

  const DirectoryData dd = igs.get_dd(ddp);
  if (dd.TYP == 0) {
    diag.errmsg("Wrong Directory Pointer(Transformation)");
    return Nonmove;
  }
  // The entity's type number is read and dropped: whatever the entry is, its
  // first twelve numbers after it are the matrix.
  igs.set_pd(dd.PDP, dd.PLC);
  igs.getd_pd();

  make_room();
  Trans m;
  m.r11 = igs.getd_pd();
  m.r12 = igs.getd_pd();
  m.r13 = igs.getd_pd();
  m.t1 = igs.getd_pd();
  m.r21 = igs.getd_pd();
  m.r22 = igs.getd_pd();
  m.r23 = igs.getd_pd();
  m.t2 = igs.getd_pd();
  m.r31 = igs.getd_pd();
  m.r32 = igs.getd_pd();
  m.r33 = igs.getd_pd();
  m.t3 = igs.getd_pd();
  try {
    nodes_.emplace(ddp, m);
  } catch (const std::bad_alloc&) {
    Diagnostics::errabort("out of memory");
  }
  return multrans(tr, m);
}

}  // namespace tavrin
