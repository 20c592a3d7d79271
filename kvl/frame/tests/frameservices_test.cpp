// The table of the frame's services to the layers below it, as a program
// that links the whole designer has it when main starts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "doc/frameservices.h"
#include "frame/frameservices.h"

namespace {

using Entry = void (*)();
static_assert(sizeof(DOCFRAMESERVICES) % sizeof(Entry) == 0, "the table holds function pointers only");

// An entry left empty makes its callers give the quiet answer for good:
// a menu never prepared, a panel never drawn, with nothing to show why.
TEST(FrameServices, EveryEntryIsFilledBeforeMain) {
  constexpr size_t kEntries = sizeof(DOCFRAMESERVICES) / sizeof(Entry);
  Entry entries[kEntries];
  std::memcpy(entries, &docFrameServices, sizeof entries);
  for (size_t i = 0; i < kEntries; ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i << " of " << kEntries;
}

}  // namespace
