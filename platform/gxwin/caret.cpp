// The system caret: one per program, owned by a window, drawn inverted over
// the owner's paint and blinking on the library's timer.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "gxwin/caret.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/ime.h"
#include "driver.h"
#include "internal.h"

namespace {

struct CaretState {
  BOOL exists = 0;
  HWND owner = nullptr;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t showCount = 0;  // shown while above 0
  int32_t imeHeight = 0;
  bool on = true;  // the blink's half
};

std::mutex gLock;
CaretState gCaret;
std::atomic<uint32_t> gBlinkMs{GX_CARET_BLINK_MS};
constexpr uint32_t kBlinkTimer = 2;

// A caret of width 0 is the system's: a pixel wide at the screen's scale.
RECT RectOf(const CaretState& c) {
  return RECT{c.x, c.y, c.x + (c.width > 0 ? c.width : gxw::Scaled(1)), c.y + c.height};
}

// The owner repaints where the caret was or is to be.
void Refresh(const CaretState& c) {
  if (!c.exists || !IsWindow(c.owner)) return;
  const RECT r = RectOf(c);
  InvalidateRect(c.owner, &r, 0);
}

void Blink();

// Starts the blink afresh with the caret on, or stops it when the caret is
// not shown.
void Restart(bool shown) {
  const uint32_t ms = gBlinkMs.load();
  if (shown && ms > 0) gxw::StartPartsTimer(kBlinkTimer, ms, Blink);
  else gxw::StopPartsTimer(kBlinkTimer);
}

void Blink() {
  CaretState c;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gCaret.exists || gCaret.showCount <= 0) {
      c.exists = 0;
    } else {
      gCaret.on = !gCaret.on;
      c = gCaret;
    }
  }
  if (!c.exists || !IsWindow(c.owner)) {
    gxw::StopPartsTimer(kBlinkTimer);
    return;
  }
  Refresh(c);
}

}  // namespace

uint32_t gxCaretBlinkTime() { return gBlinkMs.load(); }

void gxSetCaretBlinkTime(uint32_t ms) {
  gBlinkMs.store(ms);
  bool shown = false;
  {
    std::lock_guard<std::mutex> hold(gLock);
    gCaret.on = true;
    shown = gCaret.exists && gCaret.showCount > 0;
  }
  if (shown) Restart(true);
}

GXAPI BOOL gxCreateCaret(HWND window, int32_t width, int32_t height) {
  if (!window || width < 0 || height < 0) return 0;
  CaretState before;
  {
    std::lock_guard<std::mutex> hold(gLock);
    before = gCaret;
    gCaret = CaretState{};
    gCaret.exists = 1;
    gCaret.owner = window;
    gCaret.width = width;
    gCaret.height = height;
  }
  if (before.showCount > 0) Refresh(before);
  Restart(false);
  return 1;
}

GXAPI BOOL gxSetCaretPos(int32_t x, int32_t y) {
  CaretState before, after;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gCaret.exists) return 0;
    before = gCaret;
    gCaret.x = x;
    gCaret.y = y;
    gCaret.on = true;
    after = gCaret;
  }
  if (after.showCount > 0 && (before.x != x || before.y != y)) {
    Refresh(before);
    Refresh(after);
    Restart(true);
  }
  return 1;
}

GXAPI BOOL gxShowCaret(HWND window) {
  CaretState c;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gCaret.exists || (window && window != gCaret.owner)) return 0;
    if (gCaret.showCount >= 1) return 1;
    if (++gCaret.showCount < 1) return 1;
    gCaret.on = true;
    c = gCaret;
  }
  Refresh(c);
  Restart(true);
  return 1;
}

GXAPI BOOL gxHideCaretEx(HWND window) {
  CaretState c;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gCaret.exists || (window && window != gCaret.owner)) return 0;
    c = gCaret;
    --gCaret.showCount;
  }
  if (c.showCount == 1) {
    Refresh(c);
    Restart(false);
  }
  return 1;
}

GXAPI BOOL gxDestroyCaret() {
  CaretState c;
  {
    std::lock_guard<std::mutex> hold(gLock);
    c = gCaret;
    gCaret = CaretState{};
  }
  if (c.exists && c.showCount > 0) Refresh(c);
  Restart(false);
  return c.exists;
}

GXAPI void gxSetIMEHeight(HWND window, int32_t height) {
  int32_t x = 0, y = 0;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gCaret.exists || window != gCaret.owner) return;
    gCaret.imeHeight = height;
    x = gCaret.x;
    y = gCaret.y;
  }
  // Text being composed shows at the caret, this high.
  gxw::CurrentDriver().ImeSpot(window, x, y, height);
}

GXAPI GXTESTCARET gxTestCaret() {
  std::lock_guard<std::mutex> hold(gLock);
  return GXTESTCARET{gCaret.exists, gCaret.owner,     gCaret.x,   gCaret.y, gCaret.width,
                     gCaret.height, gCaret.showCount > 0, gCaret.imeHeight};
}

namespace gxw {

// Inverts the caret over its owner's paint while it shows (the owner's top
// left corner at 0,0 of dc), inside the owner's client area.
void DrawCaretOver(HWND window, HDC dc) {
  CaretState c;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gCaret.exists || gCaret.owner != window || gCaret.showCount <= 0 || !gCaret.on) return;
    c = gCaret;
  }
  if (GetFocus() != window) return;
  RECT client{};
  if (!GetClientRect(window, &client)) return;
  const RECT r = RectOf(c);
  const RECT in{std::max(r.left, client.left), std::max(r.top, client.top), std::min(r.right, client.right),
                std::min(r.bottom, client.bottom)};
  if (in.right > in.left && in.bottom > in.top) gxInvertRect(dc, &in);
}

}  // namespace gxw
