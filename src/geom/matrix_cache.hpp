#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "geom/trans.hpp"
#include "igs/iges_file.hpp"

namespace tavrin {

// Resolves transformation matrix entities, reading each from the file once.
// Lookups cost the same however many matrices were seen; when the cache holds
// kLimit matrices it is emptied and refilled on demand, and likewise when
// memory runs short.
class MatrixCache {
 public:
  static constexpr size_t kLimit = 1 << 16;

  // tr itself when ddp is 0; otherwise tr after the matrix of the entity at
  // ddp. A pointer that leads to no entry gives the identity (the parent
  // matrix is dropped too) and a message.
  Trans get_trans(IgesFile& igs, const Diagnostics& diag, const Trans& tr, int32_t ddp);

  size_t size() const { return nodes_.size(); }

 private:
  std::unordered_map<int32_t, Trans> nodes_;
  size_t nctp_ = 0;
};

}  // namespace tavrin
