// Dropping the kept copies of one picture file, as the painter that keeps
// decoded pictures names it.
#include "gxwin/picinvalidate.h"

#include <atomic>

namespace {
std::atomic<GXPICINVALIDATE> g_forget{nullptr};
}  // namespace

GXPICINVALIDATE gxSetPicInvalidate(GXPICINVALIDATE forget) { return g_forget.exchange(forget); }

void gxInvalidatePicture(const char16_t* path, int32_t flags) {
  if (!path || !path[0] || !(flags & GX_PICINVALIDATE_ALL)) return;
  if (GXPICINVALIDATE forget = g_forget.load()) forget(path);
}
