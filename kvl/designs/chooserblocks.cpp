// The register of the open chooser's background blocks, and a renamed
// background picture carried into them.
#include "designs/chooserblocks.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string_view>

#include "doc/designrows.h"
#include "gxmemman/strings.h"

namespace {

// Holds a borrowed pointer and its count under one mutex, so that a rename walks a matching pair.
// Registering replaces both together. A rename then edits the caller's own blocks in place, with
// the lock held throughout.
std::mutex g_mutex;
MFSTYLEBLOCKSTR* g_blocks = nullptr;
int32_t g_count = 0;

}  // namespace

void mfSetOpenChooserBlocks(MFSTYLEBLOCKSTR* blocks, int32_t count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A null pointer or a count of zero or less is stored as null and 0, so the rename loop needs no
  // null check.
  const bool some = blocks && count > 0;
  g_blocks = some ? blocks : nullptr;
  g_count = some ? count : 0;
}

MFSTYLEBLOCKSTR* mfOpenChooserBlocks(int32_t* count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (count) *count = g_count;
  return g_blocks;
}

int32_t mfBackgroundRenamed(const char16_t* from, const char16_t* to) {
  if (!from || !from[0] || !to || !to[0]) return 0;
  const std::u16string_view name(to);
  // One element stays free for the terminator; a longer name is refused whole, not cut.
  constexpr size_t kHeld = std::size(GXPICSTR{}.fileName) - 1;
  if (name.size() > kHeld) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  int32_t changed = 0;
  for (int32_t i = 0; i < g_count; ++i) {
    MFSTYLEBLOCKSTR& b = g_blocks[i];
    if (!(b.flags & MFSIDE_PICTURE) || gxCompareStrings(b.picture.fileName, from, TRUE) != 0) continue;
    // Clearing the whole array first terminates the new name and leaves no tail of a longer old
    // one.
    std::fill(std::begin(b.picture.fileName), std::end(b.picture.fileName), u'\0');
    std::copy(name.begin(), name.end(), b.picture.fileName);
    ++changed;
  }
  return changed;
}
