#pragma once

#include <cstdint>

namespace tavrin {

// One IGES directory entry, fields in IGES order. A blank field reads 0,
// except LVL, which reads -1. TYP 0 means that no entry is there.
struct DirectoryData {
  int32_t TYP = 0;
  int32_t PDP = 0;
  int32_t STR = 0;
  int32_t LFP = 0;
  int32_t LVL = -1;
  int32_t VIW = 0;
  int32_t TFM = 0;
  int32_t LDA = 0;
  int16_t ST1 = 0;
  int16_t ST2 = 0;
  int16_t ST3 = 0;
  int16_t ST4 = 0;
  int32_t SQN = 0;
  int32_t WGT = 0;
  int32_t COL = 0;
  int32_t PLC = 0;
  int32_t FRM = 0;
  int32_t R16 = 0;
  int32_t R17 = 0;
  int32_t LBL = 0;
  int32_t SSN = 0;
};

// The level of the lines the program adds itself; they go to layer TAVRIN.
inline constexpr int32_t kProgramLevel = INT32_MIN;

}  // namespace tavrin
