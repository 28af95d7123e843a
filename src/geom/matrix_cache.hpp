#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "geom/trans.hpp"
#include "igs/iges_file.hpp"

namespace tavrin {

// Resolves transformation matrix entities, reading each from the file once.
// Lookups cost the same however many matrices were seen, and allocate
// nothing: the matrices lie in one flat table, taken at the first matrix
// read and indexed by an open-addressed hash of their pointers. The cache
// is bounded: when it holds kLimit matrices it is emptied and refilled on
// demand. The bound keeps the memory of a drawing that gives every entity a
// matrix of its own at a few hundred kilobytes; such matrices are rarely
// looked up twice, so refilling costs little.
class MatrixCache {
 public:
  static constexpr size_t kLimit = 4096;

  // tr itself when ddp is 0; otherwise tr after the matrix of the entity at
  // ddp, whose own TFM is not followed. A pointer that leads to no entry
  // gives the identity (the parent matrix is dropped too) and a message.
  // Moves the parameter cursor when it reads a matrix.
  Trans get_trans(IgesFile& igs, const Diagnostics& diag, const Trans& tr, int32_t ddp);

  size_t size() const { return size_; }

 private:
  // Twice the bound, a power of two: a probe sequence stays short.
  static constexpr size_t kSlots = 2 * kLimit;
  static constexpr uint16_t kEmpty = 0xFFFF;
  static_assert(kLimit < kEmpty);

  struct Entry {
    int32_t ddp;
    Trans m;
  };

  // The slot of ddp in the index: where it is, or the empty slot where it goes.
  size_t slot_of(int32_t ddp) const;
  // Takes the table at the first matrix and empties a full one; ends the run
  // when memory for the table cannot be had.
  void make_room();

  std::unique_ptr<Entry[]> entries_;
  std::unique_ptr<uint16_t[]> index_;
  size_t size_ = 0;
};

}  // namespace tavrin
