// The wait cursor. Nothing is shown in this build: the library keeps the
// state (on, with the text id the caller gave) and traces each change, so
// tests can see that every way out of a long operation ends it.
#include <atomic>
#include <string>

#include "gxwin/gxtest.h"
#include "internal.h"

namespace {
std::atomic<int32_t> g_waitText{0};  // 0 off, else the text id (or 1 without a text)
}  // namespace

void mnSetWaitCursor(int32_t textId) {
  if (textId == -1) {
    if (g_waitText.exchange(0) != 0) gxw::TraceLine("wait cursor off");
    return;
  }
  g_waitText.store(textId > 0 ? textId : 1);
  gxw::TraceLine("wait cursor " + std::to_string(textId));
}

int32_t gxTestWaitCursor() { return g_waitText.load(); }
