// The picture cache's release, as the painter that keeps pictures names it.
#include "gxwin/piccache.h"

#include <atomic>

namespace {
std::atomic<GXPICCACHEFREE> g_release{nullptr};
}  // namespace

GXPICCACHEFREE gxSetPicCacheRelease(GXPICCACHEFREE release) { return g_release.exchange(release); }

void gxFreePicCache() {
  if (GXPICCACHEFREE release = g_release.load()) release();
}
