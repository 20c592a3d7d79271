// Nested progress: a step reports its own progress from 0 to its scale, and
// the helper places it within the part of the outer range the step covers.
#pragma once

#include <cstdint>

#include "bcbcc/bcdefs.h"

class BCAPI bcProgressHelper {
 public:
  // Scale 1000 over 0 ... 1000.
  bcProgressHelper() = default;
  // A step of the given scale over the whole of the parent's range (over
  // 0 ... scale without a parent).
  bcProgressHelper(int32_t scale, const bcProgressHelper* parent) { Setup(scale, parent); }
  // A step over the part of the parent from `from` to `to` of the parent's
  // scale (over from ... to itself without a parent); its scale is 1000.
  bcProgressHelper(int32_t from, int32_t to, const bcProgressHelper* parent) { SetupForChild(from, to, parent); }

  void Setup(int32_t scale, const bcProgressHelper* parent);
  void SetupForChild(int32_t from, int32_t to, const bcProgressHelper* parent);
  // The outer position of a step value: scaled onto the range (rounded to
  // the nearest, halves away from zero), moved to its start and held
  // within it.
  int32_t GetProgress(int32_t value) const;

  int32_t GetScale() const { return scale_; }
  int32_t GetStart() const { return start_; }
  int32_t GetEnd() const { return end_; }

 private:
  int32_t scale_ = 1000;
  int32_t start_ = 0;
  int32_t end_ = 1000;
};
