#pragma once

#include <cstdint>

#include "convert/options.hpp"

namespace tavrin {

// The filters of the whole-document walk, which converts at top level only
// the entries both pass.

// An entry left out for its blank status ST1: any but 0, without +A.
inline bool left_out_blanked(int16_t ST1, const Options& opt) {
  return opt.foutblk == 0 && ST1 != 0;
}

// An entry left to the parents that point to it for its subordinate switch
// ST2: any but 0 (independent) and 2 (logically dependent), without +D.
inline bool left_to_parents(int16_t ST2, const Options& opt) {
  return opt.foutdep == 0 && ST2 != 0 && ST2 != 2;
}

}  // namespace tavrin
