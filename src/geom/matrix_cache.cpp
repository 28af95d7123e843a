#include "geom/matrix_cache.hpp"

#include <algorithm>
#include <new>

namespace tavrin {

size_t MatrixCache::slot_of(int32_t ddp) const {
  // Directory pointers are odd and mostly close together: the multiplier
  // spreads neighbours over the index.
  size_t s = (static_cast<uint32_t>(ddp) * 2654435761u >> 7) & (kSlots - 1);
  while (index_[s] != kEmpty && entries_[index_[s]].ddp != ddp) s = (s + 1) & (kSlots - 1);
  return s;
}

void MatrixCache::make_room() {
  if (!entries_) {
    try {
      entries_.reset(new Entry[kLimit]);
      index_.reset(new uint16_t[kSlots]);
    } catch (const std::bad_alloc&) {
      entries_.reset();
      Diagnostics::errabort("out of memory in chainTrans");
    }
    std::fill_n(index_.get(), kSlots, kEmpty);
    size_ = 0;
    return;
  }
  if (size_ < kLimit) return;
  std::fill_n(index_.get(), kSlots, kEmpty);
  size_ = 0;
}

Trans MatrixCache::get_trans(IgesFile& igs, const Diagnostics& diag, const Trans& tr, int32_t ddp) {
  if (ddp == 0) return tr;
  if (size_ > 0) {
    const uint16_t at = index_[slot_of(ddp)];
    if (at != kEmpty) return multrans(tr, entries_[at].m);
  }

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
  Entry& e = entries_[size_];
  e.ddp = ddp;
  Trans& m = e.m;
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
  index_[slot_of(ddp)] = static_cast<uint16_t>(size_);
  ++size_;
  return multrans(tr, m);
}

}  // namespace tavrin
