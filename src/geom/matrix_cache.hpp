#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "geom/trans.hpp"
#include "igs/iges_file.hpp"

namespace tavrin {

// Resolves transformation matrix entities, reading each from the file once.
// Lookups cost the same however many matrices were seen. The cache is
// bounded: when it holds kLimit matrices, or when memory runs short, it is
// emptied and refilled on demand. The bound keeps the memory of a drawing
// that gives every entity a matrix of its own at a few hundred kilobytes;
// such matrices are rarely looked up twice, so refilling costs little.
class MatrixCache {
 public:
  static constexpr size_t kLimit = 4096;

  // tr itself when ddp is 0; otherwise tr after the matrix of the entity at
  // ddp, whose own TFM is not followed. A pointer that leads to no entry
  // gives the identity (the parent matrix is dropped too) and a message.
  // Moves the parameter cursor when it reads a matrix.
  Trans get_trans(IgesFile& igs, const Diagnostics& diag, const Trans& tr, int32_t ddp);

  size_t size() const { return nodes_.size(); }

 private:
  // Empties the cache when it is full or memory is short; ends the run when
  // memory stays short.
  void make_room();

  std::unordered_map<int32_t, Trans> nodes_;
};

}  // namespace tavrin
