// Nested progress ranges.
#include "bcbcc/progress.h"

#include "gxmemman/arith.h"

// Maps a step's own scale onto a slice of the overall progress; a child takes its ends from the
// parent's GetProgress, so nested steps land inside the outer range.
void bcProgressHelper::Setup(int32_t scale, const bcProgressHelper* parent) {
  scale_ = scale;
  start_ = parent ? parent->start_ : 0;
  end_ = parent ? parent->end_ : scale;
}

void bcProgressHelper::SetupForChild(int32_t from, int32_t to, const bcProgressHelper* parent) {
  scale_ = 1000;
  start_ = parent ? parent->GetProgress(from) : from;
  end_ = parent ? parent->GetProgress(to) : to;
}

int32_t bcProgressHelper::GetProgress(int32_t value) const {
  // The range and the sum wrap as the 32-bit arithmetic they stand for.
  const int32_t range = static_cast<int32_t>(static_cast<uint32_t>(end_) - static_cast<uint32_t>(start_));
  // With scale_ 1000 and a range of 200 to 400, 500 becomes 100 here and 300 once start_ is added.
  if (range != scale_) value = gxSMulDiv(value, range, scale_);
  int32_t at = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(start_));
  if (at < start_) at = start_;
  if (at > end_) at = end_;
  return at;
}
